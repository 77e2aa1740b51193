#pragma once
// Pixel stores: 32-bit pixels, bytes blue, green, red, alpha, rows top-down with no gap (stride
// width x 4). Frames draw into one as their back buffer and windows show it; bitmaps keep their
// pictures in one.

#include "framework/EditorRecords.h"
#include "gui/PixelBufferDesc.h"

#include <cstddef>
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

// Memory a window can show without copying it (shared with the display server). The window may
// go on reading it after a store was shown: waitUntilShown returns once it has done.
class IPixelMemory
{
public:
    // Zeroed memory of that many bytes; null when there is none (plain memory serves then).
    virtual uint8_t* allocatePixels(size_t bytes) = 0;
    virtual void freePixels(uint8_t* pixels) = 0;
    virtual void waitUntilShown(const uint8_t* pixels) = 0;

protected:
    ~IPixelMemory() = default;
};

// The store in plain memory, or in a window's pixel memory when one is given (which must outlive
// the pixels: release them first).
class CMemoryBitmap : public IOSBitmap
{
public:
    explicit CMemoryBitmap(IPixelMemory* memory = nullptr) : memory_(memory) {}
    CMemoryBitmap(const CMemoryBitmap&) = delete;
    CMemoryBitmap& operator=(const CMemoryBitmap&) = delete;
    ~CMemoryBitmap() override { release(); }

    uint8_t* getPixels() override { return pixels_; }
    bool create(uint32_t width, uint32_t height) override;
    void release() override;
    void blitToDevice(IPixelSink* device, const CRectangle* dest, const CRectangle* src) override;
    // Returns once the window has done reading the pixels shown from the store, so that they
    // may be drawn again.
    void waitUntilShown();

private:
    IPixelMemory* memory_;
    uint8_t* pixels_ = nullptr;
    bool inWindowMemory_ = false;
};

} // namespace Vesk
