/*
 * Holds a pixel buffer that an AGG canvas paints into, and turns it into a PNG file. Each pixel is
 * four bytes stored blue first with colour scaled by alpha, as pixel() reads them back; writePng
 * undoes that scaling row by row into straight RGBA. The free helpers draw arcs, gradient discs
 * and rounded rectangles, blurred shadows, glows and text on a canvas, and dropShadow builds its
 * shadow in a separate image that it then blends onto the target.
 */
#include "ArtImage.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace art
{

// Pixels start at zero, fully transparent; the description points into pixels_, which is never
// resized afterwards, so the canvas keeps drawing into the same storage.
ArtImage::ArtImage(unsigned width, unsigned height)
    : width_(width), height_(height), pixels_(size_t(width) * height * 4, 0)
{
    desc_.pixels = pixels_.data();
    // Rows run top-down from the start of the buffer, each width * 4 bytes.
    desc_.firstRow = pixels_.data();
    desc_.width = width;
    desc_.height = height;
    desc_.stride = int32_t(width * 4);
    canvas_.attach(&desc_);
}

void ArtImage::pixel(unsigned x, unsigned y, uint8_t rgba[4]) const
{
    const uint8_t* p = pixels_.data() + (size_t(y) * width_ + x) * 4;
    const unsigned a = p[3];
    // Undoes the alpha scaling with rounding: a = 128 and stored 64 gives (64*255 + 64) / 128 =
    // 128; a = 0 gives 0, and the min keeps results at 255 or below.
    auto straight = [a](unsigned v) { return uint8_t(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a)); };
    rgba[0] = straight(p[2]);
    rgba[1] = straight(p[1]);
    rgba[2] = straight(p[0]);
    rgba[3] = uint8_t(a);
}

void ArtImage::blend(const ArtImage& other, double x, double y, unsigned alpha)
{
    canvas_.blendImageAt(&other.buffer(), x, y, alpha);
}

bool ArtImage::writePng(const std::string& path, std::string* error) const
{
    // The unique_ptr closes the file on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
    {
        *error = "cannot create " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        *error = "libpng could not start";
        return false;
    }
    std::vector<uint8_t> row(size_t(width_) * 4);
    // libpng long-jumps back here on any later error, which frees its structures and reports
    // failure.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        *error = "libpng failed writing " + path;
        return false;
    }
    png_init_io(png, file.get());
    // 8 bits per channel, RGBA, no interlacing; each row is filled through pixel() before it is
    // written.
    png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (unsigned y = 0; y < height_; ++y)
    {
        for (unsigned x = 0; x < width_; ++x)
            pixel(x, y, &row[size_t(x) * 4]);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

CColorRGBA withAlpha(CColorRGBA colour, int alpha)
{
    // Scales the existing alpha: 200 with alpha 128 gives 200*128/255 = 100; 255 keeps it, 0 makes
    // the colour transparent.
    colour.alpha = uint8_t(std::clamp(colour.alpha * alpha / 255, 0, 255));
    return colour;
}

CColorRGBA mix(CColorRGBA a, CColorRGBA b, double t)
{
    // Channels are promoted to int, so falling channels work too: 200 towards 100 at t = 0.5 gives
    // 150.
    auto channel = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return CColorRGBA{channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue),
                      channel(a.alpha, b.alpha)};
}

void strokeArc(AggCanvas& c, double cx, double cy, double r, double a0, double a1, double width,
               CColorRGBA colour)
{
    if (std::fabs(a1 - a0) < 1e-6)
        return;
    // About one segment per 1.5 units of arc length, never fewer than 8: r = 30 over π radians
    // gives 62 segments.
    const int steps = std::max(8, int(std::fabs(a1 - a0) * r / 1.5));
    c.resetPath();
    for (int i = 0; i <= steps; ++i)
    {
        const double a = a0 + (a1 - a0) * i / steps;
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            c.moveTo(x, y);
        else
            c.lineTo(x, y);
    }
    c.noFill();
    c.lineColor(colour);
    c.lineWidth(width);
    c.drawPath(1);
}

void gradientDisc(AggCanvas& c, double cx, double cy, double r, CColorRGBA top, CColorRGBA bottom)
{
    c.noLine();
    // The gradient runs from the disc's top edge to its bottom edge.
    c.fillLinearGradient(cx, cy - r, cx, cy + r, top, bottom, 1.0);
    c.resetPath();
    c.addEllipse(cx, cy, r, r, 1);
    c.drawPath(0);
}

void gradientRoundRect(AggCanvas& c, double x1, double y1, double x2, double y2, double radius,
                       CColorRGBA top, CColorRGBA bottom, CColorRGBA outline)
{
    c.fillLinearGradient(x1, y1, x1, y2, top, bottom, 1.0);
    // A visible outline draws the shape inset by half a unit so the one-unit line sits on pixel
    // centres; otherwise no line is drawn.
    if (outline.alpha)
    {
        c.lineColor(outline);
        c.lineWidth(1.0);
        c.roundedRect(x1 + 0.5, y1 + 0.5, x2 - 0.5, y2 - 0.5, radius);
    }
    else
    {
        c.noLine();
        c.roundedRect(x1, y1, x2, y2, radius);
    }
}

void dropShadow(ArtImage& target, double x1, double y1, double x2, double y2, double radius, double blur,
                double offsetY, int alpha)
{
    // The margin leaves room for the blur to spread: blur 4 gives ceil(8) + 2 = 10, so the shadow
    // image extends 10 past the rectangle on each side.
    const int margin = int(std::ceil(blur * 2)) + 2;
    const double w = x2 - x1, h = y2 - y1;
    ArtImage shadow(unsigned(w + 2 * margin), unsigned(h + 2 * margin));
    AggCanvas& c = shadow.canvas();
    c.noLine();
    c.fillColor(0, 0, 0, alpha);
    c.roundedRect(margin, margin, margin + w, margin + h, radius);
    c.blurRect(0, 0, int(shadow.width()) - 1, int(shadow.height()) - 1, blur, blur);
    // Subtracting the margin puts the blurred shape under the rectangle moved down by offsetY; the
    // fractional part of the position is dropped.
    target.blend(shadow, std::floor(x1) - margin, std::floor(y1 + offsetY) - margin);
}

void glowDisc(AggCanvas& c, double cx, double cy, double r, CColorRGBA colour)
{
    c.noLine();
    // The colour fades to fully transparent at radius r.
    c.fillRadialGradient(cx, cy, r, colour, withAlpha(colour, 0), 1.0);
    c.resetPath();
    c.addEllipse(cx, cy, r, r, 1);
    c.drawPath(0);
}

void drawText(AggCanvas& c, const Fonts& fonts, bool bold, double size, double x, double y, const char* text,
              CColorRGBA colour, Align align)
{
    const std::string& face = bold ? fonts.bold : fonts.regular;
    // Without font data for the chosen weight nothing is drawn.
    if (face.empty())
        return;
    c.textHints(2);
    c.font(bold ? "bold" : "regular", face.data(), long(face.size()), size, 1, 0.0);
    c.textAlignment(align == Align::Left ? 0 : align == Align::Right ? 1 : 2, 2);
    c.noLine();
    c.fillColor(colour);
    c.text(x, y, text);
}

} // namespace art
