// The AAX GUI object: the editor opens in the host's window, the host learns its size once per
// opening, and timer wake-ups run the module's interface timers. No X server is reachable here,
// so the editor keeps its picture in memory.

#include "AaxHostEditor.h"
#include "AaxHostInstance.h"
#include "AaxTestModule.h"

#include "common/TestEditor.h"
#include "core/ScopedEnvironment.h"
#include "framework/IdleList.h"
#include "framework/aax/TarselAAXEditorWrapper.h"
#include "gui/HeadlessFrame.h"
#include "platform/ManualTickClock.h"
#include "platform/os/UiTimers.h"

#include <gtest/gtest.h>

#include <memory>

using host::AaxHostEditor;
using host::AaxHostInstance;
using testeditor::TestEditor;

namespace
{

// The host window handle passed to attach; the tests compare it with the parent the editor
// records.
void* const kParent = reinterpret_cast<void*>(uintptr_t(0x1400003));

class AaxEditor : public ::testing::Test
{
protected:
    AaxEditor()
    {
        // Unset before any instance exists, so every editor in these tests opens with no display.
        display.unset("DISPLAY");
        aaxtest::resetModule();
        // Each plug-in the module creates gets a TestEditor sized 800 by 600, the size the tests
        // later expect from viewSize and from the host size notices.
        aaxtest::nextEditor = [](Tarsel::TarselOS* plugin) -> Tarsel::IPluginEditor*
        {
            auto* editor = new TestEditor(plugin);
            editor->setSize(800, 600);
            return editor;
        };
        // describe fills the collection with the module's effects; start uses the first one.
        aaxtest::describe(collection);
    }
    ~AaxEditor() override
    {
        // The GUI object is built on the instance, so it is released first. Stopping the idle list
        // afterwards keeps this test's timers from firing in the next test.
        gui.reset();
        instance.reset();
        Tarsel::IdleList::instance().stop();
    }

    // The instance of the first effect, initialised unless told otherwise, and its GUI object.
    void start(bool initialise = true)
    {
        instance = std::make_unique<AaxHostInstance>(collection.getEffects()[0]);
        ASSERT_TRUE(instance->isCreated());
        if (initialise)
        {
            // An ASSERT inside this void helper returns only from start, so the test body goes on
            // and a failed start also shows up as later failures.
            ASSERT_EQ(instance->initialize(), AAX_SUCCESS);
        }
        gui = std::make_unique<AaxHostEditor>(*instance);
        ASSERT_TRUE(gui->isCreated());
    }
    TestEditor* editor() const
    {
        // Null before any plug-in exists or after a case clears lastPlugin.
        return aaxtest::lastPlugin ? static_cast<TestEditor*>(aaxtest::lastPlugin->getEditor()) : nullptr;
    }
    Tarsel_AAX_Editor_Wrapper* wrapper() const
    {
        return static_cast<Tarsel_AAX_Editor_Wrapper*>(gui->object());
    }

    ScopedEnvironment display;
    // A manual clock starting at 9000; the idle period passes only when a test calls advance.
    ManualTickClock clock{9000};
    host::AaxRecordingCollection collection;
    std::unique_ptr<AaxHostInstance> instance;
    std::unique_ptr<AaxHostEditor> gui;
};

} // namespace

TEST_F(AaxEditor, TheEditorOpensInTheHostsWindowAndTheHostLearnsItsSizeOnce)
{
    start();
    EXPECT_EQ(wrapper()->getPlugin(), aaxtest::lastPlugin);
    gui->attach(kParent);
    ASSERT_TRUE(editor()->isOpen());
    EXPECT_EQ(editor()->lastParent, kParent);
    const AAX_Point size = gui->viewSize();
    EXPECT_EQ(size.vert, 600.0f);
    EXPECT_EQ(size.horz, 800.0f);
    // Attaching sends no size notice. It waits for a timer wake-up, and the second wake-up adds
    // none.
    EXPECT_TRUE(gui->getToldSizes().empty());
    gui->timerWakeup();
    gui->timerWakeup();
    ASSERT_EQ(gui->getToldSizes().size(), 1u);
    EXPECT_EQ(gui->getToldSizes()[0].vert, 600.0f);
    EXPECT_EQ(gui->getToldSizes()[0].horz, 800.0f);
    EXPECT_EQ(gui->draw(), AAX_SUCCESS);
    EXPECT_EQ(editor()->opens, 1);

    // The host takes its window back and hands it over again: a new opening, a new size notice.
    gui->detach();
    EXPECT_FALSE(editor()->isOpen());
    EXPECT_EQ(editor()->closes, 1);
    // While detached a wake-up sends nothing, so the count stays at 1 until the next attach.
    gui->timerWakeup();
    EXPECT_EQ(gui->getToldSizes().size(), 1u);
    gui->attach(kParent);
    EXPECT_TRUE(editor()->isOpen());
    gui->timerWakeup();
    EXPECT_EQ(gui->getToldSizes().size(), 2u);
}

TEST_F(AaxEditor, NothingOpensWithoutAWindowAPluginOrAnEditor)
{
    struct Case
    {
        const char* what;
        bool initialise;
        bool withEditor;
        int32_t containerType;
    };
    const Case cases[] = {
        {"a container that is no native window", true, true, 1},
        {"a GUI object made before the plug-in", false, true, AAX_eViewContainer_Type_Window},
        {"a plug-in without an editor object", true, false, AAX_eViewContainer_Type_Window},
    };
    for (const Case& c : cases)
    {
        // The cleared factory stays cleared for the rest of the loop; this is the last case, so
        // the earlier ones still get editors.
        if (!c.withEditor)
            aaxtest::nextEditor = nullptr;
        // Cleared so that editor() reflects only the plug-in made in this case.
        aaxtest::lastPlugin = nullptr;
        start(c.initialise);
        // In the first case the container type is something other than
        // AAX_eViewContainer_Type_Window.
        gui->attach(kParent, c.containerType);
        EXPECT_EQ(wrapper()->getOpenEditor(), nullptr) << c.what;
        if (editor())
        {
            EXPECT_FALSE(editor()->isOpen()) << c.what;
        }
        const AAX_Point size = gui->viewSize();
        // -1 in both coordinates means viewSize left the point as it was.
        EXPECT_EQ(size.vert, -1.0f) << c.what << ": the point stays as it was";
        EXPECT_EQ(size.horz, -1.0f) << c.what;
        gui->timerWakeup();
        EXPECT_TRUE(gui->getToldSizes().empty()) << c.what;
        // Released in the fixture's order before the next case makes a fresh instance.
        gui.reset();
        instance.reset();
    }
}

TEST_F(AaxEditor, TimerWakeUpsIdleTheOpenEditor)
{
    start();
    gui->attach(kParent);
    auto* window = static_cast<Vesk::CHeadlessFrame*>(editor()->getFrame()->getPlatformFrame());
    window->mouseDown(50, 40, 2);
    window->mouseUp(50, 40, 2);
    EXPECT_EQ(editor()->clicks, 1);
    // The click leaves one dirty rectangle, which only an idle pass after kPeriodMs draws.
    EXPECT_EQ(editor()->getFrame()->getDirtyRectCount(), 1);
    clock.advance(Tarsel::IdleList::kPeriodMs);
    gui->timerWakeup();
    EXPECT_EQ(editor()->getFrame()->getDirtyRectCount(), 0) << "the idle list drew the click";
}

TEST_F(AaxEditor, ReleasingTheGuiObjectWithItsWindowClosesTheEditor)
{
    // A host that releases the object without taking its window back first.
    struct Window final : AAX_IViewContainer
    {
        int32_t GetType() override { return AAX_eViewContainer_Type_Window; }
        void* GetPtr() override { return kParent; }
        AAX_Result SetViewSize(AAX_Point&) override { return AAX_SUCCESS; }
    } window;
    start();
    AAX_IEffectGUI* object = createTarselAAXEditor();
    // The object is made directly instead of through AaxHostEditor, so the test controls the
    // container and the release.
    ASSERT_EQ(object->Initialize(instance->controller()), AAX_SUCCESS);
    object->SetViewContainer(&window);
    ASSERT_TRUE(editor()->isOpen());
    // Release returning 0 means the last reference is gone; the editor closes then, with no detach
    // first.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_FALSE(editor()->isOpen());
    EXPECT_EQ(editor()->closes, 1);
}
