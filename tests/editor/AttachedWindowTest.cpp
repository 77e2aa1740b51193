#include "editor/AttachedWindow.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using Vesk::Vesk_AttachedWindow;

namespace
{
class AttachedWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { setUpParameter(openState, 99, 0.0f, 10.0f, 0.0f, Tarsel::kUnitInteger); }

    // Open: (100.2, 50.7) to (300.9, 200.3); header: its top 20 pixels.
    Vesk_AttachedWindow* make(int32_t id, double left = 100.2)
    {
        Vesk_AttachedWindow::CInfo info;
        info.rect = rect(left, 50.7, left + 200.7, 200.3);
        info.headerRect = rect(left, 50.7, left + 200.7, 70.7);
        info.title = "Channel";
        info.openStateParameter = &openState;
        info.id = id;
        info.create();
        return window.add(static_cast<Vesk_AttachedWindow*>(info.view));
    }

    ManualTickClock clock{1000};
    LoggedPlugin host;
    Tarsel::ParameterProperty openState; // outlives the views
    WidgetWindow window{&host.plugin, 700, 400};
};
} // namespace

TEST_F(AttachedWindowTest, RectanglesSnapToPixelCentresAndTheWindowStartsClosed)
{
    Vesk_AttachedWindow* view = make(1);
    EXPECT_TRUE(sameRect(view->getOpenRect(), rect(100.5, 50.5, 299.5, 199.5)));
    EXPECT_TRUE(sameRect(view->getHeaderRect(), rect(100.5, 50.5, 299.5, 69.5)));
    EXPECT_TRUE(sameRect(view->getCurrentRect(), view->getHeaderRect()));
    EXPECT_FALSE(view->isOpen());
    EXPECT_STREQ(view->getTitle(), "Channel");

    const CPoint2D header{150, 60};
    const CPoint2D body{150, 150};
    const CPoint2D rightEdge{299.5, 60};
    EXPECT_TRUE(view->hitTest(&header, 0));
    EXPECT_FALSE(view->hitTest(&body, 0));
    EXPECT_FALSE(view->hitTest(&rightEdge, 0));
    view->setOpen(true);
    EXPECT_TRUE(view->hitTest(&body, 0));
}

TEST_F(AttachedWindowTest, LeftClicksOnTheHeaderToggleAndAreNotKeptByTheWindow)
{
    Vesk_AttachedWindow* view = make(1);
    EXPECT_EQ(window.down(150, 60), kMouseEventNotHandled);
    window.up(150, 60);
    EXPECT_TRUE(view->isOpen());
    EXPECT_EQ(openState.getValue(), 1.0f);
    // Open, the whole panel takes the click.
    window.click(150, 150);
    EXPECT_FALSE(view->isOpen());
}

TEST_F(AttachedWindowTest, ARightClickOrAClickBelowTheClosedHeaderDoesNothing)
{
    Vesk_AttachedWindow* view = make(1);
    window.click(150, 60, kMouseRight);
    EXPECT_FALSE(view->isOpen());
    window.click(150, 150);
    EXPECT_FALSE(view->isOpen());
}

TEST_F(AttachedWindowTest, OpeningOneWindowClosesTheOtherOfTheSameParameter)
{
    Vesk_AttachedWindow* first = make(1, 100.2);
    Vesk_AttachedWindow* second = make(2, 400.2);
    window.click(150, 60);
    ASSERT_TRUE(first->isOpen());
    window.click(450, 60);
    EXPECT_TRUE(second->isOpen());
    EXPECT_FALSE(first->isOpen());
    EXPECT_EQ(openState.getValue(), 2.0f);
    // A host write of the second id leaves the second window open.
    openState.setValue(2.0f);
    EXPECT_TRUE(second->isOpen());
}

TEST_F(AttachedWindowTest, TheOutlineApproachesTheOpenRectangleByTheTimeSinceTheLastRedraw)
{
    Vesk_AttachedWindow* view = make(1);
    window.idle();
    window.click(150, 60);
    clock.advance(60);
    window.idle();
    // Half the way after 60 ms.
    EXPECT_NEAR(view->getCurrentRect().bottom, 69.5 + (199.5 - 69.5) * 0.5, 1e-3);
    // 120 ms or more since the last step land on the target.
    clock.advance(120);
    window.idle();
    EXPECT_TRUE(sameRect(view->getCurrentRect(), view->getOpenRect()));
    // The parent (the frame) redraws whole while the window moves...
    EXPECT_TRUE(window.frame->isDirty());
    // ... and at rest the window alone is drawn at every idle.
    for (int i = 0; i < 3; ++i)
    {
        clock.advance(30);
        window.idle();
        EXPECT_FALSE(window.frame->isDirty()) << i;
        EXPECT_TRUE(window.frame->hasAreasToDraw()) << i;
    }
}

TEST_F(AttachedWindowTest, TheVisibilityParameterShowsAndHidesTheWindow)
{
    Tarsel::ParameterProperty visibility;
    setUpParameter(visibility, 98, 0.0f, 1.0f, 0.0f, Tarsel::kUnitSwitch);
    Vesk_AttachedWindow::CInfo info;
    info.rect = rect(0, 0, 100, 100);
    info.headerRect = rect(0, 0, 100, 20);
    info.visibilityParameter = &visibility;
    info.create();
    auto* view = static_cast<Vesk_AttachedWindow*>(info.view);
    EXPECT_FALSE(view->isVisible());
    visibility.setValue(1.0f);
    EXPECT_TRUE(view->isVisible());
    view->forget();
}

// The effect editor hangs its choosers' headers left of their panels.
TEST_F(AttachedWindowTest, AHeaderBesideThePanelDrawsAndTakesClicks)
{
    Vesk_AttachedWindow::CInfo info;
    info.rect = rect(200, 50, 400, 200);
    info.headerRect = rect(140, 50, 205, 64);
    info.title = "Side";
    info.create();
    auto* view = window.add(static_cast<Vesk_AttachedWindow*>(info.view));
    EXPECT_TRUE(sameRect(view->getOpenRect(), rect(200.5, 50.5, 399.5, 199.5)));
    window.idle();
    const CColorRGBA empty = window.pixel(160, 120);
    const CColorRGBA header = window.pixel(160, 57);
    EXPECT_NE(header.red + header.green + header.blue, empty.red + empty.green + empty.blue);

    window.click(160, 57);
    EXPECT_TRUE(view->isOpen());
    // Open, the panel takes the clicks and the space beside it is not the window's.
    const CPoint2D beside{160, 120};
    EXPECT_FALSE(view->hitTest(&beside, kMouseLeft));
}

namespace
{
// A view under the header's right end that draws a pattern and marks itself dirty at every
// idle: the window is then drawn in that part alone, besides its own rectangle.
class Underneath : public Vesk::CView
{
public:
    explicit Underneath(const CRectangle& size) : CView(&size) {}
    void draw(Vesk::CDrawContext* context) override
    {
        for (int i = 0; i < 6; ++i)
        {
            const CColorRGBA colour{uint8_t(40 * i), uint8_t(250 - 40 * i), 90, 255};
            context->setFillColor(&colour);
            const CRectangle stripe{size_.left + 4.0 * i, size_.top, size_.left + 4.0 * i + 4.0, size_.bottom};
            context->drawRect(&stripe, Vesk::kDrawFilled);
        }
    }
};
} // namespace

TEST_F(AttachedWindowTest, AWindowAtRestDrawnInAPartShowsWhatARedrawOfEverythingShows)
{
    // Two windows at rest over a view that changes at every idle; the second frame redraws
    // everything every time.
    WidgetWindow whole{&host.plugin, 700, 400};
    Underneath* under[2] = {new Underneath(rect(280, 40, 320, 80)), new Underneath(rect(280, 40, 320, 80))};
    window.add(under[0]);
    make(1);
    whole.add(under[1]);
    Vesk_AttachedWindow::CInfo info;
    info.rect = rect(100.2, 50.7, 300.9, 200.3);
    info.headerRect = rect(100.2, 50.7, 300.9, 70.7);
    info.title = "Channel";
    info.id = 2;
    info.create();
    whole.add(static_cast<Vesk_AttachedWindow*>(info.view));
    for (int step = 0; step < 8; ++step)
    {
        clock.advance(40);
        for (Underneath* view : under)
            view->setDirty(true);
        whole.frame->setDirty(true);
        window.idle();
        whole.idle();
        ASSERT_EQ(window.window->picture(), whole.window->picture()) << "step " << step;
    }
}
