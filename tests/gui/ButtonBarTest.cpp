/*
 * Drives Vesk_ButtonBar through a WidgetFixture window. Clicks and host writes move its 0..10 list
 * parameter, and the shown frame is checked by comparing the red of the pixel at (50, 20) with
 * each strip frame's colour. The fade advances as a test advances the ManualTickClock, so alpha
 * steps can be checked exactly.
 */
#include "gui/controls/ButtonBar.h"

#include "WidgetTestSupport.h"
#include "platform/ManualTickClock.h"

#include <gtest/gtest.h>

using namespace Vesk;

namespace
{
// Nine buttons of 10 pixels over a strip of ten 20-pixel frames, as the editor's display
// switch has them, bound to a 0..10 list parameter.
class ButtonBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parameter.setMax(10.0f);
        parameter.setIndex(35);
        strip = makeStrip(90, 20, 10);
    }
    void TearDown() override { strip->forget(); }
    // The bar spans x 10..100, so each of the 9 buttons is 10 pixels wide. The log is cleared
    // after the first full redraw, so a test sees only its own events.
    Vesk_ButtonBar* addBar(bool fade, CBitmap* bitmap)
    {
        Vesk_ButtonBar::CInfo info;
        info.rect = CRectangle{10, 10, 100, 30};
        info.parameter = &parameter;
        info.bitmap = bitmap;
        info.frameCount = 10;
        info.frameHeight = 20;
        info.stepCount = 9;
        info.animate = fade ? 1 : 0;
        info.create();
        bar = static_cast<Vesk_ButtonBar*>(info.view);
        bar->setListener(&listener);
        fixture.frame->addView(bar);
        fixture.redrawAll();
        fixture.log.clear();
        return bar;
    }
    int shownRed() const { return redOf(fixture.pixel(50, 20)); }
    static int redOfFrame(int frame) { return redOf(stripColour(frame)); }

    // Members initialise in declaration order: the clock exists before the fixture, and parameter
    // needs fixture, so the order must stay.
    ManualTickClock clock{1000};
    WidgetFixture fixture;
    Tarsel::ParameterProperty& parameter = fixture.newParameter();
    LoggingControlListener listener{&fixture.log};
    CBitmap* strip = nullptr;
    Vesk_ButtonBar* bar = nullptr;
};
} // namespace

TEST_F(ButtonBarTest, AClickWritesThePlainButtonNumberWithoutAGesture)
{
    addBar(false, strip);
    EXPECT_EQ(fixture.window->mouseDown(55, 20, kMouseLeft), kMouseEventHandled);
    fixture.window->mouseUp(55, 20, 0);
    // x 55 is 45 pixels into the bar, which is button 4. Only a valueChanged appears, with no
    // begin or end of a gesture.
    EXPECT_FLOAT_EQ(parameter.getValue(), 4.01f);
    EXPECT_EQ(bar->getCurrentIndex(), 4);
    EXPECT_EQ(fixture.log.events, std::vector<std::string>{"listener:valueChanged Vesk_ButtonBar"});
    fixture.redraw();
    EXPECT_EQ(shownRed(), redOfFrame(4));

    parameter.setValue(8.0f); // the host
    EXPECT_EQ(bar->getCurrentIndex(), 8);
    fixture.redraw();
    EXPECT_EQ(shownRed(), redOfFrame(8));
    // The strip has frames 0..9, so value 10 shows its last frame.
    parameter.setValue(10.0f); // past the strip: its last frame
    fixture.redraw();
    EXPECT_EQ(shownRed(), redOfFrame(9));
}

TEST_F(ButtonBarTest, ClickingThePressedButtonOnlyRestartsTheFade)
{
    addBar(true, strip);
    fixture.click(55, 20);
    fixture.log.clear();
    // Clicking the already pressed button writes nothing, so the 4.5 set meanwhile survives and no
    // listener event is logged. Only the fade alpha goes back to 0.
    parameter.setValue(4.5f); // moved by someone else meanwhile: no click may undo it
    fixture.click(55, 20);
    EXPECT_EQ(parameter.getValue(), 4.5f);
    EXPECT_TRUE(fixture.log.events.empty());
    EXPECT_EQ(bar->getFadeAlpha(), 0.0f);
}

TEST_F(ButtonBarTest, ButtonsSplitTheMouseableAreaAndTheLastColumnIsTheLastButton)
{
    addBar(false, strip);
    const struct
    {
        double x;
        int32_t button;
    } cases[] = {{10, 0}, {19, 0}, {21, 1}, {99, 8}, {100, 8}};
    for (const auto& c : cases)
    {
        int buttons = kMouseLeft;
        CPoint2D where{c.x, 20};
        bar->onMouseDown(&where, &buttons);
        EXPECT_EQ(bar->getCurrentIndex(), c.button) << c.x;
    }
}

TEST_F(ButtonBarTest, TheFadeCrossesFromTheOldFrameToTheNewOverIdles)
{
    addBar(true, strip);
    EXPECT_EQ(shownRed(), redOfFrame(0));
    fixture.click(55, 20); // 0 -> 4
    const int from = redOfFrame(0), to = redOfFrame(4);
    std::vector<float> alphas;
    // Each 60-tick step adds 100 alpha, capped at 255: 100, 200, then 255.
    for (int i = 0; i < 6; ++i)
    {
        clock.advance(60);
        fixture.redraw();
        alphas.push_back(bar->getFadeAlpha());
        if (alphas.back() == 100.0f)
        {
            // A hundred parts of the new frame over the rest of the old one.
            EXPECT_NEAR(shownRed(), (from * 155 + to * 100) / 255, 2);
        }
    }
    EXPECT_EQ(alphas[0], 100.0f);
    EXPECT_EQ(alphas[1], 200.0f);
    EXPECT_EQ(alphas[2], 255.0f);
    EXPECT_EQ(shownRed(), to);
    // Once the fade reaches 255, the bar stops dirtying the frame.
    EXPECT_EQ(fixture.frame->getDirtyRectCount(), 0); // settled
}

TEST_F(ButtonBarTest, WithoutAStripTheButtonsAreDrawnAsCells)
{
    addBar(false, nullptr);
    fixture.click(55, 20);
    fixture.redraw();
    // Without a bitmap, the pressed cell's interior is drawn and the others stay black.
    EXPECT_GT(countPixels(fixture.window, 51, 12, 59, 28, notBlack), 50); // the pressed cell
    EXPECT_EQ(countPixels(fixture.window, 22, 12, 28, 28, notBlack), 0);  // inside another
    EXPECT_FLOAT_EQ(parameter.getValue(), 4.01f);
}
