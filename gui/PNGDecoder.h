#pragma once
// PNG decoding with libpng into 32-bit pixels: bytes blue, green, red, alpha, 8 bits each,
// rows top-down, colours premultiplied by alpha as (c x a) >> 8 (fully transparent pixels
// become all zero). Every colour type and bit depth arrives in that one layout.

#include "gui/PNGStream.h"

#include <cstdint>

namespace Vesk
{

// Where the decoder puts the picture.
class IPNGPixelTarget
{
public:
    // A zeroed store of width x height pixels and its stride in bytes (at least width x 4);
    // null when there is none to be had.
    virtual std::uint8_t* allocatePixels(std::uint32_t width, std::uint32_t height, std::int32_t* stride) = 0;

protected:
    ~IPNGPixelTarget() = default;
};

// Pictures above this size in either direction are refused before any pixel is allocated.
constexpr std::uint32_t kPNGMaxSide = 16384;

// Decodes the whole stream into the target; false when libpng stops with an error (bad or
// truncated data, a refused size). On failure the target keeps what was decoded so far,
// premultiplied like a whole picture; it is never asked for pixels before the header was read.
bool decodePNG(IVeskPNGStream* stream, IPNGPixelTarget* target);

// (c x a) >> 8 for blue, green and red; a pixel with alpha 0 becomes all zero.
void premultiplyPixels(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::int32_t stride);

} // namespace Vesk
