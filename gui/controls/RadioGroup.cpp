/*
 * Implements the radio group. Unless entries are to be given, construction makes entries with ids
 * 0 to count - 1 and places them with relayout. A click selects the entry under it and writes i /
 * (count - 1) to the bound parameter inside a begin and end edit, while parameter changes come
 * back through setValue as the selected index. Each draw moves every entry's fadeAlpha a step
 * toward 255 for the selected entry and toward 0 for the rest, keeping the view dirty while any is
 * in between. The bitmaps are remembered on construction or copy and forgotten once in the
 * destructor.
 */
#include "gui/controls/RadioGroup.h"

#include "gui/AnimationTiming.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/Frame.h"
#include "gui/controls/ParamDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk
{
namespace
{
// Inactive, the on image and dot get a quarter of their fade alpha and the off image is drawn at
// 60 instead of 255.
constexpr float kInactiveShare = 0.25f;
constexpr uint8_t kInactiveAlpha = 60;
constexpr CColorRGBA kRingColour{120, 120, 130, 255};
constexpr CColorRGBA kDotColour{240, 200, 60, 255};

// Half-open: left and top edges are inside, right and bottom are not, so touching entries share no
// point.
bool inside(const CRectangle& r, const CPoint2D& p)
{
    return p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom;
}

void remembered(CBitmap* bitmap)
{
    if (bitmap)
        bitmap->remember();
}
} // namespace

void Vesk_RadioGroupControlInfo::create()
{
    view = new Vesk_RadioGroup(this);
}

Vesk_RadioGroup::Vesk_RadioGroup(const Vesk_RadioGroupControlInfo* info)
    : CControl(&info->rect, nullptr, 0, nullptr), orientation_(info->orientation), onBitmap_(info->onBitmap),
      offBitmap_(info->offBitmap), entriesGiven_(info->entriesGiven != 0), entryWidth_(info->entryWidth),
      entryHeight_(info->entryHeight), drawOffBitmap_(info->drawOffBitmap != 0)
{
    remembered(onBitmap_);
    remembered(offBitmap_);
    // With entries given, the group stays empty until addEntry and relayout are called.
    if (!entriesGiven_)
    {
        for (int32_t i = 0; i < info->entryCount; ++i)
            addEntry(i, "");
        relayout();
    }
    // Bound after the entries exist, because binding reads the parameter's value and setValue
    // turns it into an index through entryCount().
    bindParameter(info->parameter);
    setDirty(true);
}

Vesk_RadioGroup::Vesk_RadioGroup(const CRectangle* size, CBitmap* onBitmap, CBitmap* offBitmap,
                                 int32_t entryCount, bool entriesGiven, int32_t orientation,
                                 const CPoint2D* entrySize, bool drawOffBitmap)
    : CControl(size, nullptr, 0, nullptr), orientation_(orientation), onBitmap_(onBitmap),
      offBitmap_(offBitmap), entriesGiven_(entriesGiven), entryWidth_(entrySize->x),
      entryHeight_(entrySize->y), drawOffBitmap_(drawOffBitmap)
{
    remembered(onBitmap_);
    remembered(offBitmap_);
    if (!entriesGiven_)
    {
        for (int32_t i = 0; i < entryCount; ++i)
            addEntry(i, "");
        relayout();
    }
    setDirty(true);
}

Vesk_RadioGroup::Vesk_RadioGroup(const Vesk_RadioGroup& other)
    : CControl(other), entries_(other.entries_), orientation_(other.orientation_), onBitmap_(other.onBitmap_),
      offBitmap_(other.offBitmap_), textColor_(other.textColor_), selected_(other.selected_),
      entriesGiven_(other.entriesGiven_), entryWidth_(other.entryWidth_), entryHeight_(other.entryHeight_),
      drawOffBitmap_(other.drawOffBitmap_)
{
    std::memcpy(title_, other.title_, sizeof(title_));
    // Each copy remembers the bitmaps again so its own destructor's forget stays balanced.
    remembered(onBitmap_);
    remembered(offBitmap_);
    bindParameter(other.parameter_);
}

Vesk_RadioGroup::~Vesk_RadioGroup()
{
    // Stops listening first so the parameter no longer calls a destroyed view.
    if (parameter_)
        parameter_->removeListener(this);
    if (onBitmap_)
        onBitmap_->forget();
    if (offBitmap_)
        offBitmap_->forget();
}

void Vesk_RadioGroup::bindParameter(Tarsel::ParameterProperty* parameter)
{
    parameter_ = parameter;
    if (parameter)
    {
        // The value is taken before listening starts.
        parameterChanged(parameter);
        parameter->addListener(this, true);
    }
}

void Vesk_RadioGroup::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (parameter)
        setValue(parameter->getNormalizedValue());
}

void Vesk_RadioGroup::setValue(float value)
{
    value_ = double(value);
    // The 0.02 absorbs rounding just below an entry's position: with 4 entries, a value near 1/3
    // gives 0.99999, plus 0.02 floors to entry 1, not 0.
    selected_ = int32_t(std::floor(value * float(entryCount() - 1) + 0.02f));
    setDirty(true);
}

void Vesk_RadioGroup::addEntry(int32_t id, const char* text)
{
    Entry entry;
    entry.id = id;
    // Labels are cut to 27 bytes without splitting a UTF-8 character; the rectangles stay default
    // until relayout.
    copyDisplayText(entry.text, text, int32_t(sizeof(entry.text)) - 1);
    entries_.push_back(entry);
}

void Vesk_RadioGroup::setTitle(const char* text)
{
    copyDisplayText(title_, text, int32_t(sizeof(title_)) - 1);
}

CPoint2D Vesk_RadioGroup::buttonSize() const
{
    if (onBitmap_)
        return CPoint2D{onBitmap_->getWidth(), onBitmap_->getHeight()};
    // A square the size of the smaller of the entry's width and height: an entry of 100 by 18 gets
    // an 18 by 18 button.
    const double side = std::min(entryWidth_, entryHeight_);
    return CPoint2D{side, side};
}

void Vesk_RadioGroup::relayout()
{
    double x = size_.left;
    double y = size_.top;
    const CPoint2D button = buttonSize();
    for (Entry& entry : entries_)
    {
        // The button sits at the running corner, the label fills the rest of the entry, and clicks
        // hit the union of both.
        entry.buttonRect = CRectangle{x, y, x + button.x, y + button.y};
        entry.labelRect = CRectangle{x + button.x, y, x + entryWidth_, y + entryHeight_};
        entry.hitRect = entry.buttonRect;
        entry.hitRect.unite(&entry.labelRect);
        // Orientation 1 steps down, any other value steps right; the step is truncated, so a
        // height of 18.6 places entries 18 pixels apart.
        if (orientation_ == 1)
            y += double(int(entryHeight_));
        else
            x += double(int(entryWidth_));
    }
}

void Vesk_RadioGroup::beginEdit()
{
    if (parentFrame_ && parameter_)
        parentFrame_->beginEdit(parameter_);
}

void Vesk_RadioGroup::endEdit()
{
    if (parentFrame_ && parameter_)
        parentFrame_->endEdit(parameter_);
}

MouseEventResult Vesk_RadioGroup::onMouseDown(CPoint2D* where, int*)
{
    for (int32_t i = 0; i < entryCount(); ++i)
    {
        // When hit rectangles overlap, the first matching entry wins.
        if (!inside(entries_[size_t(i)].hitRect, *where))
            continue;
        selected_ = i;
        // With 4 entries, the third (i = 2) gives 2 / 3, about 0.667; a single entry gives 0
        // instead of dividing by zero.
        value_ = entryCount() > 1 ? double(float(i) / float(entryCount() - 1)) : 0.0;
        // The edit begins before the parameter changes, so the change falls inside the gesture.
        beginEdit();
        editing_ = true;
        // The click's tick feeds the fade step computed in draw.
        clickTick_ = parentFrame_ ? parentFrame_->getTicks() : 0;
        if (parameter_)
            parameter_->setNormalizedValue(float(value_));
        setDirty(true);
        break;
    }
    return kMouseEventHandled;
}

MouseEventResult Vesk_RadioGroup::onMouseUp(CPoint2D*, int*)
{
    // Only a click that began an edit ends one: the host never hears an end alone.
    if (editing_)
        endEdit();
    editing_ = false;
    return kMouseEventHandled;
}

void Vesk_RadioGroup::drawEntryButton(CDrawContext* context, const Entry& entry, float alpha)
{
    const CRectangle& area = entry.buttonRect;
    const CPoint2D origin{0, 0};
    if (onBitmap_ && offBitmap_)
    {
        // Bitmap drawing needs both images; with either missing, the ring and dot are drawn
        // instead. Inactive at alpha 200, the on image blends at 50.
        if (drawOffBitmap_)
            offBitmap_->drawAlphaBlend(context, &area, &origin, active_ ? 255 : kInactiveAlpha);
        if (alpha > 0)
            onBitmap_->drawAlphaBlend(context, &area, &origin,
                                      uint8_t(int(active_ ? alpha : alpha * kInactiveShare)));
        return;
    }
    // Without the pair: a ring, and a dot that fades in.
    const double inset = 2;
    // The ring is inset 2 pixels inside the button and the dot 2 more inside the ring.
    const CRectangle ring{area.left + inset, area.top + inset, area.right - inset, area.bottom - inset};
    context->setLineWidth(1.0);
    context->setFrameColor(&kRingColour);
    context->drawEllipse(&ring, kDrawStroked);
    if (alpha > 0)
    {
        CColorRGBA dot = kDotColour;
        dot.alpha = uint8_t(int(active_ ? alpha : alpha * kInactiveShare));
        const CRectangle inner{ring.left + 2, ring.top + 2, ring.right - 2, ring.bottom - 2};
        context->setFillColor(&dot);
        context->drawEllipse(&inner, kDrawFilled);
    }
}

void Vesk_RadioGroup::draw(CDrawContext* context)
{
    const double height = 0;
    const int face = 0;
    context->setFont(gDefaultFont, &height, &face);
    if (title_[0])
    {
        context->setFontColor(&gColorBlack);
        context->setDrawMode(kDrawModeNormal);
        // The title box is a fixed 100 by 12 at the control's top-left, whatever its size.
        const CRectangle area{size_.left, size_.top, size_.left + 100, size_.top + 12};
        context->drawString(title_, &area, true, kAlignLeft);
    }
    // At least 1 per draw, so a fade always advances.
    const float step = std::max(1.0f, 100.0f * getAnimationStep(&clickTick_));
    bool fading = false;
    for (int32_t i = 0; i < entryCount(); ++i)
    {
        Entry& entry = entries_[size_t(i)];
        // Checked before and after the step, so an entry that just reached 0 or 255 still earns
        // one more draw. With a step of 100, the selected entry goes 100, 200, 255 over three
        // draws, and a fourth finds nothing fading.
        fading = fading || (entry.fadeAlpha > 0 && entry.fadeAlpha < 255);
        if (i == selected_)
        {
            if (entry.fadeAlpha < 255)
                entry.fadeAlpha += step;
        }
        else if (entry.fadeAlpha > 0)
            entry.fadeAlpha -= step;
        // Clamped so overshooting steps end exactly at 0 or 255.
        entry.fadeAlpha = std::clamp(entry.fadeAlpha, 0.0f, 255.0f);
        fading = fading || (entry.fadeAlpha > 0 && entry.fadeAlpha < 255);
        drawEntryButton(context, entry, entry.fadeAlpha);
        if (entry.text[0])
        {
            context->setFontColor(&textColor_);
            context->drawString(entry.text, &entry.labelRect, true, kAlignLeft);
        }
    }
    // Still fading: drawn again at the next idle.
    setDirty(fading);
}

bool Vesk_RadioGroup::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_RadioGroup") == 0 || CControl::isTypeOf(name);
}

CView* Vesk_RadioGroup::newCopy() const
{
    return new Vesk_RadioGroup(*this);
}

const char* Vesk_RadioGroup::getClassName() const
{
    return "Vesk_RadioGroup";
}

} // namespace Vesk
