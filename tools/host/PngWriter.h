#pragma once
// Pictures the host writes: editors' back buffers and screenshots of their windows, as 8-bit RGBA
// PNG files (libpng's writer).

#include "gui/PixelBufferDesc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host
{

struct RgbaPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // rows top-down, 4 bytes a pixel, straight alpha
};

// The pixel buffer (premultiplied blue, green, red, alpha) as straight RGBA.
RgbaPicture pictureOf(const PixelBufferDesc& pixels);

// False with a message when the file cannot be written.
bool writePng(const std::string& path, const RgbaPicture& picture, std::string* error);

} // namespace host
