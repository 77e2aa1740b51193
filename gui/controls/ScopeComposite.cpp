#include "gui/controls/ScopeComposite.h"

#include "gui/PixelBufferDesc.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace Vesk
{
namespace
{
bool sameBox(const AggCanvas::CoveragePlane& a, const AggCanvas::CoveragePlane& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The box around the items' boxes, in canvas pixels from the origin on.
template <class Item, class BoxOf>
bool joinedBox(const Item* items, size_t count, const BoxOf& boxOf, AggCanvas::CoveragePlane* box)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (size_t i = 0; i < count; ++i)
    {
        const AggCanvas::CoveragePlane b = boxOf(items[i]);
        if (b.width <= 0 || b.height <= 0)
            continue;
        left = any ? std::min(left, b.x) : b.x;
        top = any ? std::min(top, b.y) : b.y;
        right = any ? std::max(right, b.x + b.width) : b.x + b.width;
        bottom = any ? std::max(bottom, b.y + b.height) : b.y + b.height;
        any = true;
    }
    // Canvas coordinates from the origin on: the picture's rows start at the canvas's column 0.
    if (!any || left < 0 || top < 0)
        return false;
    *box = AggCanvas::CoveragePlane{nullptr, right - left, bottom - top, right - left, left, top};
    return true;
}
} // namespace

bool ScopeComposite::joinBoxes(const AggCanvas::CoveragePlane& a, const AggCanvas::CoveragePlane& b,
                               AggCanvas::CoveragePlane* box)
{
    const AggCanvas::CoveragePlane both[2] = {a, b};
    return joinedBox(
        both, 2, [](const AggCanvas::CoveragePlane& plane) { return plane; }, box);
}

bool ScopeComposite::unionBox(const Layer* layers, size_t count, AggCanvas::CoveragePlane* box)
{
    return joinedBox(
        layers, count, [](const Layer& layer) { return layer.coverage->box(); }, box);
}

void ScopeComposite::attachWindow()
{
    // The picture's canvas has the drawing canvas's coordinates: column x of row y lies at
    // pixels_[y * rowPixels_ + window_ + x]; only the box is ever drawn.
    canvas_.attach(reinterpret_cast<uint8_t*>(pixels_.get() + window_), unsigned(box_.x + box_.width),
                   unsigned(box_.y + box_.height), int(rowPixels_ * 4));
}

void ScopeComposite::scroll(int places)
{
    window_ += places;
    if (size_t(window_) + size_t(box_.x) + size_t(box_.width) <= rowPixels_)
        return;
    // What lay inside the rows moves back; the columns past their ends are new, drawn again
    // by the points that brought them.
    const size_t from = size_t(window_) + size_t(box_.x);
    const size_t kept = from < rowPixels_ ? std::min(size_t(box_.width), rowPixels_ - from) : 0;
    for (int y = box_.y; y < box_.y + box_.height; ++y)
    {
        uint32_t* row = pixels_.get() + size_t(y) * rowPixels_;
        std::memmove(row + box_.x, row + from, kept * 4);
    }
    window_ = 0;
}

void ScopeComposite::blend(const Layer* layers, size_t count, const Plan& plan, size_t index)
{
    const auto [first, end] = plan.ranges[index];
    for (int y = box_.y; y < box_.y + box_.height; ++y)
    {
        uint32_t* row = pixels_.get() + size_t(y) * rowPixels_ + size_t(window_);
        std::fill(row + first, row + end, backdrop_[size_t(y - box_.y)]);
    }
    canvas_.clipBox(first, box_.y, end, box_.y + box_.height);
    canvas_.beginPlaneBatch();
    for (size_t i = 0; i < count; ++i)
    {
        layers[i].setColours(canvas_, layers[i].context);
        layers[i].coverage->paintColumns(canvas_, index);
    }
    canvas_.endPlaneBatch();
}

bool ScopeComposite::plan(const Layer* layers, size_t count, const AggCanvas::CoveragePlane& box,
                          const std::vector<uint32_t>& backdrop, const std::vector<uint8_t>& coloursKey,
                          Plan* plan) const
{
    *plan = Plan{};
    if (box.width <= 0 || box.height <= 0 || backdrop.size() != size_t(box.height) || count > kMostLayers)
        return false;
    // The key holds the layers in order: a layer shown or hidden changes it.
    bool all = !valid_ || !sameBox(box, box_) || backdrop != backdrop_ || coloursKey != coloursKey_;
    // The layers' changes: one scroll for all of them, or the whole picture again. A layer
    // left as it was while the others scrolled moves along with them where its points repeat
    // (a flat gain line does).
    int scrolled = 0;
    for (size_t i = 0; i < count; ++i)
        scrolled = std::max(scrolled, layers[i].coverage->lastChange().scrolled);
    ScopeLayerCoverage::Change changes[kMostLayers];
    for (size_t i = 0; i < count && !all; ++i)
    {
        changes[i] = layers[i].coverage->lastChange();
        if (changes[i].scrolled != scrolled)
            all = changes[i].scrolled != 0 || !layers[i].coverage->scrollsUnchanged(scrolled, &changes[i]);
        all = all || changes[i].all;
    }
    if (all)
    {
        plan->all = true;
        plan->ranges[0] = {box.x, box.x + box.width};
        plan->count = 1;
        return true;
    }
    plan->scrolled = scrolled;
    // The layers' columns drawn again, joined where they meet: each blended once.
    std::pair<int, int> ranges[std::size(plan->ranges)];
    size_t rangeCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ScopeLayerCoverage::Change& change = changes[i];
        for (int r = 0; r < change.ranges; ++r)
            ranges[rangeCount++] = {std::max(change.first[r], box.x),
                                    std::min(change.end[r], box.x + box.width)};
    }
    // Scrolled, the backdrop beside the layers moved with them: it is blended again.
    AggCanvas::CoveragePlane layersBox;
    if (scrolled != 0 && unionBox(layers, count, &layersBox))
    {
        ranges[rangeCount++] = {box.x, std::max(box.x, layersBox.x)};
        ranges[rangeCount++] = {std::min(layersBox.x + layersBox.width, box.x + box.width),
                                box.x + box.width};
    }
    std::sort(ranges, ranges + rangeCount);
    for (size_t r = 0; r < rangeCount;)
    {
        int end = ranges[r].second;
        size_t next = r + 1;
        while (next < rangeCount && ranges[next].first <= end)
            end = std::max(end, ranges[next++].second);
        if (ranges[r].first < end)
            plan->ranges[plan->count++] = {ranges[r].first, end};
        r = next;
    }
    return true;
}

void ScopeComposite::draw(AggCanvas& canvas, const Layer* layers, size_t count,
                          const AggCanvas::CoveragePlane& box, const std::vector<uint32_t>& backdrop,
                          const std::vector<uint8_t>& coloursKey, const Plan& plan)
{
    if (plan.all)
    {
        if (!(valid_ && sameBox(box, box_)))
        {
            box_ = box;
            rowPixels_ = size_t(box.x) + 2 * size_t(box.width);
            // Left uninitialised: only the box's rows are written, and they are before they are read.
            pixels_.reset(new uint32_t[rowPixels_ * size_t(box.y + box.height)]);
        }
        window_ = 0;
        attachWindow();
    }
    else if (plan.scrolled != 0)
    {
        scroll(plan.scrolled);
        attachWindow();
    }
    backdrop_ = backdrop;
    coloursKey_ = coloursKey;
    for (size_t r = 0; r < plan.count; ++r)
        blend(layers, count, plan, r);
    valid_ = true;
    // Copied where painting the planes would have reached, no further.
    int x1, y1, x2, y2;
    if (!canvas.coverageBox(&x1, &y1, &x2, &y2))
        return;
    x1 = std::max(x1, box_.x);
    y1 = std::max(y1, box_.y);
    x2 = std::min(x2, box_.x + box_.width - 1);
    y2 = std::min(y2, box_.y + box_.height - 1);
    if (x1 > x2 || y1 > y2)
        return;
    PixelBufferDesc picture;
    picture.pixels = reinterpret_cast<uint8_t*>(pixels_.get() + window_);
    picture.firstRow = picture.pixels;
    picture.width = uint32_t(box_.x + box_.width);
    picture.height = uint32_t(box_.y + box_.height);
    picture.stride = int32_t(rowPixels_ * 4);
    canvas.copyImage(&picture, x1, y1, x2, y2, x1, y1);
}

} // namespace Vesk
