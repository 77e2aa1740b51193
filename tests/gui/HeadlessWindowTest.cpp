/*
 * Drives a headless frame directly: key presses, mouse presses, focus loss, scripted popup menus
 * and injected drags are fed to its CHeadlessFrame, and the outcome is read from the event log,
 * the callbacks' records and painted pixels. The fixture covers the whole 300 by 200 frame with
 * one ProbeView of a single colour, idles and paints once so that each test starts from a drawn
 * picture, and TearDown removes all views before letting go of the frame. An open text field or
 * popup takes input ahead of the views, which is what most tests check.
 */
#include "TextEditTestSupport.h"
#include "ViewTestSupport.h"
#include "gui/DragContainer.h"
#include "gui/HeadlessFrame.h"
#include "gui/OSOptionMenu.h"
#include "gui/OSTextEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;

namespace
{

class HeadlessWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests rely on this frame's platform frame being the headless backend, so the cast is
        // static.
        frame = new HintFrame(rect(0, 0, 300, 200));
        window = static_cast<CHeadlessFrame*>(frame->getPlatformFrame());
        probe = new ProbeView(rect(0, 0, 300, 200), "probe", &log);
        probe->fill = CColorRGBA{200, 10, 10, 255};
        frame->addView(probe);
        // The idle comes before the paint so that the probe's colour is in the picture before any
        // test reads a pixel.
        frame->idle();
        window->paint();
    }
    void TearDown() override
    {
        // Views are removed before the frame is forgotten, so none is left attached to a released
        // frame.
        frame->removeAll(true);
        frame->forget();
    }
    // Typed text goes as virtual key 0 with a character; other keys go as a virtual key alone.
    static KeyStroke key(uint8_t virtualKey, int32_t character = 0)
    {
        KeyStroke k;
        k.virtualKey = virtualKey;
        k.character = character;
        return k;
    }

    EventLog log;
    HintFrame* frame = nullptr;
    CHeadlessFrame* window = nullptr;
    ProbeView* probe = nullptr;
};

} // namespace

// The field's text starts selected, so the first digit replaces "440" and the commit reports "42";
// while the field is open no key reaches the probe, and once return closes it the next key goes to
// the probe again.
TEST_F(HeadlessWindowTest, AnOpenTextFieldTakesTheKeysAndShowsOverThePicture)
{
    ValueFieldProbe field("440", CRectangle{100, 100, 200, 115});
    field.edit = frame->createTextEdit(&field);
    ASSERT_NE(field.edit, nullptr);
    window->paint();
    EXPECT_EQ(window->pixel(150, 107), 0xFF0AC81Eu); // the field's back colour
    EXPECT_EQ(window->pixel(50, 50), 0xFFC80A0Au);   // the view around it
    EXPECT_TRUE(window->keyDown(key(0, '4')));       // replaces the selected "440"
    EXPECT_TRUE(window->keyDown(key(0, '2')));
    EXPECT_TRUE(window->keyUp(key(0, '2')));
    EXPECT_TRUE(log.events.empty()); // nothing reached the views
    // Typing into the field asked the window to repaint some area.
    EXPECT_GT(window->invalidCount(), 0);
    EXPECT_TRUE(window->keyDown(key(4))); // return
    EXPECT_EQ(field.results, std::vector<std::string>{"commit 42"});
    EXPECT_EQ(window->activeTextEdit(), nullptr);
    window->paint();
    EXPECT_EQ(window->pixel(150, 107), 0xFFC80A0Au); // gone from the picture
    window->keyDown(key(11));
    EXPECT_EQ(log.events, std::vector<std::string>{"probe:key 11"});
}

// A press inside the open field is handled by it and goes no further; a press outside first
// cancels the field with its unchanged text and is then delivered to the view under it. Losing the
// focus cancels an open field as well.
TEST_F(HeadlessWindowTest, APressElsewhereEndsTheFieldAndReachesTheViews)
{
    ValueFieldProbe field("440", CRectangle{100, 100, 200, 115});
    field.edit = frame->createTextEdit(&field);
    EXPECT_EQ(window->mouseDown(150, 107, kMouseLeft), kMouseEventHandled); // inside: the field's
    window->mouseUp(150, 107, 0);
    EXPECT_TRUE(log.events.empty());
    window->mouseDown(20, 20, kMouseLeft);
    EXPECT_EQ(field.results, std::vector<std::string>{"cancel 440"});
    ASSERT_FALSE(log.events.empty());
    // rfind from position 0 tests that the first event starts with "probe:down".
    EXPECT_EQ(log.events.front().rfind("probe:down", 0), 0u) << log.events.front();

    ValueFieldProbe other("440", CRectangle{100, 100, 200, 115});
    other.edit = frame->createTextEdit(&other);
    window->focusLost();
    EXPECT_EQ(other.results, std::vector<std::string>{"cancel 440"});
}

// open only starts a session; nothing is reported until runOpenPopup plays the script, and each
// session reports at most once. A session ended with no choice reports a null menu, closing or
// replacing an open menu reports nothing, only one menu is open at a time, and a list without
// entries refuses to open.
TEST_F(HeadlessWindowTest, PopupMenusStayOpenUntilTheScriptActsAndReportOnce)
{
    PopupMenuList menu;
    const int owner = 0;
    menu.owner = &owner;
    menu.entries = {{"Low"}, {"Mid"}, {"High"}};
    IOSOptionMenu* popup = frame->createOptionMenu();
    ASSERT_NE(popup, nullptr);
    const CPoint2D at{40, 60};
    std::vector<PopupResult> ends;
    auto record = [&](const PopupResult& result) { ends.push_back(result); };
    window->setPopupScript(
        [](CPopupMenuSession& session)
        {
            // These scripted keys leave the second entry, index 1, chosen.
            session.keyDown(14);
            session.keyDown(14);
            session.keyDown(4);
        });
    ASSERT_TRUE(popup->open(&menu, &at, record));
    // Open returns before anyone chose.
    EXPECT_TRUE(popup->isOpen());
    EXPECT_TRUE(ends.empty());
    ASSERT_NE(window->openPopupSession(), nullptr);
    // The menu panel is placed with its left edge at the x of the open point.
    EXPECT_EQ(window->openPopupSession()->panelRect(0).left, 40.0);
    EXPECT_TRUE(window->runOpenPopup());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].menu, &owner);
    EXPECT_EQ(ends[0].index, 1);
    EXPECT_FALSE(popup->isOpen());
    // With no menu open there is nothing to run, so the call returns false.
    EXPECT_FALSE(window->runOpenPopup());

    window->setPopupScript(nullptr); // nobody chooses: an end without a choice
    ASSERT_TRUE(popup->open(&menu, &at, record));
    EXPECT_TRUE(window->runOpenPopup());
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].menu, nullptr);

    // Taken away: no end is reported; a second menu takes the place of the first.
    ASSERT_TRUE(popup->open(&menu, &at, record));
    popup->close();
    EXPECT_FALSE(window->hasOpenPopup());
    IOSOptionMenu* second = frame->createOptionMenu();
    ASSERT_TRUE(popup->open(&menu, &at, record));
    ASSERT_TRUE(second->open(&menu, &at, record));
    EXPECT_FALSE(popup->isOpen());
    EXPECT_TRUE(second->isOpen());
    second->forget(); // letting go of an open menu closes it
    EXPECT_FALSE(window->hasOpenPopup());
    EXPECT_EQ(ends.size(), 2u);

    // A menu without entries does not open.
    PopupMenuList empty;
    EXPECT_FALSE(popup->open(&empty, &at, record));
    EXPECT_FALSE(window->hasOpenPopup());
    popup->forget();
}

// An injected drag reaches the view under the point through enter, move and drop, and the drop is
// followed by a leave. After the drop no drag is active, so a move logs nothing; a drag with a
// null payload still enters and leaves the view, and a drop with no drag under way returns false.
TEST_F(HeadlessWindowTest, InjectedDropsReachTheViewUnderThePoint)
{
    Os::DragPayload files;
    files.kind = Os::DragPayload::kFiles;
    files.files = {"/tmp/a.wav", "/tmp/b.wav"};
    window->dragEnter(&files, 30, 40);
    window->dragMove(31, 41);
    EXPECT_TRUE(window->drop(32, 42));
    // The container ends the view's drag-over after the drop.
    EXPECT_EQ(log.events, (std::vector<std::string>{"probe:dragenter", "probe:dragmove", "probe:drop 32,42",
                                                    "probe:dragleave"}));
    log.clear();
    window->dragMove(33, 43); // no drag any more: nothing
    window->dragEnter(nullptr, 10, 10);
    window->dragLeave(11, 11);
    EXPECT_EQ(log.events, (std::vector<std::string>{"probe:dragenter", "probe:dragleave"}));
    EXPECT_FALSE(window->drop(12, 12));
}
