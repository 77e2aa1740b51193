/*
 * Checks that the keyrelay scope renderer draws one column per data point, with each column's
 * alpha following the point's value clipped to 0..1, and that the display starts its columns at
 * its own left edge and draws nothing without a renderer. FilledProvider binds a one-layer mono
 * provider to a renderer and pushes a fixed set of samples into it. alphaAt reads one pixel's
 * alpha straight from the bitmap's pixel buffer.
 */
#include "editor/KeyrelayDisplay.h"

#include "gui/Bitmap.h"
#include "gui/DrawContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A one-layer provider with one sample per point, filled with the given values.
struct FilledProvider
{
    explicit FilledProvider(const std::vector<float>& values)
    {
        // The layer count is set before the provider is handed to the renderer, and the renderer
        // gets one point per value.
        provider.setNumLayers(1);
        renderer.setProvider(&provider, int32_t(values.size()), nullptr);
        provider.setSampleRate(1000.0f);
        // At 1000 samples per second, a length of n milliseconds holds n samples, so with n points
        // each point covers exactly one sample.
        provider.setLengthMs(float(values.size()));
        ScopeLayerInput input{kScopeInputMono, 0, values.data(), nullptr};
        ScopeLayerInput* inputs[] = {&input};
        provider.pushSamples(inputs, int32_t(values.size()));
    }
    Vesk::CSingleMonoLayerDataProvider provider;
    CKeyrelayScopeRenderer renderer;
};

// The alpha of the bitmap's pixel.
uint8_t alphaAt(const Vesk::CBitmap& bitmap, int x, int y)
{
    const PixelBufferDesc* pixels = bitmap.getPixelBuffer();
    // The stride is in bytes; each pixel takes four bytes, with alpha in the fourth.
    const uint8_t* row = pixels->firstRow + ptrdiff_t(y) * pixels->stride;
    return row[4 * x + 3];
}

} // namespace

TEST(KeyrelayDisplay, EachPointIsAColumnWhoseOpacityFollowsItsActivity)
{
    const std::vector<float> values = {0.0f, 1.0f, 0.5f, 1.5f, -0.5f, 0.25f, 2.0f, 0.0f};
    FilledProvider filled(values);
    Vesk::CBitmap bitmap;
    bitmap.create(20, 10);
    filled.renderer.draw(bitmap.getDrawContext(), CRectangle{3, 2, 13, 8});
    // The value is clipped to 0..1 and scaled by 255, so 0.5 gives 127, 0.25 gives 63, 1.5 and 2.0
    // give 255, and -0.5 gives 0.
    const uint8_t expected[] = {0, 255, 127, 255, 0, 63, 255, 0};
    for (int i = 0; i < int(values.size()); ++i)
    {
        // Row 5 lies inside the rectangle's rows 2..8, while row 0 lies above it.
        EXPECT_NEAR(alphaAt(bitmap, 3 + i, 5), expected[i], 1) << "point " << i;
        EXPECT_EQ(alphaAt(bitmap, 3 + i, 0), 0) << "above the rectangle";
    }
    EXPECT_EQ(alphaAt(bitmap, 3 + int(values.size()), 5), 0); // nothing beyond the points
}

TEST(KeyrelayDisplay, ColumnsRunFromTheLeftEdgeWhateverTheWidth)
{
    // 496 points in a view 493 pixels wide: the last three columns stand just right of it.
    FilledProvider filled(std::vector<float>(496, 1.0f));
    Vesk::CBitmap bitmap;
    bitmap.create(560, 60);
    CKeyrelayDisplay display(CRectangle{42, 10, 535, 49}, &filled.renderer);
    display.draw(bitmap.getDrawContext());
    // The first column is at 42 and the last at 42 + 495 = 537, so columns 41 and 538 stay empty.
    EXPECT_EQ(alphaAt(bitmap, 41, 30), 0);
    EXPECT_EQ(alphaAt(bitmap, 42, 30), 255);
    EXPECT_EQ(alphaAt(bitmap, 537, 30), 255);
    EXPECT_EQ(alphaAt(bitmap, 538, 30), 0);
}

TEST(KeyrelayDisplay, WithoutARendererNothingIsDrawn)
{
    Vesk::CBitmap bitmap;
    bitmap.create(60, 30);
    // A null renderer is accepted, and the draw leaves the bitmap fully transparent.
    CKeyrelayDisplay display(CRectangle{0, 0, 60, 30}, nullptr);
    display.draw(bitmap.getDrawContext());
    for (int x = 0; x < 60; x += 7)
        EXPECT_EQ(alphaAt(bitmap, x, 15), 0);
}
