/*
 * Keeps one editor class's pictures alive while any editor holds them: acquire counts holders and
 * loads every listed picture on the first call, and release frees them on the last. Pictures
 * missing from the archive are replaced by a drawn plain panel of the listed size, and
 * fromArchive_ records which is which. Every access goes through one mutex, since holders may come
 * and go on different threads.
 */
#include "editor/CompanionEditorBitmaps.h"

#include "gui/DrawContext.h"

#include <algorithm>

namespace
{
constexpr CColorRGBA kStandInPanel{34, 34, 40, 255};
constexpr CColorRGBA kStandInEdge{70, 70, 82, 255};

// A plain panel with an edge, for a picture the archive lacks.
Vesk::CBitmap* makeStandIn(const EditorBitmapSpec& spec)
{
    auto* bitmap = new Vesk::CBitmap();
    bitmap->create(uint32_t(std::max(1, spec.width)), uint32_t(std::max(1, spec.height)));
    if (Vesk::CDrawContext* context = bitmap->getDrawContext())
    {
        const CRectangle all{0, 0, double(spec.width), double(spec.height)};
        context->setFillColor(&kStandInPanel);
        context->drawRect(&all, Vesk::kDrawFilled);
        const CRectangle edge{0.5, 0.5, double(spec.width) - 0.5, double(spec.height) - 0.5};
        context->setFrameColor(&kStandInEdge);
        context->setLineWidth(1.0);
        context->drawRect(&edge, Vesk::kDrawStroked);
    }
    return bitmap;
}
} // namespace

// Lists longer than kMaxBitmaps are cut to the first four so the fixed arrays are never overrun.
CCompanionBitmapSet::CCompanionBitmapSet(std::span<const EditorBitmapSpec> specs)
    : specs_(specs.first(std::min(specs.size(), kMaxBitmaps)))
{
}

CCompanionBitmapSet::~CCompanionBitmapSet()
{
    for (Vesk::CBitmap*& bitmap : bitmaps_)
    {
        if (bitmap)
            bitmap->forget();
        bitmap = nullptr;
    }
}

void CCompanionBitmapSet::acquire()
{
    std::lock_guard<std::mutex> hold(mutex_);
    // Only the transition from zero holders loads anything; later acquires just count.
    if (holders_++ > 0)
        return;
    for (size_t i = 0; i < specs_.size(); ++i)
    {
        auto* bitmap = new Vesk::CBitmap(specs_[i].name, false);
        // A picture counts as loaded only if it is valid and has a nonzero size; otherwise the
        // half-made bitmap is dropped.
        fromArchive_[i] = bitmap->isValid() && bitmap->getWidth() > 0 && bitmap->getHeight() > 0;
        if (!fromArchive_[i])
        {
            bitmap->forget();
            bitmap = makeStandIn(specs_[i]);
        }
        bitmaps_[i] = bitmap;
    }
}

void CCompanionBitmapSet::release()
{
    std::lock_guard<std::mutex> hold(mutex_);
    // A release with no holders does nothing, so unbalanced calls cannot drive the count negative;
    // only the drop to zero frees the pictures.
    if (holders_ <= 0 || --holders_ > 0)
        return;
    for (size_t i = 0; i < specs_.size(); ++i)
    {
        if (bitmaps_[i])
            bitmaps_[i]->forget();
        bitmaps_[i] = nullptr;
        fromArchive_[i] = false;
    }
}

Vesk::CBitmap* CCompanionBitmapSet::get(size_t index) const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return index < specs_.size() ? bitmaps_[index] : nullptr;
}

bool CCompanionBitmapSet::isFromArchive(size_t index) const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return index < specs_.size() && fromArchive_[index];
}

int32_t CCompanionBitmapSet::getHolderCount() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return holders_;
}
