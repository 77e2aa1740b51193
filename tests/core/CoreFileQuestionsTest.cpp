/*
 * Tests the delete and overwrite confirmation dialogs through ScriptedDialogResponder, which hands
 * out queued answers and records each message's caption, text, kind and owner. Delete asks by the
 * file's base name, without folder or extension, and adds the full path on a new line when told to
 * show it.
 */
#include "CORE/CoreFileQuestions.h"

#include "TempFolder.h"
#include "platform/os/ScriptedDialogResponder.h"

#include <gtest/gtest.h>

namespace
{

using Os::DialogAnswer;

TEST(CoreFileQuestions, DeleteAsksByBaseName)
{
    struct Case
    {
        bool showPath;
        DialogAnswer answer;
        bool result;
        const char* text;
    };
    for (const Case& c : {Case{false, DialogAnswer::Yes, true, "Do you really want to delete \"Lead\" ?"},
                          Case{true, DialogAnswer::No, false,
                               "Do you really want to delete \"Lead\" ?\n(D:/Presets/Lead.fxp)"},
                          Case{false, DialogAnswer::None, false, "Do you really want to delete \"Lead\" ?"}})
    {
        Os::ScriptedDialogResponder script;
        script.queueAnswer(c.answer);
        // Only Yes confirms; No and a dialog closed with no answer both return false. A null
        // parent gives owner 0.
        EXPECT_EQ(CoreConfirmDelete("D:/Presets/Lead.fxp", c.showPath, nullptr), c.result);
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.messages()[0].caption, "Warning!");
        EXPECT_EQ(script.messages()[0].text, c.text);
        EXPECT_EQ(script.messages()[0].kind, Os::MessageKind::QuestionYesNo);
        EXPECT_EQ(script.messages()[0].owner, 0u);
    }
}

TEST(CoreFileQuestions, OverwriteAsksOnlyWhenTheFileExists)
{
    TempFolder folder;
    Os::ScriptedDialogResponder script;
    // A missing file needs no question and counts as confirmed.
    EXPECT_TRUE(CoreConfirmOverwrite((folder / "missing.gqo").c_str(), true, nullptr));
    EXPECT_TRUE(script.messages().empty());

    // A '%' in a name is shown as it stands.
    const std::string path = folder.writeFile("100% Bass.gqo", "x");
    script.queueAnswer(DialogAnswer::Yes);
    // The show-path flag also picks the wording: false asks about a preset, true about a file with
    // its path.
    EXPECT_TRUE(CoreConfirmOverwrite(path.c_str(), false, nullptr));
    script.queueAnswer(DialogAnswer::No);
    EXPECT_FALSE(CoreConfirmOverwrite(path.c_str(), true, nullptr));
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(script.messages()[0].caption, "Preset Exists");
    EXPECT_EQ(script.messages()[0].text, "Preset \"100% Bass\" already exists, overwrite?");
    EXPECT_EQ(script.messages()[1].caption, "Preset Exists");
    EXPECT_EQ(script.messages()[1].text, "File \"100% Bass\" alread Exists, overwrite ?\n(" + path + ")");
}

} // namespace
