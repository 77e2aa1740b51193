/*
 * Tests the preset list behind IPresetInterface against real files in a temporary folder:
 * scanning, ordering, walking with selectNext and selectPrevious, finding by path, and renaming
 * and deleting with their dialogs. RecordingPresetInterface supplies the file hooks. It logs every
 * load attempt, every name passed to presetSelected and every path offered to acceptsFile. Dialogs
 * go to a ScriptedDialogResponder, which answers from the queued answers and keeps the messages
 * shown. The helpers that keep a typed name inside its folder are tested on their own at the end.
 */
#include "gui/controls/preset/PresetFileName.h"
#include "gui/controls/preset/PresetInterface.h"

#include "core/TempFolder.h"
#include "platform/os/ScriptedDialogResponder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// A preset interface whose presets are ".gqo" files (extension compared without regard to
// case), recording what it is asked to load and which names it is told.
class RecordingPresetInterface : public Vesk::IPresetInterface
{
public:
    // setCurrentByPath appends the extension set here to a name given without one.
    RecordingPresetInterface() { setFileExtension(".gqo"); }

    // A file whose name holds "Damaged" is refused.
    bool loadPresetFile(const char* path) override
    {
        // Every attempt is logged, refused ones included, so tests can count loads apart from
        // successful selections.
        loaded.push_back(path);
        // Returning false for any path containing "Damaged" lets the tests check how a refused
        // load is handled.
        return std::string(path).find("Damaged") == std::string::npos;
    }
    void savePresetFile(const char*) override {}
    bool acceptsFile(const char* path) override
    {
        // Logs each offered path, so the scan test can check that hidden entries and deeper
        // folders are never offered.
        asked.push_back(path);
        const std::string text = path;
        // A name shorter than four characters cannot end in ".gqo".
        if (text.size() < 4)
            return false;
        std::string extension = text.substr(text.size() - 4);
        // Each byte is cast to unsigned char before std::tolower, because passing a negative char
        // value other than EOF to it is undefined.
        for (char& c : extension)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return extension == ".gqo";
    }
    // In these tests only the names of presets that loaded arrive here; a refused load passes no
    // name.
    void presetSelected(const char* name) override { selected.push_back(name); }

    // Names in list order, that is, in the order the interface sorted them.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < getPresetCount(); ++i)
            out.push_back(getPresetName(i));
        return out;
    }

    std::vector<std::string> loaded;
    std::vector<std::string> selected;
    std::vector<std::string> asked;
};

// A folder of `count` presets "P0" .. "P(count-1)", scanned, with `current` selected (unless -1)
// and the records cleared.
void fillFolder(const TempFolder& temp, RecordingPresetInterface& presets, int count, int current)
{
    // The files go straight into temp's top folder, so all presets are ungrouped; they sort P0, P1
    // and so on only while count stays below 11, since P10 would sort before P2.
    for (int i = 0; i < count; ++i)
        temp.writeFile("P" + std::to_string(i) + ".gqo");
    presets.setPresetFolder(temp.path().c_str());
    if (current >= 0)
        presets.selectPreset(current);
    // Clearing after the selection means each case records only what the action under test loads
    // and names.
    presets.loaded.clear();
    presets.selected.clear();
}

class PresetInterface : public ::testing::Test
{
protected:
    // The trailing slash matters, because paths are built as folder() plus a name; getPresetFolder
    // also reports the folder with one.
    std::string folder() const { return temp_ / "presets/"; }
    // A folder of n presets "P0" .. "P(n-1)" (sorted in that order), scanned.
    void makePresets(int n)
    {
        for (int i = 0; i < n; ++i)
            temp_.writeFile("presets/P" + std::to_string(i) + ".gqo", "x");
        presets_.setPresetFolder(folder().c_str());
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(temp_ / relative); }

    TempFolder temp_;
    RecordingPresetInterface presets_;
};

TEST_F(PresetInterface, MissingFolderIsCreatedAndListsNothing)
{
    // Neither level exists yet; setting the folder creates both and stores the path with a
    // trailing slash.
    presets_.setPresetFolder((temp_ / "a/b/presets").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(temp_ / "a/b/presets"));
    EXPECT_STREQ(presets_.getPresetFolder(), (temp_ / "a/b/presets/").c_str());
    EXPECT_EQ(presets_.getPresetCount(), 0);
    // Walking an empty list loads nothing and leaves the current index at -1.
    presets_.selectNext();
    presets_.selectPrevious();
    EXPECT_TRUE(presets_.loaded.empty());
    EXPECT_EQ(presets_.getCurrentIndex(), -1);
}

TEST_F(PresetInterface, ScanListsTopFolderAndOneLevelOfGroups)
{
    temp_.writeFile("presets/Beta.gqo");
    temp_.writeFile("presets/alpha.GQO");
    temp_.writeFile("presets/notes.txt");
    temp_.writeFile("presets/.hidden.gqo");
    temp_.writeFile("presets/Bass/Sub.gqo");
    temp_.writeFile("presets/Bass/Deep/TooDeep.gqo");
    temp_.writeFile("presets/Arp/Pluck.gqo");
    temp_.writeFile("presets/.cache/Hidden.gqo");
    // Only ".gqo" files count, matched without regard to case; names starting with a dot, the
    // dotted folder and files two folders down are all skipped, which leaves four presets.
    presets_.setPresetFolder(folder().c_str());

    ASSERT_EQ(presets_.getPresetCount(), 4);
    // Grouped presets come before ungrouped ones; "alpha" precedes "Beta" because case is ignored.
    EXPECT_EQ(presets_.names(), (std::vector<std::string>{"Pluck", "Sub", "alpha", "Beta"}));
    const std::vector<std::string> groups{"Arp", "Bass", "", ""};
    // getPresetValue gives 1 for a preset inside a group folder and 0 for one at the top.
    const std::vector<int> inGroup{1, 1, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(presets_.getPresetGroup(i), groups[size_t(i)].c_str()) << i;
        EXPECT_EQ(presets_.getPresetValue(i), inGroup[size_t(i)]) << i;
    }
    EXPECT_EQ(std::string(presets_.getPresetFilePath(1)), folder() + "Bass/Sub.gqo");
    // The stored path keeps the file's own spelling of the extension.
    EXPECT_EQ(std::string(presets_.getPresetFilePath(2)), folder() + "alpha.GQO");
    // Only the candidates are asked about: neither hidden entries nor deeper folders.
    for (const std::string& asked : presets_.asked)
    {
        EXPECT_EQ(asked.find("hidden"), std::string::npos) << asked;
        EXPECT_EQ(asked.find("Deep"), std::string::npos) << asked;
    }
}

TEST_F(PresetInterface, OutOfRangeAnswers)
{
    makePresets(2);
    // -1, one past the end and far beyond all give the same fallback answers, and selecting them
    // loads nothing.
    for (int index : {-1, 2, 100})
    {
        EXPECT_STREQ(presets_.getPresetName(index), "Init");
        EXPECT_EQ(presets_.getPresetFilePath(index), nullptr);
        EXPECT_EQ(presets_.getPresetGroup(index), nullptr);
        EXPECT_EQ(presets_.getPresetValue(index), 0);
        presets_.selectPreset(index);
    }
    EXPECT_TRUE(presets_.loaded.empty());
    // A null path matches no preset.
    EXPECT_EQ(presets_.findIndexOfPath(nullptr), -1);
}

TEST(PresetEntryOrder, GroupsFirstThenPathsWithoutCase)
{
    struct Case
    {
        Vesk::PresetFileEntry first;
        Vesk::PresetFileEntry second;
        bool firstBefore;
    };
    // The first field stays empty throughout, so only the group flag and the path decide the
    // order. A grouped entry comes first, paths compare without case, a prefix comes before the
    // longer path, and paths equal apart from case are not ordered before each other, as a strict
    // ordering for sorting requires.
    const std::vector<Case> cases{
        {{"", "/p/Zed.gqo", "G", true}, {"", "/p/alpha.gqo", "", false}, true},
        {{"", "/p/alpha.gqo", "", false}, {"", "/p/Beta.gqo", "", false}, true},
        {{"", "/p/BETA.gqo", "", false}, {"", "/p/alpha.gqo", "", false}, false},
        {{"", "/p/\xC3\xA9t\xC3\xA9.gqo", "", false}, {"", "/p/A.gqo", "", false}, true},
        {{"", "/p/ab", "", false}, {"", "/p/abc", "", false}, true},
        {{"", "/p/abc", "", false}, {"", "/p/ABC", "", false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vesk::comparePresetEntries(c.first, c.second), c.firstBefore)
            << c.first.filePath << " / " << c.second.filePath;
}

TEST_F(PresetInterface, WalkingWrapsAndLoads)
{
    struct Case
    {
        int count;
        int current; // -1: none; else selected first
        bool next;
        int expected; // -1: nothing loaded
    };
    // Each case is {count, current, next, expected}. A lone preset that is already current loads
    // nothing in either direction, while {3, 2, true, 0} and {3, 0, false, 2} wrap past the ends.
    const std::vector<Case> cases{
        {1, 0, true, -1},  {1, 0, false, -1}, {2, -1, true, 0}, {2, -1, false, 0},
        {3, -1, true, 0},  {3, -1, false, 2}, {3, 2, true, 0},  {3, 0, false, 2},
        {5, 3, true, 4},   {5, 3, false, 2},
    };
    for (const Case& c : cases)
    {
        // A fresh folder and interface for each case, so neither files nor records carry over.
        TempFolder temp;
        RecordingPresetInterface presets;
        fillFolder(temp, presets, c.count, c.current);
        c.next ? presets.selectNext() : presets.selectPrevious();
        const std::string label = std::to_string(c.count) + " from " + std::to_string(c.current);
        if (c.expected < 0)
        {
            EXPECT_TRUE(presets.loaded.empty()) << label;
            EXPECT_TRUE(presets.selected.empty()) << label;
            continue;
        }
        EXPECT_EQ(presets.getCurrentIndex(), c.expected) << label;
        ASSERT_EQ(presets.loaded.size(), 1u) << label;
        // The loaded entry is the full path: temp's folder joined with the file name.
        EXPECT_EQ(presets.loaded[0], temp / ("P" + std::to_string(c.expected) + ".gqo")) << label;
        // presetSelected receives the name without its extension.
        EXPECT_EQ(presets.selected, std::vector<std::string>{"P" + std::to_string(c.expected)}) << label;
    }
}

TEST_F(PresetInterface, ARefusedPresetBecomesCurrentButNamesNothing)
{
    temp_.writeFile("presets/A.gqo");
    // The space is part of the name, and "Damaged" makes loadPresetFile refuse this file.
    temp_.writeFile("presets/B Damaged.gqo");
    temp_.writeFile("presets/C.gqo");
    presets_.setPresetFolder(folder().c_str());
    presets_.selectPreset(0);
    presets_.selectNext();
    // The walk goes on past the refused file, whose name the plug-in never takes.
    EXPECT_EQ(presets_.getCurrentIndex(), 1);
    presets_.selectNext();
    EXPECT_EQ(presets_.getCurrentIndex(), 2);
    // Three loads (A, the refused B, then C), but only A and C were named.
    EXPECT_EQ(presets_.loaded.size(), 3u);
    EXPECT_EQ(presets_.selected, (std::vector<std::string>{"A", "C"}));
}

TEST_F(PresetInterface, CurrentByPathAppendsTheExtensionAndNeverLoads)
{
    makePresets(3);
    // A path without an extension is matched once ".gqo" is added.
    presets_.setCurrentByPath((folder() + "P1").c_str());
    EXPECT_EQ(presets_.getCurrentIndex(), 1);
    presets_.setCurrentByPath((folder() + "P2.gqo").c_str());
    EXPECT_EQ(presets_.getCurrentIndex(), 2);
    // A path to no preset and a null path both leave the current index at 2.
    presets_.setCurrentByPath((folder() + "Missing").c_str());
    presets_.setCurrentByPath(nullptr);
    EXPECT_EQ(presets_.getCurrentIndex(), 2);
    // Finding by path only moves the index; it loads nothing.
    EXPECT_TRUE(presets_.loaded.empty());
    presets_.clearCurrentIndex();
    EXPECT_EQ(presets_.getCurrentIndex(), -1);
}

TEST_F(PresetInterface, RenameKeepsTheOldExtensionAndSelectsTheFile)
{
    // Any dialog goes to script, and its empty message list at the end shows the rename raised
    // none.
    Os::ScriptedDialogResponder script;
    temp_.writeFile("presets/Old.GQO", "old");
    temp_.writeFile("presets/Zed.gqo");
    presets_.setPresetFolder(folder().c_str());
    // Old is index 0 because O sorts before Z. The new name keeps the old ".GQO" spelling and the
    // file's content, and the renamed preset becomes current without being loaded.
    presets_.renamePreset(0, "New");
    EXPECT_FALSE(exists("presets/Old.GQO"));
    EXPECT_EQ(TempFolder::readFile(temp_ / "presets/New.GQO"), "old");
    EXPECT_EQ(presets_.names(), (std::vector<std::string>{"New", "Zed"}));
    EXPECT_EQ(presets_.getCurrentIndex(), 0);
    EXPECT_TRUE(presets_.loaded.empty());
    EXPECT_TRUE(presets_.selected.empty());
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(PresetInterface, RenameNeverLeavesTheFolder)
{
    Os::ScriptedDialogResponder script;
    temp_.writeFile("presets/Bass/Kick.gqo", "kick");
    presets_.setPresetFolder(folder().c_str());
    struct Case
    {
        const char* typed;
        const char* file;
    };
    // Each typed name becomes a single file-name component inside Bass. Slashes, backslashes,
    // colons and the other characters in the last typed name become underscores, and so do dots at
    // the start and an empty name, while dots after another character stay. Each case renames the
    // file the previous case produced.
    const std::vector<Case> cases{
        {"../../Escaped", "___.._Escaped.gqo"},
        {"sub/dir\\name", "sub_dir_name.gqo"},
        {".hidden", "_hidden.gqo"},
        {"..", "__.gqo"},
        {"a:b*c?\"<>|\x01", "a_b_c______.gqo"},
        {"", "_.gqo"},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(presets_.getPresetCount(), 1) << c.typed;
        presets_.renamePreset(0, c.typed);
        EXPECT_TRUE(exists(std::string("presets/Bass/") + c.file)) << c.typed;
        EXPECT_EQ(presets_.getCurrentIndex(), 0) << c.typed;
    }
    // Nothing was ever written outside the group's folder.
    size_t files = 0;
    // Counting every regular file under the whole temporary folder shows that no case created a
    // second file anywhere.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(PresetInterface, RenameOntoAnExistingFileIsRefusedAndTold)
{
    Os::ScriptedDialogResponder script;
    // Ok answers the error message that the refused rename shows.
    script.queueAnswer(Os::DialogAnswer::Ok);
    temp_.writeFile("presets/A.gqo", "a");
    temp_.writeFile("presets/B.gqo", "b");
    presets_.setPresetFolder(folder().c_str());
    presets_.selectPreset(1);
    // Renaming A onto the existing B leaves both files and the current index untouched.
    presets_.renamePreset(0, "B");
    EXPECT_EQ(TempFolder::readFile(temp_ / "presets/A.gqo"), "a");
    EXPECT_EQ(TempFolder::readFile(temp_ / "presets/B.gqo"), "b");
    EXPECT_EQ(presets_.getCurrentIndex(), 1);
    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, Os::MessageKind::Error);
    // The message quotes the name that was typed.
    EXPECT_NE(messages[0].text.find("\"B\" already exists"), std::string::npos) << messages[0].text;
}

TEST_F(PresetInterface, FailedRenameChangesNothing)
{
    Os::ScriptedDialogResponder script;
    script.queueAnswer(Os::DialogAnswer::Ok);
    makePresets(2);
    presets_.selectPreset(1);
    // The file vanished behind the list's back.
    std::filesystem::remove(temp_ / "presets/P0.gqo");
    // The rename of the missing file fails; the list still counts 2 and index 1 stays current.
    presets_.renamePreset(0, "New");
    EXPECT_FALSE(exists("presets/New.gqo"));
    EXPECT_EQ(presets_.getPresetCount(), 2);
    EXPECT_EQ(presets_.getCurrentIndex(), 1);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_NE(script.messages()[0].text.find("could not be renamed"), std::string::npos);
}

TEST_F(PresetInterface, DeleteAsksByNameAndPath)
{
    Os::ScriptedDialogResponder script;
    // No declines the question, so P1 stays and nothing is loaded.
    script.queueAnswer(Os::DialogAnswer::No);
    makePresets(2);
    presets_.deletePreset(1);
    EXPECT_TRUE(exists("presets/P1.gqo"));
    EXPECT_TRUE(presets_.loaded.empty());
    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, Os::MessageKind::QuestionYesNo);
    EXPECT_EQ(messages[0].caption, "Warning!");
    // The question names the preset, then gives its full path in parentheses on a second line.
    EXPECT_EQ(messages[0].text, "Do you really want to delete \"P1\" ?\n(" + folder() + "P1.gqo)");
}

TEST_F(PresetInterface, DeleteSelectsTheOneBeforeTheOldCurrent)
{
    struct Case
    {
        int count;
        int current;
        int deleted;
        int expected; // -1: nothing loaded, list empty
    };
    // Each case is {count, current, deleted, expected}. The preset before the old current one is
    // loaded, clamped at 0: current 2 gives 1, and current 0 gives 0. With nothing current, index
    // 0 is loaded. Deleting the only preset leaves -1 and loads nothing.
    const std::vector<Case> cases{{6, 2, 5, 1}, {3, 0, 2, 0}, {3, -1, 1, 0}, {1, 0, 0, -1}};
    for (const Case& c : cases)
    {
        Os::ScriptedDialogResponder script;
        script.queueAnswer(Os::DialogAnswer::Yes);
        TempFolder temp;
        RecordingPresetInterface presets;
        fillFolder(temp, presets, c.count, c.current);
        presets.deletePreset(c.deleted);
        const std::string deleted = temp / ("P" + std::to_string(c.deleted) + ".gqo");
        EXPECT_FALSE(std::filesystem::exists(deleted));
        EXPECT_EQ(presets.getPresetCount(), c.count - 1);
        EXPECT_EQ(presets.getCurrentIndex(), c.expected);
        if (c.expected < 0)
        {
            EXPECT_TRUE(presets.loaded.empty());
            continue;
        }
        ASSERT_EQ(presets.loaded.size(), 1u);
        // The load is of whichever preset sits at the expected index after the list shrank.
        EXPECT_EQ(presets.loaded[0], presets.getPresetFilePath(c.expected));
    }
}

TEST_F(PresetInterface, FailedDeleteChangesNothingElse)
{
    Os::ScriptedDialogResponder script;
    script.queueAnswer(Os::DialogAnswer::Yes);
    // Yes confirms the deletion and Ok answers the error that follows, so two messages are
    // expected.
    script.queueAnswer(Os::DialogAnswer::Ok);
    makePresets(3);
    presets_.selectPreset(2);
    presets_.loaded.clear();
    // Removing the file beforehand makes the deletion fail.
    std::filesystem::remove(temp_ / "presets/P1.gqo");
    presets_.deletePreset(1);
    EXPECT_EQ(presets_.getCurrentIndex(), 2);
    EXPECT_EQ(presets_.getPresetCount(), 3);
    EXPECT_TRUE(presets_.loaded.empty());
    const auto messages = script.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].kind, Os::MessageKind::Error);
    EXPECT_NE(messages[1].text.find("could not be deleted"), std::string::npos);
}

TEST(PresetFileName, ComponentsStayInsideTheFolder)
{
    // Ordinary names pass unchanged, including non-ASCII letters and inner dots; null becomes "_",
    // and a name made only of dots becomes underscores.
    EXPECT_EQ(makePresetFileNameComponent("Kick Pump"), "Kick Pump");
    EXPECT_EQ(makePresetFileNameComponent("Grüße"), "Grüße");
    EXPECT_EQ(makePresetFileNameComponent(nullptr), "_");
    EXPECT_EQ(makePresetFileNameComponent("..."), "___");
    EXPECT_EQ(makePresetFileNameComponent("a..b"), "a..b");
    EXPECT_EQ(makePresetPathInFolder("/p/", "A", ".gqo"), "/p/A.gqo");
    // A folder without a trailing slash gets one added.
    EXPECT_EQ(makePresetPathInFolder("/p", "A", ".gqo"), "/p/A.gqo");
    // An empty result is the refusal: for "..", for a name that climbs out through "..", and for
    // an empty folder.
    EXPECT_EQ(makePresetPathInFolder("/p/", "..", ""), "");
    EXPECT_EQ(makePresetPathInFolder("/p/", "x/../../y", ".gqo"), "");
    EXPECT_EQ(makePresetPathInFolder("", "A", ".gqo"), "");
}

} // namespace
