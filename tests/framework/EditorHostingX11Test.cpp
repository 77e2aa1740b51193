// The host adapters show a real editor in a host's X11 window on a private X server: the VST 2
// open, idle and close requests, the VST 3 view attached to a host window with the host's run
// loop, and the AAX GUI object given the host's window. What the screen shows is compared with
// the editor's back buffer; real clicks reach the editor; editors close, open again and die with
// their plug-in while open.

#include <gtest/gtest.h>

#include "AaxHostEditor.h"
#include "AaxHostInstance.h"
#include "AaxTestModule.h"
#include "Vst2Fixtures.h"
#include "Vst3TestFixture.h"

#include "common/TestEditor.h"
#include "common/XvfbDisplay.h"
#include "framework/IdleList.h"
#include "framework/vst3/TarselVST3EditorView.h"
#include "gui/OSBitmap.h"
#include "platform/ManualTickClock.h"
#include "platform/os/UiTimers.h"
#include "platform/window/X11Connection.h"

#include <algorithm>
#include <memory>
#include <vector>

using testeditor::EditorPlugin;
using testeditor::TestEditor;

namespace
{

constexpr int kHostX = 60;
constexpr int kHostY = 50;
// Inside the editor's red patch.
constexpr int kButtonX = 60;
constexpr int kButtonY = 50;

Tarsel::TarselOS* makeEditorPlugin(Tarsel::TarselCallback* host, int32_t)
{
    return new EditorPlugin(host);
}

class EditorOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!x.running())
            GTEST_SKIP() << x.failure();
        host = x.createTopLevel(kHostX, kHostY, 320, 220);
    }
    void TearDown() override { Tarsel::IdleList::instance().stop(); }

    bool shows(TestEditor* editor)
    {
        if (!editor->getFrame())
            return false;
        const PixelBufferDesc pixels = editor->getFrame()->getBackBuffer()->describe();
        return x.windowShows(host, pixels.firstRow, int(pixels.width), int(pixels.height), pixels.stride);
    }
    // A press and release at window pixel (x, y) of the host window.
    void click(int wx, int wy)
    {
        x.movePointer(kHostX + wx, kHostY + wy);
        x.button(1, true);
        x.button(1, false);
    }
    // The host window holds nothing once the editor is gone.
    bool hostIsEmpty() { return x.childrenOf(host).empty(); }

    XvfbDisplay x;
    ManualTickClock clock{20000};
    Window host = 0;
};

} // namespace

TEST_F(EditorOnX, Vst2EditorOpensIdlesTakesClicksClosesAndOpensAgain)
{
    vst2test::ScriptedHost scripted;
    scripted.currentId = vst2test::kEffectId;
    Vst2::Effect* effect =
        createTarselVSTEffect(&vst2test::ScriptedHost::callback, vst2test::moduleList(), &makeEditorPlugin);
    ASSERT_NE(effect, nullptr);
    auto dispatch = [&](int32_t opcode, void* ptr = nullptr)
    { return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f); };
    auto* adapter = static_cast<TarselVST*>(Vst2::EffectInstance::fromEffect(effect));
    auto* editor = static_cast<TestEditor*>(adapter->getPlugin()->getEditor());
    // The host's idle calls, 10 ms apart.
    auto idle = [&]
    {
        clock.advance(10);
        dispatch(Vst2::effEditIdle);
    };

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(dispatch(Vst2::effEditOpen, reinterpret_cast<void*>(host)), 1);
        // One plain child of the editor's size in the host's window, the frame's window in it.
        const std::vector<Window> children = x.childrenOf(host);
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(editor->lastParent, reinterpret_cast<void*>(children[0]));
        XWindowAttributes attributes{};
        XGetWindowAttributes(x.display(), children[0], &attributes);
        EXPECT_EQ(attributes.width, testeditor::kWidth);
        EXPECT_EQ(attributes.height, testeditor::kHeight);
        EXPECT_EQ(x.childrenOf(children[0]).size(), 1u);
        EXPECT_TRUE(x.pumpUntil(idle, [&] { return shows(editor); })) << "round " << round;

        if (x.hasInput())
        {
            const int clicks = editor->clicks;
            click(kButtonX, kButtonY);
            EXPECT_TRUE(x.pumpUntil(idle, [&] { return editor->clicks == clicks + 1; }));
            // The idle list draws the new colour, and the window shows it.
            EXPECT_TRUE(x.pumpUntil(
                idle, [&] { return shows(editor) && editor->button->colour != testeditor::kButton; }));
            click(kButtonX, kButtonY);
            EXPECT_TRUE(x.pumpUntil(idle, [&] { return editor->clicks == clicks + 2; }));
        }

        dispatch(Vst2::effEditClose);
        EXPECT_FALSE(editor->isOpen());
        EXPECT_TRUE(hostIsEmpty());
    }
    EXPECT_EQ(editor->opens, 2);
    EXPECT_EQ(editor->closes, 2);

    // The host closes the plug-in with its editor open: the windows go with it.
    ASSERT_EQ(dispatch(Vst2::effEditOpen, reinterpret_cast<void*>(host)), 1);
    EXPECT_TRUE(x.pumpUntil(idle, [&] { return shows(editor); }));
    dispatch(Vst2::effClose);
    EXPECT_TRUE(hostIsEmpty());
    // Another plug-in's idle calls go on running the interface timers.
    for (int i = 0; i < 5; ++i)
    {
        clock.advance(10);
        Os::pumpUiTimers();
    }
}

TEST_F(EditorOnX, TwoVst2EditorsOpenAtOnceEachInItsOwnWindow)
{
    vst2test::ScriptedHost scripted;
    scripted.currentId = vst2test::kEffectId;
    const Window hosts[2] = {host, x.createTopLevel(400, 50, 320, 220)};
    Vst2::Effect* effects[2] = {};
    TestEditor* editors[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        effects[i] = createTarselVSTEffect(&vst2test::ScriptedHost::callback, vst2test::moduleList(),
                                           &makeEditorPlugin);
        ASSERT_NE(effects[i], nullptr);
        auto* adapter = static_cast<TarselVST*>(Vst2::EffectInstance::fromEffect(effects[i]));
        editors[i] = static_cast<TestEditor*>(adapter->getPlugin()->getEditor());
        ASSERT_EQ(
            effects[i]->dispatcher(effects[i], Vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(hosts[i]), 0),
            1);
    }
    auto idle = [&]
    {
        clock.advance(10);
        for (Vst2::Effect* effect : effects)
            effect->dispatcher(effect, Vst2::effEditIdle, 0, 0, nullptr, 0.0f);
    };
    auto shown = [&](int i)
    {
        const PixelBufferDesc pixels = editors[i]->getFrame()->getBackBuffer()->describe();
        return x.windowShows(hosts[i], pixels.firstRow, int(pixels.width), int(pixels.height), pixels.stride);
    };
    EXPECT_TRUE(x.pumpUntil(idle, [&] { return shown(0) && shown(1); }));
    EXPECT_NE(x.childrenOf(hosts[0]).at(0), x.childrenOf(hosts[1]).at(0));

    // The first closes; the second goes on taking clicks and drawing them.
    effects[0]->dispatcher(effects[0], Vst2::effClose, 0, 0, nullptr, 0.0f);
    effects[0] = nullptr;
    auto idleSecond = [&]
    {
        clock.advance(10);
        effects[1]->dispatcher(effects[1], Vst2::effEditIdle, 0, 0, nullptr, 0.0f);
    };
    if (x.hasInput())
    {
        x.movePointer(400 + kButtonX, 50 + kButtonY);
        x.button(1, true);
        x.button(1, false);
        EXPECT_TRUE(x.pumpUntil(idleSecond, [&] { return editors[1]->clicks == 1 && shown(1); }));
    }
    effects[1]->dispatcher(effects[1], Vst2::effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(EditorOnX, Vst2OpenRefusesAParentTheServerDoesNotKnow)
{
    vst2test::ScriptedHost scripted;
    scripted.currentId = vst2test::kEffectId;
    Vst2::Effect* effect =
        createTarselVSTEffect(&vst2test::ScriptedHost::callback, vst2test::moduleList(), &makeEditorPlugin);
    ASSERT_NE(effect, nullptr);
    auto* adapter = static_cast<TarselVST*>(Vst2::EffectInstance::fromEffect(effect));
    auto* editor = static_cast<TestEditor*>(adapter->getPlugin()->getEditor());
    // X resource ids never have their top three bits set.
    void* notAWindow = reinterpret_cast<void*>(uintptr_t(0xE0000001));
    EXPECT_EQ(effect->dispatcher(effect, Vst2::effEditOpen, 0, 0, notAWindow, 0.0f), 0);
    EXPECT_EQ(editor->opens, 0);
    EXPECT_FALSE(adapter->getEditorWindow()->isOpen());
    effect->dispatcher(effect, Vst2::effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(EditorOnX, Vst3ViewRunsOnTheHostsRunLoop)
{
    struct Case
    {
        const char* what;
        bool offersEventHandlers;
    };
    for (const Case c : {Case{"descriptor and timer", true}, Case{"timer only", false}})
    {
        SCOPED_TRACE(c.what);
        auto* component = new Tarsel_VST3(0, vst3test::effectEntry(), &makeEditorPlugin);
        ASSERT_EQ(component->initialize(nullptr), Vst3::kResultOk);
        auto* editor = static_cast<TestEditor*>(component->getPlugin()->getEditor());
        vst3test::RunLoopFrame frame;
        frame.offersEventHandlers = c.offersEventHandlers;
        auto turn = [&]
        {
            clock.advance(10);
            frame.turn();
        };

        Vst3::IPlugView* view = component->createView("editor");
        ASSERT_NE(view, nullptr);
        view->setFrame(&frame);
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_EQ(view->attached(reinterpret_cast<void*>(host), "X11EmbedWindowID"), Vst3::kResultOk);
            ASSERT_EQ(frame.timers.size(), 1u);
            EXPECT_EQ(frame.timers[0].interval, 10u);
            ASSERT_EQ(frame.handlers.size(), c.offersEventHandlers ? 1u : 0u);
            if (c.offersEventHandlers)
            {
                Os::X11Connection* connection = Os::X11Connection::acquireOpen();
                ASSERT_NE(connection, nullptr);
                EXPECT_EQ(frame.handlers[0].fd, connection->fd());
                connection->release();
            }
            EXPECT_TRUE(x.pumpUntil(turn, [&] { return shows(editor); }));
            if (c.offersEventHandlers)
            {
                // Something covers the editor and the server asks it to paint again: the
                // descriptor alone brings that request in.
                const Window window = x.childrenOf(host).at(0);
                GC gc = XCreateGC(x.display(), window, 0, nullptr);
                XFillRectangle(x.display(), window, gc, 0, 0, testeditor::kWidth, testeditor::kHeight);
                XFreeGC(x.display(), gc);
                XSync(x.display(), False);
                EXPECT_FALSE(shows(editor));
                XClearArea(x.display(), window, 0, 0, 0, 0, True);
                EXPECT_TRUE(x.pumpUntil([&] { frame.turn(false); }, [&] { return shows(editor); }));
            }
            if (x.hasInput())
            {
                const int clicks = editor->clicks;
                click(kButtonX, kButtonY);
                EXPECT_TRUE(x.pumpUntil(turn, [&] { return editor->clicks == clicks + 1; }));
                EXPECT_TRUE(x.pumpUntil(turn, [&] { return shows(editor); }));
            }
            EXPECT_EQ(view->removed(), Vst3::kResultOk);
            EXPECT_TRUE(frame.timers.empty());
            EXPECT_TRUE(frame.handlers.empty());
            EXPECT_TRUE(hostIsEmpty());
        }
        EXPECT_EQ(editor->opens, 2);
        EXPECT_EQ(editor->closes, 2);

        // The host terminates the plug-in with the view still attached, then releases the view.
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(host), "X11EmbedWindowID"), Vst3::kResultOk);
        EXPECT_TRUE(x.pumpUntil(turn, [&] { return shows(editor); }));
        component->terminate();
        EXPECT_TRUE(frame.timers.empty());
        EXPECT_TRUE(frame.handlers.empty());
        EXPECT_TRUE(hostIsEmpty());
        EXPECT_EQ(view->release(), 0u);
        EXPECT_EQ(frame.references, 1u);
        component->release();
    }
}

TEST_F(EditorOnX, AaxGuiShowsTheEditorInTheHostsWindow)
{
    aaxtest::resetModule();
    aaxtest::nextEditor = [](Tarsel::TarselOS* plugin) -> Tarsel::IPluginEditor*
    { return new TestEditor(plugin); };
    host::AaxRecordingCollection collection;
    aaxtest::describe(collection);
    host::AaxHostInstance instance(collection.getEffects()[0]);
    ASSERT_EQ(instance.initialize(), AAX_SUCCESS);
    auto* editor = static_cast<TestEditor*>(aaxtest::lastPlugin->getEditor());
    {
        host::AaxHostEditor gui(instance);
        auto wake = [&]
        {
            clock.advance(10);
            gui.timerWakeup();
        };
        gui.attach(reinterpret_cast<void*>(host));
        ASSERT_TRUE(editor->isOpen());
        // The first wake-up tells the host the size; the editor may show before it.
        wake();
        EXPECT_TRUE(x.pumpUntil(wake, [&] { return shows(editor); }));
        ASSERT_EQ(gui.getToldSizes().size(), 1u);
        EXPECT_EQ(gui.getToldSizes()[0].horz, float(testeditor::kWidth));
        if (x.hasInput())
        {
            click(kButtonX, kButtonY);
            EXPECT_TRUE(x.pumpUntil(wake, [&] { return editor->clicks == 1; }));
        }
    }
    EXPECT_FALSE(editor->isOpen());
    EXPECT_TRUE(hostIsEmpty());
}
