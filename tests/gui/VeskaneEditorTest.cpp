/*
 * Tests drive the editor through its life against a manual clock and the shared idle list. Open
 * builds a frame through createFrame, runs openHook and one idle, and only then registers the
 * editor for periodic idles. Close or destruction releases the frame and removes the editor's
 * node. The tests step time with tick, and TearDown stops the list after each test because the
 * list is a process-wide instance. Plugin-backed editors also check that edit gestures and host
 * queries pass from controls through frame, editor and plugin to the host.
 */
#include "gui/VeskaneEditor.h"

#include "ViewTestSupport.h"
#include "framework/IdleList.h"
#include "framework/TarselOS.h"
#include "gui/HeadlessFrame.h"
#include "gui/ObjectConstructorInfo.h"
#include "platform/ManualTickClock.h"
#include "platform/os/ScriptedDialogResponder.h"
#include "platform/os/UiTimers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Records isOpen() at every idleHook call, so the vector shows how many idles ran and whether each
// ran before or after the editor counted as open.
class RecordingEditor : public Vesk::CVeskaneEditor
{
public:
    RecordingEditor() : CVeskaneEditor(nullptr) {}
    void idleHook() override { openDuringIdle.push_back(isOpen()); }
    std::vector<bool> openDuringIdle;
};

class VeskaneEditorTest : public ::testing::Test
{
protected:
    void TearDown() override { Tarsel::IdleList::instance().stop(); }
    // Advances the clock by exactly one idle period and then pumps the UI timers, so each
    // registered editor gets one idle call per tick; two ticks add two entries in the first test.
    void tick()
    {
        clock.advance(Tarsel::IdleList::kPeriodMs);
        Os::pumpUiTimers();
    }
    // Starts at 100 rather than zero, so the open time recorded from this clock is a recognisable
    // nonzero value.
    ManualTickClock clock{100};
};
} // namespace

TEST_F(VeskaneEditorTest, OpenIdlesOnceClosedThenJoinsTheIdleList)
{
    RecordingEditor editor;
    int parent = 0;
    EXPECT_FALSE(editor.isOpen());
    EXPECT_TRUE(editor.open(&parent));
    // The single false entry shows that open already ran one idle, before isOpen turned true.
    EXPECT_EQ(editor.openDuringIdle, (std::vector<bool>{false}));
    EXPECT_TRUE(editor.isOpen());
    // No tick has run yet, so the open time is the clock's starting value of 100.
    EXPECT_EQ(editor.getOpenTime(), 100u);
    tick();
    tick();
    // Each tick after open adds one idle, and each of these sees the editor as open.
    EXPECT_EQ(editor.openDuringIdle, (std::vector<bool>{false, true, true}));

    editor.close();
    EXPECT_FALSE(editor.isOpen());
    tick();
    // After close the count stays at 3 and the idle list holds no node, so closing both stops
    // idles and unregisters the editor.
    EXPECT_EQ(editor.openDuringIdle.size(), 3u);
    EXPECT_EQ(Tarsel::IdleList::instance().nodeCount(), 0u);
}

TEST_F(VeskaneEditorTest, DestroyingAnOpenEditorLeavesTheIdleList)
{
    {
        RecordingEditor editor;
        int parent = 0;
        editor.open(&parent);
        EXPECT_EQ(Tarsel::IdleList::instance().nodeCount(), 1u);
    }
    tick(); // must not call the destroyed editor
    // The destructor of an open editor removed its node, so the tick above found nothing to call.
    EXPECT_EQ(Tarsel::IdleList::instance().nodeCount(), 0u);
}

TEST_F(VeskaneEditorTest, RectIsTheSizeAndKeysNeedAnOpenFrame)
{
    RecordingEditor editor;
    editor.setSize(800, 600);
    CRectangle* rect = nullptr;
    // getRect works on a closed editor and reports the size from setSize with its origin at (0,
    // 0).
    EXPECT_TRUE(editor.getRect(&rect));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->left, 0.0);
    EXPECT_EQ(rect->top, 0.0);
    EXPECT_EQ(rect->right, 800.0);
    EXPECT_EQ(rect->bottom, 600.0);

    KeyStroke key;
    key.virtualKey = 2;
    // With no frame, keys and the wheel are all refused.
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onKeyUp(key));
    EXPECT_FALSE(editor.onWheel(1.0f));
}

TEST_F(VeskaneEditorTest, EditGesturesReachTheHostThroughThePlugin)
{
    struct Host : Tarsel::TarselCallback
    {
        std::vector<int> calls; // +index begin, -index end, 100 + index automate
        int32_t beginEdit(int32_t index) override
        {
            calls.push_back(index);
            return 1;
        }
        int32_t endEdit(int32_t index) override
        {
            calls.push_back(-index);
            return 1;
        }
        void automate(int32_t index, float) override { calls.push_back(100 + index); }
    } host;
    // The plugin wraps the recording host, and the editor below reaches the host only through this
    // plugin.
    Tarsel::TarselOS plugin(&host);
    // This local subclass inherits the base constructor, so the editor is built with the plugin
    // pointer.
    class Editor : public Vesk::CVeskaneEditor
    {
    public:
        using CVeskaneEditor::CVeskaneEditor;
    } editor(&plugin);
    EXPECT_EQ(editor.getPlugin(), &plugin);

    Tarsel::ParameterProperty shown, hidden;
    shown.setIndex(3);
    hidden.setIndex(4);
    hidden.setAutomatable(false);
    // Each parameter goes through one full begin, perform and end gesture. Parameter 3 yields
    // begin 3, automate 103 and end -3, while parameter 4 is not automatable and yields nothing.
    for (Tarsel::ParameterProperty* p : {&shown, &hidden})
    {
        editor.beginEdit(p);
        editor.performEdit(p);
        editor.endEdit(p);
    }
    // None of the non-automatable parameter's three calls reached the host, not even begin or end.
    EXPECT_EQ(host.calls, (std::vector<int>{3, 103, -3}));
}

namespace
{
// An editor that builds one probe view on a frame that reports its destruction.
class ProbeEditor : public Vesk::CVeskaneEditor
{
public:
    // The size is set before any open, so the first frame built is 300 by 200.
    explicit ProbeEditor(Tarsel::TarselOS* plugin = nullptr) : CVeskaneEditor(plugin) { setSize(300, 200); }
    // Clears the flag, then gives the new frame a pointer to it so that the frame can set it when
    // destroyed. Repointing frameFlag between opens lets a test watch each frame separately.
    Vesk::CFrame* createFrame(const CRectangle* rect, void*, CVeskaneEditor* editor) override
    {
        *frameFlag = false;
        return new HintFrame(*rect, editor, frameFlag);
    }
    // Records isOpen at hook time and fills the whole frame with one probe view, whose update list
    // shows what idle and redraw draw.
    void openHook(Vesk::CFrame* frame) override
    {
        openDuringHook = isOpen();
        probe = new ProbeView(rect(0, 0, 300, 200), "probe", &log);
        frame->addView(probe);
    }
    void idleHook() override { ++idleHooks; }

    EventLog log;
    ProbeView* probe = nullptr;
    bool frameDestroyed = false;
    // Where the next frame reports its destruction.
    bool* frameFlag = &frameDestroyed;
    // Starts true so that a false value proves the hook ran while the editor was not yet open.
    bool openDuringHook = true;
    int idleHooks = 0;
};

class EditorWithFrame : public VeskaneEditorTest
{
protected:
    // Closes the editor before stopping the list, so a test that never closed still releases its
    // frame and node.
    void TearDown() override
    {
        editor.close();
        VeskaneEditorTest::TearDown();
    }
    int parent = 0;
    ProbeEditor editor;
};
} // namespace

TEST_F(EditorWithFrame, OpenBuildsAFrameOfTheEditorsSizeAndCloseReleasesIt)
{
    EXPECT_TRUE(editor.open(&parent));
    ASSERT_NE(editor.getFrame(), nullptr);
    // openHook ran while isOpen was still false, so open marks itself open only after the hook.
    EXPECT_FALSE(editor.openDuringHook);
    EXPECT_TRUE(sameRect(*editor.getFrame()->getViewSizePtr(), rect(0, 0, 300, 200)));
    EXPECT_EQ(editor.getFrame()->getEditor(), &editor);
    // The first idle inside open drew everything.
    ASSERT_EQ(editor.probe->updates.size(), 1u);

    editor.close();
    // close destroyed the frame, which set the flag it was given.
    EXPECT_TRUE(editor.frameDestroyed);
    EXPECT_EQ(editor.getFrame(), nullptr);
    EXPECT_FALSE(editor.isOpen());

    editor.setSize(400, 100);
    editor.open(&parent);
    // createFrame cleared the flag for the new frame, which is still alive.
    EXPECT_FALSE(editor.frameDestroyed);
    EXPECT_TRUE(sameRect(*editor.getFrame()->getViewSizePtr(), rect(0, 0, 400, 100)));
    editor.setSize(500, 250); // an open frame follows
    EXPECT_TRUE(sameRect(*editor.getFrame()->getViewSizePtr(), rect(0, 0, 500, 250)));
}

// A second open without close destroys the first frame and builds a new one, yet only one
// idle-list node remains.
TEST_F(EditorWithFrame, OpeningAgainWithoutClosingReleasesTheFirstFrame)
{
    bool firstDestroyed = false, secondDestroyed = false;
    editor.frameFlag = &firstDestroyed;
    editor.open(&parent);
    editor.frameFlag = &secondDestroyed;
    editor.open(&parent);
    EXPECT_TRUE(firstDestroyed);
    EXPECT_FALSE(secondDestroyed);
    EXPECT_TRUE(editor.isOpen());
    tick();
    EXPECT_EQ(Tarsel::IdleList::instance().nodeCount(), 1u);
    editor.close();
    EXPECT_TRUE(secondDestroyed);
}

// The holder thread takes the editor lock and keeps it until told to release. idle must give up at
// once while the lock is taken, skipping both drawing and idleHook. If idle waited for the lock
// instead, release would never be set and the test would hang.
TEST_F(EditorWithFrame, IdleDrawsWhatChangedOnlyWhenTheLockIsFree)
{
    editor.open(&parent);
    editor.probe->updates.clear();
    editor.probe->setDirty(true);
    const int hooks = editor.idleHooks;

    std::atomic<bool> held{false}, release{false};
    std::thread holder(
        [&]
        {
            editor.lock();
            held = true;
            while (!release)
                std::this_thread::yield();
            editor.unlock();
        });
    // Waits until the lock is really held, so the first idle below cannot win the race for it.
    while (!held)
        std::this_thread::yield();
    editor.idle();
    EXPECT_TRUE(editor.probe->updates.empty());
    EXPECT_EQ(editor.idleHooks, hooks);
    release = true;
    holder.join();

    // With the lock free, the same idle draws the dirty probe once and calls idleHook once.
    editor.idle();
    EXPECT_EQ(editor.probe->updates.size(), 1u);
    EXPECT_EQ(editor.idleHooks, hooks + 1);
}

TEST_F(EditorWithFrame, APendingMessageShowsOnceASecondAfterOpen)
{
    // Collects the dialogs the editor shows, so the test can read their text and kind.
    Os::ScriptedDialogResponder script;
    editor.postMessage("Information", "100% done");
    editor.open(&parent);
    // The message was posted before open. After 999 ms it is still held back, and another 2 ms
    // (1001 ms since open) lets it through.
    clock.advance(999);
    editor.idle();
    EXPECT_TRUE(script.messages().empty());
    EXPECT_TRUE(editor.hasPendingMessage());
    clock.advance(2);
    editor.idle();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].text, "100% done");
    // The message is recorded with the kind Error, though it was posted with the title
    // "Information".
    EXPECT_EQ(script.messages()[0].kind, Os::MessageKind::Error);
    EXPECT_FALSE(editor.hasPendingMessage());
    // Showing the message cleared it, so a later idle shows nothing new.
    editor.idle();
    EXPECT_EQ(script.messages().size(), 1u);
}

TEST_F(EditorWithFrame, RedrawRectDrawsTheNormalisedAreaAtOnce)
{
    editor.open(&parent);
    editor.probe->updates.clear();
    const CRectangle reversed = rect(100, 50, 10, 5);
    // The rectangle (100, 50, 10, 5) has its corners swapped. redrawRect normalises it to (10, 5,
    // 100, 50) and draws at once, with no idle needed.
    editor.redrawRect(&reversed);
    ASSERT_EQ(editor.probe->updates.size(), 1u);
    EXPECT_TRUE(sameRect(editor.probe->updates[0], rect(10, 5, 100, 50)));
    // A null rectangle redraws the whole 300 by 200 frame.
    editor.redrawRect(nullptr);
    ASSERT_EQ(editor.probe->updates.size(), 2u);
    EXPECT_TRUE(sameRect(editor.probe->updates[1], rect(0, 0, 300, 200)));
}

TEST_F(EditorWithFrame, KeysAndTheWheelReachTheViewsOnlyWhileOpen)
{
    KeyStroke key;
    key.virtualKey = 11;
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onWheel(1.0f));
    editor.open(&parent);
    editor.probe->keyAnswer = 1;
    // The probe's key answer decides the result: 1 counts as handled and -1 as not.
    EXPECT_TRUE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onKeyUp(key)); // no focus view: releases reach nobody
    editor.probe->keyAnswer = -1;
    EXPECT_FALSE(editor.onKeyDown(key));

    // The platform frame of an opened editor is a headless frame. Moving its mouse to (40, 30)
    // sets the point at which the wheel is delivered.
    auto* window = static_cast<Vesk::CHeadlessFrame*>(editor.getFrame()->getPlatformFrame());
    window->mouseMoved(40, 30, 0);
    // Clears the log so that only the wheel event remains, not the events from the move.
    editor.log.clear();
    EXPECT_TRUE(editor.onWheel(-1.0f));
    EXPECT_EQ(editor.log.events, (std::vector<std::string>{"probe:wheel 40,30 -1.0"}));
}

TEST_F(EditorWithFrame, ViewsAreMadeFromInfoRecordsByKind)
{
    editor.open(&parent);
    struct Made : Vesk::Vesk_ObjectConstructorInfoBase
    {
        void create() override { view = new ProbeView(rect, "made", nullptr); }
    };
    Made made;
    made.rect = rect(1, 2, 3, 4);
    // With no container given, the view that the record's create() builds is added to the editor's
    // frame. The record's frame field is also set to that frame.
    editor.addViewFromInfo(&made, nullptr);
    ASSERT_NE(made.view, nullptr);
    EXPECT_EQ(made.frame, editor.getFrame());
    EXPECT_TRUE(editor.getFrame()->isChild(made.view));

    Vesk::Vesk_ObjectConstructorInfoBase unknown;
    unknown.kind = 108;
    // Kind 108 has no builder, so no view is made.
    editor.addViewFromInfo(&unknown, nullptr);
    EXPECT_EQ(unknown.view, nullptr);

    // A record whose view was made beforehand passes it through to the container.
    const CRectangle area = rect(0, 0, 50, 50);
    auto* panel = new Vesk::CViewContainer(&area, nullptr, nullptr);
    editor.getFrame()->addView(panel);
    Vesk::Vesk_ObjectConstructorInfoBase premade;
    auto* view = new ProbeView(rect(0, 0, 5, 5), "premade", nullptr);
    premade.view = view;
    // A record whose view already exists adds that same view to the container given.
    editor.addViewFromInfo(&premade, panel);
    EXPECT_EQ(premade.view, view);
    EXPECT_TRUE(panel->isChild(view));

    // Text displays come from the controls library's factory.
    Vesk::Vesk_ObjectConstructorInfoBase display;
    display.kind = 103;
    // Kind 103 makes nothing until a text display factory is installed. Once it is, the factory
    // builds the view from the record.
    editor.addViewFromInfo(&display, nullptr);
    EXPECT_EQ(display.view, nullptr);
    Vesk::setTextDisplayFactory([](Vesk::Vesk_ObjectConstructorInfoBase* info) -> Vesk::CView*
                                { return new ProbeView(info->rect, "display", nullptr); });
    editor.addViewFromInfo(&display, nullptr);
    EXPECT_NE(display.view, nullptr);
    Vesk::Vesk_ObjectConstructorInfoBase notADisplay;
    // Kind 102 does not use the text display factory, even while one is installed.
    notADisplay.kind = 102;
    editor.addViewFromInfo(&notADisplay, nullptr);
    EXPECT_EQ(notADisplay.view, nullptr);
    // The factory is a process-wide setting, so it is reset to keep later tests unaffected. A null
    // record is then passed to show it is tolerated.
    Vesk::setTextDisplayFactory(nullptr);
    editor.addViewFromInfo(nullptr, nullptr);
}

TEST_F(VeskaneEditorTest, DestroyingAnOpenEditorReleasesItsFrame)
{
    bool destroyed = false;
    {
        ProbeEditor editor;
        editor.frameFlag = &destroyed;
        int parent = 0;
        editor.open(&parent);
        EXPECT_FALSE(destroyed);
    }
    // Leaving the scope destroyed the open editor, and with it its frame and its idle-list node.
    EXPECT_TRUE(destroyed);
    tick();
    EXPECT_EQ(Tarsel::IdleList::instance().nodeCount(), 0u);
}

// A control's begin, perform and end edits reach the host through the frame, the editor and the
// plugin, in that order and with the parameter's index and normalised value.
TEST_F(EditorWithFrame, EditsOfControlsTravelThroughFrameAndEditorToTheHost)
{
    EventLog log;
    RecordingHost host(&log);
    SmallPlugin plugin(&host);
    ProbeEditor withPlugin(&plugin);
    withPlugin.open(&parent);
    Tarsel::ParameterProperty parameter;
    parameter.setIndex(5);
    auto* control = new ProbeControl(rect(0, 0, 10, 10));
    withPlugin.getFrame()->addView(control);
    control->setParameter(&parameter);
    control->beginEdit();
    parameter.setNormalizedValue(0.25f);
    control->performEdit();
    control->endEdit();
    EXPECT_EQ(log.events, (std::vector<std::string>{"host:begin 5", "host:automate 5 0.2500", "host:end 5"}));
    // The frame of an editor with a plugin answers the host tempo, here 128.
    EXPECT_FLOAT_EQ(withPlugin.getFrame()->getHostTempo(), 128.0f);
    // This editor is local, so the fixture's TearDown would not close it.
    withPlugin.close();
}
