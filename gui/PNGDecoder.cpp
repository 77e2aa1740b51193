/*
 * Decodes a PNG with libpng into a target's 32-bit store. decodePNG sets up the read structures
 * and the side limit. runDecoder sets the long-jump error point and the stream callback. readPNG
 * reads the header, asks the target for pixels, sets transforms that bring every colour type and
 * depth to blue, green, red, alpha at 8 bits, reads the rows and premultiplies. Errors jump back
 * to runDecoder; DecodeState carries out what was got so far.
 */
#include "gui/PNGDecoder.h"

#include <png.h>

#include <csetjmp>

namespace Vesk
{
namespace
{

// What the decoding step leaves behind, kept outside the long-jump frame so that a libpng error
// cannot lose it.
struct DecodeState
{
    IVeskPNGStream* stream = nullptr;
    IPNGPixelTarget* target = nullptr;
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t stride = 0;
    bool premultiplied = false;
};

void pngReadCallback(png_structp png, png_bytep buffer, png_size_t count)
{
    auto* state = static_cast<DecodeState*>(png_get_io_ptr(png));
    if (state == nullptr || state->stream == nullptr)
        return;
    // png_error long-jumps out, so libpng never goes on with a partly filled buffer.
    if (!state->stream->read(buffer, count))
        png_error(png, "PNG data ends early");
}

// The decoding step proper. Holds no object with a destructor: libpng's errors jump over it.
void readPNG(png_structp png, png_infop info, DecodeState* state)
{
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    std::int32_t stride = 0;
    std::uint8_t* pixels = state->target->allocatePixels(width, height, &stride);
    // A row needs width x 4 bytes: width 100 needs a stride of at least 400.
    if (pixels == nullptr || stride < std::int32_t(width * 4))
        png_error(png, "no memory for the picture");
    // Recorded before any row is read, so decodePNG can premultiply partial rows after an error.
    state->pixels = pixels;
    state->width = width;
    state->height = height;
    state->stride = stride;

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Without a tRNS chunk, an alpha byte of 0xFF follows each pixel that lacks one, so every
    // pixel has four bytes.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (bitDepth == 16)
    {
        png_set_swap(png);
        png_set_strip_16(png);
    }
    // Grey needs no swap: after conversion its three colour bytes are equal.
    if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_PALETTE ||
        colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        png_set_bgr(png);
    // An interlaced picture takes several passes, each rewriting the rows in place; a plain one
    // takes one.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 row = 0; row < height; ++row)
        {
            png_bytep rowPointer = pixels + std::size_t(row) * std::size_t(stride);
            png_read_rows(png, &rowPointer, nullptr, 1);
        }
    png_read_end(png, nullptr);

    premultiplyPixels(pixels, width, height, stride);
    state->premultiplied = true;
}

bool runDecoder(png_structp png, png_infop info, DecodeState* state)
{
    // Nonzero when png_error jumps back here; readPNG holds no destructors that the jump could
    // skip.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, state, pngReadCallback);
    readPNG(png, info, state);
    return true;
}

} // namespace

void premultiplyPixels(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::int32_t stride)
{
    if (pixels == nullptr)
        return;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        std::uint8_t* p = pixels + std::ptrdiff_t(y) * stride;
        for (std::uint32_t x = 0; x < width; ++x, p += 4)
        {
            const unsigned a = p[3];
            if (a == 0)
            {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            // Example: blue 200 at alpha 128 gives (200 x 128) >> 8 = 100.
            p[0] = std::uint8_t((p[0] * a) >> 8);
            p[1] = std::uint8_t((p[1] * a) >> 8);
            p[2] = std::uint8_t((p[2] * a) >> 8);
        }
    }
}

bool decodePNG(IVeskPNGStream* stream, IPNGPixelTarget* target)
{
    if (stream == nullptr || target == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Larger headers make libpng raise an error before allocatePixels is called.
    png_set_user_limits(png, kPNGMaxSide, kPNGMaxSide);

    DecodeState state;
    state.stream = stream;
    state.target = target;
    const bool decoded = runDecoder(png, info, &state);
    png_destroy_read_struct(&png, &info, nullptr);
    // Rows decoded before an error stay; they are premultiplied like any picture, since every
    // drawing operation takes the store as premultiplied.
    if (!decoded && !state.premultiplied)
        premultiplyPixels(state.pixels, state.width, state.height, state.stride);
    return decoded;
}

} // namespace Vesk
