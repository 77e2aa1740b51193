#pragma once
// Copies 32-bit pixels (bytes blue, green, red, alpha, rows top-down) to an X11 window of the
// screen's default visual, converting where the screen keeps its pixels otherwise.

#include <cstdint>

struct _XDisplay;
struct _XGC;

namespace Os
{

class X11SharedPixels;

// The area (x, y, width, height) of the pixels, which start at the window's top-left; parts
// outside the pixels are left alone. Through shared memory where shared is given and the server
// takes it, else over the socket. Queued: the caller flushes the connection.
void putPixels(_XDisplay* display, unsigned long window, _XGC* gc, const std::uint8_t* pixels,
               int pixelsWidth, int pixelsHeight, std::int32_t stride, int x, int y, int width, int height,
               X11SharedPixels* shared = nullptr);

} // namespace Os
