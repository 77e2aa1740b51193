#pragma once
// Pixel stores: 32-bit pixels, bytes blue, green, red, alpha, rows top-down with no gap (stride
// width x 4). Frames draw into one as their back buffer and windows show it; bitmaps keep their
// pictures in one.

#include "framework/EditorRecords.h"
#include "gui/PixelBufferDesc.h"

#include <cstdint>
#include <memory>

namespace Vesk
{

// Where a pixel store can be copied to: a window's surface, or a picture in memory.
class IPixelSink
{
public:
    // Copies the source rectangle of the pixels to the destination rectangle (equal sizes copy,
    // other sizes stretch).
    virtual void showPixels(const PixelBufferDesc* pixels, const CRectangle* dest, const CRectangle* src) = 0;

protected:
    ~IPixelSink() = default;
};

class IOSBitmap
{
public:
    virtual ~IOSBitmap() = default;
    virtual uint8_t* getPixels() = 0;
    // All pixels zero (transparent black); a width or height of 0 becomes 1. False, and no
    // pixels, when the store would pass 2 GiB.
    virtual bool create(uint32_t width, uint32_t height) = 0;
    // Frees the pixels; create makes new ones.
    virtual void release() {}
    // Copies src (whole store when null) to dest (src's place when null); nothing without pixels.
    virtual void blitToDevice(IPixelSink* device, const CRectangle* dest, const CRectangle* src) = 0;
    virtual int getBitsPerPixel() const { return 32; }

    uint32_t getSize() const { return size_; }
    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }
    int32_t getStride() const { return stride_; }
    // The store as the canvas sees it; all zero without pixels.
    PixelBufferDesc describe();

protected:
    uint32_t size_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int32_t stride_ = 0;
};

// The store in plain memory.
class CMemoryBitmap : public IOSBitmap
{
public:
    CMemoryBitmap() = default;
    CMemoryBitmap(const CMemoryBitmap&) = delete;
    CMemoryBitmap& operator=(const CMemoryBitmap&) = delete;

    uint8_t* getPixels() override { return pixels_.get(); }
    bool create(uint32_t width, uint32_t height) override;
    void release() override;
    void blitToDevice(IPixelSink* device, const CRectangle* dest, const CRectangle* src) override;

private:
    std::unique_ptr<uint8_t[]> pixels_;
};

} // namespace Vesk
