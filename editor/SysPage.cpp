/*
 * Builds and runs the settings page: the page owns its row objects, lays them out from top to
 * bottom over its own rectangle, and hands drawing and mouse events to them in that order. A press
 * captures the first row that hits and handles it. Later moves and the release go to that row.
 * Each handled event writes the row's hint text into the page's buffer for the hint parameter. The
 * page shows itself only while the visibility parameter holds the settings-page value.
 */
#include "editor/SysPage.h"

#include "effect/YUF_GQO.h"
#include "effect/YUF_GQO_Parameters.h"
#include "framework/PropertyManager.h"
#include "gui/DrawContext.h"
#include "gui/controls/DisplayColors.h"

#include <cmath>
#include <cstring>

namespace SYSPAGE
{
namespace
{
constexpr double kRowHeight = 19.0;

// One dial row: the parameter id, its label and the snap settings passed to the dial.
struct DialRow
{
    int32_t id;
    const char* label;
    bool snap;
    float snapValue;
};

// The dial rows, top to bottom.
constexpr DialRow kDialRows[] = {
    {kParamLockTime, "Trigger Lock time:", false, 0.5f},
    {kParamBpmScale, "BPM Scale:", false, 0.5f},
    {kParamClickFilter, "Clickfilter Strength:", true, 0.25f},
    {kParamTriggerShift, "Host Trigger Shift:", true, 0.5f},
    {kParamEnvHold, "Midi Hold Mode:", false, 0.5f},
    {kParamLinkTimes, "Fixed Env. Times:", false, 0.5f},
};
} // namespace

void CSysPageDisplay::CInfo::create()
{
    view = new CSysPageDisplay(this);
}

CSysPageDisplay::CSysPageDisplay(const CInfo* info)
    : CView(&info->rect), manager_(info->manager), hintParameter_(info->hintParameter),
      visibilityParameter_(info->visibilityParameter), effect_(info->effect)
{
    buildRows(info->frame);
    if (visibilityParameter_)
        visibilityParameter_->addListener(this, true);
}

CSysPageDisplay::CSysPageDisplay(const CSysPageDisplay& other)
    : CView(other), Tarsel::ParameterViewListener(), manager_(other.manager_),
      hintParameter_(other.hintParameter_), visibilityParameter_(other.visibilityParameter_),
      effect_(other.effect_)
{
    // A copy builds fresh rows on the same frame, so no row is shared between pages.
    buildRows(other.rowFrame_);
    if (visibilityParameter_)
        visibilityParameter_->addListener(this, true);
}

CSysPageDisplay::~CSysPageDisplay()
{
    if (visibilityParameter_)
        visibilityParameter_->removeListener(this);
    // The raw row pointers go first; clearing owned_ then destroys the entries they pointed to.
    rows_.clear();
    owned_.clear();
}

// The order of rows_ sets both drawing order and which row wins a hit test.
void CSysPageDisplay::buildRows(Vesk::CFrame* frame)
{
    rowFrame_ = frame;
    auto credits = std::make_unique<CSyspageCredits>(frame, this, effect_);
    std::vector<std::unique_ptr<CSingleSyspageControl>> dials;
    for (const DialRow& row : kDialRows)
        dials.push_back(
            std::make_unique<CSingleSyspageControl>(frame, this, manager_, row.id, row.snap, row.snapValue));
    auto folder = std::make_unique<CSysPagePresetFolderEntrie>(frame, this, effect_);
    auto dropdown = std::make_unique<CSyspageDropdown>(frame, this, effect_);

    const double left = size_.left, right = size_.right;
    // With a page top of 0, the dropdown spans 10 to 29 and each dial row steps 19 lower, so the
    // sixth dial spans 124 to 143.
    CRectangle row{left, size_.top + 10.0, right, size_.top + 10.0 + kRowHeight};
    dropdown->setRect(row);
    dropdown->setLabel("Audio Trigger Mode:");
    // The first dial row (lock time) is the row the dropdown switches on and off.
    dropdown->setEnabledRow(dials.front().get());
    rows_.push_back(dropdown.get());
    owned_.push_back(std::move(dropdown));

    for (size_t i = 0; i < dials.size(); ++i)
    {
        const CPoint2D down{0, kRowHeight};
        row.offset(&down);
        // Lock time starts enabled only with an effect whose mode is not transient.
        if (kDialRows[i].id == kParamLockTime)
            dials[i]->setEnabled(effect_ && effect_->getAudioTriggerMode() != kAudioTriggerTransient);
        dials[i]->setRect(row);
        dials[i]->setLabel(kDialRows[i].label);
        rows_.push_back(dials[i].get());
        owned_.push_back(std::move(dials[i]));
    }

    // The folder row starts one row below the last dial and is 40 high: 143 to 183 in the example
    // above.
    folder->setRect(CRectangle{left, row.top + 19.0, right, row.top + 59.0});
    folder->setLabel("Preset Folder");
    rows_.push_back(folder.get());
    owned_.push_back(std::move(folder));

    // The credits are 50 high, from 45 above the page bottom to 5 below it.
    credits->setRect(CRectangle{left, size_.bottom - 45.0, right, size_.bottom + 5.0});
    rows_.push_back(credits.get());
    owned_.push_back(std::move(credits));
}

void CSysPageDisplay::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (!parameter || parameter != visibilityParameter_)
        return;
    const bool visible = parameter->getIntValue() == kPageLayout;
    // Visibility is set only on a change, so repeated values cause no redraw.
    if (visible != isVisible())
    {
        setVisible(visible);
        setDirty(true);
    }
}

void CSysPageDisplay::draw(Vesk::CDrawContext* context)
{
    for (CSyspageEntry* row : rows_)
    {
        const CRectangle& raw = row->getRect();
        // Floor plus 0.5 puts the half-pixel line on pixel centres: a top of 29.0 becomes 29.5 and
        // a right of 300 becomes 299.5.
        const CRectangle r{std::floor(raw.left) + 0.5, std::floor(raw.top) + 0.5, std::floor(raw.right) - 0.5,
                           std::floor(raw.bottom) - 0.5};
        context->setLineWidth(0.5);
        context->setFrameColor(&kColorLine200);
        context->drawLine(r.left, r.top, r.right, r.top);
        row->draw(context);
    }
    CView::setDirty(false);
}

MouseEventResult CSysPageDisplay::onMouseDown(CPoint2D* where, int* buttons)
{
    for (CSyspageEntry* row : rows_)
    {
        // A row that is hit but reports not handled is passed over, and the search goes on.
        if (!row->hitTest(where) || row->onMouseDown(where, buttons) == kMouseEventNotHandled)
            continue;
        mouseDownRow_ = row;
        mouseDownPoint_ = *where;
        // The hint is shown at the press point, which is stored for the moves that follow.
        row->showHint(where, hintText_, kHintTextLength, hintParameter_);
        setDirty(true);
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

MouseEventResult CSysPageDisplay::onMouseMoved(CPoint2D* where, int* buttons)
{
    if (mouseDownRow_)
    {
        const MouseEventResult result = mouseDownRow_->onMouseMoved(where, buttons);
        // While a row holds the press, the hint stays tied to the press point, not to the pointer.
        mouseDownRow_->showHint(&mouseDownPoint_, hintText_, kHintTextLength, hintParameter_);
        setDirty(true);
        return result;
    }
    // Without a press, moving only updates the hover hint of the first row hit.
    for (CSyspageEntry* row : rows_)
    {
        if (!row->hitTest(where))
            continue;
        row->showHint(where, hintText_, kHintTextLength, hintParameter_);
        setDirty(true);
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

MouseEventResult CSysPageDisplay::onMouseUp(CPoint2D* where, int* buttons)
{
    if (mouseDownRow_)
        mouseDownRow_->onMouseUp(where, buttons);
    // The release always ends the capture and reports handled, even with no captured row.
    mouseDownRow_ = nullptr;
    setDirty(true);
    return kMouseEventHandled;
}

bool CSysPageDisplay::isTypeOf(const char* name) const
{
    return std::strcmp(name, "CSysPageDisplay") == 0 || CView::isTypeOf(name);
}

Vesk::CView* CSysPageDisplay::newCopy() const
{
    return new CSysPageDisplay(*this);
}

const char* CSysPageDisplay::getClassName() const
{
    return "CSysPageDisplay";
}

} // namespace SYSPAGE
