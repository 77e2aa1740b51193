// The VST 3 editor view: creation, attaching to a host window, keys, and the views that outlive
// their plug-in.

#include "framework/vst3/TarselVST3EditorView.h"

#include "Vst3TestFixture.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{

struct TarselVST3EditorView : ::testing::Test
{
    TarselVST3EditorView()
    {
        FakePlugin::withEditor = true;
        FakeEditor::opens = FakeEditor::closes = 0;
    }
    ~TarselVST3EditorView() override { FakePlugin::withEditor = false; }
};

void* const kWindow = reinterpret_cast<void*>(uintptr_t(0x4A00007));

} // namespace

TEST_F(TarselVST3EditorView, CreatedForTheEditorNameOnly)
{
    Component component(effectEntry());
    EXPECT_EQ(component->createView("Editor"), nullptr);
    EXPECT_EQ(component->createView(nullptr), nullptr);
    Vst3::IPlugView* view = component->createView("editor");
    ASSERT_NE(view, nullptr);
    Vst3::ViewRect rect{};
    ASSERT_EQ(view->getSize(&rect), Vst3::kResultOk);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 480);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), Vst3::kResultOk);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), Vst3::kResultFalse);
    EXPECT_EQ(view->canResize(), Vst3::kResultFalse);
    EXPECT_EQ(view->release(), 0u);

    FakePlugin::withEditor = false;
    Component bare(transmitterEntry());
    EXPECT_EQ(bare->createView("editor"), nullptr);
}

TEST_F(TarselVST3EditorView, OneViewShowsTheEditorAtATime)
{
    Component component(effectEntry());
    RunLoopFrame frame;
    Vst3::IPlugView* first = component->createView("editor");
    Vst3::IPlugView* second = component->createView("editor");
    first->setFrame(&frame);
    EXPECT_EQ(first->attached(kWindow, "HWND"), Vst3::kResultFalse);
    ASSERT_EQ(first->attached(kWindow, "X11EmbedWindowID"), Vst3::kResultOk);
    EXPECT_EQ(FakeEditor::opens, 1);
    EXPECT_EQ(FakeEditor::lastParent, kWindow);
    EXPECT_EQ(frame.timers.size(), 1u) << "the host's run loop drives the editor";
    EXPECT_EQ(first->attached(kWindow, "X11EmbedWindowID"), Vst3::kResultFalse);
    EXPECT_EQ(second->attached(kWindow, "X11EmbedWindowID"), Vst3::kResultFalse);
    EXPECT_EQ(FakeEditor::opens, 1);

    EXPECT_EQ(first->removed(), Vst3::kResultOk);
    EXPECT_EQ(FakeEditor::closes, 1);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_EQ(first->removed(), Vst3::kResultFalse);
    ASSERT_EQ(second->attached(kWindow, "X11EmbedWindowID"), Vst3::kResultOk);
    EXPECT_EQ(FakeEditor::opens, 2);

    // Releasing an attached view closes the editor first.
    EXPECT_EQ(second->release(), 0u);
    EXPECT_EQ(FakeEditor::closes, 2);
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(frame.references, 1u);
}

TEST_F(TarselVST3EditorView, KeysAndWheel)
{
    Component component(effectEntry());
    Vst3::IPlugView* view = component->createView("editor");
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), Vst3::kResultFalse) << "not attached";
    ASSERT_EQ(view->attached(kWindow, "X11EmbedWindowID"), Vst3::kResultOk);
    struct Case
    {
        char16_t key;
        int16_t code;
        int16_t modifiers;
        int32_t character;
        uint8_t virtualKey;
        uint8_t expectedModifiers;
    };
    const Case cases[] = {
        {0, 131, 1, '3', 131, 1},                                // a digit by key code, with Shift
        {u'a', 0, 0, 'a', 0, 0},     {u'\u00e9', 0, 0, 0, 0, 0}, // two UTF-8 bytes: no single character
        {u'x', 0, 4 | 1, 'x', 0, 9},                             // the host's Command is our Control
        {u'x', 0, 8 | 2, 'x', 0, 6},                             // the host's Control and Alt
        {0, 4, 0, 0, 4, 0},                                      // Return
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(view->onKeyDown(c.key, c.code, c.modifiers), Vst3::kResultOk);
        EXPECT_EQ(FakeEditor::lastKey.character, c.character) << int(c.key) << " " << c.code;
        EXPECT_EQ(FakeEditor::lastKey.virtualKey, c.virtualKey) << int(c.key) << " " << c.code;
        EXPECT_EQ(FakeEditor::lastKey.modifiers, c.expectedModifiers) << int(c.key) << " " << c.code;
    }
    FakeEditor::takesKeys = false;
    EXPECT_EQ(view->onKeyUp(u'a', 0, 0), Vst3::kResultFalse);
    FakeEditor::takesKeys = true;
    EXPECT_EQ(view->onWheel(1.0f), Vst3::kResultFalse);
    view->removed();
    view->release();
}

TEST_F(TarselVST3EditorView, ViewsOutlivingTheirPlugInTouchNothingFreed)
{
    Component component(effectEntry());
    RunLoopFrame frame;
    Vst3::IPlugView* open = component->createView("editor");
    Vst3::IPlugView* idle = component->createView("editor");
    open->setFrame(&frame);
    ASSERT_EQ(open->attached(kWindow, "X11EmbedWindowID"), Vst3::kResultOk);

    // The host terminates first: the editor closes with the plug-in still there.
    component->terminate();
    EXPECT_EQ(FakeEditor::closes, 1);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_EQ(open->removed(), Vst3::kResultFalse);
    EXPECT_EQ(open->onKeyDown(u'a', 0, 0), Vst3::kResultFalse);

    // A new plug-in after a new initialize is not shown through the old views.
    ASSERT_EQ(component->initialize(nullptr), Vst3::kResultOk);
    EXPECT_EQ(idle->attached(kWindow, "X11EmbedWindowID"), Vst3::kResultFalse);
    EXPECT_EQ(FakeEditor::opens, 1);
    EXPECT_EQ(open->release(), 0u);
    EXPECT_EQ(idle->release(), 0u);

    Vst3::IPlugView* fresh = component->createView("editor");
    EXPECT_EQ(fresh->attached(kWindow, "X11EmbedWindowID"), Vst3::kResultOk);
    fresh->removed();
    fresh->release();
}
