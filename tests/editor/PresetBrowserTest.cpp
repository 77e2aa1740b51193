/*
 * Exercises the preset browser and its popup menu. The fixture gives the effect and the preset
 * store a temporary preset folder holding three top-level presets and groups A and B. It writes
 * each preset as a .gqo file, tags it with a strength taken from its name, then adds a
 * program-name text edit and the browser on top of it. The tests open the menu through a scripted
 * popup, click the browser's arrows and answer its questions through the scripted dialog
 * responder. They then check the loaded program name, the store's current index and the files left
 * on disk.
 */
#include "editor/PresetBrowser.h"

#include "EditorTestSupport.h"
#include "core/TempFolder.h"

#include "gui/controls/VeskTextEdit.h"
#include "platform/os/ScriptedDialogResponder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace
{
// The browser spans (300, 20) to (560, 40); its arrows stand 195 pixels in.
constexpr double kLeftArrowX = 503, kRightArrowX = 520, kDownArrowX = 536, kArrowY = 32;

class PresetBrowserTest : public ::testing::Test
{
protected:
    // The folder is set on both the effect and the store before any preset is written. The store
    // is rescanned only after every file exists so that it lists them all.
    void SetUp() override
    {
        root = folder.path() + "/presets/";
        fs::create_directories(root + "A");
        fs::create_directories(root + "B");
        fx.effect.setPresetFolder(root.c_str());
        store().setPresetFolder(root.c_str());
        // "01-Bass" and "Bass" both show as "Bass" in the menu, so the number prefix is not part
        // of the displayed name. Their different strengths, 0.07 and 0.04, still tell the two
        // files apart.
        for (const char* path : {"01-Bass", "Bass", "Lead", "A/Kick", "A/Snare", "B/Pad"})
            writePreset(path);
        store().rescan();

        const CRectangle editArea = rect(300, 20, 480, 40);
        nameEdit = fx.window.add(
            new Vesk::Vesk_TextEdit(&editArea, 0, nullptr, nullptr, 0, fx.effect.getProgramNameProperty()));
        CPresetBrowser::CInfo info;
        info.rect = rect(300, 20, 560, 40);
        info.effect = &fx.effect;
        info.ownerFrame = fx.window.frame;
        info.presets = &store();
        info.presetName = fx.effect.getProgramNameProperty();
        info.arrowOffsetX = 195;
        info.arrowOffsetY = 4;
        // The browser is given the text edit that the Rename Preset item opens for typing.
        info.nameEdit = nameEdit;
        info.create();
        browser = fx.window.add(static_cast<CPresetBrowser*>(info.view));
    }

    CPresetInterface& store() { return fx.effect.getPresetStore(); }
    // A preset file holding the current program under the relative name, strength marking it.
    void writePreset(const std::string& relative)
    {
        // The strength is one hundredth of the relative name's length; "A/Snare" has seven
        // characters, so its file stores 0.07.
        fx.parameter(kParamStrength)->setValue(0.01f * float(relative.size()));
        store().savePresetFile((root + relative + ".gqo").c_str());
    }
    // Rescans first, so files written, renamed or deleted since the last scan are found. Selecting
    // the preset loads it into the effect, which is how the tests read a file's stored strength
    // back.
    void select(const std::string& relative)
    {
        store().rescan();
        store().selectPreset(store().findIndexOfPath((root + relative + ".gqo").c_str()));
    }
    // Only regular files directly inside root + sub are listed, so the group folders A and B never
    // appear.
    std::set<std::string> files(const std::string& sub = "")
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root + sub))
            if (entry.is_regular_file())
                names.insert(entry.path().filename().string());
        return names;
    }
    // By default it right-clicks at x 400, inside the browser but left of its arrows.
    int openMenu(std::vector<std::string> path, int buttons = kMouseRight, double x = 400)
    {
        seen.clear();
        fx.window.window->setPopupScript(choosePath([this] { return browser->getMenu(); }, path, &seen));
        return fx.window.click(x, kArrowY, buttons);
    }
    std::string programName() { return fx.effect.getCurrentProgramName(); }

    TempFolder folder;
    std::string root;
    Os::ScriptedDialogResponder dialogs;
    EffectWindow fx;
    Vesk::Vesk_TextEdit* nameEdit = nullptr;
    CPresetBrowser* browser = nullptr;
    std::vector<std::vector<std::string>> seen;
};
} // namespace

// The top level is the two save items, a separator, Delete and Rename, a separator, then groups
// with " >" and the current group checked, then the loose presets. 01-Bass sorts before Bass, and
// index 6 is the first group.
TEST_F(PresetBrowserTest, TheMenuListsGroupsThenPresetsWithTheCurrentOneChecked)
{
    select("A/Snare");
    openMenu({"A"});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0],
              (std::vector<std::string>{"Save Preset", "Save Preset as..", "-", "Delete Preset",
                                        "Rename Preset", "-", "A [x] >", "B >", "Bass", "Bass", "Lead"}));
    EXPECT_EQ(seen[1], (std::vector<std::string>{"Kick", "Snare [x]"}));

    select("Lead");
    openMenu({});
    EXPECT_EQ(seen[0].back(), "Lead [x]");
    EXPECT_EQ(seen[0][6], "A >");
}

// With no current preset, Save, Delete and Rename are shown "[off]"; only Save as stays available.
TEST_F(PresetBrowserTest, WithoutACurrentPresetOnlySaveAsIsOffered)
{
    store().clearCurrentIndex();
    openMenu({});
    EXPECT_EQ(std::vector<std::string>(seen[0].begin(), seen[0].begin() + 6),
              (std::vector<std::string>{"Save Preset [off]", "Save Preset as..", "-", "Delete Preset [off]",
                                        "Rename Preset [off]", "-"}));
}

// The program name becomes the file's name without its group folder or extension.
TEST_F(PresetBrowserTest, ChoosingAPresetLoadsIt)
{
    openMenu({"B", "Pad"});
    EXPECT_EQ(programName(), "Pad");
    EXPECT_EQ(store().getCurrentIndex(), store().findIndexOfPath((root + "B/Pad.gqo").c_str()));
    openMenu({"Lead"});
    EXPECT_EQ(programName(), "Lead");
}

// Starting from Lead, two left clicks reach 01-Bass, whose program name is shown as "Bass". Three
// right clicks then go Bass, Lead, and wrap to Kick.
TEST_F(PresetBrowserTest, TheArrowsStepThroughThePresets)
{
    select("Lead");
    EXPECT_EQ(fx.window.click(kLeftArrowX, kArrowY), kMouseEventHandled);
    EXPECT_EQ(store().getPresetName(store().getCurrentIndex()), std::string("Bass"));
    fx.window.click(kLeftArrowX, kArrowY);
    EXPECT_EQ(store().getPresetName(store().getCurrentIndex()), std::string("01-Bass"));
    EXPECT_EQ(programName(), "Bass");
    fx.window.click(kRightArrowX, kArrowY);
    fx.window.click(kRightArrowX, kArrowY);
    fx.window.click(kRightArrowX, kArrowY);
    // Round from the last to the first: the groups come first.
    EXPECT_EQ(programName(), "Kick");
}

// A direct left mouse-down away from the arrows is refused without a popup. The down arrow and a
// right click each open the menu, and both report handled without capture, so two popups are
// counted.
TEST_F(PresetBrowserTest, LeftClicksOutsideTheArrowsAreNotTheBrowsers)
{
    int popups = 0;
    fx.window.window->setPopupScript([&](Vesk::CPopupMenuSession&) { ++popups; });
    CPoint2D where{400, kArrowY};
    int buttons = kMouseLeft;
    EXPECT_EQ(browser->onMouseDown(&where, &buttons), kMouseEventNotHandled);
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(fx.window.click(kDownArrowX, kArrowY), kMouseEventHandledNoCapture);
    EXPECT_EQ(fx.window.click(400, kArrowY, kMouseRight), kMouseEventHandledNoCapture);
    EXPECT_EQ(popups, 2);
}

// The file already exists, so Save asks with the "Preset Exists" caption. Yes writes 0.77 into
// Lead.gqo, and reloading proves it after the strength is changed to 0.1. No leaves the file
// holding 0.77.
TEST_F(PresetBrowserTest, SavePresetAsksAndWritesTheCurrentPresetsFile)
{
    select("Lead");
    fx.parameter(kParamStrength)->setValue(0.77f);
    dialogs.queueAnswer(Os::DialogAnswer::Yes);
    openMenu({"Save Preset"});
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].caption, "Preset Exists");
    fx.parameter(kParamStrength)->setValue(0.1f);
    select("Lead");
    EXPECT_FLOAT_EQ(fx.parameter(kParamStrength)->getValue(), 0.77f);

    // Answering No keeps the file as it was.
    fx.parameter(kParamStrength)->setValue(0.33f);
    dialogs.queueAnswer(Os::DialogAnswer::No);
    openMenu({"Save Preset"});
    select("Lead");
    EXPECT_FLOAT_EQ(fx.parameter(kParamStrength)->getValue(), 0.77f);
}

// Choosing the current preset's name in another folder writes the current preset's own file after
// a Yes and leaves that other folder empty. A new name is saved at the chosen path with ".gqo"
// added, asks nothing, and becomes the current preset and program name. With no choice queued the
// dialog is cancelled and the folder's files stay the same.
TEST_F(PresetBrowserTest, SaveAsWithTheCurrentNameWritesTheCurrentFileElseTheChosenPath)
{
    const std::string elsewhere = folder.path() + "/elsewhere/";
    fs::create_directories(elsewhere);
    select("Lead");
    fx.parameter(kParamStrength)->setValue(0.66f);
    dialogs.queueChoice({elsewhere + "Lead"});
    dialogs.queueAnswer(Os::DialogAnswer::Yes);
    openMenu({"Save Preset as.."});
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].title, "Save Preset as...");
    EXPECT_EQ(dialogs.fileDialogs()[0].mode, Os::FileDialogMode::Save);
    ASSERT_EQ(dialogs.fileDialogs()[0].types.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].types[0].description, "Preset");
    EXPECT_EQ(dialogs.fileDialogs()[0].types[0].extensions, (std::vector<std::string>{"gqo"}));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fx.parameter(kParamStrength)->setValue(0.1f);
    select("Lead");
    EXPECT_FLOAT_EQ(fx.parameter(kParamStrength)->getValue(), 0.66f);

    // A new name: written where chosen, with the extension, without a question.
    dialogs.queueChoice({root + "Fresh"});
    openMenu({"Save Preset as.."});
    EXPECT_TRUE(files().count("Fresh.gqo"));
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(store().getPresetName(store().getCurrentIndex()), std::string("Fresh"));
    EXPECT_EQ(programName(), "Fresh");

    // A cancelled dialog saves nothing.
    const std::set<std::string> before = files();
    openMenu({"Save Preset as.."});
    EXPECT_EQ(files(), before);
}

// Rename opens the name edit and leaves a rename pending until text is typed. "Boom" then renames
// 01-Bass.gqo to 01-Boom.gqo, so the "01-" prefix survives. Once the rename is done, a name change
// caused by loading a preset touches no file.
TEST_F(PresetBrowserTest, RenameOpensTheNameAndTheTypedNameRenamesTheFileKeepingItsNumber)
{
    select("01-Bass");
    openMenu({"Rename Preset"});
    EXPECT_TRUE(browser->isRenamePending());
    ASSERT_NE(fx.window.window->activeTextEdit(), nullptr);
    EXPECT_TRUE(fx.window.type("Boom"));
    EXPECT_FALSE(browser->isRenamePending());
    EXPECT_EQ(files(), (std::set<std::string>{"01-Boom.gqo", "Bass.gqo", "Lead.gqo"}));

    // A later change of the name (a preset load) renames nothing.
    select("Lead");
    EXPECT_EQ(files(), (std::set<std::string>{"01-Boom.gqo", "Bass.gqo", "Lead.gqo"}));
}

// Yes to the delete question removes Bass.gqo, while No leaves Lead.gqo on disk.
TEST_F(PresetBrowserTest, DeleteAsksAndRemovesTheCurrentPreset)
{
    select("Bass");
    dialogs.queueAnswer(Os::DialogAnswer::Yes);
    openMenu({"Delete Preset"});
    EXPECT_EQ(files(), (std::set<std::string>{"01-Bass.gqo", "Lead.gqo"}));
    select("Lead");
    dialogs.queueAnswer(Os::DialogAnswer::No);
    openMenu({"Delete Preset"});
    EXPECT_EQ(files(), (std::set<std::string>{"01-Bass.gqo", "Lead.gqo"}));
}

// Once the program name no longer matches the loaded preset, opening the menu drops the current
// index to -1 and turns Save Preset off.
TEST_F(PresetBrowserTest, ARenamedProgramNoLongerCountsAsTheCurrentEntry)
{
    select("Lead");
    fx.effect.setProgramName("Something else");
    openMenu({});
    EXPECT_EQ(store().getCurrentIndex(), -1);
    EXPECT_EQ(seen[0][0], "Save Preset [off]");
}
