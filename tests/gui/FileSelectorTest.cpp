/*
 * Tests CFileSelector against a scripted dialog responder that records every file dialog request
 * and answers it with the next queued choice, or cancels when none is queued. Each test sets the
 * selector up through prepare() and runs dialogs in some mode. It then compares getSelectedFiles()
 * with the recorded requests' start folder, mode, title, file types and multiSelect flag.
 */
#include "gui/controls/FileSelector.h"

#include "WidgetTestSupport.h"
#include "platform/os/ScriptedDialogResponder.h"

#include <gtest/gtest.h>

using namespace Vesk;

namespace
{
class FileSelectorTest : public ::testing::Test
{
protected:
    // Clears the file types and selected files, then sets a preset type, a catch-all type, a start
    // folder without always-use, and a title.
    void prepare(const char* start)
    {
        selector.clear();
        // The three-string form gives a type with the single extension "gqo", as the request
        // checks show.
        selector.addFileType(FileTypeFilter("Sidechain Preset", "gqo", "gqo"));
        selector.addFileType(FileTypeFilter("All Files", "*", "*"));
        selector.setInitialDirectory(start, false);
        selector.setTitle("Load Preset");
    }

    Os::ScriptedDialogResponder responder;
    WidgetFixture fixture;
    CFileSelector selector{fixture.frame};
};
} // namespace

TEST_F(FileSelectorTest, LaterDialogsStartInTheFolderOfTheFileChosenLast)
{
    prepare("/home/user/Presets/");
    responder.queueChoice({"/home/user/Presets/Drums/Kick.gqo"});
    // runDialog returns 1 when a choice was made.
    ASSERT_EQ(selector.runDialog(kFileSelectorOpen), 1);
    EXPECT_EQ(selector.getSelectedFiles(), std::vector<std::string>{"/home/user/Presets/Drums/Kick.gqo"});

    prepare("/home/user/Presets/"); // set again: the chosen folder still wins
    responder.queueChoice({"/home/user/Presets/Drums/Snare.gqo"});
    selector.runDialog(kFileSelectorOpen);

    const std::vector<Os::FileDialogRequest> dialogs = responder.fileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].startFolder, "/home/user/Presets/");
    // The second dialog opens in the folder of Kick.gqo, not in the folder just set again.
    EXPECT_EQ(dialogs[1].startFolder, "/home/user/Presets/Drums/");
    EXPECT_EQ(dialogs[0].mode, Os::FileDialogMode::Open);
    EXPECT_EQ(dialogs[0].title, "Load Preset");
    ASSERT_EQ(dialogs[0].types.size(), 2u);
    EXPECT_EQ(dialogs[0].types[0].description, "Sidechain Preset");
    EXPECT_EQ(dialogs[0].types[0].extensions, std::vector<std::string>{"gqo"});
    EXPECT_EQ(dialogs[0].types[1].extensions, std::vector<std::string>{"*"});
    // multiSelect stays off until setMultiSelect(true).
    EXPECT_FALSE(dialogs[0].multiSelect);
}

TEST_F(FileSelectorTest, AlwaysUseStartsEveryDialogInTheInitialFolder)
{
    prepare("/presets");
    // With always-use set, the chosen "/elsewhere" folder is ignored, and the later save dialog
    // also starts at "/presets".
    selector.setInitialDirectory("/presets", true);
    responder.queueChoice({"/elsewhere/a.gqo"});
    selector.runDialog(kFileSelectorOpen);
    selector.runDialog(kFileSelectorSave);
    const std::vector<Os::FileDialogRequest> dialogs = responder.fileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].startFolder, "/presets");
    EXPECT_EQ(dialogs[1].mode, Os::FileDialogMode::Save);
}

TEST_F(FileSelectorTest, CancelReturnsZeroWithNoResultsAndNoTitleMeansTheDialogsOwn)
{
    prepare("");
    // An empty title reaches the request as empty.
    selector.setTitle("");
    EXPECT_EQ(selector.runDialog(kFileSelectorSave), 0); // nothing queued: cancelled
    EXPECT_TRUE(selector.getSelectedFiles().empty());
    const std::vector<Os::FileDialogRequest> dialogs = responder.fileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "");
    EXPECT_EQ(dialogs[0].startFolder, ""); // no initial folder
    EXPECT_EQ(dialogs[0].mode, Os::FileDialogMode::Save);
}

TEST_F(FileSelectorTest, TheFolderChooserOpensOnTheInitialFolderAndDropsTheTrailingSeparator)
{
    prepare("/home/user/Presets/");
    responder.queueChoice({"/home/user/Music/"});
    ASSERT_EQ(selector.runDialog(kFileSelectorFolder), 1);
    // The trailing "/" is dropped from the chosen folder.
    EXPECT_EQ(selector.getSelectedFiles(), std::vector<std::string>{"/home/user/Music"});
    const Os::FileDialogRequest request = responder.fileDialogs().at(0);
    EXPECT_EQ(request.mode, Os::FileDialogMode::Folder);
    EXPECT_EQ(request.startFolder, "/home/user/Presets/");
    // Folder mode uses its own title in place of "Load Preset" and sends no file types.
    EXPECT_EQ(request.title, "Select a folder");
    EXPECT_TRUE(request.types.empty());
    // The chosen folder does not become the next start.
    responder.queueChoice({"/"});
    selector.runDialog(kFileSelectorFolder);
    // The root "/" comes back whole rather than as an empty string.
    EXPECT_EQ(selector.getSelectedFiles(), std::vector<std::string>{"/"});
    EXPECT_EQ(responder.fileDialogs().at(1).startFolder, "/home/user/Presets/");
}

TEST_F(FileSelectorTest, MultipleFilesOnlyWhenAskedAndATypeWithoutExtensionsFails)
{
    prepare("/p/");
    responder.queueChoice({"/p/a.gqo", "/p/b.gqo"});
    selector.runDialog(kFileSelectorOpen);
    // With two files chosen but multiSelect off, only the first is returned.
    EXPECT_EQ(selector.getSelectedFiles(), std::vector<std::string>{"/p/a.gqo"});
    selector.setMultiSelect(true);
    responder.queueChoice({"/p/a.gqo", "/p/b.gqo"});
    selector.runDialog(kFileSelectorOpen);
    EXPECT_EQ(selector.getSelectedFiles(), (std::vector<std::string>{"/p/a.gqo", "/p/b.gqo"}));
    EXPECT_TRUE(responder.fileDialogs().back().multiSelect);

    selector.clear();
    EXPECT_TRUE(selector.getSelectedFiles().empty());
    // A type with zero extensions and a null list makes runDialog return 0 before any dialog is
    // shown, as the unchanged request count confirms.
    selector.addFileType(FileTypeFilter("Nothing", 0, nullptr));
    EXPECT_EQ(selector.runDialog(kFileSelectorOpen), 0);
    EXPECT_EQ(responder.fileDialogs().size(), 2u); // no dialog shown
    const char* both[] = {"fxp", "fxb"};
    // The count-and-array form takes both extensions, and secondList holds the same list.
    const FileTypeFilter banks("Banks", 2, both);
    EXPECT_EQ(banks.extensions, (std::vector<std::string>{"fxp", "fxb"}));
    EXPECT_EQ(banks.secondList, banks.extensions);
}
