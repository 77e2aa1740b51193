// The VST 2 adapter's editor window: what the record claims, the editor requests of the
// dispatcher, keys, and idle calls that drive the editor. Without an X server the editor opens
// on the host's parent and its frame keeps the picture in memory.

#include "Vst2Fixtures.h"

#include "common/TestEditor.h"
#include "core/ScopedEnvironment.h"
#include "framework/IdleList.h"
#include "framework/vst2/TarselVST2Editor.h"
#include "gui/HeadlessFrame.h"
#include "platform/ManualTickClock.h"
#include "platform/os/UiTimers.h"

#include <gtest/gtest.h>

using namespace vst2test;
using testeditor::EditorPlugin;
using testeditor::TestEditor;

namespace
{

// The window id a host hands over; no X server is reachable in these tests.
void* const kParent = reinterpret_cast<void*>(uintptr_t(0x3200007));

// Its rectangle has fractional edges, 840.6 by 500.2, to show how the adapter turns them into
// whole pixels.
class FractionalEditor : public TestEditor
{
public:
    explicit FractionalEditor(Tarsel::TarselOS* plugin) : TestEditor(plugin)
    {
        rect_ = CRectangle{0.0, 0.0, 840.6, 500.2};
    }
};

class FractionalPlugin : public Tarsel::TarselOS
{
public:
    explicit FractionalPlugin(Tarsel::TarselCallback* host) : TarselOS(host)
    {
        // Sets the base's editor member directly, so the plug-in has an editor from construction
        // on.
        editor = new FractionalEditor(this);
    }
};

// Neither factory uses the int32_t argument.
Tarsel::TarselOS* makeEditorPlugin(Tarsel::TarselCallback* host, int32_t)
{
    return new EditorPlugin(host);
}

Tarsel::TarselOS* makeFractionalPlugin(Tarsel::TarselCallback* host, int32_t)
{
    return new FractionalPlugin(host);
}

struct EditorAdapter : ::testing::Test
{
    EditorAdapter()
    {
        // Unset before any plug-in opens, so each editor in these tests finds no display.
        display.unset("DISPLAY");
        // With the current id equal to kEffectId the effect itself is opened; one case sets 0
        // instead.
        vst2.host.currentId = kEffectId;
    }
    ~EditorAdapter() override
    {
        vst2.close();
        // Whatever the idle list still holds is dropped with the editors.
        Tarsel::IdleList::instance().stop();
    }
    Vst2::Effect* open(TarselVST::InstanceFactory factory = &makeEditorPlugin)
    {
        return vst2.open(moduleList(), factory);
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0)
    {
        return vst2.dispatch(opcode, index, value, ptr, opt);
    }
    TarselVST* adapter() { return vst2.adapter(); }
    TestEditor* editor() { return static_cast<TestEditor*>(adapter()->getPlugin()->getEditor()); }

    ScopedEnvironment display;
    // The idle list acts only once advance has moved this clock by kPeriodMs.
    ManualTickClock clock{5000};
    AdapterFixture vst2;
};

uint32_t backBufferPixel(TestEditor* editor, int x, int y)
{
    const PixelBufferDesc pixels = editor->getFrame()->getBackBuffer()->describe();
    uint32_t value = 0;
    // Rows are stride bytes apart and pixels are 4 bytes wide, so (60, 50) starts at 50 * stride +
    // 240.
    std::memcpy(&value, pixels.firstRow + y * pixels.stride + x * 4, 4);
    return value;
}

uint32_t bgra(CColorRGBA c)
{
    // Packs blue into the low byte and alpha into the high byte, which is what a 4-byte read of B,
    // G, R, A bytes gives on a little-endian machine.
    return uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16 | uint32_t(c.alpha) << 24;
}

} // namespace

TEST_F(EditorAdapter, TheRecordClaimsAnEditorExactlyWhenThePluginHasOne)
{
    struct Case
    {
        const char* what;
        TarselVST::InstanceFactory factory;
        int32_t currentId;
        bool claimed;
    };
    const Case cases[] = {
        {"a plug-in with an editor object", &makeEditorPlugin, kEffectId, true},
        {"a plug-in without one", &makeFakePlugin, kEffectId, false},
        {"the shell while a host scans it", &makeEditorPlugin, 0, false},
    };
    for (const Case& c : cases)
    {
        // Each case opens and closes its own effect, so no editor carries over between cases.
        vst2.host.currentId = c.currentId;
        ASSERT_NE(open(c.factory), nullptr) << c.what;
        EXPECT_EQ((vst2.effect->flags & Vst2::effFlagsHasEditor) != 0, c.claimed) << c.what;
        EXPECT_EQ(adapter()->getEditorWindow() != nullptr, c.claimed) << c.what;
        // Without an editor, every editor opcode answers 0.
        if (!c.claimed)
        {
            Vst2::Rect* rect = nullptr;
            EXPECT_EQ(dispatch(Vst2::effEditGetRect, 0, 0, &rect), 0) << c.what;
            EXPECT_EQ(dispatch(Vst2::effEditOpen, 0, 0, kParent), 0) << c.what;
            EXPECT_EQ(dispatch(Vst2::effEditKeyDown, 'a', 0, nullptr, 0), 0) << c.what;
        }
        vst2.close();
    }
}

TEST_F(EditorAdapter, TheHostGetsTheEditorRectangleCutToWholePixels)
{
    open(&makeFractionalPlugin);
    Vst2::Rect* rect = nullptr;
    // 840.6 becomes 840 and 500.2 becomes 500: the edges are cut, not rounded, since rounding
    // would give 841.
    ASSERT_EQ(dispatch(Vst2::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 500);
    EXPECT_EQ(rect->right, 840);
    // A null output pointer gets 0 and no rectangle.
    EXPECT_EQ(dispatch(Vst2::effEditGetRect, 0, 0, nullptr), 0);
}

TEST_F(EditorAdapter, OpenNeedsAParentAndCloseNeedsAnOpen)
{
    open();
    // A null parent is refused: nothing opens, and the close that follows is not counted.
    EXPECT_EQ(dispatch(Vst2::effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(editor()->opens, 0);
    EXPECT_FALSE(adapter()->getEditorWindow()->isOpen());
    dispatch(Vst2::effEditClose);
    EXPECT_EQ(editor()->closes, 0);

    ASSERT_EQ(dispatch(Vst2::effEditOpen, 0, 0, kParent), 1);
    EXPECT_TRUE(adapter()->getEditorWindow()->isOpen());
    EXPECT_TRUE(editor()->isOpen());
    // Without an X server the editor takes the host's window itself and draws in memory.
    EXPECT_EQ(editor()->lastParent, kParent);
    EXPECT_NE(dynamic_cast<Vesk::CHeadlessFrame*>(editor()->getFrame()->getPlatformFrame()), nullptr);
    // (60, 50) lies on the test editor's button and (5, 5) on its background, and both are already
    // drawn at open.
    EXPECT_EQ(backBufferPixel(editor(), 60, 50), bgra(testeditor::kButton));
    EXPECT_EQ(backBufferPixel(editor(), 5, 5), bgra(testeditor::kBackground));

    dispatch(Vst2::effEditClose);
    EXPECT_EQ(editor()->closes, 1);
    EXPECT_FALSE(editor()->isOpen());
    EXPECT_FALSE(adapter()->getEditorWindow()->isOpen());
    // A second close after the editor is shut leaves the count at 1.
    dispatch(Vst2::effEditClose);
    EXPECT_EQ(editor()->closes, 1);
}

TEST_F(EditorAdapter, ASecondOpenClosesTheFirst)
{
    open();
    ASSERT_EQ(dispatch(Vst2::effEditOpen, 0, 0, kParent), 1);
    // Opening again on the same parent closes the editor and reopens it, giving 2 opens and 1
    // close.
    ASSERT_EQ(dispatch(Vst2::effEditOpen, 0, 0, kParent), 1);
    EXPECT_EQ(editor()->opens, 2);
    EXPECT_EQ(editor()->closes, 1);
    EXPECT_TRUE(editor()->isOpen());
}

TEST_F(EditorAdapter, KeysReachTheEditorAsTheHostSentThem)
{
    open();
    ASSERT_EQ(dispatch(Vst2::effEditOpen, 0, 0, kParent), 1);
    // Character 0, left arrow (11), Shift.
    EXPECT_EQ(dispatch(Vst2::effEditKeyDown, 0, 11, nullptr, 1.0f), 0);
    // The key opcodes take the character as index, the virtual key as value and the modifiers in
    // opt. The answer is 0 while the editor refuses keys, yet each key is still delivered and
    // recorded.
    EXPECT_EQ(dispatch(Vst2::effEditKeyUp, 'q', 0, nullptr, 9.0f), 0);
    editor()->takesKeys = true;
    // Once takesKeys is set, the same opcode answers 1.
    EXPECT_EQ(dispatch(Vst2::effEditKeyDown, 'x', 0, nullptr, 0.0f), 1);
    // Modifiers outside a byte are no modifiers.
    EXPECT_EQ(dispatch(Vst2::effEditKeyDown, 0, 11, nullptr, 1e9f), 1);
    // All four keys reach the editor, whether accepted or not.
    ASSERT_EQ(editor()->keys.size(), 4u);
    const KeyStroke& first = editor()->keys[0];
    EXPECT_EQ(first.character, 0);
    EXPECT_EQ(first.virtualKey, 11);
    EXPECT_EQ(first.modifiers, 1);
    EXPECT_EQ(editor()->keys[1].character, 'q');
    EXPECT_EQ(editor()->keys[1].modifiers, 9);
    // The fourth key's 1e9 modifiers arrive as 0.
    EXPECT_EQ(editor()->keys[3].modifiers, 0);
    // The knob mode request is answered 0.
    EXPECT_EQ(dispatch(Vst2::effSetEditKnobMode, 0, 2), 0);
}

TEST_F(EditorAdapter, IdleCallsDriveTheEditorThroughTheInterfaceTimers)
{
    open();
    ASSERT_EQ(dispatch(Vst2::effEditOpen, 0, 0, kParent), 1);
    auto* window = static_cast<Vesk::CHeadlessFrame*>(editor()->getFrame()->getPlatformFrame());
    // A click recolours the patch; only the next idle draws it.
    EXPECT_EQ(window->mouseDown(60, 50, 2), 1);
    window->mouseUp(60, 50, 2);
    EXPECT_EQ(editor()->clicks, 1);
    EXPECT_EQ(backBufferPixel(editor(), 60, 50), bgra(testeditor::kButton));
    dispatch(Vst2::effEditIdle);
    // An idle call before the period has passed leaves the old colour.
    EXPECT_EQ(backBufferPixel(editor(), 60, 50), bgra(testeditor::kButton))
        << "the idle list's period has not passed";
    clock.advance(Tarsel::IdleList::kPeriodMs);
    dispatch(Vst2::effEditIdle);
    EXPECT_EQ(backBufferPixel(editor(), 60, 50), bgra(testeditor::kButtonClicked));
    window->paint();
    // After paint, the window's own pixels show the clicked colour too.
    EXPECT_EQ(window->pixel(60, 50), bgra(testeditor::kButtonClicked));
}

TEST_F(EditorAdapter, ClosingThePluginWithItsEditorOpenLeavesNothingBehind)
{
    open();
    ASSERT_EQ(dispatch(Vst2::effEditOpen, 0, 0, kParent), 1);
    // Opening the editor started the idle list's timer.
    EXPECT_TRUE(Tarsel::IdleList::instance().isTimerRunning());
    vst2.close();
    // The idle list drops the editor on its next tick and stops its timer on the one after.
    for (int tick = 0; tick < 3; ++tick)
    {
        clock.advance(Tarsel::IdleList::kPeriodMs);
        // Each round moves the clock one full period and then runs the interface timers with no
        // host idle call; three rounds cover the two ticks the list needs, with one to spare.
        Os::pumpUiTimers();
    }
    EXPECT_EQ(Tarsel::IdleList::instance().nodeCount(), 0u);
    EXPECT_FALSE(Tarsel::IdleList::instance().isTimerRunning());
}
