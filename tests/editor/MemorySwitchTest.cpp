#include "editor/MemorySwitch.h"

#include "EditorTestSupport.h"
#include "core/TempFolder.h"

#include "editor/PresetFileActions.h"

#include <gtest/gtest.h>

#include <filesystem>

using MEMBUTTON::CMemorySwitch;

namespace
{
// Dialogs that only record what they are asked.
std::vector<std::string>* gDialogCalls = nullptr;

class RecordingDialogs : public IPresetFileActions
{
public:
    void loadPreset() override { gDialogCalls->push_back("load"); }
    void savePresetAs() override { gDialogCalls->push_back("save as"); }
    void importBank() override { gDialogCalls->push_back("import"); }
};

IPresetFileActions* makeRecordingDialogs(Vesk::CFrame*, CYUF_GQO*)
{
    return new RecordingDialogs;
}

class MemorySwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gDialogCalls = &dialogCalls;
        setPresetFileActionsMaker(&makeRecordingDialogs);
        fx.effect.setPresetFolder((folder.path() + "/").c_str());
        MEMBUTTON::GUIMemorySwitchInfo info;
        info.rect = rect(100, 10, 130, 30);
        info.effect = &fx.effect;
        info.frame = fx.window.frame;
        info.create();
        button = fx.window.add(static_cast<CMemorySwitch*>(info.view));
        setPresetFileActionsMaker(nullptr);
    }
    void TearDown() override { gDialogCalls = nullptr; }

    void choose(const char* title)
    {
        fx.window.window->setPopupScript(choosePath([this] { return button->getMenu(); }, {title}, &seen));
        EXPECT_EQ(fx.window.click(110, 20), kMouseEventHandledNoCapture);
    }

    ManualTickClock clock{1000};
    TempFolder folder;
    EffectWindow fx;
    CMemorySwitch* button = nullptr;
    std::vector<std::string> dialogCalls;
    std::vector<std::vector<std::string>> seen;
};
} // namespace

TEST_F(MemorySwitchTest, TheMenuOffersTheFileDialogsAndThePresetCommands)
{
    choose("Load Preset...");
    choose("Save Preset as...");
    choose("Import Bank file...");
    EXPECT_EQ(dialogCalls, (std::vector<std::string>{"load", "save as", "import"}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0],
              (std::vector<std::string>{"Load Preset...", "Save Preset as...", "-", "Import Bank file...",
                                        "-", "Init Preset", "Restore Factory Presets"}));
}

TEST_F(MemorySwitchTest, InitPresetResetsTheProgram)
{
    fx.effect.setProgramName("Mine");
    fx.parameter(kParamStrength)->setValue(0.11f);
    choose("Init Preset");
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
    EXPECT_EQ(files, 32u);
    EXPECT_TRUE(dialogCalls.empty());
}

TEST_F(MemorySwitchTest, ACancelledMenuRunsNothingAndTheGlowFadesOut)
{
    fx.window.idle();
    fx.window.window->setPopupScript(
        [this](Vesk::CPopupMenuSession&)
        {
            // While the menu is open the switch is pressed and glows.
            EXPECT_TRUE(button->isPressed());
            clock.advance(60);
            fx.window.idle();
            EXPECT_FLOAT_EQ(button->getGlow(), 120.0f);
        });
    fx.parameter(kParamStrength)->setValue(0.11f);
    EXPECT_EQ(fx.window.click(110, 20), kMouseEventHandledNoCapture);
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(dialogCalls.empty());
    EXPECT_FLOAT_EQ(fx.parameter(kParamStrength)->getValue(), 0.11f);
    clock.advance(30);
    fx.window.idle();
    EXPECT_FLOAT_EQ(button->getGlow(), 60.0f);
    clock.advance(60);
    fx.window.idle();
    EXPECT_EQ(button->getGlow(), 0.0f);
}

TEST_F(MemorySwitchTest, ARightClickOpensNothingButIsHandled)
{
    int popups = 0;
    fx.window.window->setPopupScript([&](Vesk::CPopupMenuSession&) { ++popups; });
    EXPECT_EQ(fx.window.click(110, 20, kMouseRight), kMouseEventHandledNoCapture);
    EXPECT_EQ(popups, 0);
}

TEST_F(MemorySwitchTest, WithoutInstalledDialogsTheFileEntriesDoNothing)
{
    MEMBUTTON::GUIMemorySwitchInfo info;
    info.rect = rect(200, 10, 230, 30);
    info.effect = &fx.effect;
    info.frame = fx.window.frame;
    info.create();
    auto* plain = fx.window.add(static_cast<CMemorySwitch*>(info.view));
    fx.window.window->setPopupScript(choosePath([plain] { return plain->getMenu(); }, {"Load Preset..."}));
    fx.window.click(210, 20);
    EXPECT_TRUE(dialogCalls.empty());
}
