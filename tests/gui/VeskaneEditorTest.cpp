#include "gui/VeskaneEditor.h"

#include "framework/IdleList.h"
#include "framework/TarselOS.h"
#include "platform/ManualTickClock.h"
#include "platform/os/UiTimers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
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
    void tick()
    {
        clock.advance(Tarsel::IdleList::kPeriodMs);
        Os::pumpUiTimers();
    }
    ManualTickClock clock{100};
};
} // namespace

TEST_F(VeskaneEditorTest, OpenIdlesOnceClosedThenJoinsTheIdleList)
{
    RecordingEditor editor;
    int parent = 0;
    EXPECT_FALSE(editor.isOpen());
    EXPECT_TRUE(editor.open(&parent));
    EXPECT_EQ(editor.openDuringIdle, (std::vector<bool>{false}));
    EXPECT_TRUE(editor.isOpen());
    EXPECT_EQ(editor.getOpenTime(), 100u);
    tick();
    tick();
    EXPECT_EQ(editor.openDuringIdle, (std::vector<bool>{false, true, true}));

    editor.close();
    EXPECT_FALSE(editor.isOpen());
    tick();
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
    EXPECT_EQ(Tarsel::IdleList::instance().nodeCount(), 0u);
}

TEST_F(VeskaneEditorTest, RectIsTheSizeAndKeysNeedAnOpenFrame)
{
    RecordingEditor editor;
    editor.setSize(800, 600);
    CRectangle* rect = nullptr;
    EXPECT_TRUE(editor.getRect(&rect));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->left, 0.0);
    EXPECT_EQ(rect->top, 0.0);
    EXPECT_EQ(rect->right, 800.0);
    EXPECT_EQ(rect->bottom, 600.0);

    KeyStroke key;
    key.virtualKey = 2;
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
    Tarsel::TarselOS plugin(&host);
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
    for (Tarsel::ParameterProperty* p : {&shown, &hidden})
    {
        editor.beginEdit(p);
        editor.performEdit(p);
        editor.endEdit(p);
    }
    EXPECT_EQ(host.calls, (std::vector<int>{3, 103, -3}));
}
