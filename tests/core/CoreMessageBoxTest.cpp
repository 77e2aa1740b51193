/*
 * Tests CoreMessageBox and the helpers built on it. ScriptedDialogResponder records each message
 * shown and plays back queued answers; an answer of None, or no queued answer, stands for a box
 * that never came up. The frame-window lookup and the status-line sink are process-wide hooks, so
 * each test that sets one resets it to nullptr before it ends.
 */
#include "CORE/CoreMessageBox.h"

#include "platform/os/ScriptedDialogResponder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Os::DialogAnswer;
using Os::MessageKind;

namespace
{

TEST(CoreMessageBox, ResultsByKindAndAnswer)
{
    // An error box is true whatever the answer, a warning only on Ok, and a question only on Yes.
    const struct
    {
        CoreMessageBoxKind kind;
        DialogAnswer answer;
        MessageKind shown;
        bool result;
    } cases[] = {
        {kCoreMessageBoxError, DialogAnswer::Ok, MessageKind::Error, true},
        {kCoreMessageBoxError, DialogAnswer::None, MessageKind::Error, true}, // even when not shown
        {kCoreMessageBoxWarning, DialogAnswer::Ok, MessageKind::WarningOkCancel, true},
        {kCoreMessageBoxWarning, DialogAnswer::Cancel, MessageKind::WarningOkCancel, false},
        {kCoreMessageBoxWarning, DialogAnswer::None, MessageKind::WarningOkCancel, false},
        {kCoreMessageBoxQuestion, DialogAnswer::Yes, MessageKind::QuestionYesNo, true},
        {kCoreMessageBoxQuestion, DialogAnswer::No, MessageKind::QuestionYesNo, false},
        {kCoreMessageBoxQuestion, DialogAnswer::None, MessageKind::QuestionYesNo, false},
    };
    for (const auto& c : cases)
    {
        Os::ScriptedDialogResponder script;
        script.queueAnswer(c.answer);
        // The text is formatted printf-style and the owner handle is passed through unchanged.
        EXPECT_EQ(CoreMessageBox(0x400007, c.kind, "Caption", "Text %d", c.kind), c.result)
            << c.kind << " " << int(c.answer);
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.messages()[0].kind, c.shown);
        EXPECT_EQ(script.messages()[0].owner, 0x400007u);
        EXPECT_EQ(script.messages()[0].text, "Text " + std::to_string(c.kind));
    }
}

TEST(CoreMessageBox, UnknownKindShowsNothing)
{
    Os::ScriptedDialogResponder script;
    // Kinds outside the three known ones return false without showing anything.
    EXPECT_FALSE(CoreMessageBox(0, 3, "Caption", "Text"));
    EXPECT_FALSE(CoreMessageBox(0, -1, "Caption", "Text"));
    EXPECT_TRUE(script.messages().empty());
}

TEST(CoreMessageBox, TheSystemsOwnTextsArriveExactly)
{
    Os::ScriptedDialogResponder script;
    CoreShowError("Information", "You need to close and reopen the editor");
    script.queueAnswer(DialogAnswer::Yes);
    // The % inside the path argument stays literal, and the caption and text, spelling included,
    // reach the dialog exactly.
    EXPECT_TRUE(CoreAskYesNo("File Exists", "File %s allready exists, overwrite?", "/p/My 100% Preset.gqo"));
    script.queueAnswer(DialogAnswer::No);
    EXPECT_FALSE(CoreAskYesNo("File Exists", "File %s allready exists, overwrite?", "/p/a.gqo"));

    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_EQ(messages[0].caption, "Information");
    EXPECT_EQ(messages[0].text, "You need to close and reopen the editor");
    EXPECT_EQ(messages[0].owner, 0u);
    EXPECT_EQ(messages[1].kind, MessageKind::QuestionYesNo);
    EXPECT_EQ(messages[1].caption, "File Exists");
    EXPECT_EQ(messages[1].text, "File /p/My 100% Preset.gqo allready exists, overwrite?");
    EXPECT_EQ(messages[1].owner, 0u);
}

TEST(CoreMessageBox, AskYesNoIsFalseWhenNoBoxCanBeShown)
{
    Os::ScriptedDialogResponder script; // nothing queued: as if no box came up
    EXPECT_FALSE(CoreAskYesNo("Q", "Question"));
}

// Shifts the frame pointer by one so the owner shows the lookup was used: 0x1000 becomes 0x1001.
Os::NativeWindow windowOfFrame(Vesk::CFrame* frame)
{
    return reinterpret_cast<Os::NativeWindow>(frame) + 1;
}

TEST(CoreMessageBox, FrameBoxesAreOwnedByTheFramesWindow)
{
    Os::ScriptedDialogResponder script;
    auto* frame = reinterpret_cast<Vesk::CFrame*>(0x1000);
    // Before a lookup is installed the owner is 0. A null frame also gives 0 even with a lookup in
    // place.
    EXPECT_TRUE(CoreFrameMessageBox(frame, kCoreMessageBoxError, "Warning!", "no lookup yet"));
    CoreSetFrameWindowLookup(&windowOfFrame);
    EXPECT_TRUE(CoreFrameMessageBox(frame, kCoreMessageBoxError, "Warning!", "owned"));
    EXPECT_TRUE(CoreFrameMessageBox(nullptr, kCoreMessageBoxError, "Warning!", "no frame"));
    // The hook is reset so later tests start without it.
    CoreSetFrameWindowLookup(nullptr);
    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].owner, 0u);
    EXPECT_EQ(messages[1].owner, 0x1001u);
    EXPECT_EQ(messages[2].owner, 0u);
}

// Collects every text passed to the status-line sink, in call order.
std::vector<std::string> statusLineTexts;

void recordStatusText(Vesk::CFrame*, const char* text)
{
    statusLineTexts.push_back(text);
}

TEST(CoreMessageBox, ABoxThatCannotBeShownPutsItsTextInItsFramesStatusLine)
{
    Os::ScriptedDialogResponder script; // unqueued answers: no box came up
    auto* frame = reinterpret_cast<Vesk::CFrame*>(0x1000);
    statusLineTexts.clear();
    // This box is not shown and no sink is installed yet, so its text goes nowhere.
    EXPECT_FALSE(CoreFrameMessageBox(frame, kCoreMessageBoxQuestion, "Q", "before the sink %d", 1));
    CoreSetFrameStatusSink(&recordStatusText);
    // From here on, a box that is not shown sends its formatted text to its frame's sink, and an
    // error box still returns true. A null frame or a plain window handle reaches no sink.
    EXPECT_FALSE(CoreFrameMessageBox(frame, kCoreMessageBoxQuestion, "Preset Exists", "%s exists", "Kick"));
    EXPECT_TRUE(CoreFrameMessageBox(frame, kCoreMessageBoxError, "Load Preset", "damaged"));
    EXPECT_FALSE(CoreFrameMessageBox(nullptr, kCoreMessageBoxWarning, "W", "no frame"));
    EXPECT_FALSE(CoreMessageBox(0x2000, kCoreMessageBoxQuestion, "Q", "a window, no frame"));
    // A box that was shown and answered leaves the status line alone.
    script.queueAnswer(Os::DialogAnswer::No);
    EXPECT_FALSE(CoreFrameMessageBox(frame, kCoreMessageBoxQuestion, "Q", "answered"));
    CoreSetFrameStatusSink(nullptr);
    EXPECT_EQ(statusLineTexts, (std::vector<std::string>{"Kick exists", "damaged"}));
}

TEST(CoreMessageBox, LongTextsAreCutOutsideUtf8Sequences)
{
    Os::ScriptedDialogResponder script;
    const std::string plain(2000, 'a');
    // 254 single bytes, then a three-byte character that would straddle the 255-byte limit.
    const std::string straddling = std::string(254, 'b') + "€" + "tail";
    CoreShowError("E", "%s", plain.c_str());
    CoreMessageBox(0, kCoreMessageBoxError, "E", "%s", plain.c_str());
    CoreMessageBox(0, kCoreMessageBoxError, "E", "%s", straddling.c_str());
    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 3u);
    // CoreShowError keeps 1023 bytes, while CoreMessageBox keeps 255. The three-byte euro sign
    // would cross the limit, so it is dropped whole, leaving 254 bytes.
    EXPECT_EQ(messages[0].text, plain.substr(0, 1023));
    EXPECT_EQ(messages[1].text, plain.substr(0, 255));
    EXPECT_EQ(messages[2].text, std::string(254, 'b'));
}

} // namespace
