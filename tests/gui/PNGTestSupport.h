#pragma once
// PNG files made in the tests with libpng's writer.

#include <png.h>

#include <array>
#include <cstdint>
#include <vector>

struct PNGSpec
{
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    // Raw samples per row as the file stores them (16-bit samples big-endian, low depths
    // packed from the high bit).
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> paletteAlpha; // tRNS of a palette image
    bool greyKey = false;                   // tRNS of a grey image
    std::uint16_t greyKeyValue = 0;
};

// An 8-bit RGBA picture: pixelOf(x, y) gives each pixel's red, green, blue and alpha.
template <class PixelOf> PNGSpec rgbaSpec(int width, int height, const PixelOf& pixelOf)
{
    PNGSpec spec;
    spec.width = width;
    spec.height = height;
    for (int y = 0; y < height; ++y)
    {
        std::vector<std::uint8_t> row;
        for (int x = 0; x < width; ++x)
        {
            const std::array<std::uint8_t, 4> pixel = pixelOf(x, y);
            row.insert(row.end(), pixel.begin(), pixel.end());
        }
        spec.rows.push_back(row);
    }
    return spec;
}

inline std::vector<std::uint8_t> encodePNG(const PNGSpec& spec)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + size);
        },
        nullptr);
    // Small data chunks: a picture spans several, as large pictures do.
    png_set_compression_buffer_size(png, 512);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    if (spec.greyKey)
    {
        png_color_16 key{};
        key.gray = spec.greyKeyValue;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const auto& row : spec.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}
