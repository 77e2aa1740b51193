/*
 * Converts a premultiplied blue-green-red-alpha pixel buffer into straight-alpha RGBA rows and
 * writes them as an 8-bit RGBA PNG through libpng. pictureOf builds the RgbaPicture. writePng
 * checks that picture's size, builds one row pointer per line, opens the file and passes both to
 * writeRows. writeRows makes every libpng call and owns its setjmp error return. A failure at any
 * step leaves false and, from writePng, a message in error.
 */
#include "PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace host
{

RgbaPicture pictureOf(const PixelBufferDesc& pixels)
{
    RgbaPicture picture;
    if (!pixels.firstRow)
        return picture;
    picture.width = int(pixels.width);
    picture.height = int(pixels.height);
    // Four bytes a pixel with no padding, so output row y starts at y * width * 4, the layout
    // writePng's row pointers rely on.
    picture.rgba.resize(size_t(picture.width) * size_t(picture.height) * 4);
    uint8_t* out = picture.rgba.data();
    for (int y = 0; y < picture.height; ++y)
    {
        // The source's stride, not width * 4, steps between rows, so any padding at the end of a
        // source row is skipped.
        const uint8_t* row = pixels.firstRow + std::ptrdiff_t(y) * pixels.stride;
        for (int x = 0; x < picture.width; ++x, out += 4)
        {
            const uint8_t* p = row + 4 * x;
            const unsigned alpha = p[3];
            // Undo the premultiplication, rounding to nearest.
            auto straight = [alpha](unsigned c) {
                // Example: alpha 128 and stored channel 64 give (64 * 255 + 64) / 128 = 128; min
                // clamps a channel stored above its alpha, and alpha 0 yields 0.
                return uint8_t(alpha == 0     ? 0
                               : alpha == 255 ? c
                                              : std::min(255u, (c * 255 + alpha / 2) / alpha));
            };
            // Source bytes are blue, green, red, alpha, so the first and third are swapped to put
            // red first.
            out[0] = straight(p[2]);
            out[1] = straight(p[1]);
            out[2] = straight(p[0]);
            out[3] = uint8_t(alpha);
        }
    }
    return picture;
}

namespace
{

// Everything libpng's error return may skip is set up before setjmp: no C++ object lives in
// the frame that longjmp leaves.
bool writeRows(std::FILE* file, png_bytep* rows, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png)))
    {
        // Both a failed info allocation and any later libpng error land here; passing null for a
        // missing info struct frees only the write struct.
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writePng(const std::string& path, const RgbaPicture& picture, std::string* error)
{
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4)
    {
        *error = "no picture to write to \"" + path + "\"";
        return false;
    }
    // png_bytep is a non-const pointer type, hence the const_cast on the picture's rows.
    std::vector<png_bytep> rows(size_t(picture.height));
    for (int y = 0; y < picture.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(picture.rgba.data() + size_t(y) * size_t(picture.width) * 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        *error = "cannot write \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    const bool written = writeRows(file, rows.data(), picture.width, picture.height);
    // The file is closed even when libpng failed, and a failing fclose also makes the write fail.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        *error = "writing \"" + path + "\" failed";
        return false;
    }
    return true;
}

} // namespace host
