/*
 * Exercises CKnob's mapping between values and angles, CAnimKnob's film-strip rows and
 * Vesk_AnimKnob's dragging, snapping, stepping, wheel, keys, hit area and drawing. Most tests go
 * through a WidgetFixture whose window receives mouse and key events and whose log records both
 * the listener's and the host's events. The AnimKnobTest fixture binds a knob over kKnobArea to a
 * parameter named Depth with a maximum of 100, default 25 and id 7, and to a five-frame strip of
 * 40 by 40 frames; addKnob clears the log so each test sees only its own events. Drawing is
 * checked by the red or green of pixels against the strip's frame colours.
 */
#include "gui/controls/VeskAnimKnob.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Vesk;

namespace
{
const CRectangle kKnobArea{100, 100, 140, 140}; // centre (120, 120)
constexpr int kFrames = 5;

// A plain knob, its value set directly.
class ProbeKnob : public CKnob
{
public:
    // A knob with no listener, tag or bitmap, used only for its geometry.
    ProbeKnob() : CKnob(&kKnobArea, nullptr, 0, nullptr, nullptr, nullptr) {}
};

class AnimKnobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parameter.setName("Depth");
        parameter.setMax(100.0f);
        parameter.setDefault(25.0f);
        parameter.setId(7);
        parameter.setIndex(7);
        strip = makeStrip(40, 40, kFrames);
    }
    void TearDown() override { strip->forget(); }
    // The knob is added to the fixture's frame, which takes it, so the test keeps only a pointer.
    Vesk_AnimKnob* addKnob(Tarsel::ParameterProperty* bound)
    {
        knob = new Vesk_AnimKnob(&kKnobArea, &listener, 0, kFrames, 40, strip, nullptr, bound);
        fixture.frame->addView(knob);
        fixture.log.clear();
        return knob;
    }
    float normalized() const { return parameter.getNormalizedValue(); }

    WidgetFixture fixture;
    // Declared after fixture so that the fixture exists before a parameter is asked of it.
    Tarsel::ParameterProperty& parameter = fixture.newParameter();
    LoggingControlListener listener{&fixture.log};
    CBitmap* strip = nullptr;
    Vesk_AnimKnob* knob = nullptr;
};
} // namespace

// Values run clockwise over 270 degrees from the bottom left; in the knob's own 40 by 40 space the
// handle lies 17 pixels from (20.5, 20.5), so 0.5 puts it at (20.5, 3.5). Reading back, the left
// point (0, 20) is 45 of 270 degrees from the start, giving 1/6, and the right point is 225
// degrees in, giving 5/6.
TEST(KnobTest, ValuesMapToAnglesFromBottomLeftClockwiseToBottomRight)
{
    ProbeKnob knob;
    const struct
    {
        float value;
        double x, y;
    } points[] = {{0.0f, 8.48, 32.52}, {0.5f, 20.5, 3.5}, {1.0f, 32.52, 32.52}};
    for (const auto& p : points)
    {
        knob.setValue(p.value);
        CPoint2D at;
        knob.valueToPoint(&at);
        EXPECT_NEAR(at.x, p.x, 0.01) << p.value;
        EXPECT_NEAR(at.y, p.y, 0.01) << p.value;
    }
    const struct
    {
        double x, y;
        float value;
    } readings[] = {
        {20, 0, 0.5f},      {0, 20, 1.0f / 6},
        {40, 20, 5.0f / 6}, {15, 40, 0.0f}, // the dead zone's left half: the minimum
        {25, 40, 1.0f},                     // and its right half: the maximum
    };
    for (const auto& r : readings)
    {
        const CPoint2D at{r.x, r.y};
        EXPECT_NEAR(knob.valueFromPoint(&at), r.value, 1e-4) << r.x << "," << r.y;
    }
}

// A start at the bottom right and a positive range of three quarters of a turn run
// counter-clockwise, so the right point is now 1/6 and the two halves of the dead zone swap ends.
TEST(KnobTest, APositiveRangeTurnsTheOtherWay)
{
    ProbeKnob knob;
    knob.setStartAngle(-0.7853982f); // bottom right
    knob.setRangeAngle(4.712389f);   // counter-clockwise to bottom left
    const struct
    {
        double x, y;
        float value;
    } readings[] = {{40, 20, 1.0f / 6}, {20, 0, 0.5f}, {0, 20, 5.0f / 6}, {25, 40, 0.0f}, {15, 40, 1.0f}};
    for (const auto& r : readings)
    {
        const CPoint2D at{r.x, r.y};
        EXPECT_NEAR(knob.valueFromPoint(&at), r.value, 1e-4) << r.x << "," << r.y;
    }
}

TEST(KnobTest, FilmStripRowsDropToTheFrameBoundaryAndStayInsideTheStrip)
{
    CBitmap* strip = makeStrip(40, 10, 5);
    const CRectangle area{0, 0, 40, 10};
    CAnimKnob knob(&area, nullptr, 0, strip, nullptr);
    EXPECT_EQ(knob.getFrameCount(), 5);
    const struct
    {
        double value, row;
    } cases[] = {{0.0, 0}, {0.3, 10}, {0.5, 20}, {0.74, 20}, {1.0, 40}, {1.2, 40}, {-0.1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(knob.frameOffsetFor(c.value), c.row) << c.value;
    strip->forget();
}

// Each plain pixel of drag moves the value 1/200, as the first automation of 0.0050 shows, so 200
// pixels cover the range; shift with the left button, or the right button, moves 1/2000 per pixel.
// From 0.5, 120 pixels up or 210 down would overshoot, and the value stops at 1 or 0.
TEST_F(AnimKnobTest, TwoHundredPixelsSpanTheRangeAndFineDragsTenTimesThat)
{
    addKnob(&parameter);
    EXPECT_EQ(knob->getTag(), 7);
    fixture.drag(120, 120, 120, -80);
    EXPECT_FLOAT_EQ(normalized(), 1.0f);
    const std::vector<std::string> events = fixture.hostEvents();
    EXPECT_EQ(events.front(), "host:begin 7");
    EXPECT_EQ(events[1], "host:automate 7 0.0050");
    EXPECT_EQ(events.back(), "host:end 7");

    for (int fine : {int(kMouseLeft | kMouseShift), int(kMouseRight)})
    {
        parameter.setValue(0.0f);
        fixture.drag(120, 120, 120, -80, fine);
        EXPECT_NEAR(normalized(), 0.1f, 1e-5) << fine;
    }

    // Dragging never leaves the range.
    parameter.setValue(50.0f);
    fixture.drag(120, 120, 120, 0);
    EXPECT_EQ(normalized(), 1.0f);
    fixture.window->mouseDown(120, 120, kMouseLeft);
    fixture.dragTo(120, 120, 120, 330, kMouseLeft);
    EXPECT_EQ(normalized(), 0.0f);
    fixture.window->mouseUp(120, 330, 0);
}

// Shift is read on each move: the move on which it appears still moves the value at the plain
// 0.005, and each of the 99 pixels after it adds 1/2000. The value carries on from where it was,
// so the change of rate causes no jump.
TEST_F(AnimKnobTest, ShiftDuringADragChangesTheRateWithoutAJump)
{
    addKnob(&parameter);
    fixture.window->mouseDown(120, 120, kMouseLeft);
    fixture.dragTo(120, 120, 120, 20, kMouseLeft);
    EXPECT_NEAR(normalized(), 0.5f, 1e-5);
    fixture.window->mouseMoved(120, 19, kMouseLeft | kMouseShift);
    EXPECT_NEAR(normalized(), 0.505f, 1e-5);
    fixture.dragTo(120, 19, 120, -80, kMouseLeft | kMouseShift);
    EXPECT_NEAR(normalized(), 0.505f + 99.0f / 2000.0f, 1e-5);
    fixture.window->mouseUp(120, -80, 0);
}

// With the value on the snap point 0.5 and a width of 0.1, the first 20 pixels, 0.1 of travel at
// 0.005 each, leave it held; the 21st moves it on from 0.5, not from 0.6.
TEST_F(AnimKnobTest, SnappingHoldsTheCentreForTwiceTheSnapWidth)
{
    addKnob(&parameter);
    knob->setSnapEnabled(1);
    knob->setSnapValue(0.5f);
    knob->setSnapWidth(0.1f);
    parameter.setNormalizedValue(0.5f);
    fixture.window->mouseDown(120, 120, kMouseLeft);
    std::vector<float> seen;
    for (int up = 1; up <= 22; ++up)
    {
        fixture.window->mouseMoved(120, 120 - up, kMouseLeft);
        seen.push_back(knob->getValue());
    }
    fixture.window->mouseUp(120, 98, 0);
    EXPECT_EQ(seen[19], 0.5f);           // 20 pixels up: still held
    EXPECT_NEAR(seen[20], 0.505f, 1e-5); // then it moves on, without a jump
    EXPECT_NEAR(seen[21] - seen[20], 0.005f, 1e-5);

    parameter.setNormalizedValue(0.3f);
    fixture.window->mouseDown(120, 120, kMouseLeft);
    fixture.window->mouseMoved(120, 119, kMouseLeft);
    EXPECT_NEAR(knob->getValue(), 0.305f, 1e-5); // from 0.3, not from 0.4
    fixture.window->mouseUp(120, 119, 0);
}

// A stepped knob writes plain parameter values, so a 10 to 14 range in five steps produces 10, 11,
// 12, 13 and 14, each once, over 200 pixels. A plain 12.4 shows the nearest step, 12, which is (12
// - 10) / 4 = 0.5.
TEST_F(AnimKnobTest, SteppedKnobsWritePlainPositionsAndShowTheNearest)
{
    Tarsel::ParameterProperty& mode = fixture.newParameter();
    mode.setMin(10.0f);
    mode.setMax(14.0f);
    mode.setValue(10.0f);
    addKnob(&mode);
    knob->setStepped(1);
    knob->setStepCount(5);
    std::vector<float> written;
    fixture.window->mouseDown(120, 120, kMouseLeft);
    for (int up = 1; up <= 200; ++up)
    {
        fixture.window->mouseMoved(120, 120 - up, kMouseLeft);
        if (written.empty() || written.back() != mode.getValue())
            written.push_back(mode.getValue());
    }
    fixture.window->mouseUp(120, -80, 0);
    EXPECT_EQ(written, (std::vector<float>{10, 11, 12, 13, 14}));
    mode.setValue(12.4f);
    EXPECT_EQ(knob->getValue(), 0.5f);
}

// A middle press sets the default as one whole edit, from editStarted to editFinished with one
// automation of 0.25, and returns no-capture so no drag starts; a left double-click leaves the
// value alone.
TEST_F(AnimKnobTest, MiddleClickResetsToTheDefaultButADoubleClickDoesNot)
{
    addKnob(&parameter);
    parameter.setValue(80.0f);
    fixture.log.clear();
    EXPECT_EQ(fixture.window->mouseDown(120, 120, kMouseMiddle), kMouseEventHandledNoCapture);
    EXPECT_FLOAT_EQ(parameter.getValue(), 25.0f);
    EXPECT_EQ(fixture.log.events,
              (std::vector<std::string>{"listener:editStarted", "host:begin 7", "host:automate 7 0.2500",
                                        "listener:valueChanged Vesk_AnimKnob", "host:end 7",
                                        "listener:editFinished"}));
    EXPECT_FALSE(knob->isDragging());

    parameter.setValue(80.0f);
    fixture.click(120, 120, kMouseLeft | kMouseDoubleClick);
    EXPECT_FLOAT_EQ(parameter.getValue(), 80.0f);
}

// After a one-pixel drag the hint shows the plain value, 0.005 of a range of 100 giving 0.50;
// releasing outside the knob's area clears the hint and ends the drag.
TEST_F(AnimKnobTest, AReleaseOutsideClearsTheHintAndInsideKeepsIt)
{
    addKnob(&parameter);
    fixture.window->mouseDown(120, 120, kMouseLeft);
    fixture.window->mouseMoved(120, 119, kMouseLeft);
    fixture.window->mouseUp(120, 119, 0);
    ASSERT_FALSE(fixture.frame->hints.empty());
    EXPECT_EQ(fixture.frame->hints.back(), "Depth: 0.50%");
    fixture.window->mouseDown(120, 120, kMouseLeft);
    fixture.window->mouseMoved(121, 119, kMouseLeft);
    fixture.window->mouseUp(200, 119, 0);
    EXPECT_EQ(fixture.frame->hints.back(), "");
    EXPECT_FALSE(knob->isDragging());
}

// Each wheel unit is one whole host edit of 0.1 and shift makes it 0.01; -30 units would pass 0
// and stop there. A point inside the area's rectangle but outside its circle, or an inactive knob,
// leaves the wheel unhandled.
TEST_F(AnimKnobTest, TheWheelIsOneWholeEditLimitedToTheRange)
{
    addKnob(&parameter);
    EXPECT_TRUE(fixture.window->wheel(120, 120, 1.0f, 0));
    EXPECT_NEAR(normalized(), 0.1f, 1e-6);
    EXPECT_EQ(fixture.hostEvents(),
              (std::vector<std::string>{"host:begin 7", "host:automate 7 0.1000", "host:end 7"}));
    EXPECT_FLOAT_EQ(knob->getShownValue(), knob->getValue()); // no glide
    fixture.window->wheel(120, 120, 1.0f, kMouseShift);
    EXPECT_NEAR(normalized(), 0.11f, 1e-6);
    fixture.window->wheel(120, 120, -30.0f, 0);
    EXPECT_EQ(normalized(), 0.0f);

    EXPECT_FALSE(fixture.window->wheel(101, 101, 1.0f, 0)); // a corner: outside the round area
    knob->setActive(false);
    EXPECT_FALSE(fixture.window->wheel(120, 120, 1.0f, 0));
    EXPECT_EQ(normalized(), 0.0f);
}

// Keys are taken only once a click has focused the knob: one key raises the value by 0.1 and
// another with shift lowers it by 0.01. The six host events are these two edits, each a begin, an
// automation and an end.
TEST_F(AnimKnobTest, ArrowKeysStepTheFocusedKnobAndReachTheParameter)
{
    addKnob(&parameter);
    EXPECT_FALSE(fixture.key(12)); // not focused yet
    fixture.click(120, 120);       // the click gives it the focus
    fixture.log.clear();
    EXPECT_TRUE(fixture.key(12));
    EXPECT_NEAR(normalized(), 0.1f, 1e-6);
    EXPECT_TRUE(fixture.key(14, 0, 1)); // shift: a tenth
    EXPECT_NEAR(normalized(), 0.09f, 1e-6);
    EXPECT_FALSE(fixture.key(40));
    const std::vector<std::string> events = fixture.hostEvents();
    EXPECT_EQ(events.size(), 6u);
}

// The round area has a radius of 20 around (120, 120): points 20 away on the sides hit, while
// (101, 101) is about 27 away and misses. Turning the round area off makes the whole rectangle
// hit.
TEST_F(AnimKnobTest, TheCircularAreaHitsOnlyNearTheCentre)
{
    addKnob(&parameter);
    const struct
    {
        double x, y;
        bool hit;
    } points[] = {{120, 120, true}, {100, 120, true}, {140, 120, true}, {101, 101, false}, {139, 139, false}};
    for (const auto& p : points)
    {
        const CPoint2D at{p.x, p.y};
        EXPECT_EQ(knob->hitTest(&at, 0), p.hit) << p.x << "," << p.y;
    }
    knob->setCircularHitArea(false);
    const CPoint2D corner{101, 101};
    EXPECT_TRUE(knob->hitTest(&corner, 0));
}

// The value picks a position among the frames: 0.5 times 4 is frame 2 exactly, while 0.125 times 4
// is halfway between frames 0 and 1, so their reds 10 and 30 fade to about 20. An inactive knob
// draws its frame dimmed to 60/255, so 90 shows as about 21.
TEST_F(AnimKnobTest, DrawsTheFrameOfTheValueAndCrossFadesBetweenNeighbours)
{
    addKnob(&parameter);
    const struct
    {
        float normalizedValue;
        int red; // of stripColour: 10, 30, 50, 70, 90 for frames 0..4
    } cases[] = {{0.0f, 10}, {0.5f, 50}, {1.0f, 90}, {0.125f, 20}};
    for (const auto& c : cases)
    {
        parameter.setNormalizedValue(c.normalizedValue);
        fixture.redraw();
        EXPECT_NEAR(redOf(fixture.pixel(120, 120)), c.red, 2) << c.normalizedValue;
    }
    knob->setActive(false);
    parameter.setNormalizedValue(1.0f);
    fixture.redrawAll();
    EXPECT_NEAR(redOf(fixture.pixel(120, 120)), 90 * 60 / 255, 2);
}

// After the resize the knob draws its frame scaled into the 20 by 20 area, so (110, 110) still
// shows frame 2's red. A new strip is drawn at once at the unchanged value, and a later value
// still chooses from the new strip's frames.
TEST_F(AnimKnobTest, ItsPictureFollowsANewSizeAndANewStripAtAnUnchangedValue)
{
    addKnob(&parameter);
    parameter.setNormalizedValue(0.5f);
    fixture.redraw();
    const CRectangle smaller{100, 100, 120, 120};
    knob->resize(&smaller);
    fixture.redrawAll();
    EXPECT_NEAR(redOf(fixture.pixel(110, 110)), 50, 2);
    CBitmap* brighter = makeStrip(40, 40, kFrames);
    const PixelBufferDesc* pixels = brighter->getPixelBuffer();
    for (uint32_t y = 0; y < pixels->height; ++y)
        for (uint32_t x = 0; x < pixels->width; ++x)
            pixels->firstRow[y * uint32_t(pixels->stride) + 4 * x + 2] = 250; // red
    knob->setBackground(brighter);
    brighter->forget();
    fixture.redrawAll();
    EXPECT_EQ(redOf(fixture.pixel(110, 110)), 250);
    parameter.setNormalizedValue(1.0f);
    fixture.redraw();
    EXPECT_EQ(greenOf(fixture.pixel(110, 110)), greenOf(stripColour(kFrames - 1)));
}

// With one frame there is nothing to choose or fade between, so every value shows frame 0; this
// knob has no listener.
TEST_F(AnimKnobTest, AOneFrameStripAlwaysShowsItsFrame)
{
    CBitmap* single = makeStrip(40, 40, 1);
    knob = new Vesk_AnimKnob(&kKnobArea, nullptr, 0, 1, 40, single, nullptr, &parameter);
    single->forget();
    fixture.frame->addView(knob);
    for (float value : {0.0f, 0.6f, 1.0f})
    {
        parameter.setNormalizedValue(value);
        fixture.redraw();
        EXPECT_EQ(fixture.pixel(120, 120), stripColour(0)) << value;
    }
}

// An animated knob moves its shown value four tenths of the remaining gap on each redraw: 0 to
// 0.4, then 0.4 + 0.6 × 0.4 = 0.64. It ends exactly on 1 and then leaves no dirty area, so the
// loop stops within its 40 rounds.
TEST_F(AnimKnobTest, AnAnimatedKnobGlidesOverSeveralIdlesToAValueTheHostSets)
{
    addKnob(&parameter);
    knob->setAnimate(true);
    fixture.redraw();
    parameter.setNormalizedValue(1.0f);
    std::vector<float> shown;
    for (int i = 0; i < 40 && knob->getShownValue() != 1.0f; ++i)
    {
        fixture.redraw();
        shown.push_back(knob->getShownValue());
    }
    ASSERT_GE(shown.size(), 5u);
    EXPECT_NEAR(shown[0], 0.4f, 1e-5);
    EXPECT_NEAR(shown[1], 0.64f, 1e-5);
    EXPECT_EQ(shown.back(), 1.0f);
    EXPECT_EQ(fixture.frame->getDirtyRectCount(), 0); // settled: nothing more to draw
    EXPECT_EQ(fixture.pixel(120, 120), stripColour(kFrames - 1));
}

// With no strip the knob still draws a picture of its own, over 400 of its 1600 pixels not black,
// and drags move it as usual.
TEST_F(AnimKnobTest, WithoutAStripItStillDrawsAKnob)
{
    knob = new Vesk_AnimKnob(&kKnobArea, nullptr, 0, 0, 0, nullptr, nullptr, &parameter);
    fixture.frame->addView(knob);
    fixture.redrawAll();
    EXPECT_GT(countPixels(fixture.window, 100, 100, 140, 140, notBlack), 400);
    fixture.drag(120, 120, 120, 20);
    EXPECT_NEAR(normalized(), 0.5f, 1e-5);
}

// create builds the view from the record; its tag comes from the parameter's id, not from the
// record's tag. The second parameter's value is read live, and a knob made from the record hits on
// its whole rectangle.
TEST_F(AnimKnobTest, TheRecordGivesSnapAsDefaultTagAndSecondParameter)
{
    Tarsel::ParameterProperty& second = fixture.newParameter();
    second.setMax(10.0f);
    second.setValue(3.0f);
    Vesk_AnimKnob::CInfo info;
    info.rect = kKnobArea;
    info.parameter = &parameter;
    info.bitmap = strip;
    info.frameCount = kFrames;
    info.frameHeight = 40;
    info.snapValue = 0.3f;
    info.secondParameter = &second;
    info.tag = 99;
    info.create();
    ASSERT_NE(info.view, nullptr);
    auto* made = static_cast<Vesk_AnimKnob*>(info.view);
    fixture.frame->addView(made);
    EXPECT_EQ(made->getTag(), 7); // the parameter's id
    EXPECT_EQ(made->getSecondValue(), 3.0f);
    second.setValue(4.0f);
    EXPECT_EQ(made->getSecondValue(), 4.0f);
    const CPoint2D corner{101, 101};
    EXPECT_TRUE(made->hitTest(&corner, 0)); // the record's default: no round area
    EXPECT_EQ(made->getFrameCount(), kFrames);
}

namespace
{
// A corner of the knob under a view that draws nothing: marked dirty, the knob is then drawn in
// that corner alone.
constexpr CRectangle kCorner{125, 125, 131, 150};

// An animated knob with an empty ProbeView over one corner; marking that view dirty makes the next
// partial redraw draw the knob in that corner only.
struct GlidingKnob
{
    explicit GlidingKnob(CBitmap* strip)
    {
        knob = new Vesk_AnimKnob(&kKnobArea, nullptr, 0, kFrames, 40, strip, nullptr, &parameter);
        knob->setAnimate(true);
        fixture.frame->addView(knob);
        corner = new ProbeView(kCorner, "corner", nullptr);
        fixture.frame->addView(corner);
    }
    WidgetFixture fixture;
    Tarsel::ParameterProperty& parameter = fixture.newParameter();
    Vesk_AnimKnob* knob = nullptr;
    ProbeView* corner = nullptr;
};
} // namespace

// Halving every byte makes the frames translucent, so a pixel blended twice would look different.
// One knob redraws only its dirty corner and the other redraws everything, and their pictures must
// match at each step, including steps taken while the knob glides; a new value is set every 12
// steps.
TEST(AnimKnobDrawingTest, AKnobDrawnInAPartShowsWhatDrawingItWholeShowsAlsoWhileItGlides)
{
    // Translucent frames, so that a pixel blended twice shows.
    CBitmap* strip = makeStrip(40, 40, kFrames);
    const PixelBufferDesc* pixels = strip->getPixelBuffer();
    for (uint32_t y = 0; y < pixels->height; ++y)
        for (uint32_t x = 0; x < pixels->width; ++x)
            for (int byte = 0; byte < 4; ++byte)
            {
                uint8_t& value = pixels->firstRow[y * uint32_t(pixels->stride) + 4 * x + uint32_t(byte)];
                value = uint8_t(value / 2);
            }
    GlidingKnob changed(strip), whole(strip);
    strip->forget();
    const float values[] = {1.0f, 0.3f, 0.3f, 0.8f, 0.0f};
    for (int step = 0; step < 60; ++step)
    {
        for (GlidingKnob* k : {&changed, &whole})
        {
            if (step % 12 == 0)
                k->parameter.setNormalizedValue(values[step / 12]);
            k->corner->setDirty(true);
        }
        changed.fixture.redraw();
        whole.fixture.redrawAll();
        ASSERT_EQ(changed.fixture.window->picture(), whole.fixture.window->picture()) << "step " << step;
    }
}

// A linear congruential sequence gives every colour byte its own value, with alpha 255, so a wrong
// weight on any byte shows. scaled multiplies by a weight out of 255 and rounds; each shown byte
// must equal both frames' weighted bytes added and held at 255. For 0.37 the position is 1.48, so
// frame 1 gets 132 and frame 2 gets 122.
TEST_F(AnimKnobTest, ACrossFadeWeighsEveryByteOfBothFramesAndAddsThemUpTo255)
{
    // Opaque frames of pixels all different, so that every byte of the fade shows.
    CBitmap* mixed = makeStrip(40, 40, kFrames);
    const PixelBufferDesc* pixels = mixed->getPixelBuffer();
    uint32_t state = 5;
    for (uint32_t y = 0; y < pixels->height; ++y)
        for (uint32_t x = 0; x < pixels->width; ++x)
        {
            uint8_t* p = pixels->firstRow + y * uint32_t(pixels->stride) + 4 * x;
            for (int byte = 0; byte < 3; ++byte)
                p[byte] = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
            p[3] = 255;
        }
    knob = new Vesk_AnimKnob(&kKnobArea, nullptr, 0, kFrames, 40, mixed, nullptr, &parameter);
    fixture.frame->addView(knob);
    auto scaled = [](int v, int a)
    {
        const int t = v * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    for (float value : {0.1f, 0.37f, 0.5f, 0.93f})
    {
        parameter.setNormalizedValue(value);
        fixture.redraw();
        const float position = float(kFrames - 1) * knob->getShownValue();
        const int index = int(std::floor(position));
        const float fraction = std::clamp((position - float(index)) * 255.0f, 0.0f, 255.0f);
        const int alpha = int(255.0f - fraction), nextAlpha = int(fraction);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const uint8_t* first = pixels->firstRow + uint32_t(index * 40 + y) * uint32_t(pixels->stride) + 4 * x;
                // The same pixel one frame further down the strip.
                const uint8_t* second = first + 40 * pixels->stride;
                const uint32_t shown = fixture.pixel(100 + x, 100 + y);
                for (int byte = 0; byte < 3; ++byte)
                {
                    const int expected =
                        std::min(255, scaled(first[byte], alpha) + scaled(second[byte], nextAlpha));
                    ASSERT_EQ(int((shown >> (8 * byte)) & 0xFF), expected) << value << " at " << x << ", " << y;
                }
            }
    }
    mixed->forget();
}
