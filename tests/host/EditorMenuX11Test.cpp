// The built module's effect editors on a private X server, through the VST 2 entry as a host
// drives them: a menu opened by a click leaves the host's idle calls returning while it is open,
// the other editor keeps drawing, choices made with keys or the pointer apply afterwards, and a
// menu open when its editor closes or its plug-in goes takes nothing with it.

#include <gtest/gtest.h>

#include "HostRun.h"
#include "PluginModule.h"
#include "Vst2Instance.h"

#include "common/XvfbDisplay.h"
#include "core/ProgramsOnPath.h"
#include "editor/YUF_GQO_Editor.h"
#include "framework/TarselOS.h"
#include "framework/vst2/TarselVST.h"
#include "gui/controls/TextLabel.h"
#include "platform/vst2/Vst2Constants.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kEffect = Vst2::fourCharCode('O', 'K', 'D', 'L');
constexpr unsigned long kHostBackground = 0x203040;
// A generous bound for one idle call: the host's next frame, with room for a slow machine.
constexpr double kFrameMs = 250.0;

// Window pixels of the effect editor.
constexpr int kMemorySwitchX = 350, kMemorySwitchY = 20;
constexpr int kPresetNameX = 150, kPresetNameY = 20;
// Below the preset menu's top border: two commands, a separator, two commands, a separator.
constexpr int kFirstPresetRowTop = 2 + 20 * 2 + 8 + 20 * 2 + 8;
constexpr int kRowHeight = 20;
// The preset menu's second command.
constexpr int kSaveAsRowTop = 2 + 20;

std::filesystem::path presetFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return std::filesystem::path(data ? data : "") / "Orlesta" / "YUF Duckband";
}

std::vector<std::filesystem::path> presetFiles()
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(presetFolder(), error))
        if (entry.path().extension() == ".gqo")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct OpenEditor
{
    std::unique_ptr<host::Vst2Instance> plugin;
    Window host = 0;
    int x = 0;
    int y = 0;
};

class EditorMenusOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const std::string missing = x.inputMissing(); !missing.empty())
            GTEST_SKIP() << missing;
        std::string error;
        ASSERT_TRUE(module.open(modulePath(), &error)) << error;
        entry = reinterpret_cast<Vst2::EntryPoint>(module.symbol("VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override
    {
        for (OpenEditor& editor : editors)
            editor.plugin.reset();
        for (const std::filesystem::path& file : presetFiles())
            std::filesystem::remove(file);
    }

    // An effect with its editor open in a host window at (left, top) of the screen, drawn.
    OpenEditor& openEditor(int left, int top)
    {
        OpenEditor& editor = editors.emplace_back();
        std::string error;
        editor.plugin = host::Vst2Instance::open(entry, kEffect, {}, &error);
        EXPECT_NE(editor.plugin, nullptr) << error;
        Vst2::Rect* rect = nullptr;
        editor.plugin->dispatch(Vst2::effEditGetRect, 0, 0, &rect);
        EXPECT_NE(rect, nullptr);
        const int width = rect ? rect->right - rect->left : 400;
        const int height = rect ? rect->bottom - rect->top : 300;
        editor.host = x.createTopLevel(left, top, width, height);
        editor.x = left;
        editor.y = top;
        hosts.push_back(editor.host);
        EXPECT_EQ(editor.plugin->dispatch(Vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(editor.host)), 1);
        EXPECT_TRUE(pumpUntil([&] { return pixel(editor, 200, 300) != kHostBackground; }));
        return editor;
    }

    // The host's user-interface loop: one idle call to every open editor, each timed.
    void idle()
    {
        for (OpenEditor& editor : editors)
        {
            if (!editor.plugin)
                continue;
            const auto start = std::chrono::steady_clock::now();
            editor.plugin->dispatch(Vst2::effEditIdle);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longestIdleMs = std::max(longestIdleMs, ms);
        }
    }
    bool pumpUntil(const std::function<bool()>& done)
    {
        return x.pumpUntil([&] { idle(); }, done);
    }

    unsigned long pixel(const OpenEditor& editor, int wx, int wy)
    {
        XImage* shot = XGetImage(x.display(), editor.host, wx, wy, 1, 1, AllPlanes, ZPixmap);
        if (!shot)
            return 0;
        const unsigned long value = XGetPixel(shot, 0, 0) & 0xFFFFFF;
        XDestroyImage(shot);
        return value;
    }
    // The editor's top-left width x height as the screen shows it.
    std::vector<unsigned long> picture(const OpenEditor& editor, int width, int height)
    {
        std::vector<unsigned long> pixels;
        XImage* shot = XGetImage(x.display(), editor.host, 0, 0, unsigned(width), unsigned(height), AllPlanes,
                                 ZPixmap);
        if (!shot)
            return pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(XGetPixel(shot, column, row) & 0xFFFFFF);
        XDestroyImage(shot);
        return pixels;
    }
    // The windows on the screen that are no host's: the menus' panels.
    std::vector<Window> menuWindows()
    {
        std::vector<Window> found;
        for (Window window : x.childrenOf(x.root()))
        {
            XWindowAttributes attributes{};
            if (std::find(hosts.begin(), hosts.end(), window) == hosts.end() &&
                XGetWindowAttributes(x.display(), window, &attributes) && attributes.map_state == IsViewable)
                found.push_back(window);
        }
        return found;
    }
    bool hostIsEmpty(const OpenEditor& editor) { return x.childrenOf(editor.host).empty(); }
    // The effect editor's status line (the host is built from the module's sources).
    static std::string statusText(const OpenEditor& editor)
    {
        auto* adapter =
            static_cast<TarselVST*>(static_cast<Vst2::EffectInstance*>(editor.plugin->getEffect()->object));
        auto* object = static_cast<YUF_GQO_Editor*>(adapter->getPlugin()->getEditor());
        auto* frame = static_cast<CMyFrame*>(object->getFrame());
        const char* text = frame && frame->getStatusLabel() ? frame->getStatusLabel()->getText() : nullptr;
        return text ? text : "";
    }
    // Chooses the row of the open menu whose top lies rowTop pixels below the panel's.
    void chooseRow(int rowTop)
    {
        Window panel = menuWindows().front();
        Window child = 0;
        int left = 0, top = 0;
        XTranslateCoordinates(x.display(), panel, x.root(), 0, 0, &left, &top, &child);
        x.movePointer(left + 60, top + rowTop + kRowHeight / 2);
        x.button(1, true);
        x.button(1, false);
    }
    // The module's requests reach the server on a connection of its own: they are waited for,
    // with nothing pumped meanwhile.
    bool soonWithoutIdle(const std::function<bool()>& done)
    {
        return x.pumpUntil([] {}, done);
    }
    void click(const OpenEditor& editor, int wx, int wy, unsigned button)
    {
        x.movePointer(editor.x + wx, editor.y + wy);
        x.button(button, true);
        x.button(button, false);
    }
    // A click that opens a menu; true once its panel is on the screen.
    bool openMenu(const OpenEditor& editor, int wx, int wy, unsigned button)
    {
        click(editor, wx, wy, button);
        return pumpUntil([&] { return menuWindows().size() == 1; });
    }
    int32_t parameterIndex(host::Vst2Instance& plugin, const std::string& name)
    {
        const int32_t count = plugin.getEffect()->numParams;
        for (int32_t i = 0; i < count; ++i)
            if (plugin.parameterName(i) == name)
                return i;
        return -1;
    }
    // Moves a parameter of the editor's plug-in as a host's automation does, until the screen
    // shows the editor's top-left differently.
    bool redrawsAfterAChange(OpenEditor& editor)
    {
        const int32_t gain = parameterIndex(*editor.plugin, "Input Gain");
        EXPECT_GE(gain, 0);
        const std::vector<unsigned long> before = picture(editor, 300, 320);
        const float value = editor.plugin->getParameter(gain);
        editor.plugin->setParameter(gain, value > 0.5f ? 0.1f : 0.9f);
        return pumpUntil([&] { return picture(editor, 300, 320) != before; });
    }

    XvfbDisplay x;
    host::PluginModule module;
    Vst2::EntryPoint entry = nullptr;
    std::vector<OpenEditor> editors;
    std::vector<Window> hosts;
    double longestIdleMs = 0;
};

} // namespace

TEST_F(EditorMenusOnX, MenusLeaveTheHostRunningAndTheirChoicesApplyAfterwards)
{
    editors.reserve(2);
    OpenEditor& first = openEditor(0, 0);
    OpenEditor& second = openEditor(420, 250);

    // The memory switch's menu, chosen with the keys: the last entry restores the factory presets.
    ASSERT_TRUE(openMenu(first, kMemorySwitchX, kMemorySwitchY, 1));
    longestIdleMs = 0;
    for (int i = 0; i < 20; ++i)
        idle();
    EXPECT_LT(longestIdleMs, kFrameMs);
    EXPECT_EQ(menuWindows().size(), 1u) << "the menu is still open after the idle calls";
    EXPECT_TRUE(presetFiles().empty());
    x.tap(XK_Up);
    x.tap(XK_Return);
    EXPECT_TRUE(pumpUntil([&] { return menuWindows().empty(); }));
    EXPECT_TRUE(pumpUntil([&] { return presetFiles().size() == 32u; })) << presetFiles().size();

    // The preset menu: the host's loop goes on, and so does the other editor.
    ASSERT_TRUE(openMenu(first, kPresetNameX, kPresetNameY, 3));
    longestIdleMs = 0;
    EXPECT_TRUE(redrawsAfterAChange(second));
    EXPECT_LT(longestIdleMs, kFrameMs);
    ASSERT_EQ(menuWindows().size(), 1u);

    // The pointer chooses the fourth preset of the list.
    const std::string before = first.plugin->text(Vst2::effGetProgramName);
    const int row = 3;
    chooseRow(kFirstPresetRowTop + row * kRowHeight);
    EXPECT_TRUE(pumpUntil([&] { return menuWindows().empty(); }));
    EXPECT_TRUE(pumpUntil([&] { return first.plugin->text(Vst2::effGetProgramName) != before; }));
    const std::string chosen = first.plugin->text(Vst2::effGetProgramName);
    const std::string fourth = presetFiles().at(std::size_t(row)).stem().string();
    EXPECT_NE(fourth.find(chosen), std::string::npos) << chosen << " / " << fourth;
}

TEST_F(EditorMenusOnX, AMenuOpenWhenItsEditorClosesOrItsPlugInGoesTakesNothingWithIt)
{
    editors.reserve(2);
    OpenEditor& first = openEditor(0, 0);
    OpenEditor& second = openEditor(420, 250);
    const std::string name = first.plugin->text(Vst2::effGetProgramName);

    // The host closes the editor while the memory switch's menu is open.
    ASSERT_TRUE(openMenu(first, kMemorySwitchX, kMemorySwitchY, 1));
    first.plugin->dispatch(Vst2::effEditClose);
    EXPECT_TRUE(soonWithoutIdle([&] { return menuWindows().empty() && hostIsEmpty(first); }));
    // What would have chosen "Restore Factory Presets" now reaches no menu.
    x.tap(XK_Up);
    x.tap(XK_Return);
    for (int i = 0; i < 20; ++i)
        idle();
    EXPECT_TRUE(presetFiles().empty());
    EXPECT_EQ(first.plugin->text(Vst2::effGetProgramName), name);
    EXPECT_TRUE(redrawsAfterAChange(second));

    // Open again; the host destroys the plug-in while the preset menu is open.
    ASSERT_EQ(first.plugin->dispatch(Vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(first.host)), 1);
    ASSERT_TRUE(pumpUntil([&] { return pixel(first, 200, 300) != kHostBackground; }));
    ASSERT_TRUE(openMenu(first, kPresetNameX, kPresetNameY, 3));
    first.plugin.reset();
    EXPECT_TRUE(soonWithoutIdle([&] { return menuWindows().empty() && hostIsEmpty(first); }));
    x.tap(XK_Down);
    x.tap(XK_Return);
    EXPECT_TRUE(redrawsAfterAChange(second));
    // The pointer is free again: the other editor takes clicks.
    EXPECT_EQ(XGrabPointer(x.display(), x.root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              GrabSuccess);
    XUngrabPointer(x.display(), CurrentTime);
}

TEST_F(EditorMenusOnX, SaveAsWithoutADialogProgramSaysWhyOnTheStatusLineAndChangesNothing)
{
    // A desktop without zenity and kdialog: the PATH holds neither.
    ProgramsOnPath noPrograms({});

    OpenEditor& editor = openEditor(0, 0);
    std::vector<float> values;
    for (int32_t i = 0; i < editor.plugin->getEffect()->numParams; ++i)
        values.push_back(editor.plugin->getParameter(i));
    const std::vector<std::filesystem::path> files = presetFiles();
    const std::string program = editor.plugin->text(Vst2::effGetProgramName);

    ASSERT_TRUE(openMenu(editor, kPresetNameX, kPresetNameY, 3));
    testing::internal::CaptureStderr();
    chooseRow(kSaveAsRowTop);
    const bool told = pumpUntil([&] { return !statusText(editor).empty(); });
    // A few more turns: nothing that follows takes the text away.
    for (int i = 0; i < 10; ++i)
        idle();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(told);
    EXPECT_EQ(statusText(editor), "No file dialog: install zenity or kdialog");
    EXPECT_EQ(errors, "Save Preset as...: No file dialog: install zenity or kdialog\n");
    EXPECT_EQ(presetFiles(), files);
    EXPECT_EQ(editor.plugin->text(Vst2::effGetProgramName), program);
    for (int32_t i = 0; i < int32_t(values.size()); ++i)
        EXPECT_EQ(editor.plugin->getParameter(i), values[size_t(i)]) << editor.plugin->parameterName(i);
}
