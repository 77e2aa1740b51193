#include "gui/Bitmap.h"

#include "gui/PNGDecoder.h"

namespace Vesk
{

// The bitmap's pixel store as the decoder's target.
class CBitmap::PixelTarget final : public IPNGPixelTarget
{
public:
    explicit PixelTarget(CBitmap* bitmap) : bitmap_(bitmap) {}
    uint8_t* allocatePixels(uint32_t width, uint32_t height, int32_t* stride) override
    {
        if (!bitmap_->store_.create(width, height))
            return nullptr;
        allocated_ = true;
        bitmap_->width_ = double(width);
        bitmap_->height_ = double(height);
        *stride = bitmap_->store_.getStride();
        return bitmap_->store_.getPixels();
    }

    bool allocated() const { return allocated_; }

private:
    CBitmap* bitmap_;
    bool allocated_ = false;
};

CBitmap::CBitmap(const char* name, bool fromFile) : CBitmap()
{
    freePixels();
    if (fromFile)
        loadFromFile(name);
    else
        loadFromResourceArchive(name);
}

bool CBitmap::loadFromFile(const char* path)
{
    freePixels();
    PNGFileStream stream;
    return stream.open(path) && loadFromStream(&stream);
}

void CBitmap::loadFromResourceArchive(const char* name)
{
    freePixels();
    PNGNewResourceStream stream;
    if (stream.open(name))
        loadFromStream(&stream);
}

bool CBitmap::loadFromModuleResource(const char* name)
{
    freePixels();
    PNGResourceStream stream;
    return stream.open(name) && loadFromStream(&stream);
}

bool CBitmap::loadFromStream(IVeskPNGStream* stream)
{
    freePixels();
    if (stream == nullptr)
        return false;
    PixelTarget target(this);
    const bool decoded = decodePNG(stream, &target);
    // Even a failed decode leaves a valid bitmap of what arrived (0 x 0 without a header), as
    // drawing expects; an earlier picture's memory is never shown again.
    valid_ = true;
    if (target.allocated())
    {
        attachCanvas();
        runs_.find(desc_);
        runsKept_ = true;
    }
    return decoded;
}

} // namespace Vesk
