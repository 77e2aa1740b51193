// Typical editor drawing on a 400 x 300 canvas: filled and stroked shapes, gradients, text,
// bitmaps and the background blur.

#include "gui/AggCanvas.h"
#include "gui/FontDesc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// pixels is declared before canvas, so the buffer exists before attach in the constructor body and
// is destroyed after the canvas. The surface is 400 × 300 with 4 bytes per pixel and a stride of
// 1600.
struct Surface
{
    Surface() : pixels(400 * 300 * 4)
    {
        canvas.attach(pixels.data(), 400, 300, 400 * 4);
        // Every benchmark starts on the same cleared background.
        canvas.clearAll(20, 20, 30, 255);
    }
    std::vector<uint8_t> pixels;
    AggCanvas canvas;
};

// Selects face 0 of gDefaultFont and hands its name, data, size, the given height and the
// renderType to canvas.font. LcdText passes 2 and GreyText passes 1.
void selectFont(AggCanvas& canvas, double height, int renderType)
{
    const char* data = nullptr;
    int size = 0;
    gDefaultFont->setFace(0);
    gDefaultFont->getFontData(&data, &size);
    canvas.font(gDefaultFont->getFontName(), data, size, height, renderType, 0.0);
}
} // namespace

static void BM_FilledRectangles(benchmark::State& state)
{
    Surface s;
    s.canvas.fillColor(200, 120, 40, 200);
    s.canvas.lineColor(255, 255, 255, 255);
    // Twenty 100 × 50 rectangles, each shifted 3 px right and 2 px down from the last, on
    // half-pixel coordinates.
    for (auto _ : state)
        for (int i = 0; i < 20; ++i)
            s.canvas.rectangle(10.5 + i * 3, 10.5 + i * 2, 110.5 + i * 3, 60.5 + i * 2);
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_FilledRectangles);

static void BM_EllipsesAndRoundedRectangles(benchmark::State& state)
{
    Surface s;
    s.canvas.fillColor(60, 160, 220, 180);
    s.canvas.lineColor(255, 255, 255, 255);
    s.canvas.lineWidth(1.5);
    // Ten ellipses and ten rounded rectangles make up the 20 items counted below.
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
        {
            s.canvas.ellipse(200 + i, 150, 40, 30);
            s.canvas.roundedRect(20 + i, 20, 180 + i, 80, 6);
        }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_EllipsesAndRoundedRectangles);

static void BM_CurveOfLines(benchmark::State& state)
{
    Surface s;
    s.canvas.noFill();
    s.canvas.lineColor(162, 152, 43, 225);
    s.canvas.lineWidth(1.5);
    for (auto _ : state)
    {
        // The path is rebuilt from empty each iteration.
        s.canvas.resetPath();
        s.canvas.moveTo(0, 150);
        // A 399-segment polyline with y = 150 + 100 * ((x * 37) % 101 - 50) / 50, which stays
        // between 50 and 250. For example, x = 1 gives 37 - 50 = -13, so y = 124.
        for (int x = 1; x < 400; ++x)
            s.canvas.lineTo(x, 150 + 100 * ((x * 37) % 101 - 50) / 50.0);
        s.canvas.drawPath(1);
    }
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_CurveOfLines);

static void BM_GradientFill(benchmark::State& state)
{
    Surface s;
    s.canvas.noLine();
    // The gradient is set again before each full-canvas fill, and noLine leaves only the fill to
    // draw.
    for (auto _ : state)
    {
        s.canvas.fillLinearGradient(0, 0, 0, 300, CColorRGBA{40, 40, 60, 255}, CColorRGBA{10, 10, 20, 255},
                                    1.0);
        s.canvas.rectangle(0, 0, 400, 300);
    }
}
BENCHMARK(BM_GradientFill);

static void BM_LcdText(benchmark::State& state)
{
    Surface s;
    selectFont(s.canvas, 9, 2);
    s.canvas.fillColor(250, 200, 60, 225);
    s.canvas.textAlignment(2, 2);
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
            s.canvas.text(200, 20 + 25 * i, "-12.5 dB  120 Hz  Attack 35 ms");
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_LcdText);

static void BM_GreyText(benchmark::State& state)
{
    Surface s;
    selectFont(s.canvas, 12, 1);
    s.canvas.fillColor(255, 255, 255, 255);
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
            s.canvas.text(10, 20 + 25 * i, "YUF Duckband Transmitter Keyrelay");
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_GreyText);

static void BM_TextWidth(benchmark::State& state)
{
    Surface s;
    selectFont(s.canvas, 9, 2);
    double total = 0;
    // Adding up the widths keeps the result in use, and it is passed to DoNotOptimize after the
    // loop.
    for (auto _ : state)
        total += s.canvas.textWidth("-12.5 dB  120 Hz  Attack 35 ms");
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_TextWidth);

static void BM_BlendImage(benchmark::State& state)
{
    Surface s;
    // A 64 × 64 image with every byte at 128, blended ten times at x = 10, 40 … 280.
    std::vector<uint8_t> knob(64 * 64 * 4, 128);
    PixelBufferDesc image;
    image.pixels = knob.data();
    image.width = 64;
    image.height = 64;
    image.stride = 64 * 4;
    for (auto _ : state)
        for (int i = 0; i < 10; ++i)
            s.canvas.blendImageAt(&image, 10 + 30 * i, 100, 255);
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_BlendImage);

static void BM_BlurBackground(benchmark::State& state)
{
    Surface s;
    // Blurs the whole canvas with a radius of 5 on both axes.
    for (auto _ : state)
        s.canvas.blurRect(0, 0, 399, 299, 5.0, 5.0);
}
BENCHMARK(BM_BlurBackground);
