/*
 * Checks that the scope renderer turns each provider layer's per-column minimum and maximum into a
 * band of pixels, and that a renderer kept across drawings paints exactly what a freshly built one
 * would. The first tests feed alternating samples into a one-layer provider through a fixture,
 * paint a headless frame and read red pixels back. A provider whose points the test sets directly
 * drives a long sequence of scrolls, writes, style, visibility, clip and position changes,
 * comparing the kept renderer against a fresh renderer, a path drawing and drawings over a
 * row-coloured backdrop. The last test checks that a container leaves its background under a kept
 * picture's area to the view that paints it, and that each such frame matches one with the
 * background drawn whole over a stale back buffer.
 */
#include "gui/controls/ScopeRenderer.h"

#include "DisplayTestSupport.h"
#include "PNGTestSupport.h"
#include "editor/EffectScopeStyles.h"
#include "gui/AggCanvas.h"
#include "gui/Bitmap.h"
#include "gui/HeadlessFrame.h"
#include "gui/OSBitmap.h"
#include "gui/PNGStream.h"
#include "gui/PathBuilder.h"
#include "gui/ViewContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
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
    // The renderer is held by pointer only; in the fixture it is a member that lives until after
    // TearDown has removed the view.
    ScopeView(const CRectangle& size, CNewScopeRenderer* renderer) : CView(&size), renderer_(renderer) {}
    void draw(Vesk::CDrawContext* context) override
    {
        // Paints into the view's own rectangle, so the scope's columns start at the view's left
        // edge; clearing the dirty flag keeps idle from drawing it again.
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
    // 1000 samples a second for 1000 ms spread over the 100 points that setProvider asks for gives
    // the 10 samples per point that push relies on.
    void SetUp() override
    {
        provider.setNumLayers(1);
        provider.setSampleRate(1000.0f);
        provider.setLengthMs(1000.0f);
        ScopeLayerStyle style = kDefaultScopeLayerStyle;
        // Fill and line share one red, so the red-channel test sees the band whichever of the two
        // painted a pixel.
        style.fillColor = CColorRGBA{255, 0, 0, 255};
        style.lineColor = CColorRGBA{255, 0, 0, 255};
        style.lineWidth = 0.0f;
        style.drawMode = kScopeSolidAndOutline;
        renderer.setProvider(&provider, 100, &style);
        // The window is the frame's headless platform frame, whose pixels red() reads after
        // render().
        frame = new HintFrame(rect(0, 0, 200, 200));
        window = static_cast<Vesk::CHeadlessFrame*>(frame->getPlatformFrame());
        view = new ScopeView(rect(10, 10, 110, 110), &renderer);
        frame->addView(view);
    }
    void TearDown() override
    {
        // Views leave the frame before forget releases it, while the renderer member they point at
        // still exists.
        frame->removeAll(true);
        frame->forget();
    }
    // Every point of the next `points` points spans minimum .. maximum.
    void push(int points, float minimum, float maximum)
    {
        // Even indices take the minimum and odd ones the maximum, so each group of 10 samples (one
        // point) holds both extremes.
        std::vector<float> samples(size_t(points) * 10);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = i % 2 ? maximum : minimum;
        ScopeLayerInput input;
        input.kind = kScopeInputMono;
        input.first = samples.data();
        ScopeLayerInput* inputs[] = {&input};
        // All samples go to the single layer in one call; with 10 samples per point, push(50, ...)
        // advances the provider by 50 points.
        provider.pushSamples(inputs, int32_t(samples.size()));
    }
    void render()
    {
        // Marking the view dirty makes idle draw it into the frame; paint then brings that into
        // the pixels red() reads.
        view->setDirty(true);
        frame->idle();
        window->paint();
    }
    // Takes bits 16 to 23 of the pixel as the red channel and counts anything above half intensity
    // as red.
    bool red(int x, int y) const { return ((window->pixel(x, y) >> 16) & 0xFF) > 128; }

    CMultiLayerScopeDataProvider provider;
    CNewScopeRenderer renderer;
    HintFrame* frame = nullptr;
    Vesk::CHeadlessFrame* window = nullptr;
    ScopeView* view = nullptr;
};
} // namespace

// Rows come from centre 60 minus value times 50: -0.5 gives 85 and 0.5 gives 35, each drawn at
// +0.5. The first 50 points cover x 10 to 59 and the last 50 x 60 to 109, so x 30 tests the older
// band and x 90 the newer.
TEST_F(ScopeRendering, EachColumnSpansItsPointsMinimumToMaximum)
{
    ASSERT_EQ(renderer.getLayerCount(), 1);
    EXPECT_EQ(provider.getNumPoints(), 100);
    push(50, -0.5f, 0.5f); // y 35.5 .. 85.5
    // 3.0 is clamped to 1, giving row 10; 0.2 gives 60 - 10 = 50.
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
    // Row 8 lies above the view's top at 10, so nothing may reach it even though the clamped band
    // ends at row 10.
    EXPECT_FALSE(red(90, 8)); // above the rectangle
    EXPECT_FALSE(red(150, 60)); // right of the points
}

TEST_F(ScopeRendering, ABusyLockRepeatsThePreviousPicture)
{
    push(100, -0.5f, 0.5f);
    render();
    EXPECT_TRUE(red(60, 40));
    push(100, -0.1f, 0.1f); // y 55.5 .. 65.5
    // The two lambdas take and give back the provider's lock on behalf of LockHeldElsewhere.
    LockHeldElsewhere audio([this] { provider.lock(); }, [this] { provider.unlock(); });
    render();
    render();
    EXPECT_TRUE(red(60, 40)); // the old copy, twice
    audio.release();
    render();
    EXPECT_FALSE(red(60, 40));
    EXPECT_TRUE(red(60, 60));
}

// setWidth resizes both the renderer and the provider to 40 points and leaves every copied point
// at zero, so nothing red reaches row 40 and nothing lies past x 50.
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

// A hidden layer paints nothing yet its points are still copied: the last point's maximum reads
// 0.75 while hidden, and showing it paints the band again.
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

// Without a provider there are no layers, visibility calls with indices out of range do nothing
// and setWidth keeps the count of 50 points.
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
    // With null styles each layer takes a default style; the third layer's default is a gradient
    // with a white outline.
    renderer.setProvider(&provider, 64, nullptr);
    ASSERT_EQ(renderer.getLayerCount(), 3);
    EXPECT_EQ(renderer.getLayerStyle(2)->drawMode, kScopeGradientAndOutline);
    EXPECT_EQ(renderer.getLayerStyle(2)->lineColor, (CColorRGBA{255, 255, 255, 255}));
    // Index 3 is one past the last of three layers, so every layer must stay visible.
    renderer.setLayerVisible(3, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(renderer.isLayerVisible(i));
}

namespace
{
// A provider whose layers are whatever the test puts there.
class SetPoints : public Vesk::IScopeDataProvider
{
public:
    // Holds layers by points of default-constructed points; its lock calls do nothing, so every
    // copy the renderer asks for succeeds at once.
    explicit SetPoints(int layers, int points) : layers_(size_t(layers), std::vector<ScopePoint>(size_t(points))) {}
    int32_t getNumLayers() const override { return int32_t(layers_.size()); }
    bool tryLock() override { return true; }
    void unlock() override {}
    void lock() override {}
    void setNumPoints(int32_t) override {}
    // Copies at most as many points as the layer holds, never more than count, and reports success
    // every time.
    bool copyLayer(int32_t layer, ScopePoint* out, int32_t count) override
    {
        const std::vector<ScopePoint>& points = layers_[size_t(layer)];
        std::copy_n(points.begin(), std::min<size_t>(size_t(count), points.size()), out);
        return true;
    }
    void reset() override {}
    void setLengthMs(float) override {}
    void setSampleRate(float) override {}
    void setNumLayers(int32_t) override {}
    void pushSamples(ScopeLayerInput**, int32_t) override {}
    void storePoint() override {}

    std::vector<std::vector<ScopePoint>> layers_;
};

// Where two pictures of rows `width` pixels long differ: the count and the first pixel.
std::string differences(const std::vector<uint8_t>& pa, const std::vector<uint8_t>& pb, int width)
{
    // Compares four bytes at a time and counts differing pixels; the first one's index is split
    // into column and row by the width, so index 405 at width 200 reads as (5, 2). Equal pictures
    // give an empty string, which the tests assert against.
    if (pa.size() != pb.size())
        return "sizes differ";
    int count = 0, first = -1;
    // The post-increment sets first only on the first difference, while count still rises on every
    // one.
    for (size_t i = 0; i < pa.size(); i += 4)
        if (std::memcmp(&pa[i], &pb[i], 4) != 0 && count++ == 0)
            first = int(i / 4);
    if (count == 0)
        return "";
    return std::to_string(count) + " pixels, first at (" + std::to_string(first % width) + ", " +
           std::to_string(first / width) + ")";
}

std::string differences(const BufferTarget& a, const BufferTarget& b)
{
    // Both targets are taken to share the width of a's back buffer; a size mismatch is still
    // reported by the overload.
    return differences(a.pixels(), b.pixels(), int(a.frame->getBackBuffer()->describe().width));
}

// A backdrop of one colour a row, different in every row, written into targets and told to
// renderers; it counts the renderer's questions.
class RowsBackdrop : public Vesk::IScopeBackdrop
{
public:
    static uint32_t colour(int y)
    {
        // Opaque, with red 7y and green 40 + y (each wrapped to a byte) and blue 60, so no two
        // rows within 256 share a colour: row 10 gives red 70, green 50.
        return 0xFF000000u | uint32_t((y * 7) & 255) << 16 | uint32_t((40 + y) & 255) << 8 | 60u;
    }
    static void fill(BufferTarget& target)
    {
        const PixelBufferDesc d = target.frame->getBackBuffer()->describe();
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x)
            {
                const uint32_t pixel = colour(int(y));
                // The stride is in bytes, so a row starts at firstRow + y * stride and pixel x
                // lies 4x bytes further in.
                std::memcpy(d.firstRow + y * uint32_t(d.stride) + 4 * x, &pixel, 4);
            }
    }
    // Counts each call in the mutable asked field, which the coverage test uses to see how often a
    // renderer consults the backdrop, then gives one colour per row from area.y up to but not
    // including area.y + height.
    bool rowColours(const AggCanvas::CoveragePlane& area, std::vector<uint32_t>* rows) const override
    {
        ++asked;
        rows->clear();
        for (int y = area.y; y < area.y + area.height; ++y)
            rows->push_back(colour(y));
        return true;
    }
    // Reports a wider area only when the test has set one; otherwise the renderer is told there is
    // none.
    bool extent(AggCanvas::CoveragePlane* area) const override
    {
        if (!wider)
            return false;
        *area = *wider;
        return true;
    }
    mutable int asked = 0;
    // When set, extent hands this area to the renderer as the part of the picture it may cover
    // beyond the scope.
    std::optional<AggCanvas::CoveragePlane> wider; // what the picture may take in beside the scope
};

// Each layer's band as one path, as the renderer drew it before it kept coverage.
void drawAsPaths(Vesk::CDrawContext* context, const CRectangle& rect, const SetPoints& provider,
                 const ScopeLayerStyle* styles, const std::vector<bool>& visible)
{
    // Builds each visible layer's band as a closed path: maxima from left to right, then minima
    // back from right to left, one column per point from rect.left.
    for (size_t layer = 0; layer < provider.layers_.size(); ++layer)
    {
        if (!visible[layer])
            continue;
        const ScopeLayerStyle& style = styles[layer];
        const std::vector<ScopePoint>& p = provider.layers_[layer];
        context->setLineWidth(double(style.lineWidth));
        context->setFrameColor(&style.lineColor);
        context->setFillColor(&style.fillColor);
        Vesk::CPathBuilder path;
        path.init(context);
        // With the coverage test's rect (top 10.5, bottom 100.5) the centre is 55.5 and half is
        // 45, so 0.5 maps to int(33) + 0.5 = 33.5.
        const float centre = float((rect.top + rect.bottom) / 2.0), half = float((rect.bottom - rect.top) * 0.5);
        // Values are clamped to -1 .. 1 and the row truncated to a whole pixel before the
        // half-pixel offset, matching the rows the renderer is expected to use.
        auto rowOf = [&](float v) { return float(int(centre - std::clamp(v, -1.0f, 1.0f) * half)) + 0.5f; };
        path.moveTo(float(rect.left), rowOf(p[0].maximum));
        for (size_t i = 1; i < p.size(); ++i)
            path.lineTo(float(rect.left) + float(i), rowOf(p[i].maximum));
        for (size_t i = p.size(); i-- > 0;)
            path.lineTo(float(rect.left) + float(i), rowOf(p[i].minimum));
        path.closePath();
        // Only outline layers skip the fill, so the three-stop gradient from the rectangle's top
        // to its bottom is set only for layers that are also filled.
        if (style.drawMode != kScopeOutline)
            context->getCanvas()->fillLinearGradient3(rect.left, rect.top, rect.left, rect.bottom, style.gradientTop,
                                                      style.gradientMiddle, style.gradientBottom);
        path.draw(style.drawMode == kScopeOutline ? Vesk::kDrawStroked : Vesk::kDrawFilledAndStroked);
    }
}
} // namespace

TEST(ScopeRendererCoverage, AKeptPictureFollowsEveryChangeAsAFreshDrawingShowsIt)
{
    // Three layers of 120 points with the shared effect styles, the third turned to outline only,
    // so a filled band and a stroked line are both compared.
    constexpr int kPoints = 120;
    const CRectangle rect{20.5, 10.5, 140.5, 100.5};
    SetPoints provider(3, kPoints);
    std::array<ScopeLayerStyle, 3> styles = effectScopeStyles();
    styles[2].drawMode = kScopeOutline;
    std::vector<bool> visible{true, true, true};

    uint32_t state = 3;
    // A linear congruential generator seeded with 3 whose top 24 bits divided by 2^24 give a value
    // in [0, 1), so every run draws the same points.
    auto random = [&state] { return float((state = state * 1664525u + 1013904223u) >> 8) / float(1 << 24); };
    bool flatGain = false; // the gain line held still, as when nothing ducks
    // Layers 0 and 1 get a maximum a in [0, 1.3) and a minimum -b with b in [0, a), so some points
    // pass the top edge and get clamped.
    auto fresh = [&](size_t layer) -> ScopePoint
    {
        if (layer == 2 && flatGain)
            return ScopePoint{-0.25f, -0.25f};
        // The minimum stays between -0.32 and -0.3 and the maximum at -0.3, giving a nearly flat
        // line.
        if (layer == 2) // a smooth curve, as the gain is
            return ScopePoint{-0.3f - 0.2f * random() * 0.1f, -0.3f};
        const float a = random() * 1.3f, b = random() * a;
        return ScopePoint{-b, a};
    };
    // Lowering this below 3 leaves the later layers in place while the others scroll.
    size_t scrolledLayers = 3; // the layers a scroll moves, from the first
    // Drops the oldest places points of each scrolled layer and appends as many fresh ones, so
    // each layer keeps 120 points.
    auto scroll = [&](int places)
    {
        for (size_t layer = 0; layer < scrolledLayers; ++layer)
        {
            std::vector<ScopePoint>& p = provider.layers_[layer];
            p.erase(p.begin(), p.begin() + places);
            for (int i = 0; i < places; ++i)
                p.push_back(fresh(layer));
        }
    };
    // Overwrites points first to last inclusive in all three layers without moving them.
    auto write = [&](int first, int last)
    {
        for (size_t layer = 0; layer < 3; ++layer)
            for (int i = first; i <= last; ++i)
                provider.layers_[layer][size_t(i)] = fresh(layer);
    };

    // overBackdrop keeps its layers as one picture over a backdrop; switching does every other
    // frame and paints its planes between.
    // overWider's picture takes in a wider area around the scope.
    Vesk::CNewScopeRenderer kept, overBackdrop, switching, overWider;
    // All four share the provider and styles but keep their own state from one step to the next,
    // which is what each step tests.
    for (Vesk::CNewScopeRenderer* renderer : {&kept, &overBackdrop, &switching, &overWider})
        renderer->setProvider(&provider, kPoints, styles.data());
    RowsBackdrop backdrop, widerBackdrop;
    // Gives overWider a backdrop whose extent reports an area, so its picture may take in more
    // than the scope.
    widerBackdrop.wider = AggCanvas::CoveragePlane{nullptr, 150, 116, 150, 4, 2};
    bool clipped = false;
    CRectangle where = rect;
    struct Step
    {
        std::string name;
        std::function<void()> change;
    };
    // Each step changes points, styles, visibility, clipping or placement before the drawings
    // below compare the renderers.
    std::vector<Step> steps = {
        {"first picture", [&] { write(0, kPoints - 1); }},
        {"nothing new", [] {}},
        {"scrolled by 7", [&] { scroll(7); }},
        {"scrolled by 7 again", [&] { scroll(7); }},
        {"scrolled by 1", [&] { scroll(1); }},
        {"written in place", [&] { write(40, 52); }},
        {"written across the end", [&] { write(110, kPoints - 1), write(0, 5); }},
        {"all new", [&] { write(0, kPoints - 1); }},
        {"a broader outline",
         [&]
         {
             // Style changes are told to every kept renderer; the fresh renderer built for each
             // step reads the updated array itself.
             styles[1].lineWidth = 1.0f;
             for (Vesk::CNewScopeRenderer* renderer : {&kept, &overBackdrop, &switching, &overWider})
                 renderer->setLayerStyle(1, styles[1]);
             scroll(3);
         }},
        {"another colour",
         [&]
         {
             styles[0].gradientMiddle = CColorRGBA{200, 90, 30, 120};
             for (Vesk::CNewScopeRenderer* renderer : {&kept, &overBackdrop, &switching, &overWider})
                 renderer->setLayerStyle(0, styles[0]);
         }},
        {"drawn through a clip",
         [&]
         {
             clipped = true;
             scroll(4);
         }},
        {"drawn whole again",
         [&]
         {
             clipped = false;
             scroll(5);
         }},
        {"the gain line made flat",
         [&]
         {
             flatGain = true;
             write(0, kPoints - 1);
         }},
        {"scrolled under a flat gain line", [&] { scroll(6); }},
        {"scrolled under a flat gain line again", [&] { scroll(6); }},
        {"the gain line moving again",
         [&]
         {
             flatGain = false;
             scroll(3);
         }},
        {"the gain line left behind",
         [&]
         {
             // Only the first two layers scroll here; the count is restored so later scrolls move
             // all three again.
             scrolledLayers = 2;
             scroll(4);
             scrolledLayers = 3;
         }},
        {"hidden while scrolling",
         [&]
         {
             visible[1] = false;
             for (Vesk::CNewScopeRenderer* renderer : {&kept, &overBackdrop, &switching, &overWider})
                 renderer->setLayerVisible(1, false);
         }},
        {"scrolled while hidden", [&] { scroll(9); }},
        {"shown again",
         [&]
         {
             visible[1] = true;
             for (Vesk::CNewScopeRenderer* renderer : {&kept, &overBackdrop, &switching, &overWider})
                 renderer->setLayerVisible(1, true);
             scroll(2);
         }},
        {"moved",
         [&] {
             where = CRectangle{10.5, 20.5, 130.5, 110.5};
         }},
    };
    // Far enough for the kept planes to come to the ends of their rows and move back.
    for (int i = 1; i <= 13; ++i)
        steps.push_back({"scrolled by 11, " + std::to_string(i), [&] { scroll(11); }});
    // Flips every step, so switching draws over the backdrop on odd steps and without one on even
    // steps.
    bool overBackdropThisTime = false;
    for (const auto& step : steps)
    {
        step.change();
        overBackdropThisTime = !overBackdropThisTime;
        BufferTarget viaKept, viaFresh, viaPaths;
        // The kept renderer draws into where, which the last named step moves to a new rectangle.
        kept.draw(viaKept.context, where);
        // Built anew each step with the current styles and visibility, it has no kept state to
        // reuse and serves as the reference.
        Vesk::CNewScopeRenderer fresh;
        fresh.setProvider(&provider, kPoints, styles.data());
        for (int layer = 0; layer < 3; ++layer)
            fresh.setLayerVisible(layer, visible[size_t(layer)]);
        fresh.draw(viaFresh.context, where);
        drawAsPaths(viaPaths.context, where, provider, styles.data(), visible);
        // Kept, fresh and path drawings must agree pixel for pixel; ASSERT stops at the first step
        // that differs and names it.
        ASSERT_EQ(differences(viaKept, viaFresh), "") << step.name << " (kept, fresh)";
        ASSERT_EQ(differences(viaKept, viaPaths), "") << step.name << " (kept, paths)";
        // Over a backdrop of one colour a row: the kept picture, copied, against the planes
        // painted over the same rows (through the same clip).
        BufferTarget viaPicture, viaPlanes, viaSwitching, viaWider;
        for (BufferTarget* target : {&viaPicture, &viaPlanes, &viaSwitching, &viaWider})
        {
            // Every target starts with the same row colours the backdrop reports, and clipped
            // steps clip all four alike.
            RowsBackdrop::fill(*target);
            const CRectangle clip{35, 22, 90, 71};
            if (clipped)
                target->context->setClipRect(&clip);
        }
        const int asked = backdrop.asked;
        overBackdrop.draw(viaPicture.context, where, &backdrop);
        fresh.draw(viaPlanes.context, where);
        // Drawing over a backdrop must consult it exactly once per drawing.
        ASSERT_EQ(backdrop.asked, asked + 1) << step.name << ": the picture was not kept";
        ASSERT_EQ(differences(viaPicture, viaPlanes), "") << step.name << " (over a backdrop)";
        // Passing null on alternate steps makes switching go between its picture and its planes;
        // either way the frame must match the planes.
        switching.draw(viaSwitching.context, where, overBackdropThisTime ? &backdrop : nullptr);
        ASSERT_EQ(differences(viaSwitching, viaPlanes), "") << step.name << " (switching)";
        overWider.draw(viaWider.context, where, &widerBackdrop);
        ASSERT_EQ(differences(viaWider, viaPlanes), "") << step.name << " (a wider picture)";
    }
}

namespace
{
// A container whose background drawings are counted.
class CountingContainer : public Vesk::CViewContainer
{
public:
    CountingContainer(const CRectangle& size, Vesk::CBitmap* background)
        : CViewContainer(&size, nullptr, background)
    {
    }
    // Records the part of each background drawing that the current clip lets through, in container
    // coordinates, before drawing it as usual.
    void drawBackgroundRect(Vesk::CDrawContext* context, const CRectangle* r) override
    {
        CRectangle reached;
        context->getLocalClipRect(&reached);
        reached.intersect(r);
        drawn.push_back(reached);
        CViewContainer::drawBackgroundRect(context, r);
    }
    std::vector<CRectangle> drawn; // each through the clip, container coordinates
};

// A view that draws its scope first over its parent's plain background, then a line across it,
// keeping what its picture covered for the parent as the band envelope displays do.
// The parent's backdrop, with the picture kept to the scope's own box unless told otherwise.
class ParentBackdrop : public Vesk::CParentBackdrop
{
public:
    ParentBackdrop(const Vesk::CView* view, const CPoint2D& offset, Vesk::ScopeBackdropArea* kept,
                   bool extends)
        : CParentBackdrop(view, offset, kept), extends_(extends)
    {
    }
    // Reports the parent's extent only when the view asks for it through extends; otherwise the
    // picture stays within the scope's own box.
    bool extent(AggCanvas::CoveragePlane* area) const override
    {
        return extends_ && CParentBackdrop::extent(area);
    }

private:
    bool extends_;
};

class BackdropScopeView : public Vesk::CView
{
public:
    BackdropScopeView(const CRectangle& size, const CRectangle& scope, CNewScopeRenderer* renderer)
        : CView(&size), scope_(scope), renderer_(renderer)
    {
    }
    void draw(Vesk::CDrawContext* context) override
    {
        // Reads whether the container left the backdrop to this view before this drawing begins.
        drawnLeft = kept_.left;
        // The backdrop is built from the context's offset, so it can place the view's coordinates
        // within the parent's picture, and it records what the picture covered in kept_.
        const ParentBackdrop backdrop(this, context->getOffset(), &kept_, extends);
        renderer_->draw(context, scope_, &backdrop);
        const CColorRGBA line{230, 220, 90, 255};
        context->setFrameColor(&line);
        context->setLineWidth(1.0);
        // The line is drawn after the scope at 30.5 below its top, so frames compared below also
        // include what follows the picture in the same view.
        context->drawLine(scope_.left, scope_.top + 30.5, scope_.right, scope_.top + 30.5);
        setDirty(false);
    }
    // Offers an area only when the test allows it and the last drawing recorded one in kept_; with
    // offers false the container draws its background whole.
    bool backdropArea(CRectangle* area) const override
    {
        if (!offers || !kept_.offered)
            return false;
        *area = kept_.area;
        return true;
    }
    // The container tells the view whether it left the background under the offered area; draw
    // then copies this into drawnLeft.
    void leaveBackdrop(bool left) override { kept_.left = left; }
    // Moves the view and its scope rectangle by the same amount so the scope keeps its place
    // inside the view.
    void moveBy(double dx, double dy)
    {
        const CPoint2D by{dx, dy};
        CRectangle size = size_;
        size.offset(&by);
        setViewSize(&size, false);
        scope_.offset(&by);
    }

    bool offers = true;     // false: the parent draws its background whole
    bool extends = false;   // the picture takes in the whole view where it can
    bool drawnLeft = false; // whether the last drawing was left the backdrop

private:
    CRectangle scope_;
    CNewScopeRenderer* renderer_;
    Vesk::ScopeBackdropArea kept_;
};

// Draws nothing, but hides another view as it is drawn.
class HidingView : public Vesk::CView
{
public:
    explicit HidingView(const CRectangle& size) : CView(&size) {}
    // When drawn before the scope view in the same frame, it hides that view partway through the
    // frame.
    void draw(Vesk::CDrawContext*) override
    {
        if (hides)
            hides->setVisible(false);
    }
    Vesk::CView* hides = nullptr;
};
} // namespace

// A container leaves its background under the area a scope's picture covered last to the view
// that draws it: the frame is the same, pixel for pixel, as with the background drawn whole, and
// a stale back buffer shows nowhere, whatever the scope does in that drawing.
TEST(ScopeRendererBackdrop, AContainerLeavesTheBackgroundUnderAKeptPictureToTheViewThatPaintsIt)
{
    constexpr int kPoints = 120;
    // Magenta fill for the back buffer; any of it found inside the area afterwards means nothing
    // painted there.
    constexpr uint32_t kStale = 0xFFFF00FFu;
    BufferTarget target(200, 160);
    // With transparency, the container's picture alone lies under the view.
    target.frame->setTransparency(true); // the container's picture alone lies under the view
    // One opaque colour a row.
    const std::vector<uint8_t> png =
        encodePNG(rgbaSpec(190, 150,
                           [](int, int y) {
                               // Each row gets red 5y and green 100 + y with blue 60, all opaque,
                               // so a background drawn in the wrong place shows as a changed row.
                               return std::array<uint8_t, 4>{uint8_t(y * 5), uint8_t(100 + y), 60, 255};
                           }));
    auto* background = new Vesk::CBitmap();
    Vesk::PNGMemoryStream stream(png.data(), png.size());
    ASSERT_TRUE(background->loadFromStream(&stream));
    ASSERT_NE(background->runs(), nullptr);
    // Placed off the frame's origin: its own coordinates are not the canvas's.
    auto* container = new CountingContainer(rect(6, 4, 196, 154), background);
    background->forget();
    target.frame->addView(container);

    SetPoints provider(3, kPoints);
    std::array<ScopeLayerStyle, 3> styles = effectScopeStyles();
    CNewScopeRenderer renderer;
    renderer.setProvider(&provider, kPoints, styles.data());
    uint32_t state = 11;
    auto random = [&state] { return float((state = state * 1664525u + 1013904223u) >> 8) / float(1 << 24); };
    auto scroll = [&](int places)
    {
        for (std::vector<ScopePoint>& p : provider.layers_)
        {
            p.erase(p.begin(), p.begin() + places);
            for (int i = 0; i < places; ++i)
            {
                const float a = random() * 1.3f, b = random() * a;
                p.push_back(ScopePoint{-b, a});
            }
        }
    };
    // Scrolling by all 120 points replaces every default point with a random one.
    scroll(kPoints);
    // Added before the scope view so it is drawn first and can hide it within the same frame.
    auto* hider = new HidingView(rect(0, 0, 8, 8));
    container->addView(hider);
    auto* view =
        new BackdropScopeView(rect(12, 10, 176, 140), CRectangle{20.5, 20.5, 140.5, 110.5}, &renderer);
    container->addView(view);

    // The frame drawn for the update rectangle (frame coordinates) over a stale back buffer.
    const PixelBufferDesc buffer = target.frame->getBackBuffer()->describe();
    // Fills every back-buffer row with the stale colour, clears the recorded background drawings
    // and drawnLeft, draws the update rectangle and returns the pixels.
    auto drawFrame = [&](const CRectangle& update)
    {
        for (uint32_t y = 0; y < buffer.height; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(buffer.firstRow + ptrdiff_t(y) * buffer.stride),
                        buffer.width, kStale);
        container->drawn.clear();
        view->drawnLeft = false;
        target.frame->drawRect(target.context, &update);
        return target.pixels();
    };
    // A first full drawing lets the view record an area to offer.
    drawFrame(rect(0, 0, 200, 160));
    CRectangle area;
    ASSERT_TRUE(view->backdropArea(&area));
    // Drawn over a corner of the area, before the view.
    CRectangle corner{area.left - 4, area.top - 4, area.left + 6, area.top + 6};
    auto* blocker = new Vesk::CView(&corner);
    blocker->setVisible(false);
    // Placed before the view and hidden until a case shows it over part of the area.
    container->addViewBefore(blocker, view);

    // Turns container coordinates into frame coordinates by the container's origin: an area
    // starting at x 20 begins at x 26 in the frame.
    auto inFrame = [](CRectangle r) -> CRectangle
    {
        const CPoint2D origin{6, 4};
        return r.offset(&origin);
    };
    struct Case
    {
        std::string name;
        std::function<void()> change; // before the case's two drawings
        std::function<CRectangle()> update;
        // Four means the background was drawn around the area, none overlapping it; one means
        // drawn whole.
        int backgrounds;                       // the container's background drawings
        bool left;                             // the view was left the backdrop and painted it
        bool held;                             // the picture then held the area left
        std::function<void()> prepare = [] {}; // before each drawing
    };
    const auto whole = [] { return rect(0, 0, 200, 160); };
    CRectangle viewRect;
    view->getViewSize(&viewRect);
    // Cases run in order and each builds on the renderer, view and blocker state the earlier ones
    // left.
    const Case cases[] = {
        {"the whole frame", [] {}, whole, 4, true, true},
        {"new points scrolled in", [&] { scroll(9); }, whole, 4, true, true},
        {"the view's own rectangle", [&] { scroll(2); }, [&] { return inFrame(viewRect); }, 4, true, true},
        {"the area alone", [&] { scroll(1); }, [&] { return inFrame(area); }, 0, true, true},
        {"fractional edges a pixel and more off the area", [&] { scroll(3); },
         [&] {
             return inFrame(
                 CRectangle{area.left - 3.5, area.top - 1.25, area.right + 2.5, area.bottom + 0.75});
         },
         4, true, true},
        {"a fractional edge less than a pixel before the area", [&] { scroll(3); },
         [&] {
             return inFrame(CRectangle{area.left - 0.5, area.top - 3, area.right + 3, area.bottom + 3});
         },
         1, false, true},
        {"an update cutting through the area", [&] { scroll(4); },
         [&] {
             return inFrame(CRectangle{0, 0, area.left + 30, 150});
         },
         1, false, true},
        {"a view before the display over a corner",
         [&]
         {
             scroll(2);
             blocker->setVisible(true);
         },
         whole, 1, false, true},
        // Nor was the scope kept as a picture under it: nothing is offered.
        {"the view no longer over it", [&] { blocker->setVisible(false); }, whole, 1, false, true},
        {"a narrower outline: the picture no longer holds the area",
         [&]
         {
             styles[2].lineWidth = 0.5f;
             renderer.setLayerStyle(2, styles[2]);
         },
         whole, 4, true, false},
        {"the view moved by three pixels", [&] { view->moveBy(3, 2); }, whole, 4, true, false},
        {"all layers hidden: nothing to keep",
         [&]
         {
             for (int layer = 0; layer < 3; ++layer)
                 renderer.setLayerVisible(layer, false);
         },
         whole, 4, true, false},
        {"shown again: nothing offered after the planes",
         [&]
         {
             for (int layer = 0; layer < 3; ++layer)
                 renderer.setLayerVisible(layer, true);
         },
         whole, 1, false, true},
        {"no provider", [&] { renderer.setProvider(nullptr, 0, nullptr); }, whole, 4, true, false},
        {"a provider again", [&] { renderer.setProvider(&provider, kPoints, styles.data()); }, whole, 1,
         false, true},
        {"the view hidden by one drawn before it", [&] { hider->hides = view; }, whole, 5, false, true,
         [&] { view->setVisible(true); }},
        // It still offers what its last drawing covered.
        {"shown for good", [&] { hider->hides = nullptr; }, whole, 4, true, true,
         [&] { view->setVisible(true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        // A case expecting the view to be left the backdrop needs an offered area before its
        // drawing.
        ASSERT_TRUE(view->backdropArea(&area) || !c.left);
        const CRectangle update = c.update();
        c.prepare();
        const std::vector<uint8_t> left = drawFrame(update);
        const std::vector<CRectangle> drawn = container->drawn;
        EXPECT_EQ(view->drawnLeft, c.left);
        EXPECT_EQ(int(drawn.size()), c.backgrounds);
        // Left to the view, the background is drawn around the area, not under it.
        for (size_t i = 0; i < drawn.size() && c.backgrounds == 4; ++i)
            EXPECT_FALSE(drawn[i].overlaps(&area)) << i;
        CRectangle picture;
        if (c.left)
        {
            // Whether the offered area after drawing still contains the earlier area tells if the
            // picture held it.
            EXPECT_EQ(view->backdropArea(&picture) && picture.contains(&area), c.held);
        }
        uint32_t stale = 0;
        const CRectangle areaInFrame = inFrame(area);
        // Only checked when the update covers the whole area in the frame; the +4 and +6 offsets
        // place container rows and columns in the 200-pixel-wide frame.
        for (int y = int(area.top) + 4; y < int(area.bottom) + 4 && update.contains(&areaInFrame); ++y)
            for (int x = int(area.left) + 6; x < int(area.right) + 6; ++x)
                stale += std::memcmp(&left[size_t(y * 200 + x) * 4], &kStale, 4) == 0;
        EXPECT_EQ(stale, 0u);
        // The same frame with the background drawn whole.
        view->offers = false;
        c.prepare();
        const std::vector<uint8_t> drawnWhole = drawFrame(update);
        view->offers = true;
        EXPECT_EQ(differences(left, drawnWhole, 200), "");
    }

    // The picture taking in the whole view: no background drawn under any of it, the scope's
    // own box kept where a view before it reaches into the rest.
    view->extends = true;
    hider->hides = nullptr;
    view->setVisible(true);
    CRectangle ownRect;
    view->getViewSize(&ownRect);
    // A 6 by 6 square over the view's top-left corner, lying outside the scope box that starts at
    // 20.5.
    const CRectangle outsideTheScope{ownRect.left - 2, ownRect.top - 2, ownRect.left + 4, ownRect.top + 4};
    blocker->setViewSize(&outsideTheScope, false);
    struct Extended
    {
        std::string name;
        std::function<void()> change;
        std::function<CRectangle()> update;
        int backgrounds;
        bool left;
        bool wholeView; // the picture then covered the whole view
    };
    const Extended extended[] = {
        {"the whole frame, once to take in the view", [&] { scroll(3); }, whole, 4, true, true},
        {"the whole frame", [&] { scroll(3); }, whole, 4, true, true},
        {"the view's own rectangle", [&] { scroll(2); }, [&] { return inFrame(ownRect); }, 0, true, true},
        {"a view before it over a corner outside the scope",
         [&]
         {
             scroll(2);
             blocker->setVisible(true);
         },
         whole, 1, false, false},
        {"the scope's own box left", [&] { scroll(1); }, whole, 4, true, false},
        {"that view gone", [&] { blocker->setVisible(false); }, whole, 4, true, true},
    };
    for (const Extended& c : extended)
    {
        SCOPED_TRACE(c.name);
        c.change();
        const CRectangle update = c.update();
        CRectangle offered;
        ASSERT_TRUE(view->backdropArea(&offered));
        const std::vector<uint8_t> left = drawFrame(update);
        EXPECT_EQ(view->drawnLeft, c.left);
        EXPECT_EQ(int(container->drawn.size()), c.backgrounds);
        // While the view is left the backdrop, no background drawing may overlap the area it
        // offered.
        for (const CRectangle& band : container->drawn)
            EXPECT_TRUE(!c.left || !band.overlaps(&offered));
        CRectangle picture;
        ASSERT_TRUE(view->backdropArea(&picture));
        // The offered area covers the whole view only when no visible view before it reaches into
        // it.
        EXPECT_EQ(picture.contains(&ownRect), c.wholeView);
        view->offers = false;
        const std::vector<uint8_t> drawnWhole = drawFrame(update);
        view->offers = true;
        EXPECT_EQ(differences(left, drawnWhole, 200), "");
    }
    // Views leave the frame before the target is destroyed; the renderer they point at still
    // exists at this point.
    target.frame->removeAll(true);
}
