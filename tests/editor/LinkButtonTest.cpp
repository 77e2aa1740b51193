/*
 * Checks CLinkButton: each click steps a switch parameter up through its values and wraps to zero,
 * a right click is ignored, and the hint names the button. Its lamp glow fades in and out over
 * time driven by a manual clock, it draws one of the two frames of a lamp picture, and an inactive
 * button draws dimmed and ignores clicks. The fixture sets up parameter 30 as a 0..1 switch and
 * places the button at (20, 20) to (40, 40) in a widget window over a logging host.
 */
#include "editor/LinkButton.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using LINKBUTTON::CLinkButton;

namespace
{
class LinkButtonTest : public ::testing::Test
{
protected:
    void SetUp() override { setUpParameter(parameter, 30, 0.0f, 1.0f, 0.0f, Tarsel::kUnitSwitch); }

    CLinkButton* make(Vesk::CBitmap* picture = nullptr)
    {
        LINKBUTTON::LinkButtonInfo info;
        info.rect = rect(20, 20, 40, 40);
        info.parameter = &parameter;
        info.bitmap = picture;
        // create builds the view into info.view, which the window then takes and returns.
        info.create();
        return window.add(static_cast<CLinkButton*>(info.view));
    }

    // 16 x 32: off red above, lit green below.
    static Vesk::CBitmap* makeLampPicture() { return makeTwoFramePicture(16, 16, gColorRed, gColorGreen); }

    // The clock starts at 5000 and moves only through advance, so every glow step is exact.
    ManualTickClock clock{5000};
    LoggedPlugin host;
    Tarsel::ParameterProperty parameter; // outlives the views
    WidgetWindow window{&host.plugin};
};
} // namespace

TEST_F(LinkButtonTest, TwoClicksReturnTheParameterAndTheHintNamesTheButton)
{
    make();
    window.click(25, 25);
    EXPECT_EQ(parameter.getValue(), 1.0f);
    window.click(25, 25);
    EXPECT_EQ(parameter.getValue(), 0.0f);
    ASSERT_FALSE(window.frame->hints.empty());
    EXPECT_EQ(window.frame->hints.back(), "Link Low & High Envelope");
}

TEST_F(LinkButtonTest, AParameterWithMoreValuesStepsUpAndWrapsToZero)
{
    parameter.setMax(2.0f);
    CLinkButton* button = make();
    // With a maximum of 2 the clicks give 1, 2 and then wrap to 0, and the button's state equals
    // the value each time.
    const float expected[] = {1.0f, 2.0f, 0.0f, 1.0f};
    for (float value : expected)
    {
        window.click(25, 25);
        EXPECT_EQ(parameter.getValue(), value);
        EXPECT_EQ(button->getState(), int(value));
    }
}

TEST_F(LinkButtonTest, ARightClickChangesNothing)
{
    make();
    window.click(25, 25, kMouseRight);
    EXPECT_EQ(parameter.getValue(), 0.0f);
}

TEST_F(LinkButtonTest, TheLampFadesInOverAboutOneHundredFiftyMillisecondsAndOutAgain)
{
    CLinkButton* button = make();
    window.idle();
    window.click(25, 25);
    // The glow rises 100 per 60 ticks and stops at 255: 60 gives 100, 120 gives 200, and 180 gives
    // 255.
    const float rising[] = {100.0f, 200.0f, 255.0f};
    for (float glow : rising)
    {
        clock.advance(60);
        window.idle();
        EXPECT_FLOAT_EQ(button->getGlow(), glow);
    }
    // Settled: nothing is recorded any more.
    clock.advance(60);
    window.idle();
    // Once the glow has settled at 255, idle marks nothing dirty.
    EXPECT_EQ(window.frame->getDirtyRectCount(), 0);

    parameter.setValue(0.0f);
    // Falling from 255 by 100 per 60 ticks gives 155 and 55, then stops at 0.
    const float falling[] = {155.0f, 55.0f, 0.0f};
    for (float glow : falling)
    {
        clock.advance(60);
        window.idle();
        EXPECT_FLOAT_EQ(button->getGlow(), glow);
    }
}

TEST_F(LinkButtonTest, TheLampIsTheUpperHalfOffAndTheLowerHalfLit)
{
    Vesk::CBitmap* picture = makeLampPicture();
    CLinkButton* button = make(picture);
    // The test's reference is released, and the drawing that follows shows the button still uses
    // the picture.
    picture->forget();
    // The lamp is one 16 x 16 frame at the button's top-left corner.
    EXPECT_TRUE(sameRect(button->getLampRect(), rect(20, 20, 36, 36)));
    window.idle();
    EXPECT_EQ(window.pixel(28, 28), gColorRed);
    parameter.setValue(1.0f);
    // Four steps of 60 ticks (240 ticks in all) reach the full glow of 255, which it already has
    // after 180.
    for (int i = 0; i < 4; ++i)
    {
        clock.advance(60);
        window.idle();
    }
    EXPECT_EQ(window.pixel(28, 28), gColorGreen);
}

TEST_F(LinkButtonTest, AnInactiveButtonDrawsDimmedAndTakesNoClick)
{
    Vesk::CBitmap* picture = makeLampPicture();
    CLinkButton* button = make(picture);
    picture->forget();
    button->setActive(false);
    window.idle();
    const CColorRGBA dim = window.pixel(28, 28);
    // The dimmed off frame has a red near 60 and a green of 0.
    EXPECT_NEAR(dim.red, 60, 1);
    EXPECT_EQ(dim.green, 0);
    window.click(25, 25);
    EXPECT_EQ(parameter.getValue(), 0.0f);
}
