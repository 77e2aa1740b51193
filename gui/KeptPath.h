#pragma once
// A path on a drawing context, built and drawn as with CPathBuilder, whose coverage is kept: as
// long as the next drawing's path has the same vertices (and an outline the same line width),
// it is painted from the kept coverage instead of being rasterized again. The colours, gradients
// and blend mode in force when it is drawn apply, as the clip box does. User-interface thread
// only.

#include "framework/EditorRecords.h"
#include "gui/AggCanvas.h"

#include <cstdint>
#include <vector>

namespace Vesk
{

class CDrawContext;

class CKeptPath
{
public:
    // Starts a path placed by the context's origin offset; the vertices, points rounded to
    // single precision, and the styles (kDrawStroked, kDrawFilled, or any other value for both)
    // are CPathBuilder's.
    void begin(CDrawContext* context);
    void moveTo(float x, float y);
    void moveTo(const CPoint2D& p);
    void lineTo(float x, float y);
    void lineTo(const CPoint2D& p);
    void closePath();
    void draw(int style);

private:
    enum Command : uint8_t
    {
        kMove,
        kLine,
        kClose,
    };
    // In single precision before the origin is added, as CPathBuilder places its vertices.
    struct Vertex
    {
        float x = 0;
        float y = 0;
        Command command = kMove;
        bool operator==(const Vertex&) const = default;
    };
    struct Part
    {
        std::vector<uint8_t> bytes;
        AggCanvas::CoveragePlane plane;
        AggCanvas::CoverageStretches stretches;
        // What the bytes show.
        std::vector<Vertex> vertices;
        double lineWidth = 0;
        double originX = 0;
        double originY = 0;
        bool kept = false;
    };

    // The vertices as the canvas's path.
    void replay();
    // The part's coverage, rebuilt when the path or the line width differ from what it shows.
    void keep(Part& part, int index, double lineWidth);

    AggCanvas* canvas_ = nullptr;
    double originX_ = 0;
    double originY_ = 0;
    std::vector<Vertex> vertices_;
    Part parts_[2]; // fill, outline
};

} // namespace Vesk
