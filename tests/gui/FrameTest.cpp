/*
 * Tests CFrame driven through the headless platform window. A frame records dirty areas, then on
 * idle draws them into a back buffer and reports the changed areas to the window, merged into at
 * most kMaxShownAreas rectangles. Keeping separate areas stops after 64, where the frame switches
 * to one full redraw. Other tests cover mouse, key, modal and focus routing, resizing, a frame
 * with no window, and recording areas from another thread. The fixture's probe view covers the
 * whole frame and lists every area it draws. Tests call window->paint before an idle they measure,
 * so the invalid areas they read belong to that idle alone.
 */
#include "gui/Frame.h"

#include "ViewTestSupport.h"
#include "gui/AggCanvas.h"
#include "gui/DrawContext.h"
#include "gui/HeadlessFrame.h"
#include "gui/OSBitmap.h"
#include "gui/PlatformFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using Vesk::CFrame;
using Vesk::CHeadlessFrame;

namespace
{
class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new HintFrame(rect(0, 0, 500, 400));
        // The cast relies on frames built in these tests getting a CHeadlessFrame; the first test
        // asserts that the pointer is non-null.
        window = static_cast<CHeadlessFrame*>(frame->getPlatformFrame());
        // A probe over the whole frame sees every area drawn.
        probe = new ProbeView(rect(0, 0, 500, 400), "probe", &log);
        frame->addView(probe);
    }
    void TearDown() override
    {
        // Children, the probe among them, are removed and released before the frame drops its own
        // reference.
        frame->removeAll(true);
        frame->forget();
    }
    void idle()
    {
        // Clearing first means each check sees only what this idle drew.
        probe->updates.clear();
        frame->idle();
    }

    EventLog log;
    HintFrame* frame = nullptr;
    CHeadlessFrame* window = nullptr;
    ProbeView* probe = nullptr;
};
} // namespace

TEST_F(FrameTest, TheFirstDrawRepaintsEverythingAndShowsTheBuffer)
{
    ASSERT_NE(window, nullptr);
    // A new frame starts fully dirty, so the first idle draws the whole 500 x 400 area once.
    EXPECT_TRUE(frame->isDirty());
    idle();
    ASSERT_EQ(probe->updates.size(), 1u);
    EXPECT_TRUE(sameRect(probe->updates[0], rect(0, 0, 500, 400)));
    EXPECT_FALSE(frame->isDirty());
    EXPECT_EQ(window->invalidCount(), 1);
    EXPECT_TRUE(sameRect(window->invalidArea(), rect(0, 0, 500, 400)));

    // Nothing recorded: nothing drawn and the window is not asked again.
    window->paint();
    idle();
    EXPECT_TRUE(probe->updates.empty());
    EXPECT_EQ(window->invalidCount(), 0);
}

// Each case records areas, idles, and compares the window's invalid areas with what is expected.
TEST_F(FrameTest, TheWindowShowsAgainOnlyTheAreasDrawnInAFewRectangles)
{
    idle();
    window->paint();
    // 40 x 40 areas in a grid too far apart to be shown as one box (500 x 400 frame).
    std::vector<CRectangle> grid;
    // Columns start 150 apart and rows 180 apart, so the twelve 40 x 40 areas are spread over the
    // whole frame.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            grid.push_back(rect(column * 150, row * 180, column * 150 + 40, row * 180 + 40));
    struct Case
    {
        const char* what;
        std::vector<CRectangle> recorded;
        std::vector<CRectangle> shown; // empty with grid areas: checked by cover and count
    };
    // Each area is shown with the column and row at its right and bottom edges, which the
    // canvas's clip lets its drawing reach.
    const Case cases[] = {
        {"one area", {rect(10, 10, 60, 40)}, {rect(10, 10, 61, 41)}},
        {"two far apart",
         {rect(10, 10, 60, 40), rect(400, 300, 480, 380)},
         {rect(10, 10, 61, 41), rect(400, 300, 481, 381)}},
        {"overlapping: their box", {rect(10, 10, 60, 40), rect(50, 30, 90, 70)}, {rect(10, 10, 91, 71)}},
        {"neighbours in a row: their box",
         {rect(0, 0, 30, 20), rect(31, 0, 60, 20), rect(62, 0, 90, 20)},
         {rect(0, 0, 91, 21)}},
        {"partly outside the frame: clipped", {rect(450.5, 350, 550, 450)}, {rect(450, 350, 500, 400)}},
        {"at the frame's edge: clipped", {rect(460, 360, 500, 400)}, {rect(460, 360, 500, 400)}},
        {"outside the frame: nothing", {rect(600, 0, 700, 50)}, {}},
        {"twelve apart: eight rectangles", grid, {}},
    };
    for (const Case& c : cases)
    {
        for (const CRectangle& area : c.recorded)
            frame->addDirtyRect(&area);
        idle();
        const std::vector<CRectangle>& shown = window->invalidAreas();
        EXPECT_EQ(int(shown.size()), window->invalidCount()) << c.what;
        // The grid case is checked differently: exactly kMaxShownAreas rectangles, less than a
        // quarter of the frame in total, and each recorded area inside one of them.
        if (c.recorded.size() == grid.size())
        {
            EXPECT_EQ(shown.size(), size_t(CFrame::kMaxShownAreas)) << c.what;
            double shownArea = 0;
            for (const CRectangle& r : shown)
                shownArea += (r.right - r.left) * (r.bottom - r.top);
            EXPECT_LT(shownArea, 500.0 * 400.0 / 4) << c.what;
            for (const CRectangle& area : c.recorded)
                EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                        [&](const CRectangle& r) {
                                            return r.left <= area.left && r.top <= area.top &&
                                                   area.right <= r.right && area.bottom <= r.bottom;
                                        }))
                    << c.what << ": " << rectText(area);
        }
        else
        {
            // Other cases must match the expected rectangles exactly, in any order.
            ASSERT_EQ(shown.size(), c.shown.size()) << c.what;
            for (const CRectangle& expected : c.shown)
                EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                        [&](const CRectangle& r) { return sameRect(r, expected); }))
                    << c.what << ": " << rectText(expected);
        }
        // Clears the window's areas so the next case starts from none.
        window->paint();
    }

    // A full redraw shows the whole frame.
    frame->setDirty(true);
    idle();
    ASSERT_EQ(window->invalidAreas().size(), 1u);
    EXPECT_TRUE(sameRect(window->invalidAreas()[0], rect(0, 0, 500, 400)));
}

// Checks every pixel of the back buffer before and after a redraw of two views, one at whole
// coordinates and one at fractional ones.
TEST_F(FrameTest, EveryPixelADrawChangesIsInAnAreaTheWindowShowsAgain)
{
    // Views whose drawing reaches as far as the clip lets it (blits and spans go through the
    // canvas's pixel clip), at whole and fractional places.
    struct Spill : ProbeView
    {
        using ProbeView::ProbeView;
        void drawRect(Vesk::CDrawContext* context, const CRectangle*) override
        {
            // Clearing the whole clip box paints every pixel the clip allows, including partial
            // pixels at fractional edges.
            if (AggCanvas* canvas = context->getCanvas())
                canvas->clearClipBox(fill);
        }
    };
    auto* whole = new Spill(rect(100, 100, 160, 140), "whole", nullptr);
    auto* fractional = new Spill(rect(300.4, 200.6, 340.5, 250.2), "fractional", nullptr);
    for (Spill* view : {whole, fractional})
    {
        view->fill = CColorRGBA{20, 20, 20, 255};
        frame->addView(view);
    }
    idle();
    window->paint();
    const PixelBufferDesc pixels = frame->getBackBuffer()->describe();
    const std::vector<uint8_t> before(pixels.firstRow,
                                      pixels.firstRow + size_t(pixels.stride) * pixels.height);
    for (Spill* view : {whole, fractional})
    {
        view->fill = CColorRGBA{240, 240, 20, 255};
        view->setDirty(true);
    }
    idle();
    const std::vector<CRectangle>& shown = window->invalidAreas();
    int changed = 0;
    for (uint32_t y = 0; y < pixels.height; ++y)
        for (uint32_t x = 0; x < pixels.width; ++x)
        {
            // The buffer has four bytes per pixel, with rows stride bytes apart.
            const size_t at = size_t(y) * size_t(pixels.stride) + 4 * size_t(x);
            if (std::equal(before.begin() + long(at), before.begin() + long(at + 4), pixels.firstRow + at))
                continue;
            ++changed;
            const bool inShown =
                std::any_of(shown.begin(), shown.end(),
                            [&](const CRectangle& r)
                            { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; });
            EXPECT_TRUE(inShown) << "pixel " << x << "," << y << " changed but is not shown again";
            // Stops at the first missed pixel so one fault does not flood the output.
            if (!inShown)
                return;
        }
    // More than 60 * 40 pixels, the area of the whole-coordinate view alone, must have changed.
    EXPECT_GT(changed, 60 * 40);
}

// Records 64 one-pixel-wide columns, then 65 of them.
TEST_F(FrameTest, SixtyFourAreasDrawOneByOneAndTheNextMeansEverything)
{
    idle();
    for (int i = 0; i < 64; ++i)
    {
        const CRectangle area = rect(i, 0, i + 1, 10);
        frame->addDirtyRect(&area);
    }
    EXPECT_EQ(frame->getDirtyRectCount(), 64);
    // The frame is not flagged for a full redraw: it still keeps all 64 areas and draws each one
    // separately.
    EXPECT_FALSE(frame->isDirty());
    idle();
    ASSERT_EQ(probe->updates.size(), 64u);
    EXPECT_TRUE(sameRect(probe->updates[63], rect(63, 0, 64, 10)));
    EXPECT_EQ(frame->getDirtyRectCount(), 0);

    for (int i = 0; i < 65; ++i)
    {
        const CRectangle area = rect(i, 0, i + 1, 10);
        frame->addDirtyRect(&area);
    }
    // The 65th area does not fit, so the frame is flagged fully dirty instead.
    EXPECT_TRUE(frame->isDirty());
    idle();
    // A single full draw replaces the 65 separate ones and empties the list.
    ASSERT_EQ(probe->updates.size(), 1u);
    EXPECT_TRUE(sameRect(probe->updates[0], rect(0, 0, 500, 400)));
    EXPECT_EQ(frame->getDirtyRectCount(), 0);
    EXPECT_FALSE(frame->isDirty());
    idle();
    EXPECT_TRUE(probe->updates.empty());
}

// Each step records one area and checks whether the count grew.
TEST_F(FrameTest, AnAreaInsideARecordedOneIsNotRecordedAgain)
{
    idle();
    const struct
    {
        CRectangle area;
        bool added;
    } steps[] = {
        {rect(10, 10, 50, 50), true},  {rect(10, 10, 50, 50), false}, // equal
        {rect(20, 20, 30, 30), false},                                // inside
        {rect(0, 0, 60, 60), true},                                   // around it: recorded beside it
        {rect(55, 55, 70, 70), true},                                 // overlapping only
    };
    // Only areas marked as added raise the expected count.
    int expected = 0;
    for (const auto& s : steps)
    {
        frame->addDirtyRect(&s.area);
        expected += s.added ? 1 : 0;
        EXPECT_EQ(frame->getDirtyRectCount(), expected) << rectText(s.area);
    }
    // An area inside a recorded one counts as covered.
    EXPECT_TRUE(frame->isDirtyRectCovered(&steps[2].area));
}

// The container spans 100,100 to 200,150. The view at 80,40 to 140,80 inside it sits at 180,140 to
// 240,190 in the frame and is cut to the container's edge, giving 180,140 to 200,150.
TEST_F(FrameTest, ViewsRecordTheirVisiblePartInFrameCoordinates)
{
    idle();
    const CRectangle area = rect(100, 100, 200, 150);
    auto* container = new Vesk::CViewContainer(&area, nullptr, nullptr);
    auto* view = new ProbeView(rect(80, 40, 140, 80), "v", nullptr);
    container->addView(view);
    frame->addView(container);
    idle();
    frame->addDirtyView(view);
    CRectangle recorded;
    ASSERT_TRUE(frame->getDirtyRect(0, &recorded));
    EXPECT_TRUE(sameRect(recorded, rect(180, 140, 200, 150)));
    // Passing the frame itself records nothing, so the count stays at one.
    frame->addDirtyView(frame); // the frame itself records nothing
    EXPECT_EQ(frame->getDirtyRectCount(), 1);
}

TEST_F(FrameTest, ControlClickArrivesAsTheMiddleButton)
{
    CPoint2D where{10, 10};
    int buttons = kMouseLeft | kMouseControl;
    // Control with the left button is delivered to the view as a middle click.
    frame->onMouseDown(&where, &buttons);
    EXPECT_EQ(log.events, (std::vector<std::string>{"probe:down 10,10 4"}));
    // The frame returns the buttons it last saw after the rewrite, not the ones passed in.
    EXPECT_EQ(frame->getCurrentMouseButtons(), kMouseMiddle); // the headless window cannot poll
    const CPoint2D last = frame->getLastMousePosition();
    EXPECT_EQ(pointText(&last), "10,10");
}

TEST_F(FrameTest, AClickOutsideTheFocusViewTakesTheFocusAway)
{
    auto* field = new ProbeView(rect(10, 10, 50, 30), "field", &log);
    frame->addView(field);
    frame->setFocusView(field);
    int buttons = kMouseLeft;
    CPoint2D inside{20, 20};
    frame->onMouseDown(&inside, &buttons);
    EXPECT_EQ(frame->getFocusView(), field);
    CPoint2D outside{200, 200};
    log.clear();
    // The click falls outside the field, so the field loses focus before the click reaches the
    // view under the mouse, here the probe.
    frame->onMouseDown(&outside, &buttons);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(log.events, (std::vector<std::string>{"field:loosefocus", "probe:down 200,200 2"}));
}

TEST_F(FrameTest, AModalViewTakesEveryMouseEventAndKeysAfterTheFocusView)
{
    auto* dialog = new ProbeView(rect(100, 100, 200, 200), "dialog", &log);
    dialog->keyAnswer = 1;
    // Only one modal view may be set at a time; the second attempt fails.
    EXPECT_TRUE(frame->setModalView(dialog));
    auto* other = new ProbeView(rect(0, 0, 10, 10), "other", nullptr);
    EXPECT_FALSE(frame->setModalView(other));
    // other was never added to the frame, so the test releases it itself.
    other->forget();

    int buttons = kMouseLeft;
    CPoint2D outside{10, 10};
    // Clicks outside the modal view are reported as not handled and reach no other view.
    EXPECT_EQ(frame->onMouseDown(&outside, &buttons), kMouseEventNotHandled);
    CPoint2D inside{150, 150};
    EXPECT_EQ(frame->onMouseDown(&inside, &buttons), kMouseEventHandled);
    EXPECT_EQ(frame->getMouseDownView(), dialog);
    KeyStroke key;
    key.virtualKey = 7;
    EXPECT_EQ(frame->onKeyDown(&key), 1);
    EXPECT_EQ(frame->onKeyUp(&key), 1);
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"dialog:down 150,150 2", "dialog:key 7", "dialog:keyup 7"}));

    // The extra reference keeps the dialog alive after clearing the modal view removes it from the
    // frame.
    dialog->remember();
    EXPECT_TRUE(frame->setModalView(nullptr));
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_FALSE(dialog->isAttached());
    EXPECT_EQ(dialog->forget(), 1); // removed, not destroyed: the test still holds it
    dialog->forget();
}

TEST_F(FrameTest, KeysGoToTheFocusViewFirstAndTabMovesTheFocus)
{
    KeyStroke tab;
    tab.virtualKey = 2;
    // Tab with no view wanting focus returns -1.
    EXPECT_EQ(frame->onKeyDown(&tab), -1); // nothing wants focus: the window passes it on

    auto* first = new ProbeView(rect(0, 0, 1, 1), "first", &log);
    auto* second = new ProbeView(rect(0, 0, 1, 1), "second", &log);
    first->setWantsFocus(true);
    second->setWantsFocus(true);
    second->keyAnswer = 5;
    frame->addView(first);
    frame->addView(second);
    // Children get the key before tab moves the focus, and a non-negative answer from one of them
    // ends it there.
    EXPECT_EQ(frame->onKeyDown(&tab), 5); // the children use it before the focus moves
    second->keyAnswer = -1;
    log.clear();
    EXPECT_EQ(frame->onKeyDown(&tab), 1);
    EXPECT_EQ(frame->getFocusView(), first);
    EXPECT_EQ(frame->onKeyDown(&tab), 1);
    EXPECT_EQ(frame->getFocusView(), second);
    // Tab past the last view that wants focus clears the focus and returns -1.
    EXPECT_EQ(frame->onKeyDown(&tab), -1); // past the last: the focus is cleared
    EXPECT_EQ(frame->getFocusView(), nullptr);
    frame->setFocusView(second);
    KeyStroke shiftTab = tab;
    // modifiers 1 makes this a backward tab, from second back to first.
    shiftTab.modifiers = 1;
    EXPECT_EQ(frame->onKeyDown(&shiftTab), 1);
    EXPECT_EQ(frame->getFocusView(), first);
    // The focus view hears keys first; key releases reach no other child.
    log.clear();
    KeyStroke key;
    key.virtualKey = 9;
    frame->onKeyUp(&key);
    // Key releases go to the focus view only, not to other children such as the probe.
    EXPECT_EQ(log.events, (std::vector<std::string>{"first:keyup 9"}));
}

// Focus moves out of a nested container through its ancestors to the next view, and backward into
// the container again.
TEST_F(FrameTest, FocusInsideANestedContainerMovesOnThroughItsAncestors)
{
    const CRectangle area = rect(0, 0, 100, 100);
    auto* panel = new Vesk::CViewContainer(&area, nullptr, nullptr);
    auto* inPanel = new ProbeView(rect(0, 0, 1, 1), "inPanel", nullptr);
    auto* after = new ProbeView(rect(0, 0, 1, 1), "after", nullptr);
    inPanel->setWantsFocus(true);
    after->setWantsFocus(true);
    panel->addView(inPanel);
    frame->addView(panel);
    frame->addView(after);
    frame->setFocusView(inPanel);
    EXPECT_TRUE(frame->advanceNextFocusView(nullptr, false));
    EXPECT_EQ(frame->getFocusView(), after);
    EXPECT_TRUE(frame->advanceNextFocusView(nullptr, true));
    EXPECT_EQ(frame->getFocusView(), inPanel);
}

// The outgoing view's looseFocus tries to take the focus back while the change is under way; that
// request is ignored.
TEST_F(FrameTest, AFocusChangeInsideAFocusChangeIsIgnored)
{
    struct Stubborn : ProbeView
    {
        using ProbeView::ProbeView;
        void looseFocus() override { getFrame()->setFocusView(this); }
    };
    auto* stubborn = new Stubborn(rect(0, 0, 1, 1), "s", nullptr);
    auto* next = new ProbeView(rect(0, 0, 1, 1), "n", nullptr);
    frame->addView(stubborn);
    frame->addView(next);
    frame->setFocusView(stubborn);
    frame->setFocusView(next);
    EXPECT_EQ(frame->getFocusView(), next);
}

TEST_F(FrameTest, ResizingResizesTheWindowAndRecordsBothAreas)
{
    idle();
    // Both the frame's view size and the window's size follow setSize.
    EXPECT_TRUE(frame->setSize(300, 200));
    EXPECT_TRUE(sameRect(*frame->getViewSizePtr(), rect(0, 0, 300, 200)));
    CRectangle windowRect;
    EXPECT_TRUE(frame->getSize(&windowRect));
    EXPECT_TRUE(sameRect(windowRect, rect(0, 0, 300, 200)));
    // The old area as a rectangle, the new one as the whole frame.
    CRectangle recorded;
    ASSERT_TRUE(frame->getDirtyRect(0, &recorded));
    EXPECT_TRUE(sameRect(recorded, rect(0, 0, 500, 400)));
    EXPECT_TRUE(frame->isDirty());
    // The back buffer follows, and the next idle repaints it whole.
    EXPECT_EQ(frame->getBackBuffer()->getWidth(), 300u);
    EXPECT_EQ(frame->getBackBuffer()->getHeight(), 200u);
    // After one idle and a paint, the window's picture has the new size.
    idle();
    window->paint();
    EXPECT_EQ(window->pictureWidth(), 300);
    EXPECT_EQ(window->pictureHeight(), 200);
}

TEST_F(FrameTest, DrawingReachesTheWindowOnlyThroughTheBackBuffer)
{
    probe->fill = gColorRed;
    idle();
    window->paint();
    EXPECT_EQ(window->pictureWidth(), 500);
    // Red must reach the window after the first idle and paint.
    EXPECT_EQ(window->pixel(250, 200), 0xFFFF0000u); // alpha, red, green, blue from the top byte
    probe->fill = gColorGreen;
    probe->setDirty(true);
    EXPECT_EQ(window->pixel(250, 200), 0xFFFF0000u); // recorded, not drawn
    idle();
    EXPECT_EQ(window->pixel(250, 200), 0xFFFF0000u); // drawn, not shown
    window->paint();
    EXPECT_EQ(window->pixel(250, 200), 0xFF00FF00u);
}

// A handled mouse down makes the headless window capture the mouse, so moves and the release
// outside the frame still reach the probe.
TEST_F(FrameTest, TheHeadlessWindowCapturesTheMouseThatAViewTakes)
{
    EXPECT_EQ(window->mouseDown(10, 10, kMouseLeft), kMouseEventHandled);
    EXPECT_TRUE(window->hasCapture());
    window->mouseMoved(600, 600, kMouseLeft);
    window->mouseUp(600, 600, kMouseLeft);
    EXPECT_FALSE(window->hasCapture());
    EXPECT_EQ(log.events, (std::vector<std::string>{"probe:down 10,10 2", "probe:moved 600,600",
                                                    "probe:exited", "probe:up 600,600"}));
}

// A factory that returns null builds a frame with no platform window; it is set only around this
// one construction.
TEST(FrameWithoutWindowTest, EveryWindowOperationAnswersNothing)
{
    Vesk::setPlatformFrameFactory([](CFrame*, const CRectangle*, void*) -> Vesk::IFrame* { return nullptr; });
    auto* frame = new HintFrame(rect(0, 0, 100, 100));
    Vesk::setPlatformFrameFactory(nullptr);
    EXPECT_EQ(frame->getPlatformFrame(), nullptr);
    double x = 5, y = 5;
    EXPECT_FALSE(frame->getScreenPosition(&x, &y));
    // getScreenPosition fails and zeroes the coordinates it was given.
    EXPECT_EQ(x, 0.0);
    CRectangle size;
    EXPECT_FALSE(frame->getSize(&size));
    EXPECT_FALSE(frame->setSize(50, 50));
    // setSize reports failure yet still resizes the frame's view.
    EXPECT_TRUE(sameRect(*frame->getViewSizePtr(), rect(0, 0, 50, 50)));
    frame->idle(); // draws nothing
    // Without a window nothing is drawn, so the frame stays dirty.
    EXPECT_TRUE(frame->isDirty());
    EXPECT_EQ(frame->createTextEdit(nullptr), nullptr);
    EXPECT_FLOAT_EQ(frame->getHostTempo(), -1.0f);
    frame->forget();
}

// One thread records 2000 one-pixel areas while the main thread keeps calling idle. Each drawn
// area must be either a single recorded pixel or the whole frame, after an overflow, and never a
// mix of the two.
TEST(FrameThreadTest, AreasRecordedWhileTheFrameDrawsAreNeitherLostNorTorn)
{
    auto* frame = new HintFrame(rect(0, 0, 200, 200));
    auto* probe = new ProbeView(rect(0, 0, 200, 200), "p", nullptr);
    frame->addView(probe);
    frame->idle();
    std::atomic<bool> done{false};
    std::thread recorder(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                // i % 50 repeats columns, so many areas are duplicates that are not recorded
                // again.
                const CRectangle area = rect(i % 50, 0, i % 50 + 1, 1);
                frame->addDirtyRect(&area);
            }
            done = true;
        });
    size_t drawnAreas = 0;
    while (!done)
    {
        probe->updates.clear();
        frame->idle();
        for (const CRectangle& r : probe->updates)
        {
            const bool whole = sameRect(r, rect(0, 0, 200, 200));
            const bool recorded = r.right - r.left == 1 && sameRect(r, rect(r.left, 0, r.left + 1, 1));
            EXPECT_TRUE(whole || recorded) << rectText(r);
        }
        drawnAreas += probe->updates.size();
    }
    recorder.join();
    probe->updates.clear();
    // A last idle after the join draws whatever was recorded after the loop's final idle, leaving
    // the list empty and the frame clean.
    frame->idle();
    drawnAreas += probe->updates.size();
    EXPECT_EQ(frame->getDirtyRectCount(), 0);
    EXPECT_FALSE(frame->isDirty());
    EXPECT_GT(drawnAreas, 0u);
    frame->removeAll(true);
    frame->forget();
}

// At its default capacity of 64 the list drops the 65th rectangle and keeps the first 64.
TEST(DirtyRectHelperTest, AFullListDropsTheRectangleAndCopiesGrowToTheSource)
{
    Vesk::CDirtyRectHelper list;
    for (int i = 0; i < 65; ++i)
    {
        const CRectangle area = rect(i, 0, i + 1, 1);
        list.addRect(&area);
    }
    EXPECT_EQ(list.getCount(), 64);
    EXPECT_TRUE(sameRect(list.getRect(63), rect(63, 0, 64, 1)));

    Vesk::CDirtyRectHelper large;
    large.reserve(128);
    for (int i = 0; i < 100; ++i)
    {
        const CRectangle area = rect(0, i, 1, i + 1);
        large.addRect(&area);
    }
    // copyFrom grows the capacity to the source's 128 and copies all 100 rectangles.
    list.copyFrom(large);
    EXPECT_EQ(list.getCapacity(), 128);
    EXPECT_EQ(list.getCount(), 100);
    EXPECT_TRUE(sameRect(list.getRect(99), rect(0, 99, 1, 100)));
    // clear empties the list but keeps its capacity.
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.getCapacity(), 128);
}
