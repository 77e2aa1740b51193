/*
 * Tests the desktop dialog layer. DesktopDialogResponder builds zenity and kdialog argument
 * vectors for message and file dialogs and maps their exit statuses to answers. While a
 * ScriptedDialogResponder exists, Dialogs::showMessage and chooseFiles return its queued results
 * in order and it records each request. Without a display nothing is shown, and whyNoFileDialog
 * says whether the display or the dialog programs are missing. ScopedEnvironment and
 * ProgramsOnPath set up the environment for each case.
 */
#include "platform/os/Dialogs.h"
#include "platform/os/ScriptedDialogResponder.h"

#include "core/ProgramsOnPath.h"
#include "core/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


using namespace Os;
using Arguments = std::vector<std::string>;

namespace
{

TEST(Dialogs, ZenityMessagesAreArgumentVectorsWithMarkupOff)
{
    // Tags pass through literally because of --no-markup, while the single backslash in the text
    // comes out doubled in the argument.
    const MessageRequest error{MessageKind::Error, "Caption", "Text with <b>tags</b> and C:\\new", 0};
    EXPECT_EQ(DesktopDialogResponder::zenityMessage(error),
              (Arguments{"zenity", "--error", "--no-markup", "--title=Caption",
                         "--text=Text with <b>tags</b> and C:\\\\new"}));
    // The parent window 0x2a00001 appears in decimal as --attach=44040193, and the "-x" text stays
    // part of one "--text=" argument.
    const MessageRequest warning{MessageKind::WarningOkCancel, "W", "-x", 0x2a00001};
    EXPECT_EQ(DesktopDialogResponder::zenityMessage(warning),
              (Arguments{"zenity", "--question", "--ok-label=OK", "--cancel-label=Cancel", "--no-markup",
                         "--title=W", "--text=-x", "--attach=44040193"}));
    // Yes/No questions reuse zenity's question dialog with relabelled buttons, and a window of 0
    // adds no --attach.
    const MessageRequest question{MessageKind::QuestionYesNo, "File Exists", "Overwrite?", 0};
    EXPECT_EQ(DesktopDialogResponder::zenityMessage(question),
              (Arguments{"zenity", "--question", "--ok-label=Yes", "--cancel-label=No", "--no-markup",
                         "--title=File Exists", "--text=Overwrite?"}));
}

TEST(Dialogs, KdialogMessagesShowTheirTextLiterally)
{
    // kdialog gets the text wrapped in <qt>, with <, >, & and " escaped and the newline turned
    // into <br>; a non-zero window gives --attach after the title.
    const MessageRequest question{MessageKind::QuestionYesNo, "Q", "a<b> & \"c\"\nnext", 7};
    EXPECT_EQ(DesktopDialogResponder::kdialogMessage(question),
              (Arguments{"kdialog", "--title=Q", "--attach=7", "--yesno",
                         "<qt>a&lt;b&gt; &amp; &quot;c&quot;<br>next</qt>"}));
    const MessageRequest warning{MessageKind::WarningOkCancel, "W", "t", 0};
    // The OK/Cancel warning sets the continue button to "OK", and a window of 0 omits --attach.
    EXPECT_EQ(
        DesktopDialogResponder::kdialogMessage(warning),
        (Arguments{"kdialog", "--title=W", "--continue-label=OK", "--warningcontinuecancel", "<qt>t</qt>"}));
}

TEST(Dialogs, ExitStatusesMapToAnswers)
{
    const struct
    {
        MessageKind kind;
        int status;
        DialogAnswer answer;
    } cases[] = {
        {MessageKind::Error, 0, DialogAnswer::Ok},
        {MessageKind::Error, 1, DialogAnswer::Ok}, // closed: still acknowledged
        {MessageKind::Error, -1, DialogAnswer::None},
        {MessageKind::WarningOkCancel, 0, DialogAnswer::Ok},
        {MessageKind::WarningOkCancel, 1, DialogAnswer::Cancel},
        {MessageKind::WarningOkCancel, 2, DialogAnswer::Cancel},
        {MessageKind::WarningOkCancel, 255, DialogAnswer::None},
        {MessageKind::QuestionYesNo, 0, DialogAnswer::Yes},
        {MessageKind::QuestionYesNo, 1, DialogAnswer::No},
        {MessageKind::QuestionYesNo, 5, DialogAnswer::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopDialogResponder::answerFromExitStatus(c.kind, c.status), c.answer)
            << int(c.kind) << " " << c.status;
}

TEST(Dialogs, FileDialogArguments)
{
    FileDialogRequest open;
    open.mode = FileDialogMode::Open;
    open.title = "Load Preset";
    open.startFolder = "/home/u/presets";
    // Each type is a name plus extensions; "*" stays bare, while other extensions become "*.ext".
    open.types = {{"Sidechain Preset", {"gqo"}}, {"All Files", {"*"}}};
    // The start folder gets a trailing slash, and each type becomes its own --file-filter of the
    // form "name | patterns".
    EXPECT_EQ(DesktopDialogResponder::zenityFiles(open),
              (Arguments{"zenity", "--file-selection", "--title=Load Preset", "--filename=/home/u/presets/",
                         "--file-filter=Sidechain Preset | *.gqo", "--file-filter=All Files | *"}));
    EXPECT_EQ(DesktopDialogResponder::kdialogFiles(open),
              (Arguments{"kdialog", "--title=Load Preset", "--getopenfilename", "/home/u/presets/",
                         "*.gqo|Sidechain Preset\n*|All Files"}));

    // The copy keeps the folder; the empty title drops --title, the default name is appended to
    // the folder and several extensions are joined with spaces.
    FileDialogRequest save = open;
    save.mode = FileDialogMode::Save;
    save.title.clear();
    save.defaultName = "Init.gqo";
    save.types = {{"Presets", {"gqo", "fxb"}}};
    EXPECT_EQ(DesktopDialogResponder::zenityFiles(save),
              (Arguments{"zenity", "--file-selection", "--save", "--filename=/home/u/presets/Init.gqo",
                         "--file-filter=Presets | *.gqo *.fxb"}));

    FileDialogRequest folder;
    folder.mode = FileDialogMode::Folder;
    folder.title = "Select a folder";
    folder.startFolder = "/home/u/presets";
    folder.types = {{"ignored", {"gqo"}}};
    // Folder mode ignores the types and passes the folder without a trailing slash.
    EXPECT_EQ(DesktopDialogResponder::zenityFiles(folder),
              (Arguments{"zenity", "--file-selection", "--directory", "--title=Select a folder",
                         "--filename=/home/u/presets"}));
    EXPECT_EQ(DesktopDialogResponder::kdialogFiles(folder),
              (Arguments{"kdialog", "--title=Select a folder", "--getexistingdirectory", "/home/u/presets"}));
}

TEST(Dialogs, ScriptedResponderAnswersInOrderAndRecords)
{
    ScriptedDialogResponder script;
    // Answers and choices are consumed in queue order, one per dialog.
    script.queueAnswer(DialogAnswer::Yes);
    script.queueAnswer(DialogAnswer::Cancel);
    script.queueChoice({"/a.gqo"});
    EXPECT_EQ(Dialogs::showMessage({MessageKind::QuestionYesNo, "Q1", "first", 0}), DialogAnswer::Yes);
    EXPECT_EQ(Dialogs::showMessage({MessageKind::WarningOkCancel, "Q2", "second", 0}), DialogAnswer::Cancel);
    // Once the answer queue is empty, a message gets None but is still recorded, which makes three
    // messages.
    EXPECT_EQ(Dialogs::showMessage({MessageKind::Error, "E", "unscripted", 0}), DialogAnswer::None);
    FileDialogRequest request;
    request.title = "Load";
    EXPECT_EQ(Dialogs::chooseFiles(request), (Arguments{"/a.gqo"}));
    // The second file dialog finds no queued choice and gets an empty list, yet it is still
    // recorded, giving two file dialogs.
    EXPECT_TRUE(Dialogs::chooseFiles(request).empty());

    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].caption, "Q2");
    EXPECT_EQ(messages[1].text, "second");
    EXPECT_EQ(messages[1].kind, MessageKind::WarningOkCancel);
    ASSERT_EQ(script.fileDialogs().size(), 2u);
    EXPECT_EQ(script.fileDialogs()[0].title, "Load");
}

TEST(Dialogs, WithoutADisplayNothingIsShown)
{
    ScopedEnvironment environment;
    // Both display variables are removed so that neither X11 nor Wayland counts as available.
    environment.unset("DISPLAY");
    environment.unset("WAYLAND_DISPLAY");
    EXPECT_EQ(Dialogs::showMessage({MessageKind::QuestionYesNo, "Q", "asked without a display", 0}),
              DialogAnswer::None);
    // A default request is enough here, because the missing display stops the dialog before its
    // contents matter.
    EXPECT_TRUE(Dialogs::chooseFiles({}).empty());
}

TEST(Dialogs, FileDialogsTellWhyTheyCannotBeShown)
{
    struct Case
    {
        bool display;
        std::vector<std::string> programs;
        std::string why;
    };
    // A missing display is reported even when zenity is present; with a display, the reason is
    // empty once either program is available.
    const Case cases[] = {
        {false, {"zenity"}, "No file dialog: there is no display to show it on"},
        {true, {}, "No file dialog: install zenity or kdialog"},
        {true, {"zenity"}, ""},
        {true, {"kdialog"}, ""},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own program set and environment, so the cases do not affect one
        // another.
        ProgramsOnPath path(c.programs);
        ScopedEnvironment environment;
        environment.unset("WAYLAND_DISPLAY");
        if (c.display)
            environment.set("DISPLAY", ":99");
        else
            environment.unset("DISPLAY");
        EXPECT_EQ(Dialogs::whyNoFileDialog(), c.why) << c.display << " " << c.programs.size();
        // A script answers for itself: its dialogs can always be shown.
        ScriptedDialogResponder script;
        EXPECT_EQ(Dialogs::whyNoFileDialog(), "");
    }
}

} // namespace
