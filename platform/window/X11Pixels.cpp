/*
 * Puts a clipped area of a 32-bit BGRA buffer into a window. putPixels first checks whether the
 * default visual already stores pixels in that layout. If it does, the caller's buffer is sent
 * untouched, through shared memory when offered. Otherwise putPixels builds a converted image of
 * just the area, placing each channel under the visual's masks with channelUnderMask.
 */
#include "platform/window/X11Pixels.h"

#include "platform/window/X11SharedPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace Os
{
namespace
{

int bitsPerPixelOfDepth(Display* display, int depth)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    // The last matching format wins. The result is 0 when the depth has no format, and then the
    // direct path is not taken.
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

// One 8-bit channel placed under a visual's colour mask.
unsigned long channelUnderMask(unsigned value, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    // The mask's lowest set bit gives the shift, and the run of set bits after it gives the
    // channel width. A mask of 0 is caught above because this loop needs a set bit to stop.
    while (((mask >> shift) & 1) == 0)
        ++shift;
    int bits = 0;
    while (((mask >> (shift + bits)) & 1) != 0)
        ++bits;
    // Example: the 5-bit mask 0xF800 has shift 11, so 0xFF becomes 0xFF >> 3 = 0x1F and then
    // 0xF800. A 10-bit channel widens with << 2 instead.
    const unsigned long scaled = bits >= 8 ? (unsigned long)value << (bits - 8) : value >> (8 - bits);
    return (scaled << shift) & mask;
}

} // namespace

void putPixels(_XDisplay* display, unsigned long window, _XGC* gc, const std::uint8_t* pixels,
               int pixelsWidth, int pixelsHeight, std::int32_t stride, int x, int y, int width, int height,
               X11SharedPixels* shared)
{
    if (window == 0 || pixels == nullptr || stride <= 0)
        return;
    // The area is clipped to the buffer: x = -10 with width 50 on a 30-wide buffer sends only
    // columns 0 to 29. An area wholly outside sends nothing.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, pixelsWidth);
    const int bottom = std::min(y + height, pixelsHeight);
    if (right <= left || bottom <= top)
        return;
    const int screen = DefaultScreen(display);
    const Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    const bool direct = visual->c_class == TrueColor && visual->red_mask == 0xFF0000 &&
                        visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF &&
                        ImageByteOrder(display) == LSBFirst && bitsPerPixelOfDepth(display, depth) == 32;
    XImage image{};
    // The image covers the whole buffer, so the source offset left, top picks the area out of it
    // without copying.
    image.width = pixelsWidth;
    image.height = pixelsHeight;
    image.format = ZPixmap;
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = depth;
    image.bits_per_pixel = 32;
    image.red_mask = visual->red_mask;
    image.green_mask = visual->green_mask;
    image.blue_mask = visual->blue_mask;
    if (direct)
    {
        image.bytes_per_line = stride;
        image.data = reinterpret_cast<char*>(const_cast<std::uint8_t*>(pixels));
        XInitImage(&image);
        if (shared != nullptr && shared->put(window, gc, image, left, top, right - left, bottom - top))
            return;
        XPutImage(display, window, gc, &image, left, top, left, top, unsigned(right - left),
                  unsigned(bottom - top));
    }
    else
    {
        // Another pixel layout: the area is converted pixel by pixel into one the server takes.
        const int areaWidth = right - left;
        const int areaHeight = bottom - top;
        image.width = areaWidth;
        image.height = areaHeight;
        image.byte_order = ImageByteOrder(display);
        image.bits_per_pixel = bitsPerPixelOfDepth(display, depth);
        // With bytes_per_line at 0, XInitImage works out the row length from the width, bits per
        // pixel and the 32-bit pad. The buffer below is sized from that result.
        image.bytes_per_line = 0;
        std::vector<char> converted;
        XInitImage(&image);
        converted.resize(std::size_t(image.bytes_per_line) * std::size_t(areaHeight));
        image.data = converted.data();
        for (int row = 0; row < areaHeight; ++row)
        {
            const std::uint8_t* p = pixels + std::ptrdiff_t(top + row) * stride + std::ptrdiff_t(left) * 4;
            for (int column = 0; column < areaWidth; ++column, p += 4)
                XPutPixel(&image, column, row,
                          channelUnderMask(p[2], visual->red_mask) |
                              channelUnderMask(p[1], visual->green_mask) |
                              channelUnderMask(p[0], visual->blue_mask));
        }
        XPutImage(display, window, gc, &image, 0, 0, left, top, unsigned(areaWidth), unsigned(areaHeight));
    }
}

} // namespace Os
