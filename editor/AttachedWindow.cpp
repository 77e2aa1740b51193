#include "editor/AttachedWindow.h"

#include "CORE/CoreSystem.h"
#include "gui/AggCanvas.h"
#include "gui/AnimationTiming.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/Frame.h"
#include "gui/controls/DisplayColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}
} // namespace

CRectangle snapToPixelCentres(const CRectangle& r)
{
    return CRectangle{std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                      std::floor(r.bottom) - 0.5};
}

void Vesk_AttachedWindow::CInfo::create()
{
    view = new Vesk_AttachedWindow(this);
}

Vesk_AttachedWindow::Vesk_AttachedWindow(const CInfo* info) : CControl(&info->rect, nullptr, 0, nullptr)
{
    id_ = info->id;
    fontHeight_ = info->fontHeight;
    arrowPlacement_ = info->arrowPlacement;
    title_ = copyText(info->title);
    setVisibilityParameter(info->visibilityParameter);
    size_ = snapToPixelCentres(size_);
    mouseableArea_ = size_;
    headerRect_ = snapToPixelCentres(info->headerRect);
    openRect_ = size_;
    // A header beside the panel is still the view's to draw: the container clips to the view.
    size_.unite(&headerRect_);
    mouseableArea_ = size_;
    currentRect_ = headerRect_;
    openStateParameter_ = info->openStateParameter;
    if (openStateParameter_)
        openStateParameter_->addListener(this, true);
}

Vesk_AttachedWindow::Vesk_AttachedWindow(const Vesk_AttachedWindow& other)
    : CControl(other), openRect_(other.openRect_), openStateParameter_(other.openStateParameter_),
      id_(other.id_), fillAlpha_(other.fillAlpha_), fontHeight_(other.fontHeight_),
      fillColor_(other.fillColor_), arrowPlacement_(other.arrowPlacement_), open_(other.open_),
      title_(copyText(other.title_)), headerRect_(other.headerRect_), arrowBox_(other.arrowBox_),
      currentRect_(other.currentRect_), animationTick_(other.animationTick_)
{
    setVisibilityParameter(other.visibilityParameter_);
    if (openStateParameter_)
        openStateParameter_->addListener(this, false);
}

Vesk_AttachedWindow::~Vesk_AttachedWindow()
{
    if (openStateParameter_)
        openStateParameter_->removeListener(this);
    delete[] title_;
}

void Vesk_AttachedWindow::setOpen(bool open)
{
    open_ = open ? 1 : 0;
    if (open && openStateParameter_)
        openStateParameter_->setValueExcept(this, float(id_));
    setDirty(true);
}

void Vesk_AttachedWindow::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (parameter && parameter == openStateParameter_)
    {
        if (parameter->getIntValue() == id_)
            return;
        open_ = 0;
        setDirty(true);
        return;
    }
    CControl::parameterChanged(parameter);
}

void Vesk_AttachedWindow::setDirty(bool dirty)
{
    // The flag of the window itself, without recording its area.
    CView::dirty_ = dirty;
    if (parentView_)
        parentView_->setDirty(dirty);
    else if (parentFrame_)
        parentFrame_->setDirty(dirty);
}

bool Vesk_AttachedWindow::hitTest(const CPoint2D* where, int)
{
    return open_ ? openRect_.pointInside(where) : headerRect_.pointInside(where);
}

MouseEventResult Vesk_AttachedWindow::onMouseDown(CPoint2D* where, int* buttons)
{
    if (!(*buttons & kMouseLeft) || !hitTest(where, *buttons))
        return kMouseEventNotHandled;
    setOpen(!open_);
    animationTick_ = CoreGetTickCount();
    setDirty(true);
    return kMouseEventNotHandled;
}

MouseEventResult Vesk_AttachedWindow::onMouseUp(CPoint2D*, int*)
{
    return kMouseEventNotImplemented;
}

void Vesk_AttachedWindow::drawContents(CDrawContext*) {}

void Vesk_AttachedWindow::drawArrow(CDrawContext* context)
{
    const double side = fontHeight_ + 4.0;
    const bool outside = arrowPlacement_ == kArrowOutsideDown || arrowPlacement_ == kArrowOutsideUp;
    const double left = outside ? currentRect_.left - 2.0 : currentRect_.left;
    arrowBox_ = CRectangle{left, currentRect_.top, left + side, currentRect_.top + side};
    CPoint2D centre;
    arrowBox_.getCenter(&centre);
    const bool downWhenClosed = arrowPlacement_ == kArrowOutsideDown || arrowPlacement_ == kArrowOnEdgeDown;
    const bool pointsDown = downWhenClosed != (open_ != 0);
    const double m = pointsDown ? -4.0 : 4.0;
    const CPoint2D triangle[3] = {{centre.x + 3.0, centre.y - 1.1 - m},
                                  {centre.x, centre.y - 1.1 + m},
                                  {centre.x + 6.0, centre.y - 1.1 + m}};
    context->drawPolygon(triangle, 3, kDrawFilledAndStroked, true, false);
}

void Vesk_AttachedWindow::draw(CDrawContext* context)
{
    context->setLineWidth(1.0);
    const CRectangle target = open_ ? openRect_ : headerRect_;
    currentRect_.approach(&target, getAnimationProgress(&animationTick_, 2.0f));

    CRectangle savedClip;
    context->getLocalClipRect(&savedClip);
    const CRectangle snapped = snapToPixelCentres(currentRect_);
    CRectangle clip = snapped;
    clip.intersect(&savedClip);
    context->setClipRect(&clip);
    const CRectangle area{snapped.left, snapped.top, snapped.right - 1.0, snapped.bottom - 1.0};

    if (AggCanvas* canvas = context->getCanvas())
    {
        const CPoint2D& offset = context->getOffset();
        canvas->blurRect(int(area.left + offset.x), int(area.top + offset.y), int(area.right + offset.x),
                         int(area.bottom + offset.y), 5.0, 5.0);
    }

    CColorRGBA fill = fillColor_;
    fill.alpha = uint8_t(std::min(fillAlpha_, 255));
    context->setFillColor(&fill);
    context->setFrameColor(&kColorLine200);
    context->drawRoundRect(&area, 3.0f, kDrawFilledAndStroked);

    if (title_)
    {
        context->setFontColor(&kColorLine200);
        const int face = 0;
        context->setFont(gDefaultFont, &fontHeight_, &face);
        const CRectangle titleRect{currentRect_.left, headerRect_.top - 1.0, currentRect_.right,
                                   headerRect_.bottom - 1.0};
        context->drawString(title_, &titleRect, true, kAlignCenter);
    }

    drawArrow(context);

    const bool atHeader = currentRect_.left == headerRect_.left && currentRect_.top == headerRect_.top &&
                          currentRect_.right == headerRect_.right &&
                          currentRect_.bottom == headerRect_.bottom;
    if (open_ || !atHeader)
        drawContents(context);

    context->setClipRect(&savedClip);
    setDirty(true);
}

bool Vesk_AttachedWindow::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_AttachedWindow") == 0 || CControl::isTypeOf(name);
}

CView* Vesk_AttachedWindow::newCopy() const
{
    return new Vesk_AttachedWindow(*this);
}

const char* Vesk_AttachedWindow::getClassName() const
{
    return "Vesk_AttachedWindow";
}

} // namespace Vesk
