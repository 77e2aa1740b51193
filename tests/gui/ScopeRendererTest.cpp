#include "gui/controls/ScopeRenderer.h"

#include "DisplayTestSupport.h"
#include "gui/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Vesk::CMultiLayerScopeDataProvider;
using Vesk::CNewScopeRenderer;

namespace
{
// A view that lets the renderer paint its rectangle, as the product's displays do.
class ScopeView : public Vesk::CView
{
public:
    ScopeView(const CRectangle& size, CNewScopeRenderer* renderer) : CView(&size), renderer_(renderer) {}
    void draw(Vesk::CDrawContext* context) override
    {
        renderer_->draw(context, size_);
        setDirty(false);
    }

private:
    CNewScopeRenderer* renderer_;
};

// A one-layer provider of 100 points of 10 samples each, drawn solid red at (10, 10, 110, 110):
// centre row 60, half height 50.
class ScopeRendering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        provider.setNumLayers(1);
        provider.setSampleRate(1000.0f);
        provider.setLengthMs(1000.0f);
        ScopeLayerStyle style = kDefaultScopeLayerStyle;
        style.fillColor = CColorRGBA{255, 0, 0, 255};
        style.lineColor = CColorRGBA{255, 0, 0, 255};
        style.lineWidth = 0.0f;
        style.drawMode = kScopeSolidAndOutline;
        renderer.setProvider(&provider, 100, &style);
        frame = new HintFrame(rect(0, 0, 200, 200));
        window = static_cast<Vesk::CHeadlessFrame*>(frame->getPlatformFrame());
        view = new ScopeView(rect(10, 10, 110, 110), &renderer);
        frame->addView(view);
    }
    void TearDown() override
    {
        frame->removeAll(true);
        frame->forget();
    }
    // Every point of the next `points` points spans minimum .. maximum.
    void push(int points, float minimum, float maximum)
    {
        std::vector<float> samples(size_t(points) * 10);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = i % 2 ? maximum : minimum;
        ScopeLayerInput input;
        input.kind = kScopeInputMono;
        input.first = samples.data();
        ScopeLayerInput* inputs[] = {&input};
        provider.pushSamples(inputs, int32_t(samples.size()));
    }
    void render()
    {
        view->setDirty(true);
        frame->idle();
        window->paint();
    }
    bool red(int x, int y) const { return ((window->pixel(x, y) >> 16) & 0xFF) > 128; }

    CMultiLayerScopeDataProvider provider;
    CNewScopeRenderer renderer;
    HintFrame* frame = nullptr;
    Vesk::CHeadlessFrame* window = nullptr;
    ScopeView* view = nullptr;
};
} // namespace

TEST_F(ScopeRendering, EachColumnSpansItsPointsMinimumToMaximum)
{
    ASSERT_EQ(renderer.getLayerCount(), 1);
    EXPECT_EQ(provider.getNumPoints(), 100);
    push(50, -0.5f, 0.5f); // y 35.5 .. 85.5
    push(50, 0.2f, 3.0f);  // beyond +1: held at the top edge; y 10.5 .. 50.5
    render();
    // Oldest point at the left edge.
    EXPECT_TRUE(red(30, 40));
    EXPECT_TRUE(red(30, 80));
    EXPECT_FALSE(red(30, 32));
    EXPECT_FALSE(red(30, 90));
    EXPECT_TRUE(red(90, 12));
    EXPECT_TRUE(red(90, 48));
    EXPECT_FALSE(red(90, 55));
    EXPECT_FALSE(red(90, 8)); // above the rectangle
    EXPECT_FALSE(red(150, 60)); // right of the points
}

TEST_F(ScopeRendering, ABusyLockRepeatsThePreviousPicture)
{
    push(100, -0.5f, 0.5f);
    render();
    EXPECT_TRUE(red(60, 40));
    push(100, -0.1f, 0.1f); // y 55.5 .. 65.5
    LockHeldElsewhere audio([this] { provider.lock(); }, [this] { provider.unlock(); });
    render();
    render();
    EXPECT_TRUE(red(60, 40)); // the old copy, twice
    audio.release();
    render();
    EXPECT_FALSE(red(60, 40));
    EXPECT_TRUE(red(60, 60));
}

TEST_F(ScopeRendering, SetWidthEmptiesEveryLayerUntilNewPointsArrive)
{
    push(100, -0.5f, 0.5f);
    render();
    renderer.setWidth(40);
    EXPECT_EQ(renderer.getPointCount(), 40);
    EXPECT_EQ(provider.getNumPoints(), 40);
    render();
    EXPECT_FALSE(red(30, 40));
    EXPECT_FALSE(red(80, 60)); // past the 40 columns
    const ScopePoint* points = renderer.getLayerPoints(0);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(points[i].maximum, 0.0f);
}

TEST_F(ScopeRendering, AHiddenLayerIsStillCopied)
{
    renderer.setLayerVisible(0, false);
    push(100, -0.25f, 0.75f);
    render();
    EXPECT_FALSE(red(60, 40));
    EXPECT_FLOAT_EQ(renderer.getLayerPoints(0)[99].maximum, 0.75f);
    renderer.setLayerVisible(0, true);
    render();
    EXPECT_TRUE(red(60, 40));
}

TEST(ScopeRenderer, NoProviderMeansNoLayersAndOutOfRangeIndicesChangeNothing)
{
    CNewScopeRenderer renderer;
    renderer.setProvider(nullptr, 50, nullptr);
    EXPECT_EQ(renderer.getLayerCount(), 0);
    renderer.setLayerVisible(3, false);
    renderer.setLayerVisible(-1, false);
    renderer.setWidth(20); // nothing without a provider
    EXPECT_EQ(renderer.getPointCount(), 50);

    CMultiLayerScopeDataProvider provider;
    provider.setNumLayers(3);
    renderer.setProvider(&provider, 64, nullptr);
    ASSERT_EQ(renderer.getLayerCount(), 3);
    EXPECT_EQ(renderer.getLayerStyle(2)->drawMode, kScopeGradientAndOutline);
    EXPECT_EQ(renderer.getLayerStyle(2)->lineColor, (CColorRGBA{255, 255, 255, 255}));
    renderer.setLayerVisible(3, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(renderer.isLayerVisible(i));
}
