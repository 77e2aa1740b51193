#pragma once
// The anti-aliased 2D canvas every pixel of the GUI is drawn through, over Anti-Grain Geometry.
// It draws into a 32-bit buffer it does not own (see PixelBufferDesc.h: blue, green, red,
// alpha bytes; ours are top-down). Shapes and text blend straight colours; images are
// premultiplied (c x a >> 8). Coordinates are doubles in pixels, x to the right, y downwards;
// the transform stays the identity, so world and device coordinates coincide.
//
// State persists between calls: colours (or gradients), line width, clip box, blend mode,
// master alpha, the current path and the font. Setting a colour scales its alpha by the master
// alpha at that moment. Used on the user-interface thread only; no lock of its own.

#include "gui/Color.h"
#include "gui/PixelBufferDesc.h"

#include <cstdint>
#include <memory>
#include <vector>

class AggCanvas
{
public:
    // Blend modes 0..27 are compositing operations (see CompositeOps.h: 12 plus, 19 colour
    // dodge, ...); 28 is plain alpha blending.
    static constexpr int kBlendAlpha = 28;
    static constexpr int kBlendPlus = 12;

    AggCanvas();
    ~AggCanvas();
    AggCanvas(const AggCanvas&) = delete;
    AggCanvas& operator=(const AggCanvas&) = delete;

    // ---- State and attachment

    // Draws into the buffer from now on; resets the clip box to the whole buffer, line width 1,
    // colours (white fill, black line, with the master alpha in force before the call), round
    // caps and joins, text alignment (left, top), bilinear image filter, master alpha 1, gamma
    // 1 and blend mode 28. The path, gradients tables and font stay. Writes no pixels.
    void attach(const PixelBufferDesc* desc);
    void attach(uint8_t* pixels, unsigned width, unsigned height, int stride);
    void getBuffer(PixelBufferDesc* out) const;
    // Whether pixels blend as they are painted, untransformed: normal blending, master alpha 1,
    // no transform. Pictures kept of what painting gives may then stand in for painting.
    bool drawsPlainly() const;

    // Inclusive pixel box: each value truncated toward zero and normalised; clipBox(0, 0, w, h)
    // admits every pixel of a w x h buffer.
    void clipBox(double x1, double y1, double x2, double y2);
    // Every pixel of the buffer, whatever the clip box; alpha x master alpha.
    void clearAll(int r, int g, int b, int a);
    void clearAll(CColorRGBA c);
    // The same inside the clip box only.
    void clearClipBox(int r, int g, int b, int a);
    void clearClipBox(CColorRGBA c);

    void masterAlpha(double alpha);
    double masterAlpha() const;
    void antiAliasGamma(double gamma);

    // Solid colours (replacing a gradient of the same part); byte values, alpha x master alpha.
    void fillColor(CColorRGBA c);
    void fillColor(int r, int g, int b, int a);
    CColorRGBA fillColor() const;
    void lineColor(CColorRGBA c);
    void lineColor(int r, int g, int b, int a);
    CColorRGBA lineColor() const;
    void noFill();
    void noLine();
    void lineWidth(double width);
    double lineWidth() const;
    // 0..27 a compositing operation, 28 plain blending; other values count as 28.
    void blendMode(int mode);
    // Snaps a point to the centre of its pixel.
    void alignPoint(double* x, double* y) const;
    // One straight colour into pixel (x, y) when it lies inside the clip box: the colour's
    // alpha taken with the master alpha as its coverage.
    void blendPixel(int x, int y, const CColorRGBA* colour);

    // ---- Paths and shapes

    void resetPath();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    // Closes the sub-path when the path ends in a vertex.
    void closePolygon();
    // An SVG-style elliptic arc from the last vertex to (x, y).
    void arcTo(double rx, double ry, double angle, int largeArc, int sweep, double x, double y);
    void arcRel(double rx, double ry, double angle, int largeArc, int sweep, double dx, double dy);
    // A whole ellipse, counter-clockwise on screen for direction 1, the other way otherwise.
    void addEllipse(double cx, double cy, double rx, double ry, int direction);
    // 0 fill, 1 outline, 2 fill then outline, 3 the fill area in the line colour or gradient;
    // a part whose colour is transparent (or outline of width 0) is skipped. The path stays.
    void drawPath(int flag);

    // Each shape replaces the path with itself and draws it (fill and outline, or outline).
    void line(double x1, double y1, double x2, double y2);
    void triangle(double x1, double y1, double x2, double y2, double x3, double y3);
    void rectangle(double x1, double y1, double x2, double y2);
    void roundedRect(double x1, double y1, double x2, double y2, double r);
    void roundedRect(double x1, double y1, double x2, double y2, double rx, double ry);
    // Corner radii top-left, top-right, bottom-right, bottom-left.
    void roundedRect(double x1, double y1, double x2, double y2, double r1, double r2, double r3, double r4);
    void ellipse(double cx, double cy, double rx, double ry);
    // Angles in radians from the x axis towards y; the fill covers arc and chord.
    void arc(double cx, double cy, double rx, double ry, double start, double sweep);
    void ringSector(double cx, double cy, double rx1, double ry1, double rx2, double ry2, double start,
                    double sweep);
    void star(double cx, double cy, double r1, double r2, double startAngle, int rays);
    void curve(double x1, double y1, double cx, double cy, double x2, double y2);
    void curve(double x1, double y1, double c1x, double c1y, double c2x, double c2y, double x2, double y2);
    // count points as x, y pairs.
    void polygon(const double* xy, int count);
    void polyline(const double* xy, int count);

    // ---- Coverage planes: what a path covers, kept as a byte a pixel to be painted again
    //      without rasterizing it again

    // bytes[row * stride + column] belongs to canvas pixel (x + column, y + row).
    struct CoveragePlane
    {
        uint8_t* bytes = nullptr;
        int width = 0;
        int height = 0;
        int stride = 0;
        int x = 0;
        int y = 0;

        // The whole pixels around the box (left, top) .. (right, bottom) widened by reach on
        // every side, as place and size with the stride of the width (the bytes are the
        // caller's); false when the box lies too far out or the plane would be too large to keep.
        static bool around(double left, double top, double right, double bottom, double reach, CoveragePlane* plane);
        // The first of count coverage bytes that is not zero, or count; eight bytes at a time.
        static int firstCovered(const uint8_t* covers, int count);
        // How far past a path's points its coverage can reach: half the outline's width (0 for
        // a fill) and a pixel of anti-aliasing more, with room to spare.
        static double reach(double lineWidth) { return lineWidth * 0.5 + 2.0; }
    };
    // Where a kept plane's coverage lies, row by row: the stretches of columns that hold any
    // (short empty gaps inside one), found once when the plane is kept, so that painting it
    // passes over the empty columns without reading them.
    struct CoverageStretches
    {
        struct Stretch
        {
            int first; // a covered column
            int end;   // one past the stretch's last covered column
            bool full = false; // every column of it fully covered: painted without reading the bytes
            uint32_t packedAt = 0; // where its bytes begin in packed, when there are packed bytes
        };
        std::vector<uint32_t> rowStarts; // row r's stretches: [rowStarts[r], rowStarts[r + 1])
        std::vector<Stretch> stretches;
        // Where find() left them: the bytes of the stretches not full, one after another, rows
        // alike (a vertical edge's) sharing the first of their run's, so that painting reads a
        // few bytes in order rather than a line of the plane a row. Empty: the plane's bytes.
        std::vector<uint8_t> packed;

        void find(const CoveragePlane& plane);

    private:
        // The stretch, its long runs of full coverage apart.
        void addParted(const uint8_t* bytes, const Stretch& stretch);
        // Whether row's stretches and bytes are those of the row before.
        bool likeRowBefore(const CoveragePlane& plane, int row) const;
    };
    // Rows [first, end) of a plane.
    struct CoverageRows
    {
        int first = 0;
        int end = 0;
        CoverageRows joined(const CoverageRows& other) const;
    };
    // Columns from .. to - 1 of the plane take the coverage of the current path's fill (part 0)
    // or outline (part 1), as drawPath would blend it there, unclipped; the other columns stay.
    // A path of only the edges near those columns covers them as the whole path does, once its
    // other ends lie a line width and two pixels away. The path stays. With `rows`, only those
    // rows of the columns may hold coverage before (the others are left as the zeros they are),
    // and on return they are the rows the path covers. With `clip`, the path is clipped to that
    // box instead of the plane's own: a plane of a few columns of a larger one, clipped as it is,
    // takes the coverage the larger one takes there.
    void pathCoverage(const CoveragePlane& plane, int part, int from, int to, CoverageRows* rows = nullptr,
                      const CoveragePlane* clip = nullptr);
    // The fill (part 0) or the line (part 1) colour or gradient blended through the plane inside
    // the clip box: what drawPath blends for that coverage (with a gradient that varies along
    // the rows, within its rounding).
    // With the plane's stretches (found from its bytes as they are), the same pixels.
    void paintCoverage(const CoveragePlane& plane, int part, const CoverageStretches* stretches = nullptr);
    // The pixels painting coverage may reach under the clip box, inclusive; false when none.
    bool coverageBox(int* x1, int* y1, int* x2, int* y2) const;
    // Between these two, paintCoverage calls that blend one colour a row (a solid colour or a
    // vertical gradient, plain blending) are kept and painted at endPlaneBatch, row by row with
    // every row's planes in the order they came: the pixels of painting them one after another,
    // each row of pixels fetched once for them all instead of once a plane. Until then only
    // paintCoverage and the state setters may be called; the planes' bytes must stay.
    void beginPlaneBatch();
    void endPlaneBatch();

    // ---- Gradients (fill until the next fillColor, line until the next lineColor)

    // Two colours along (x1, y1)-(x2, y2); profile 1 blends over the whole length, smaller
    // values sharpen the step in the middle.
    void fillLinearGradient(double x1, double y1, double x2, double y2, CColorRGBA c1, CColorRGBA c2,
                            double profile);
    // c1 to c2 over the first half of the line, c2 to c3 over the second.
    void fillLinearGradient3(double x1, double y1, double x2, double y2, CColorRGBA c1, CColorRGBA c2,
                             CColorRGBA c3);
    void lineLinearGradient(double x1, double y1, double x2, double y2, CColorRGBA c1, CColorRGBA c2,
                            double profile);
    void fillRadialGradient(double x, double y, double r, CColorRGBA c1, CColorRGBA c2, double profile);
    void fillRadialGradient3(double x, double y, double r, CColorRGBA c1, CColorRGBA c2, CColorRGBA c3);
    void lineRadialGradient(double x, double y, double r, CColorRGBA c1, CColorRGBA c2, double profile);
    void lineRadialGradient3(double x, double y, double r, CColorRGBA c1, CColorRGBA c2, CColorRGBA c3);

    // ---- Images (premultiplied 32-bit buffers) and blur

    // 0 nearest, 1 bilinear, 2 Hanning, 3 Hermite, 4 quadric, 5 bicubic, 6 Catmull-Rom,
    // 7 spline16, 8 spline36, 9 Blackman.
    void imageFilter(int filter);
    int imageResample() const;
    // A compositing operation (0..27) applied to transformed image spans with the image blend
    // colour; 2 means none. The blend colour's alpha scales the spans.
    void imageBlendMode(int mode);
    void imageBlendColor(CColorRGBA c);
    // The source rectangle resampled into the destination rectangle; outside the image the
    // source reads as opaque black. The path becomes the destination rectangle.
    void transformImage(const PixelBufferDesc* img, int srcX1, int srcY1, int srcX2, int srcY2, double dstX1,
                        double dstY1, double dstX2, double dstY2);
    // Where an image's rows hold long runs of one opaque pixel: art is often a plain colour
    // across a panel, and such a run, blended at full alpha, is filled with its pixel instead
    // of being read. Found once for a picture that stays as it is.
    struct OpaqueRuns
    {
        struct Run
        {
            uint32_t first; // the run's first column
            uint32_t end;   // one past its last
            uint32_t pixel; // bytes blue, green, red, 255
        };
        std::vector<uint32_t> rowStarts; // row r's runs, left to right: [rowStarts[r], rowStarts[r + 1])
        std::vector<Run> runs;

        // The image's runs of at least minimumLength equal opaque pixels; none without pixels.
        void find(const PixelBufferDesc& img, uint32_t minimumLength = 32);
        bool covers(const PixelBufferDesc& img) const { return rowStarts.size() == size_t(img.height) + 1; }
    };
    // The source rectangle (corners inclusive) unscaled at the destination point, with
    // alpha x master alpha. With the image's opaque runs, those are filled rather than read.
    void blendImage(const PixelBufferDesc* img, int srcX1, int srcY1, int srcX2, int srcY2, double dstX,
                    double dstY, unsigned alpha, const OpaqueRuns* runs = nullptr);
    void blendImageAt(const PixelBufferDesc* img, double dstX, double dstY, unsigned alpha);
    // Plain copies of the pixels, inside the clip box.
    void copyImage(const PixelBufferDesc* img, int srcX1, int srcY1, int srcX2, int srcY2, double dstX,
                   double dstY);
    void copyImageAt(const PixelBufferDesc* img, double dstX, double dstY);
    // Stack blur of the rectangle (inclusive) in place, radii rounded and at most 254; pixels
    // outside it are neither read nor written.
    void blurRect(int x1, int y1, int x2, int y2, double radiusX, double radiusY);

    // ---- Text

    // Selects a face from a font file in memory (which must outlive the canvas), loaded once per
    // name. Render types: 0 one-bit, 1 grey, 2 LCD sub-pixel, 3 outlines drawn as paths.
    void font(const char* name, const char* data, long size, double height, int renderType, double angle);
    double fontHeight() const;
    // Horizontal 0 left, 1 right, 2 centre; vertical 0 baseline, 1 top of a capital H, 2 centre.
    void textAlignment(int horizontal, int vertical);
    // 0 none, 1 the font's own hinting, 2 automatic hinting; used from the next font().
    void textHints(int mode);
    // Glyph thickening in pixels (0 none, negative thins); width scale narrows by 1 / s.
    void fontWeight(double weight);
    void fontWidthScale(double scale);
    // Advance width of UTF-8 text in pixels, kerned.
    double textWidth(const char* utf8);
    // Draws UTF-8 text at (x, y) by the alignment with the fill colour (render type 3 also
    // outlines with the line colour); roundOff truncates the start point, then (ddx, ddy) is
    // added.
    void text(double x, double y, const char* utf8, bool roundOff = false, double ddx = 0.0,
              double ddy = 0.0);

    // The engine's current font signature (the glyph cache key); for diagnostics and tests.
    const char* fontSignature() const;

    // The state behind the operations; defined with the canvas's sources only.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
