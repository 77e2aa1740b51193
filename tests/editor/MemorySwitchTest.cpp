/*
 * Checks the memory switch's popup menu: saving, loading and importing a bank through file
 * dialogs, resetting to the init preset, restoring the factory presets, a cancelled menu with its
 * glow, a right click, and the case where no dialog maker is installed. SetUp registers the
 * editors, which installs the preset file actions, points the preset folder at a temporary folder,
 * and places the switch at (100, 10) to (130, 30). choose() scripts the popup to pick one title,
 * records each menu shown in seen, and then clicks the switch. A scripted dialog responder answers
 * the file dialogs with queued choices and records every request.
 */
#include "editor/MemorySwitch.h"

#include "EditorTestSupport.h"
#include "core/TempFolder.h"

#include "editor/EditorRegistration.h"
#include "editor/PresetFileActions.h"

#include "platform/os/ScriptedDialogResponder.h"

#include <gtest/gtest.h>

#include <filesystem>

using MEMBUTTON::CMemorySwitch;

namespace
{
class MemorySwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The effect's preset file dialogs, as the module installs them.
        registerPluginEditors();
        // The folder path is given with a trailing slash.
        fx.effect.setPresetFolder((folder.path() + "/").c_str());
        MEMBUTTON::GUIMemorySwitchInfo info;
        info.rect = rect(100, 10, 130, 30);
        info.effect = &fx.effect;
        info.frame = fx.window.frame;
        info.create();
        button = fx.window.add(static_cast<CMemorySwitch*>(info.view));
    }

    void choose(const char* title)
    {
        // The menu is fetched through the lambda when the popup opens, not when the script is set.
        fx.window.window->setPopupScript(choosePath([this] { return button->getMenu(); }, {title}, &seen));
        // The whole menu, including its chosen action, runs within the click, which is handled
        // without capturing the mouse.
        EXPECT_EQ(fx.window.click(110, 20), kMouseEventHandledNoCapture);
    }

    // A manual clock starting at 1000 drives the switch's glow.
    ManualTickClock clock{1000};
    TempFolder folder;
    Os::ScriptedDialogResponder dialogs;
    EffectWindow fx;
    CMemorySwitch* button = nullptr;
    std::vector<std::vector<std::string>> seen;
};
} // namespace

TEST_F(MemorySwitchTest, TheMenuSavesAndLoadsPresetFilesThroughTheFileDialogs)
{
    const std::string path = folder.path() + "/Saved.gqo";
    fx.effect.setProgramName("Saved");
    fx.parameter(kParamStrength)->setValue(0.31f);
    // The name is queued without an extension, and the saved file gets ".gqo", as the check on
    // path shows.
    dialogs.queueChoice({folder.path() + "/Saved"});
    choose("Save Preset as...");
    ASSERT_EQ(seen.size(), 1u);
    // The menu has five entries and two "-" separators, in this order.
    EXPECT_EQ(seen[0],
              (std::vector<std::string>{"Load Preset...", "Save Preset as...", "-", "Import Bank file...",
                                        "-", "Init Preset", "Restore Factory Presets"}));
    ASSERT_TRUE(std::filesystem::exists(path));

    fx.parameter(kParamStrength)->setValue(0.9f);
    dialogs.queueChoice({path});
    choose("Load Preset...");
    EXPECT_FLOAT_EQ(fx.parameter(kParamStrength)->getValue(), 0.31f);

    // Nothing is queued for this dialog, yet it is still requested, as the third recorded dialog.
    choose("Import Bank file...");
    const std::vector<Os::FileDialogRequest> asked = dialogs.fileDialogs();
    // One save dialog, one open dialog and the bank import dialog were asked, in that order, and
    // the import's first file type takes only fxb.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].mode, Os::FileDialogMode::Save);
    EXPECT_EQ(asked[1].mode, Os::FileDialogMode::Open);
    EXPECT_EQ(asked[2].types[0].extensions, (std::vector<std::string>{"fxb"}));
}

TEST_F(MemorySwitchTest, InitPresetResetsTheProgram)
{
    fx.effect.setProgramName("Mine");
    fx.parameter(kParamStrength)->setValue(0.11f);
    choose("Init Preset");
    // The init preset sets the program name to "Init" and the parameter to its table default.
    EXPECT_STREQ(fx.effect.getCurrentProgramName(), "Init");
    EXPECT_FLOAT_EQ(fx.parameter(kParamStrength)->getValue(),
                    ParameterTable::getRow(kParamStrength)->defaultValue);
}

TEST_F(MemorySwitchTest, RestoreFactoryPresetsWritesThemIntoThePresetFolder)
{
    choose("Restore Factory Presets");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        files += entry.path().extension() == ".gqo" ? 1 : 0;
    // The factory presets give 32 .gqo files without asking for any dialog.
    EXPECT_EQ(files, 32u);
    EXPECT_TRUE(dialogs.fileDialogs().empty());
}

TEST_F(MemorySwitchTest, ACancelledMenuRunsNothingAndTheGlowFadesOut)
{
    fx.window.idle();
    // The script returns without choosing anything, so the menu closes as cancelled.
    fx.window.window->setPopupScript(
        [this](Vesk::CPopupMenuSession&)
        {
            // While the menu is open the switch is pressed and glows.
            EXPECT_TRUE(button->isPressed());
            clock.advance(60);
            fx.window.idle();
            // While the menu is open the glow rises 2 per tick, so 60 ticks give 120.
            EXPECT_FLOAT_EQ(button->getGlow(), 120.0f);
        });
    fx.parameter(kParamStrength)->setValue(0.11f);
    EXPECT_EQ(fx.window.click(110, 20), kMouseEventHandledNoCapture);
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(dialogs.fileDialogs().empty());
    EXPECT_FLOAT_EQ(fx.parameter(kParamStrength)->getValue(), 0.11f);
    clock.advance(30);
    fx.window.idle();
    // After the menu closes the glow falls 2 per tick: 30 ticks take 120 to 60, and 60 more take
    // it down to 0.
    EXPECT_FLOAT_EQ(button->getGlow(), 60.0f);
    clock.advance(60);
    fx.window.idle();
    EXPECT_EQ(button->getGlow(), 0.0f);
}

TEST_F(MemorySwitchTest, ARightClickOpensNothingButIsHandled)
{
    int popups = 0;
    // The popup counter stays at zero if no menu is opened.
    fx.window.window->setPopupScript([&](Vesk::CPopupMenuSession&) { ++popups; });
    EXPECT_EQ(fx.window.click(110, 20, kMouseRight), kMouseEventHandledNoCapture);
    EXPECT_EQ(popups, 0);
}

TEST_F(MemorySwitchTest, WithoutInstalledDialogsTheFileEntriesDoNothing)
{
    // The maker is cleared before the switch is created and installed again only afterwards, and
    // the switch created meanwhile still opens no dialog.
    setPresetFileActionsMaker(nullptr);
    MEMBUTTON::GUIMemorySwitchInfo info;
    info.rect = rect(200, 10, 230, 30);
    info.effect = &fx.effect;
    info.frame = fx.window.frame;
    info.create();
    registerPluginEditors();
    auto* plain = fx.window.add(static_cast<CMemorySwitch*>(info.view));
    fx.window.window->setPopupScript(choosePath([plain] { return plain->getMenu(); }, {"Load Preset..."}));
    fx.window.click(210, 20);
    EXPECT_TRUE(dialogs.fileDialogs().empty());
}
