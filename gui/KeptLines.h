#pragma once
// Straight lines in one colour and width, each as CDrawContext::drawLine draws it, whose coverage
// is kept while the lines, the line width and the place stay as they are: a display's grid is
// painted in one pass over its kept coverage instead of line after line being rasterized. Lines
// that share a pixel go to layers of their own, painted in order, so every pixel is blended as
// drawing line after line blends it. The line colour or gradient, the blend mode and the clip box
// in force when it is drawn apply. User-interface thread only.

#include "gui/AggCanvas.h"

#include <cstdint>
#include <vector>

namespace Vesk
{

class CDrawContext;

class CKeptLines
{
public:
    // Starts a set of lines placed by the context's origin offset.
    void begin(CDrawContext* context);
    void add(double x1, double y1, double x2, double y2);
    // Strokes the lines with the canvas's line width.
    void draw();

private:
    struct Line
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // canvas coordinates
        bool operator==(const Line&) const = default;
    };

    // The layers' coverage, rebuilt when the lines or the width differ from what it shows;
    // false when the lines are too far apart to keep.
    bool keep(double lineWidth);

    AggCanvas* canvas_ = nullptr;
    double originX_ = 0;
    double originY_ = 0;
    std::vector<Line> lines_;
    // What the layers show.
    std::vector<Line> keptLines_;
    double keptWidth_ = 0;
    bool kept_ = false;
    AggCanvas::CoveragePlane box_; // the layers' place and size
    struct Layer
    {
        std::vector<uint8_t> bytes;
        AggCanvas::CoverageStretches stretches;
    };
    std::vector<Layer> layers_;
};

} // namespace Vesk
