#pragma once
// Copies 32-bit pixels (bytes blue, green, red, alpha, rows top-down) to an X11 window of the
// screen's default visual, converting where the screen keeps its pixels otherwise.

#include <cstdint>

struct _XDisplay;
struct _XGC;

namespace Os
{

// The area (x, y, width, height) of the pixels, which start at the window's top-left; parts
// outside the pixels are left alone.
void putPixels(_XDisplay* display, unsigned long window, _XGC* gc, const std::uint8_t* pixels,
               int pixelsWidth, int pixelsHeight, std::int32_t stride, int x, int y, int width, int height);

} // namespace Os
