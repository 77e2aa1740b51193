/*
 * Backs the pixel store with memory. create sizes a store: a side of 0 becomes 1, each pixel takes
 * 4 bytes and rows have no gap. It takes the pixels from the window's pixel memory when one is
 * given and it yields some, else from a zeroed heap array. release hands them back the way they
 * came, as inWindowMemory_ records. describe and blitToDevice pass the current pixels on and do
 * nothing without them.
 */
#include "gui/OSBitmap.h"

#include <climits>
#include <cstring>

namespace Vesk
{

PixelBufferDesc IOSBitmap::describe()
{
    PixelBufferDesc desc;
    uint8_t* pixels = getPixels();
    if (!pixels)
        return desc;
    desc.pixels = pixels;
    desc.width = width_;
    desc.height = height_;
    desc.stride = stride_;
    desc.firstRow = PixelBufferDesc::firstRowOf(pixels, height_, stride_);
    return desc;
}

bool CMemoryBitmap::create(uint32_t width, uint32_t height)
{
    // Frees earlier pixels first, so a second create does not leak and a refused size leaves the
    // store empty.
    release();
    const uint32_t w = width == 0 ? 1 : width;
    const uint32_t h = height == 0 ? 1 : height;
    // A store must stay addressable with 32-bit sizes and strides.
    if (uint64_t(w) * uint64_t(h) * 4u > uint64_t(INT32_MAX))
        return false;
    width_ = w;
    height_ = h;
    stride_ = int32_t(width_ * 4);
    size_ = uint32_t(stride_) * height_;
    pixels_ = memory_ ? memory_->allocatePixels(size_) : nullptr;
    inWindowMemory_ = pixels_ != nullptr;
    if (!pixels_)
    {
        pixels_ = new uint8_t[size_];
        std::memset(pixels_, 0, size_);
    }
    return true;
}

void CMemoryBitmap::release()
{
    if (inWindowMemory_)
        memory_->freePixels(pixels_);
    else
        delete[] pixels_;
    pixels_ = nullptr;
    inWindowMemory_ = false;
    size_ = width_ = height_ = 0;
    stride_ = 0;
}

void CMemoryBitmap::waitUntilShown()
{
    if (inWindowMemory_)
        memory_->waitUntilShown(pixels_);
}

void CMemoryBitmap::blitToDevice(IPixelSink* device, const CRectangle* dest, const CRectangle* src)
{
    if (!pixels_ || !device)
        return;
    // Example: a 300 x 200 store with both rectangles null copies {0, 0, 300, 200} to the same
    // place.
    const CRectangle whole{0, 0, double(width_), double(height_)};
    const CRectangle source = src ? *src : whole;
    const CRectangle target = dest ? *dest : source;
    const PixelBufferDesc desc = describe();
    device->showPixels(&desc, &target, &source);
}

} // namespace Vesk
