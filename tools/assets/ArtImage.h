#pragma once
// One picture of the asset generator: a premultiplied blue, green, red, alpha buffer with the
// project's canvas attached, and the drawing helpers the pictures share (arcs, shadows, text).

#include "gui/AggCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace art
{

// The two faces of the editors' font, read once from their files.
struct Fonts
{
    std::string regular;
    std::string bold;
};

class ArtImage
{
public:
    ArtImage(unsigned width, unsigned height);
    ArtImage(const ArtImage&) = delete;
    ArtImage& operator=(const ArtImage&) = delete;

    AggCanvas& canvas() { return canvas_; }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    const PixelBufferDesc& buffer() const { return desc_; }
    // Straight RGBA bytes of one pixel (for tests of the generator's output).
    void pixel(unsigned x, unsigned y, uint8_t rgba[4]) const;

    // Draws another picture over this one at (x, y) with its alpha.
    void blend(const ArtImage& other, double x, double y, unsigned alpha = 255);
    // Writes an 8-bit RGBA PNG (straight alpha); false with a message.
    bool writePng(const std::string& path, std::string* error) const;

private:
    unsigned width_;
    unsigned height_;
    std::vector<uint8_t> pixels_;
    PixelBufferDesc desc_;
    AggCanvas canvas_;
};

constexpr double kPi = 3.14159265358979323846;

inline CColorRGBA rgba(int r, int g, int b, int a = 255)
{
    return CColorRGBA{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}

// The colour with its alpha scaled.
CColorRGBA withAlpha(CColorRGBA colour, int alpha);
// Mixes two colours, t = 0 gives a.
CColorRGBA mix(CColorRGBA a, CColorRGBA b, double t);

// An open arc of radius r from angle a0 to a1 (radians, x axis towards y), stroked with round
// ends.
void strokeArc(AggCanvas& c, double cx, double cy, double r, double a0, double a1, double width,
               CColorRGBA colour);
// A filled disc with a vertical gradient from top to bottom colour.
void gradientDisc(AggCanvas& c, double cx, double cy, double r, CColorRGBA top, CColorRGBA bottom);
// A rounded rectangle with a vertical gradient fill and an optional outline.
void gradientRoundRect(AggCanvas& c, double x1, double y1, double x2, double y2, double radius,
                       CColorRGBA top, CColorRGBA bottom, CColorRGBA outline = CColorRGBA{});
// A soft shadow of a rounded rectangle, blurred in a picture of its own and blended in.
void dropShadow(ArtImage& target, double x1, double y1, double x2, double y2, double radius, double blur,
                double offsetY, int alpha);
// A soft glow disc (radial fade to transparent).
void glowDisc(AggCanvas& c, double cx, double cy, double r, CColorRGBA colour);

enum class Align
{
    Left,
    Centre,
    Right,
};
// Text whose capital height is centred on y.
void drawText(AggCanvas& c, const Fonts& fonts, bool bold, double size, double x, double y, const char* text,
              CColorRGBA colour, Align align = Align::Centre);

} // namespace art
