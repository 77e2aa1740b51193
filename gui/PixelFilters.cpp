/*
 * Runs a per-pixel operation over a rectangle of a buffer. forEachPixel normalises the rectangle
 * and cuts it to the buffer. It finds row 0 through firstRowOf, so bottom-up buffers work too. It
 * then calls the operation on each pixel's four bytes; each filter supplies its own operation.
 */
#include "gui/PixelFilters.h"

#include <algorithm>
#include <cstdint>

namespace
{

template <typename PixelOp>
void forEachPixel(const PixelBufferDesc* buffer, const CRectangle* rect, PixelOp op)
{
    if (buffer == nullptr || rect == nullptr || buffer->pixels == nullptr)
        return;
    CRectangle r{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                 std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    const CRectangle bounds{0, 0, double(buffer->width), double(buffer->height)};
    r.intersect(&bounds);
    uint8_t* first = PixelBufferDesc::firstRowOf(buffer->pixels, buffer->height, buffer->stride);
    // Edges are truncated: a rectangle from 1.7 to 3.2 covers columns 1 and 2.
    for (int y = int(r.top); y < int(r.bottom); ++y)
    {
        uint8_t* p = first + std::ptrdiff_t(y) * buffer->stride + std::ptrdiff_t(int(r.left)) * 4;
        for (int x = int(r.left); x < int(r.right); ++x, p += 4)
            op(p);
    }
}

void moveTowardsGrey(uint8_t* p, int grey, float amount)
{
    for (int i = 0; i < 3; ++i)
        p[i] = uint8_t(int(float(p[i]) + float(grey - p[i]) * amount));
}

} // namespace

void desaturatePixels(const PixelBufferDesc* buffer, const CRectangle* rect, float amount)
{
    forEachPixel(buffer, rect,
                 [amount](uint8_t* p)
                 {
                     // Example: bytes 10, 20 and 31 sum to 61, so grey is 20.
                     const int grey = int(double(p[0] + p[1] + p[2]) * 0.3333333333333333);
                     moveTowardsGrey(p, grey, amount);
                 });
}

void desaturatePixelsWeighted(const PixelBufferDesc* buffer, const CRectangle* rect, float amount,
                              float redWeight, float greenWeight, float blueWeight)
{
    forEachPixel(buffer, rect,
                 [=](uint8_t* p)
                 {
                     int grey = int((redWeight * p[2] + greenWeight * p[1] + blueWeight * p[0]) *
                                    0.3333333333333333);
                     if (grey > 254)
                         grey = 255;
                     moveTowardsGrey(p, grey, amount);
                 });
}

void scalePixels(const PixelBufferDesc* buffer, const CRectangle* rect, float factor)
{
    forEachPixel(buffer, rect,
                 [factor](uint8_t* p)
                 {
                     // Alpha scales with the colours: factor 0.5 turns 255 into 127.
                     for (int i = 0; i < 4; ++i)
                         p[i] = uint8_t(int(float(p[i]) * factor));
                 });
}
