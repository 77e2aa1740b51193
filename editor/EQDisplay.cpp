/*
 * Draws and edits an equalizer's bands. It listens to each band's frequency, gain and width
 * parameters, found through the property manager as identifiers like "EQ2GAIN" or, without a
 * manager, through the construction descriptors. Their values go into bands_ and mark the band
 * stale. Pointer handling hit-tests each band's handle: the centre drags frequency and gain, a
 * ring around it drags width, and a middle or control press on the centre resets gain. The
 * parameters hovered before a press are bracketed by begin and end edits until release. A position
 * parameter picks which part of the construction rectangle the view covers.
 */
#include "editor/EQDisplay.h"

#include "editor/EQResponse.h"
#include "framework/ParameterValueText.h"
#include "framework/PropertyManager.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace EQDISPLAY
{
namespace
{
double distance(const CPoint2D* p, double x, double y)
{
    return std::hypot(p->x - x, p->y - y);
}

CRectangle grown(const CRectangle& r, double d)
{
    return CRectangle{r.left - d, r.top - d, r.right + d, r.bottom + d};
}
} // namespace

void EQControlInfo::create()
{
    view = new CEQDisplay(this);
}

// All kMaxBands descriptors are copied, but the band count is clamped to kMaxBands.
// constructionRect_ keeps the original area as the base that applyLayout divides.
CEQDisplay::CEQDisplay(const EQControlInfo* info) : CControl(&info->rect, nullptr, 0, nullptr)
{
    hintParameter_ = info->hintParameter;
    manager_ = info->manager;
    positionParameter_ = info->positionParameter;
    spectrum_ = info->spectrum;
    constructionRect_ = info->rect;
    for (int32_t i = 0; i < kMaxBands; ++i)
        descriptors_[i] = info->bands[i];
    setNumBands(std::min(info->bandCount, kMaxBands));
    // Sets one curve point every kPointStep pixels of width, truncated.
    pointCount_ = int32_t((size_.right - size_.left) / kPointStep);
    listenToAll();
    hoverText_[0] = 0;
    setDirty(true);
}

// Atomics cannot be copied, so the depths go through load and store; the copy registers its own
// listeners.
CEQDisplay::CEQDisplay(const CEQDisplay& other)
    : CControl(other), bands_(other.bands_), manager_(other.manager_),
      positionParameter_(other.positionParameter_), spectrum_(other.spectrum_),
      pointCount_(other.pointCount_), layoutCode_(other.layoutCode_),
      constructionRect_(other.constructionRect_), splitFrequency_(other.splitFrequency_)
{
    hintParameter_ = other.hintParameter_;
    for (int32_t i = 0; i < kMaxBands; ++i)
        descriptors_[i] = other.descriptors_[i];
    for (int i = 0; i < 2; ++i)
    {
        depth_[i].store(other.depth_[i].load());
        depthPeak_[i] = other.depthPeak_[i];
    }
    listenToAll();
}

// Undoes both branches of listenToAll: manager positions, the position parameter, and every
// descriptor parameter, whether or not a manager exists.
CEQDisplay::~CEQDisplay()
{
    if (manager_)
    {
        for (int32_t i = 0; i < kListenedPositions; ++i)
        {
            if (Tarsel::ParameterProperty* p = manager_->getPropertyByIndex(i))
                p->removeListener(this);
        }
    }
    // A position parameter of the editor's own is not in the manager's list.
    if (positionParameter_)
        positionParameter_->removeListener(this);
    for (const EQControlInfo::BandParameters& band : descriptors_)
    {
        for (Tarsel::ParameterProperty* p : {band.frequency, band.gain, band.width})
        {
            if (p)
                p->removeListener(this);
        }
    }
    if (grid_)
        grid_->forget();
}

void CEQDisplay::listenToAll()
{
    if (manager_)
    {
        for (int32_t i = 0; i < kListenedPositions; ++i)
        {
            Tarsel::ParameterProperty* p = manager_->getPropertyByIndex(i);
            // Only manager parameters whose identifier contains "EQ" are followed.
            if (p && std::strstr(p->getIdentifier(), "EQ"))
                p->addListener(this, true);
        }
    }
    else
    {
        // Without a manager the bands' own parameters are the ones followed.
        for (int32_t i = 0; i < getNumBands(); ++i)
        {
            for (Tarsel::ParameterProperty* p :
                 {descriptors_[i].frequency, descriptors_[i].gain, descriptors_[i].width})
            {
                if (p)
                    p->addListener(this, true);
            }
        }
    }
    if (positionParameter_)
        positionParameter_->addListener(this, true);
    if (manager_)
    {
        // The split parameter is the manager's index 0; its value only goes to splitFrequency_ for
        // drawing.
        splitParameter_ = manager_->getPropertyByIndex(0);
        if (splitParameter_)
            splitParameter_->addListener(this, true);
    }
}

// A count below 1 leaves no bands. Active and readout indexes are reset because they may no longer
// exist.
void CEQDisplay::setNumBands(int32_t count)
{
    bands_.clear();
    if (count >= 1)
        bands_.resize(size_t(std::min(count, kMaxBands)));
    activeBand_ = -1;
    readoutBand_ = -1;
}

float CEQDisplay::frequencyToX(float frequency) const
{
    return float(size_.left) + frequencyToAxis(frequency, float(size_.right - size_.left));
}

// Point 0 is kLowestFrequency; each later point multiplies by 1.02 raised to (kAxisEnd minus
// kAxisStart) times kPointStep over the width.
float CEQDisplay::pointFrequency(int32_t j) const
{
    const float width = float(size_.right - size_.left);
    return kLowestFrequency * std::pow(1.02f, (kAxisEnd - kAxisStart) / width * kPointStep * float(j));
}

// Stored as depth, 1 minus level: level 1 gives depth 0, level 0.25 gives 0.75.
void CEQDisplay::setBandLevels(float low, float high)
{
    depth_[0].store(1.0f - low, std::memory_order_relaxed);
    depth_[1].store(1.0f - high, std::memory_order_relaxed);
}

// Without a parent frame, no edit is begun or ended.
void CEQDisplay::beginEditParameter(Tarsel::ParameterProperty* parameter)
{
    if (parentFrame_ && parameter)
        parentFrame_->beginEdit(parameter);
}

void CEQDisplay::endEditParameter(Tarsel::ParameterProperty* parameter)
{
    if (parentFrame_ && parameter)
        parentFrame_->endEdit(parameter);
}

void CEQDisplay::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (!parameter)
        return;
    if (parameter == splitParameter_)
    {
        splitFrequency_ = parameter->getValue();
        setDirty(true);
        return;
    }
    if (parameter == positionParameter_)
    {
        // The 0.02 absorbs values just below an integer: 2.99 gives floor(3.01), which is 3.
        layoutCode_ = int32_t(std::floor(parameter->getValue() + 0.02f));
        applyLayout(layoutCode_);
    }
    // The position parameter also passes through here, and bandParameterChanged ignores any
    // identifier lacking "EQ".
    bandParameterChanged(parameter);
    setDirty(true);
}

// Example: "EQ3GAIN" gives n 3, so bands_[2].gain takes the value. Bands beyond bands_ and a
// missing number are ignored.
void CEQDisplay::bandParameterChanged(Tarsel::ParameterProperty* parameter)
{
    const char* eq = std::strstr(parameter->getIdentifier(), "EQ");
    if (!eq)
        return;
    const long n = std::strtol(eq + 2, nullptr, 10);
    if (n < 1 || n > long(bands_.size()))
        return;
    Band& band = bands_[size_t(n - 1)];
    // Matching is tried in the order FREQ, WIDTH, GAIN on the text after "EQ".
    if (std::strstr(eq, "FREQ"))
    {
        band.frequency = parameter->getValue();
    }
    else if (std::strstr(eq, "WIDTH"))
    {
        // Width is kept both normalised and in its own units.
        band.widthPosition = parameter->getNormalizedValue();
        band.width = parameter->getValue();
    }
    else if (std::strstr(eq, "GAIN"))
    {
        band.gain = parameter->getValue();
    }
    band.stale = true;
}

// Codes 1 to 9 select, in order, the whole area, left half, right half, top half, top-left,
// top-right, bottom half, bottom-left and bottom-right quarter. For example, a construction rect
// (0, 0, 400, 200) with code 5 gives (0, 0, 200, 100). Code 0 hides the view; other codes keep the
// current size.
void CEQDisplay::applyLayout(int32_t code)
{
    const CRectangle& c = constructionRect_;
    const double mx = c.left + (c.right - c.left) / 2.0;
    const double my = c.top + (c.bottom - c.top) / 2.0;
    const CRectangle layouts[] = {
        {c.left, c.top, c.right, c.bottom}, {c.left, c.top, mx, c.bottom}, {mx, c.top, c.right, c.bottom},
        {c.left, c.top, c.right, my},       {c.left, c.top, mx, my},       {mx, c.top, c.right, my},
        {c.left, my, c.right, c.bottom},    {c.left, my, mx, c.bottom},    {mx, my, c.right, c.bottom}};
    if (code >= 1 && code <= 9)
        setViewSize(&layouts[code - 1], true);
    setVisible(code != 0);
    // The mouse area and point count follow the new size, and every band, the point storage and
    // the grid are marked for rebuilding.
    mouseableArea_ = size_;
    pointCount_ = int32_t((size_.right - size_.left) / kPointStep);
    for (Band& band : bands_)
        band.stale = true;
    pointsMustGrow_ = true;
    gridStale_ = true;
    setDirty(true);
}

// Band 0 and "GAIN" give "EQ1GAIN". Without a manager, any text other than FREQ or GAIN returns
// the width parameter.
Tarsel::ParameterProperty* CEQDisplay::findBandParameter(int32_t band, const char* what) const
{
    if (!manager_)
    {
        const EQControlInfo::BandParameters& d = descriptors_[band];
        return std::strcmp(what, "FREQ") == 0   ? d.frequency
               : std::strcmp(what, "GAIN") == 0 ? d.gain
                                                : d.width;
    }
    char identifier[32];
    std::snprintf(identifier, sizeof(identifier), "EQ%i%s", int(band + 1), what);
    return manager_->getPropertyByName(identifier);
}

// The point must lie inside the handle and within 0.6 of its width from the truncated centre: a
// 10-pixel handle gives a 6-pixel radius.
bool CEQDisplay::hitsCentre(const Band& band, const CPoint2D* where) const
{
    CPoint2D centre;
    band.handle.getCenter(&centre);
    const double width = band.handle.right - band.handle.left;
    return band.handle.pointInside(where) &&
           distance(where, std::trunc(centre.x), std::trunc(centre.y)) <= 0.6 * width;
}

// The ring reaches half the handle width plus 9: a 10-pixel handle gives 14. It includes the
// centre area.
bool CEQDisplay::hitsRing(const Band& band, const CPoint2D* where) const
{
    CPoint2D centre;
    band.handle.getCenter(&centre);
    const double width = band.handle.right - band.handle.left;
    const CRectangle ring = grown(band.handle, 9.0);
    return ring.pointInside(where) &&
           distance(where, std::trunc(centre.x), std::trunc(centre.y)) <= (width + 18.0) / 2.0;
}

void CEQDisplay::updateHover(const CPoint2D* where, int buttons)
{
    // Hover is recomputed only with no button down, so during a drag hover_ stays on the
    // parameters whose edits were begun.
    if (buttons == 0)
    {
        hover_[0] = hover_[1] = nullptr;
        readoutBand_ = -1;
        readout_[0] = readout_[1] = readout_[2] = nullptr;
        for (int32_t i = 0; i < getNumBands(); ++i)
        {
            const Band& band = bands_[size_t(i)];
            if (hitsRing(band, where))
            {
                hover_[0] = findBandParameter(i, "WIDTH");
                hover_[1] = nullptr;
                readoutBand_ = i;
                readout_[0] = findBandParameter(i, "FREQ");
                readout_[1] = findBandParameter(i, "GAIN");
                readout_[2] = findBandParameter(i, "WIDTH");
            }
            // A centre hit overrides the ring's hover on the same band, and a later band overrides
            // an earlier one.
            if (hitsCentre(band, where))
            {
                hover_[0] = findBandParameter(i, "FREQ");
                hover_[1] = findBandParameter(i, "GAIN");
            }
        }
    }
    // Nothing hovered sends empty text to the hint parameter.
    if (hintParameter_)
    {
        hoverText_[0] = 0;
        if (hover_[0] || hover_[1])
            Tarsel::formatParameterPair(hover_[0], hover_[1], hoverText_, sizeof(hoverText_));
        hintParameter_->setValueFromText(hoverText_);
    }
}

void CEQDisplay::beginHoverEdits()
{
    for (Tarsel::ParameterProperty* p : hover_)
    {
        if (p)
            beginEditParameter(p);
    }
}

void CEQDisplay::endHoverEdits()
{
    for (Tarsel::ParameterProperty* p : hover_)
    {
        if (p)
            endEditParameter(p);
    }
}

MouseEventResult CEQDisplay::onMouseDown(CPoint2D* where, int* buttons)
{
    if (bands_.empty())
        return kMouseEventNotHandled;
    // With a button held, this keeps hover_ from the last buttonless move, which beginHoverEdits
    // then brackets.
    updateHover(where, *buttons);
    mouseDown_ = *where;
    mouseDownY_ = int32_t(where->y);
    // The first band, in index order, whose centre or ring is hit takes the press.
    for (int32_t i = 0; i < getNumBands(); ++i)
    {
        Band& band = bands_[size_t(i)];
        if (hitsCentre(band, where))
        {
            if ((*buttons & kMouseLeft) && !(*buttons & kMouseControl))
            {
                activeBand_ = i;
                dragMode_ = DragMode::Move;
                CPoint2D centre;
                band.handle.getCenter(&centre);
                // The offset keeps the handle from jumping under the pointer at the first move.
                dragOffset_ = CPoint2D{where->x - centre.x, where->y - centre.y};
                lastPosition_ = mouseDown_;
                beginHoverEdits();
                return onMouseMoved(where, buttons);
            }
            // Middle, control or left plus control on the centre resets gain.
            if (*buttons & (kMouseLeft | kMouseMiddle | kMouseControl))
            {
                // The reset gesture: the band's gain back to its default, the frequency stays.
                activeBand_ = i;
                beginHoverEdits();
                if (Tarsel::ParameterProperty* gain = findBandParameter(i, "GAIN"))
                    gain->resetToDefault();
                updateHover(where, *buttons);
                return kMouseEventHandled;
            }
        }
        if (hitsRing(band, where))
        {
            activeBand_ = i;
            dragMode_ = DragMode::Width;
            Tarsel::ParameterProperty* width = findBandParameter(i, "WIDTH");
            // A width drag needs the left button and starts from the parameter's current
            // normalised value.
            if (width && (*buttons & kMouseLeft))
            {
                lastPosition_ = mouseDown_;
                widthAtMouseDown_ = width->getNormalizedValue();
                beginHoverEdits();
                return onMouseMoved(where, buttons);
            }
        }
    }
    updateHover(where, *buttons);
    return kMouseEventNotHandled;
}

MouseEventResult CEQDisplay::onMouseMoved(CPoint2D* where, int* buttons)
{
    if (bands_.empty())
        return kMouseEventNotHandled;
    updateHover(where, *buttons);
    // Moves without the left button only refresh hover and hint.
    if (!(*buttons & kMouseLeft))
        return kMouseEventHandled;
    if (activeBand_ >= 0 && activeBand_ < getNumBands())
    {
        if (dragMode_ == DragMode::Move)
            return moveDrag(where, *buttons);
        return widthDrag(where);
    }
    return kMouseEventHandled;
}

// Frequency comes from the handle's x on the axis. Gain runs from +20 at the top edge through 0 at
// the middle to -20 at the bottom: with height 200, y 50 gives (100 - 50) × 20 / 100 = 10.
MouseEventResult CEQDisplay::moveDrag(const CPoint2D* where, int buttons)
{
    const double width = size_.right - size_.left;
    const double height = size_.bottom - size_.top;
    const double lx = where->x - size_.left;
    double ly = where->y - size_.top;
    // Nudges y half a pixel toward the middle.
    ly = ly > height / 2.0 ? ly - 0.5 : ly + 0.5;
    const CPoint2D handle{lx - dragOffset_.x, ly - dragOffset_.y};
    Tarsel::ParameterProperty* frequency = findBandParameter(activeBand_, "FREQ");
    Tarsel::ParameterProperty* gain = findBandParameter(activeBand_, "GAIN");
    // Values are written only when the handle moved since the last call.
    if (frequency && gain && (handle.x != lastPosition_.x || handle.y != lastPosition_.y))
    {
        frequency->setValue(axisToFrequency(float(handle.x), float(width)));
        const double half = height / 2.0;
        const double y = std::trunc(handle.y - mouseDown_.y) + double(mouseDownY_);
        gain->setValue(float((half - y) * 20.0 / half));
    }
    lastPosition_ = handle;
    setDirty(true);
    updateHover(where, buttons);
    return kMouseEventHandled;
}

// Each pixel of upward travel adds 0.005, clamped to 0 to 1: starting at 0.5, 40 pixels up gives
// 0.7.
MouseEventResult CEQDisplay::widthDrag(const CPoint2D* where)
{
    const float travel = float(std::trunc(mouseDown_.y - where->y));
    const float value = std::clamp(widthAtMouseDown_ + travel * 0.005f, 0.0f, 1.0f);
    Tarsel::ParameterProperty* width = findBandParameter(activeBand_, "WIDTH");
    if (width && (where->x != lastPosition_.x || where->y != lastPosition_.y))
        width->setNormalizedValue(value);
    lastPosition_ = *where;
    setDirty(true);
    return kMouseEventHandled;
}

MouseEventResult CEQDisplay::onMouseUp(CPoint2D* where, int*)
{
    // Ends edits on the same hover_ set that the press began, since hover was frozen while the
    // button was held.
    endHoverEdits();
    if (!bands_.empty())
    {
        activeBand_ = -1;
        // Released outside the view, the buttonless recompute clears hover and readout unless a
        // handle is still hit.
        if (!size_.pointInside(where))
            updateHover(where, 0);
    }
    return kMouseEventNotHandled;
}

bool CEQDisplay::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CEQDisplay") == 0 || CControl::isTypeOf(name);
}

Vesk::CView* CEQDisplay::newCopy() const
{
    return new CEQDisplay(*this);
}

const char* CEQDisplay::getClassName() const
{
    return "CEQDisplay";
}

} // namespace EQDISPLAY
