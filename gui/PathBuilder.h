#pragma once
// A path on a drawing context's canvas, placed by the context's origin offset: built with
// moveTo and lineTo, drawn with a style at an opacity of its own.

#include "framework/EditorRecords.h"

#include <cstdint>

class AggCanvas;

namespace Vesk
{

class CDrawContext;

struct CPathBuilder
{
    // Takes the context's origin offset and canvas and empties the canvas path.
    void init(CDrawContext* context);
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    // The point's coordinates rounded to single precision first.
    void moveTo(const CPoint2D& p);
    void lineTo(const CPoint2D& p);
    void closePath();
    // 0 outline, 1 fill, any other value fill and outline; the canvas's master alpha is alpha /
    // 255 for the call and restored after it.
    void draw(int style);

    double originX = 0;
    double originY = 0;
    AggCanvas* canvas = nullptr;
    uint32_t alpha = 255;
};

} // namespace Vesk
