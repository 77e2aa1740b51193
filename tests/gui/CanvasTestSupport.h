#pragma once
// A pixel buffer with a canvas attached, and helpers to read what was drawn.

#include "gui/AggCanvas.h"
#include "gui/FontDesc.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

// One pixel as stored: blue, green, red, alpha.
struct Bgra
{
    uint8_t b = 0, g = 0, r = 0, a = 0;
    friend bool operator==(const Bgra&, const Bgra&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Bgra& p)
    {
        return out << "(r " << int(p.r) << ", g " << int(p.g) << ", b " << int(p.b) << ", a " << int(p.a)
                   << ")";
    }
};

inline Bgra rgba(int r, int g, int b, int a)
{
    return Bgra{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

class TestImage
{
public:
    TestImage(unsigned width, unsigned height, Bgra fill = {})
        : width_(width), height_(height), pixels_(size_t(width) * height * 4)
    {
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                set(int(x), int(y), fill);
    }

    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    uint8_t* data() { return pixels_.data(); }
    int stride() const { return int(width_) * 4; }

    Bgra at(int x, int y) const
    {
        const uint8_t* p = &pixels_[(size_t(y) * width_ + size_t(x)) * 4];
        return Bgra{p[0], p[1], p[2], p[3]};
    }
    void set(int x, int y, Bgra v)
    {
        uint8_t* p = &pixels_[(size_t(y) * width_ + size_t(x)) * 4];
        p[0] = v.b;
        p[1] = v.g;
        p[2] = v.r;
        p[3] = v.a;
    }
    PixelBufferDesc desc()
    {
        PixelBufferDesc d;
        d.pixels = pixels_.data();
        d.firstRow = pixels_.data();
        d.width = width_;
        d.height = height_;
        d.stride = stride();
        return d;
    }
    // Sum of a byte (0 blue, 1 green, 2 red, 3 alpha) over a rectangle (exclusive right, bottom).
    double sum(int byte, int x1, int y1, int x2, int y2) const
    {
        double total = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                total += pixels_[(size_t(y) * width_ + size_t(x)) * 4 + size_t(byte)];
        return total;
    }
    double sum(int byte) const { return sum(byte, 0, 0, int(width_), int(height_)); }
    const std::vector<uint8_t>& bytes() const { return pixels_; }

private:
    unsigned width_, height_;
    std::vector<uint8_t> pixels_;
};

// A test image with a canvas attached to it.
class CanvasFixture
{
public:
    CanvasFixture(unsigned width, unsigned height, Bgra fill = {}) : image(width, height, fill)
    {
        canvas.attach(image.data(), width, height, image.stride());
    }
    Bgra at(int x, int y) const { return image.at(x, y); }

    TestImage image;
    AggCanvas canvas;
};

// Selects a face of the default font descriptor into a canvas.
inline void selectDefaultFont(AggCanvas& canvas, int face, double height, int renderType, double angle = 0.0)
{
    gDefaultFont->setFace(face);
    const char* data = nullptr;
    int size = 0;
    gDefaultFont->getFontData(&data, &size);
    canvas.font(gDefaultFont->getFontName(), data, size, height, renderType, angle);
}

// The smallest rectangle (inclusive) of pixels that differ from a background colour; empty
// (x1 > x2) when nothing does.
struct InkBox
{
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    bool empty() const { return x1 > x2; }
};

inline InkBox inkBox(const TestImage& image, Bgra background)
{
    InkBox box;
    for (int y = 0; y < int(image.height()); ++y)
        for (int x = 0; x < int(image.width()); ++x)
            if (!(image.at(x, y) == background))
            {
                box.x1 = std::min(box.x1, x);
                box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x);
                box.y2 = std::max(box.y2, y);
            }
    return box;
}
