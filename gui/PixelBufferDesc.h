#pragma once
// A 32-bit pixel buffer as the canvas sees it: bytes blue, green, red, alpha per pixel.
//
// Our buffers are top-down: row 0, the top row of the picture, comes first in memory and the
// stride is positive (frames, bitmaps and knobs keep it so, and blits copy rows in that order).
// A negative stride still works: the buffer is then bottom-up and row 0 starts at
// pixels - stride x (height - 1).

#include <cstddef>
#include <cstdint>

struct PixelBufferDesc
{
    uint8_t* pixels = nullptr;
    uint8_t* firstRow = nullptr; // row 0; computed from the others, never read by the canvas
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t stride = 0; // bytes from one row to the next below it

    // The first-row pointer that belongs to pixels, height and stride.
    static uint8_t* firstRowOf(uint8_t* pixels, uint32_t height, int32_t stride)
    {
        if (stride < 0 && height > 0 && pixels)
            return pixels - std::ptrdiff_t(stride) * std::ptrdiff_t(height - 1);
        return pixels;
    }
};
