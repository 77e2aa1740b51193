#pragma once
// A scope's layers kept as one picture over what lies under them, where that is one opaque
// colour a row: the layers' coverage blended over those colours, as painting them into the
// canvas would blend it, so that a frame copies the picture instead of blending five planes.
// Only the columns a frame's points drew again are blended again, from those columns' coverage
// alone; points that scrolled move the picture along. User-interface thread only.

#include "gui/AggCanvas.h"
#include "gui/controls/ScopeLayerCoverage.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Vesk
{

class ScopeComposite
{
public:
    // One visible layer: its kept coverage, brought up to date for this frame, and how to set a
    // canvas's colours as the layer paints.
    struct Layer
    {
        ScopeLayerCoverage* coverage = nullptr;
        void (*setColours)(AggCanvas& canvas, const void* context) = nullptr;
        const void* context = nullptr;
    };

    static constexpr size_t kMostLayers = 8;

    // The area the layers' coverage lies over, in canvas pixels: x, y, width, height.
    static bool unionBox(const Layer* layers, size_t count, AggCanvas::CoveragePlane* box);
    // The box around both, false where it leaves the canvas's first row or column.
    static bool joinBoxes(const AggCanvas::CoveragePlane& a, const AggCanvas::CoveragePlane& b,
                          AggCanvas::CoveragePlane* box);

    // What a frame blends again: the canvas columns of each range, the whole box when all,
    // after moving the picture `scrolled` places to the left.
    struct Plan
    {
        bool all = false;
        int scrolled = 0;
        size_t count = 0;
        std::pair<int, int> ranges[2 * kMostLayers + 2]; // the layers' and the backdrop's beside them
    };
    // The plan for bringing the picture up to the layers (at most kMostLayers, each brought up
    // to date), over backdrop (one pixel a row of box, from its top). The box holds the layers'
    // and may reach further: what lies beyond theirs is backdrop alone. The colours' key holds
    // every layer's colours and where they lie. False where the layers or the backdrop do not
    // fit the box.
    bool plan(const Layer* layers, size_t count, const AggCanvas::CoveragePlane& box,
              const std::vector<uint32_t>& backdrop, const std::vector<uint8_t>& coloursKey,
              Plan* plan) const;
    // Carries the plan out, each layer painting the plan's ranges from its coverage of them
    // (ScopeLayerCoverage::cover with the plan's ranges), and copies the picture into the canvas
    // inside its clip box.
    void draw(AggCanvas& canvas, const Layer* layers, size_t count, const AggCanvas::CoveragePlane& box,
              const std::vector<uint32_t>& backdrop, const std::vector<uint8_t>& coloursKey,
              const Plan& plan);
    // Forgets the picture: the next draw blends every column.
    void forget() { valid_ = false; }

private:
    void attachWindow();
    // The plan's range `index` blended again from the backdrop up.
    void blend(const Layer* layers, size_t count, const Plan& plan, size_t index);
    void scroll(int places);

    AggCanvas canvas_;
    std::unique_ptr<uint32_t[]> pixels_;
    size_t rowPixels_ = 0; // the box's left, then twice its width
    AggCanvas::CoveragePlane box_{};
    std::vector<uint32_t> backdrop_;
    std::vector<uint8_t> coloursKey_;
    int window_ = 0; // the first column of the picture in its rows
    bool valid_ = false;
};

} // namespace Vesk
