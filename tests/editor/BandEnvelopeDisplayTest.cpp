/*
 * Checks the envelope display of the effect's low band against the effect's own parameters, at a
 * fixed 128 BPM where one beat is 468.75 ms and a sixteenth 117.1875 ms. Each test builds the
 * display through addDisplay, which wires parameter indexes into the display's CInfo, attaches it
 * to the effect's scope and window, and turns the band's position parameter on so the display
 * shows. Tests then write parameters or tempo and read back point positions, grid marks,
 * rectangles and hint text. Pixel comparisons go through picture, which forces a redraw before
 * reading the window.
 */
#include "editor/BandEnvelopeDisplay.h"

#include "EditorTestSupport.h"

#include "editor/TimeBase.h"
#include "gui/controls/ScopeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// The display's full rectangle. Position parameter values place it in a quarter of this area or in
// all of it.
const CRectangle kHome = rect(135, 77, 705, 327);
// Vector positions of the timed points (curve handles stand before attack and release).
constexpr int kAttackPoint = 2;
// Vector index 2 is the attack because index 1 is its curve handle; in the same way index 4 is the
// release's handle.
constexpr int kHoldPoint = 3;
constexpr int kReleasePoint = 5;

// A low band display over the effect's scope, at 128 BPM.
CEnvelopeDisplay* addDisplay(EffectWindow& fx, Vesk::CNewScopeRenderer& scope)
{
    // The scope gets its data before the display is created, so create can hand the scope the
    // display's geometry.
    scope.setProvider(fx.effect.getScopeDataProvider(0), 576, nullptr);
    // A position of 0 hides the display, and 1 shows it in kHome.
    fx.parameter(kParamLowBandEnvPos)->setValue(1.0f);
    CEnvelopeDisplay::CInfo info;
    info.rect = kHome;
    info.frame = fx.window.frame;
    info.tempoScaling = true;
    info.absoluteTime = true;
    info.manager = &fx.effect.getPropertyManager();
    info.attackTimeIndex = kParamAttackTime;
    info.attackCurveIndex = kParamAttackCurve;
    info.holdTimeIndex = kParamHoldTime;
    info.releaseTimeIndex = kParamReleaseTime;
    info.releaseCurveIndex = kParamReleaseCurve;
    info.strengthIndex = kParamStrength;
    info.overlayId = kParamToggleOverlay;
    info.positionId = kParamLowBandEnvPos;
    info.sensitivityId = kParamTriggerSense;
    info.triggerModeId = kParamTriggerMode;
    info.title = "Lowband Envelope";
    info.scope = &scope;
    info.create();
    CEnvelopeDisplay* display = fx.window.add(static_cast<CEnvelopeDisplay*>(info.view));
    // At 128 BPM two beats make a 937.5 ms span, the figure the tests below use.
    display->setTempo(128.0f);
    return display;
}

// The display's pixels as the window shows them.
std::vector<uint32_t> picture(EffectWindow& fx, CEnvelopeDisplay* display)
{
    // Marking the display dirty makes this idle draw it even when nothing changed, so two calls
    // read two real renders.
    display->setDirty(true);
    fx.window.idle();
    std::vector<uint32_t> pixels;
    // Rows then columns over kHome, so two pictures compare pixel for pixel only when both
    // displays fill the same rectangle.
    for (int y = int(kHome.top); y < int(kHome.bottom); ++y)
        for (int x = int(kHome.left); x < int(kHome.right); ++x)
            pixels.push_back(fx.window.window->pixel(x, y));
    return pixels;
}

class BandEnvelopeDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override { display = addDisplay(fx, scope); }

    // The centre of a point's handle box, in window coordinates, is where the mouse must press to
    // grab that point.
    CPoint2D centreOf(int index)
    {
        CPoint2D centre;
        display->getPoint(index)->handleBox.getCenter(&centre);
        return centre;
    }
    // Point x values are measured from the inner rectangle's left edge, so expected positions
    // scale by this width and not by kHome's.
    double innerWidth() { return display->getInnerRect().right - display->getInnerRect().left; }

    Vesk::CNewScopeRenderer scope;
    EffectWindow fx;
    CEnvelopeDisplay* display = nullptr;
};
} // namespace

TEST_F(BandEnvelopeDisplayTest, ThePointsFollowTheBandsParametersWithLevelZeroAtTheTop)
{
    ASSERT_EQ(display->getPointCount(), 6);
    EXPECT_EQ(display->getPoint(1)->kind, Vesk::kEnvelopeCurveHandle);
    EXPECT_EQ(display->getPoint(4)->kind, Vesk::kEnvelopeCurveHandle);
    // Hold is placed after the attack, so its x lies at 93.75 + 93.75 = 187.5 ms, 0.2 of the span.
    fx.parameter(kParamAttackTime)->setValue(93.75f);
    fx.parameter(kParamHoldTime)->setValue(93.75f);
    fx.parameter(kParamStrength)->setValue(0.5f);
    // Two beats at 128 BPM span the inner width: 93.75 ms is a tenth of it.
    EXPECT_FLOAT_EQ(display->getTimeSpan(), 937.5f);
    EXPECT_NEAR(display->getPoint(kAttackPoint)->x, innerWidth() * 0.1, 1e-3);
    EXPECT_NEAR(display->getPoint(kHoldPoint)->x, innerWidth() * 0.2, 1e-3);
    const double h = display->getInnerRect().bottom - display->getInnerRect().top;
    // Level zero is at the top, so strength 0.5 puts the attack's peak at half the inner height.
    EXPECT_NEAR(display->getPoint(kAttackPoint)->y, h * 0.5, 1e-3);
    EXPECT_EQ(display->getPoint(kReleasePoint)->y, 0.0);
    EXPECT_EQ(display->getPoint(0)->y, 0.0);
}

// Tempo scaling stretches each point's duration with the span: at 64 BPM the span is 2 × 937.5 =
// 1875 ms and the 100 ms attack counts as 200 ms, so duration over span, and with it x, does not
// change.
TEST_F(BandEnvelopeDisplayTest, AtHalfTheTempoTheSpanDoublesAndTheEnvelopeKeepsItsPlace)
{
    fx.parameter(kParamAttackTime)->setValue(100.0f);
    const double at128 = display->getPoint(kAttackPoint)->x;
    display->setTempo(64.0f);
    EXPECT_FLOAT_EQ(display->getTimeSpan(), 1875.0f);
    EXPECT_FLOAT_EQ(display->getPoint(kAttackPoint)->duration, 200.0f);
    EXPECT_NEAR(display->getPoint(kAttackPoint)->x, at128, 1e-3);
}

TEST_F(BandEnvelopeDisplayTest, DraggingTheAttackPointEditsTimeAndStrengthAndSnapsToSixteenths)
{
    fx.parameter(kParamAttackTime)->setValue(60.0f);
    fx.parameter(kParamStrength)->setValue(0.2f);
    const CPoint2D from = centreOf(kAttackPoint);
    const CRectangle& inner = display->getInnerRect();
    // 110 ms is 7 ms from the first sixteenth (117.1875 ms), well inside 8 pixels.
    const double toX = inner.left + 110.0 / 937.5 * innerWidth();
    const double toY = inner.bottom;
    // A hover before the press lets the display pick the attack point under the cursor.
    fx.window.move(from.x, from.y, 0);
    // The log is cleared so that only the drag's gestures are checked.
    fx.log.clear();
    ASSERT_EQ(fx.window.down(from.x, from.y), kMouseEventHandled);
    fx.window.move(toX, toY);
    fx.window.up(toX, toY);
    EXPECT_FLOAT_EQ(fx.parameter(kParamAttackTime)->getValue(), 117.1875f);
    EXPECT_FLOAT_EQ(fx.parameter(kParamStrength)->getValue(), 1.0f);
    const std::string strength = std::to_string(fx.parameter(kParamStrength)->getIndex());
    const std::string attack = std::to_string(fx.parameter(kParamAttackTime)->getIndex());
    // Both gestures begin before either ends, strength first in each pair, so a host sees the two
    // edits as one drag.
    EXPECT_EQ(fx.gestures(), (std::vector<std::string>{"begin " + strength, "begin " + attack,
                                                       "end " + strength, "end " + attack}));
}

TEST_F(BandEnvelopeDisplayTest, SnapTimeRoundsToTheNearestSixteenthWithinEightPixels)
{
    // At 120 BPM a sixteenth is 60000 / 120 / 4 = 125 ms.
    display->setTempo(120.0f); // a sixteenth is 125 ms; 8 pixels are about 14.5 ms
    Vesk::EnvelopePointDesc point;
    // Snapping works on absolute time, startTime plus t: 20 gives 120, which snaps to 125 and
    // returns 25; 160 gives 260, which snaps to 250 and returns 150. For 130 the absolute 230 is
    // 20 ms from 250, and for 5 the absolute 105 is 20 ms from 125; both are beyond 14.5 ms, so t
    // stays as it was.
    point.startTime = 100.0f;
    const std::pair<float, float> cases[] = {
        {20.0f, 25.0f}, {160.0f, 150.0f}, {130.0f, 130.0f}, {5.0f, 5.0f}};
    for (const auto& [time, expected] : cases)
    {
        float t = time;
        display->snapTime(point, &t);
        EXPECT_FLOAT_EQ(t, expected) << time;
    }
}

TEST_F(BandEnvelopeDisplayTest, TheReleaseSnapsToTheNoteValueNearestItsTime)
{
    // At 128 BPM an eighth is 234.375 ms and a quarter 468.75 ms. 300 and 400 pick the nearer of
    // these two, and the cases at 100 and 900 also land on them, though a sixteenth and a half
    // would be nearer.
    const std::pair<float, int32_t> cases[] = {{300.0f, kNoteValueEighth},
                                               {400.0f, kNoteValueQuarter},
                                               {100.0f, kNoteValueEighth},
                                               {900.0f, kNoteValueQuarter}};
    for (const auto& [time, type] : cases)
    {
        fx.parameter(kParamReleaseTime)->setValue(time);
        EXPECT_EQ(display->getReleaseNoteType(), type) << time;
        EXPECT_FLOAT_EQ(display->getReleaseFixedTime(), noteValueToMilliseconds(128.0f, type)) << time;
    }
    // The last case leaves a quarter chosen, and at 120 BPM a quarter lasts 500 ms, so the fixed
    // time follows the tempo and not the stored release time.
    display->setTempo(120.0f);
    EXPECT_FLOAT_EQ(display->getReleaseFixedTime(), 500.0f);
}

TEST_F(BandEnvelopeDisplayTest, ThePositionParameterPlacesOrHidesTheDisplay)
{
    Tarsel::ParameterProperty* position = fx.parameter(kParamLowBandEnvPos);
    // Position 5 puts the display in the top-left quarter: half of kHome's 570 by 250 gives 285 by
    // 125.
    position->setValue(5.0f);
    EXPECT_TRUE(sameRect(*display->getViewSizePtr(), rect(135, 77, 420, 202)));
    EXPECT_TRUE(sameRect(*display->getMouseableAreaPtr(), rect(135, 77, 420, 202)));
    // The inner rectangle sits 10.5 pixels in from each side, on pixel centres. Its 409.5 − 145.5
    // = 264 pixels match the scope's 264 points, one per pixel.
    EXPECT_TRUE(sameRect(display->getInnerRect(), rect(145.5, 87.5, 409.5, 191.5)));
    EXPECT_EQ(scope.getPointCount(), 264);
    position->setValue(0.0f);
    EXPECT_FALSE(display->isVisible());
    // Positions 5 and 10 give the same quarter, while 9 gives the bottom-right one.
    position->setValue(10.0f);
    EXPECT_TRUE(display->isVisible());
    EXPECT_TRUE(sameRect(*display->getViewSizePtr(), rect(135, 77, 420, 202)));
    position->setValue(9.0f);
    EXPECT_TRUE(sameRect(*display->getViewSizePtr(), rect(420, 202, 705, 327)));
}

TEST_F(BandEnvelopeDisplayTest, NoteLabelsFollowTheTimeBase)
{
    struct Case
    {
        float multiplier;
        const char* suffix;
        float factor;
    };
    // Each case pairs a time multiplier with the label suffix it shows and the factor that divides
    // the sixteenth's 117.1875 ms. With 0.75, "1/16D" marks 234.375 ms; with 1/6, "1/16T" marks
    // 468.75 ms.
    const Case cases[] = {{1.0f, "", 1.0f}, {0.75f, "D", 0.5f}, {1.0f / 6.0f, "T", 0.25f}, {4.0f, "", 4.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.multiplier);
        display->setTimeMultiplier(c.multiplier);
        bool found = false;
        for (const CEnvelopeDisplay::GridMark& mark : display->noteMarks())
        {
            if (mark.label != std::string("1/16") + c.suffix)
                continue;
            found = true;
            // Marks are floored and moved to the pixel centre so one-pixel lines draw sharp.
            const double expected =
                std::floor(display->getInnerRect().left + double(display->timeToX(117.1875f / c.factor))) +
                0.5;
            EXPECT_NEAR(mark.x, expected, 1e-3);
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(BandEnvelopeDisplayTest, SpanLabelsCountTenthsAtTheTimeBase)
{
    std::vector<CEnvelopeDisplay::GridMark> marks = display->spanMarks();
    ASSERT_GE(marks.size(), 9u);
    // Labels are the tenths of the 937.5 ms span truncated to whole ms: 93.75 shows "93" and 187.5
    // shows "187".
    EXPECT_EQ(marks[0].label, "93");
    EXPECT_EQ(marks[1].label, "187");
    // The multiplier changes what the labels read but not where the marks stand: the first mark is
    // still at a tenth of the width.
    display->setTimeMultiplier(2.0f);
    marks = display->spanMarks();
    EXPECT_EQ(marks[0].label, "187");
    EXPECT_NEAR(marks[0].x, std::floor(display->getInnerRect().left + innerWidth() * 0.1) + 0.5, 1e-3);
}

TEST_F(BandEnvelopeDisplayTest, TheTimeGridDrawnAfterAChangeIsTheOneAFreshDisplayDraws)
{
    // Each change moves or renames the grid's marks; the display drew the old ones just before.
    struct Change
    {
        const char* name;
        std::function<void(CEnvelopeDisplay*)> apply;
    };
    const Change changes[] = {
        {"tempo", [](CEnvelopeDisplay* d) { d->setTempo(90.0f); }},
        {"time base", [](CEnvelopeDisplay* d) { d->setTimeMultiplier(0.75f); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        // Each case uses new windows, so an earlier case's change cannot affect the next one.
        EffectWindow drawnBefore, fresh;
        Vesk::CNewScopeRenderer scopeBefore, freshScope;
        CEnvelopeDisplay* before = addDisplay(drawnBefore, scopeBefore);
        CEnvelopeDisplay* after = addDisplay(fresh, freshScope);
        const std::vector<uint32_t> old = picture(drawnBefore, before);
        change.apply(before);
        change.apply(after);
        const std::vector<uint32_t> changed = picture(drawnBefore, before);
        EXPECT_NE(changed, old);
        EXPECT_EQ(changed, picture(fresh, after));
    }
}

TEST_F(BandEnvelopeDisplayTest, TheThresholdBandsShowInLevelDetectionOfTheSideChainScope)
{
    fx.parameter(kParamTriggerMode)->setValue(0.0f);
    fx.parameter(kParamScopeSource)->setValue(2.0f);
    // With trigger mode 0 and scope source 2, the band stays at zero height until the audio
    // trigger mode is set to 1.
    EXPECT_EQ(display->thresholdBandHeight(), 0.0f);
    display->setAudioTriggerMode(1);
    EXPECT_TRUE(display->showsThreshold());
    const double h = display->getInnerRect().bottom - display->getInnerRect().top;
    // At the lowest sensitivity the band covers about half the inner height; at 1 it shrinks to an
    // eighth of that, and at 2 it is gone.
    fx.parameter(kParamTriggerSense)->setValue(fx.parameter(kParamTriggerSense)->getMin());
    EXPECT_NEAR(display->thresholdBandHeight(), h * 0.5, h * 0.01);
    fx.parameter(kParamTriggerSense)->setValue(1.0f);
    EXPECT_NEAR(display->thresholdBandHeight(), h * 0.5 * 0.125, 1e-3);
    fx.parameter(kParamTriggerSense)->setValue(2.0f);
    EXPECT_EQ(display->thresholdBandHeight(), 0.0f);
    fx.parameter(kParamTriggerSense)->setValue(1.0f);
    // Trigger mode 1 hides the band even when the sensitivity would give it a height.
    fx.parameter(kParamTriggerMode)->setValue(1.0f);
    EXPECT_EQ(display->thresholdBandHeight(), 0.0f);
    fx.parameter(kParamTriggerMode)->setValue(0.0f);
    fx.parameter(kParamScopeSource)->setValue(1.0f);
    EXPECT_FALSE(display->showsThreshold());
}

TEST_F(BandEnvelopeDisplayTest, HoveringAPointPutsItsValuesInTheHintLine)
{
    // One idle first, so the frame is ready before the move goes through its hint line.
    fx.window.idle();
    const CPoint2D at = centreOf(kAttackPoint);
    fx.window.move(at.x, at.y, 0);
    ASSERT_FALSE(fx.window.frame->hints.empty());
    EXPECT_NE(fx.window.frame->hints.back().find("Attack Time"), std::string::npos)
        << fx.window.frame->hints.back();
    // This spot near the bottom-left holds no point, so the hint is cleared to an empty string
    // instead of keeping the last text.
    fx.window.move(kHome.left + 5, kHome.bottom - 5, 0);
    EXPECT_EQ(fx.window.frame->hints.back(), "");
}
