#include "gui/controls/VUBitmap.h"

#include "ViewTestSupport.h"
#include "gui/Bitmap.h"
#include "gui/HeadlessFrame.h"
#include "platform/os/TickClock.h"

#include <gtest/gtest.h>

#include <cmath>

using Vesk::Vesk_VUBitmap;

namespace
{
// The clock the meter reads, stepped by hand.
std::uint32_t gNow = 0;
std::uint32_t handClock()
{
    return gNow;
}

class VUMeter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 0;
        Os::setTickSource(handClock);
        frame = new HintFrame(rect(0, 0, 100, 260));
        window = static_cast<Vesk::CHeadlessFrame*>(frame->getPlatformFrame());
        info.rect = CRectangle{10, 10, 30, 210}; // 200 px tall
        info.generatedMeterWidth = 20.0f;
        info.secondChannelOffset = 40.0;
        info.peakHeight = 3.0f;
        meter = new Vesk_VUBitmap(info);
        frame->addView(meter);
    }
    void TearDown() override
    {
        frame->removeAll(true);
        frame->forget();
        Os::setTickSource(nullptr);
    }
    void render()
    {
        meter->setDirty(true);
        frame->idle();
        window->paint();
    }
    bool lit(int x, int y) const { return (window->pixel(x, y) & 0xFFFFFF) != 0; }
    // The first lit row of a column, or -1.
    int topOf(int x) const
    {
        for (int y = 0; y < 260; ++y)
            if (lit(x, y))
                return y;
        return -1;
    }

    Vesk_VUBitmap::CInfo info;
    HintFrame* frame = nullptr;
    Vesk::CHeadlessFrame* window = nullptr;
    Vesk_VUBitmap* meter = nullptr;
};
} // namespace

TEST_F(VUMeter, MagnitudesReadOnTheMeterScale)
{
    const struct
    {
        float magnitude;
        float level;
    } cases[] = {{0.0f, 0.0f}, {1.0f, 90.0f}, {2.0f, 96.0f}, {0.5f, 83.9794f}, {1e-6f, 0.0f}};
    for (const auto& c : cases)
    {
        Vesk_VUBitmap fresh(info);
        gNow = 1000;
        fresh.setLevels(c.magnitude, c.magnitude);
        EXPECT_NEAR(fresh.getShownLevel(0), c.level, 1e-3) << c.magnitude;
        EXPECT_NEAR(fresh.getShownLevel(1), c.level, 1e-3) << c.magnitude;
    }
}

TEST_F(VUMeter, LevelsFallSixtyUnitsASecondAndPeaksHoldForASecond)
{
    gNow = 1000;
    meter->setLevels(1.0f, 0.5f);
    gNow = 1100;
    meter->setLevels(0.0f, 0.0f);
    EXPECT_NEAR(meter->getShownLevel(0), 90.0f - 6.0f, 1e-3);
    EXPECT_FLOAT_EQ(meter->getPeak(0), 90.0f);
    gNow = 2000;
    meter->setLevels(0.0f, 0.0f);
    EXPECT_NEAR(meter->getShownLevel(0), 84.0f - 54.0f, 1e-3);
    EXPECT_FLOAT_EQ(meter->getPeak(0), 90.0f); // exactly 1000 ms: still held
    gNow = 2100;
    meter->setLevels(0.0f, 0.0f);
    EXPECT_NEAR(meter->getPeak(0), 90.0f - 0.8f * 6.0f, 1e-3);
    gNow = 4000;
    meter->setLevels(0.0f, 0.0f);
    EXPECT_EQ(meter->getShownLevel(0), 0.0f); // never below 0
    EXPECT_LT(meter->getPeak(1), 0.0f); // the peak is not clamped
}

TEST_F(VUMeter, TheFirstUpdateFallsByOneUnit)
{
    gNow = 0; // a first update at tick 0 leaves the meter without a last tick
    meter->setLevels(1.0f, 1.0f);
    gNow = 50000;
    meter->setLevels(0.0f, 0.0f);
    EXPECT_NEAR(meter->getShownLevel(0), 89.0f, 1e-4);
}

TEST_F(VUMeter, ALevelParameterPacksBothChannels)
{
    Tarsel::ParameterProperty level;
    level.setMax(2000.0f);
    info.parameter = &level;
    auto* bound = new Vesk_VUBitmap(info);
    gNow = 1000;
    level.setValue(250.0005f);
    EXPECT_NEAR(bound->getShownLevel(1), 20.0f * std::log10(0.25f) + 90.0f, 1e-3);
    // The float holds 250.0005 only to about 1.5e-5: the first channel reads about 0.5.
    EXPECT_NEAR(bound->getShownLevel(0), 20.0f * std::log10(0.5f) + 90.0f, 0.3);
    bound->forget();
    EXPECT_EQ(level.getListenerCount(), 0);
}

TEST_F(VUMeter, TheMeterIgnoresTheMouse)
{
    EXPECT_EQ(window->mouseDown(20, 100, kMouseLeft), kMouseEventNotHandled);
    EXPECT_FALSE(window->hasCapture());
    EXPECT_FALSE(window->wheel(20, 100, 1.0f, 0));
}

TEST_F(VUMeter, TheLitHeightFollowsTheSquareOfTheLevelAndThePeakLineStaysAbove)
{
    gNow = 1000;
    meter->setLevels(1.0f, 0.0f);
    render();
    // 90 of 96 squared: 0.879 of 200 px; lit from row 10 + 24.
    EXPECT_EQ(topOf(15), 34);
    EXPECT_TRUE(lit(15, 200));
    EXPECT_EQ(topOf(55), -1); // the second channel, 40 px right, reads silence

    gNow = 2000;
    meter->setLevels(0.0f, 0.0f); // 60 units down: 30 of 96 squared, 19.5 px
    render();
    EXPECT_TRUE(lit(15, 195));
    EXPECT_FALSE(lit(15, 150));
    // The held peak: a 3 px line at row 34.
    EXPECT_EQ(topOf(15), 34);
    EXPECT_FALSE(lit(15, 38));
}

TEST_F(VUMeter, MissingBitmapsAreGeneratedAndGivenOnesAreShared)
{
    Vesk::CBitmap* given = new Vesk::CBitmap();
    given->create(12, 200);
    info.firstBitmap = given;
    auto* withBitmap = new Vesk_VUBitmap(info);
    EXPECT_EQ(withBitmap->getBitmap(0), given);
    ASSERT_NE(withBitmap->getBitmap(1), nullptr);
    EXPECT_EQ(withBitmap->getBitmap(1)->getWidth(), 20.0);
    EXPECT_EQ(withBitmap->getBitmap(1)->getHeight(), 200.0);
    withBitmap->forget();
    EXPECT_EQ(given->getWidth(), 12.0); // still alive: the meter only shared it
    given->forget();
    EXPECT_STREQ(meter->getClassName(), "Vesk_VUBitmap");
    EXPECT_TRUE(meter->isTypeOf("CView"));
}

namespace
{
// A view over part of the meter that marks itself dirty now and then: the meter is then drawn
// in that part alone.
class Overlap : public Vesk::CView
{
public:
    explicit Overlap(const CRectangle& size) : CView(&size) {}
    void draw(Vesk::CDrawContext*) override {}
};

// A meter in a frame, with the overlapping view.
struct MeterInFrame
{
    explicit MeterInFrame(const Vesk_VUBitmap::CInfo& info)
    {
        frame = new HintFrame(rect(0, 0, 100, 260));
        window = static_cast<Vesk::CHeadlessFrame*>(frame->getPlatformFrame());
        meter = new Vesk_VUBitmap(info);
        frame->addView(meter);
        overlap = new Overlap(CRectangle{20, 60, 70, 90});
        frame->addView(overlap);
    }
    ~MeterInFrame()
    {
        frame->removeAll(true);
        frame->forget();
    }
    const std::vector<uint8_t>& picture()
    {
        frame->idle();
        window->paint();
        return window->picture();
    }

    HintFrame* frame = nullptr;
    Vesk::CHeadlessFrame* window = nullptr;
    Vesk_VUBitmap* meter = nullptr;
    Overlap* overlap = nullptr;
};
} // namespace

TEST_F(VUMeter, DrawingOnlyTheRowsThatChangeShowsWhatDrawingTheWholeMeterShows)
{
    // Two channels that overlap, translucent pictures and a held, falling peak.
    info.secondChannelOffset = 12.0;
    MeterInFrame changed(info), whole(info);
    uint32_t state = 11;
    auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    for (int step = 0; step < 400; ++step)
    {
        gNow += 20 + next() % 50;
        const uint32_t kind = next() % 8;
        // Bursts, silence and everything between.
        const float first = kind == 0 ? 0.0f : kind == 1 ? 1.5f : float(next() % 1000) / 1000.0f;
        const float second = kind == 2 ? 0.0f : float(next() % 1000) / 1000.0f;
        for (MeterInFrame* f : {&changed, &whole})
        {
            f->meter->setLevels(first, second);
            if (step % 7 == 3)
                f->overlap->setDirty(true);
        }
        whole.frame->setDirty(true);
        ASSERT_EQ(changed.picture(), whole.picture()) << "step " << step;
    }
}

TEST_F(VUMeter, ASilentMeterRedrawsNothingAndAMovingOneOnlyTheRowsThatMove)
{
    gNow = 1000;
    meter->setLevels(0.5f, 0.5f);
    frame->idle();
    window->paint();
    // Held level and peak: nothing to draw.
    meter->setLevels(0.5f, 0.5f);
    EXPECT_FALSE(frame->hasAreasToDraw());
    // A small rise: a band of rows, not the whole meter.
    meter->setLevels(0.52f, 0.5f);
    frame->idle();
    EXPECT_GT(window->invalidCount(), 0);
    EXPECT_LT(window->invalidArea().bottom - window->invalidArea().top, 20.0);
}
