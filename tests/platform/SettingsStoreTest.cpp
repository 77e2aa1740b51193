/*
 * Tests SettingsStore, which reads and writes one user settings file and reads machine-wide values
 * from the first existing file in a list. Each test points the store at files in a TempFolder.
 * CapturedReports routes the store's problem reports into a vector so tests can check them. The
 * tests cover creating missing folders, leaving unreadable or oversized files untouched, keeping
 * the original of a damaged file before rewriting its good values, concurrent writers in several
 * processes and threads, and locating files through the XDG variables.
 */
#include "platform/os/SettingsStore.h"

#include "core/ScopedEnvironment.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using Os::SettingsHive;
using Os::SettingsStore;

namespace
{

// Lookups with this key must match sections written without the trailing backslash, as the
// machine-hive test shows.
const std::string kKey = "Software\\ORLESTA\\YUF Duckband\\";

// Reads in binary mode so sizes and contents compare byte for byte.
std::string readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Collects problem reports for one test.
class CapturedReports
{
public:
    // The reporter is static on SettingsStore, so the destructor clears it; otherwise a later test
    // would report into this destroyed vector.
    CapturedReports()
    {
        SettingsStore::setProblemReporter([this](const std::string& message)
                                          { messages.push_back(message); });
    }
    ~CapturedReports() { SettingsStore::setProblemReporter(nullptr); }
    std::vector<std::string> messages;
};

TEST(SettingsStore, WritesCreateTheFolderAndReadBack)
{
    TempFolder temp;
    SettingsStore store(temp / "config/orlesta/settings.conf", {});
    // Reading before the file exists gives nullopt.
    EXPECT_EQ(store.read(SettingsHive::User, kKey, "PresetFolder"), std::nullopt);
    ASSERT_TRUE(store.write(kKey, "PresetFolder", "/home/u/presets"));
    ASSERT_TRUE(store.write(kKey, "LastUpdateCheck", "0"));
    // The second write of PresetFolder replaces the first, while LastUpdateCheck stays.
    ASSERT_TRUE(store.write(kKey, "PresetFolder", "/elsewhere"));
    EXPECT_EQ(store.read(SettingsHive::User, kKey, "PresetFolder"), "/elsewhere");
    EXPECT_EQ(store.read(SettingsHive::User, kKey, "LastUpdateCheck"), "0");
    // Writes go only to the user file, and this store has no machine files.
    EXPECT_EQ(store.read(SettingsHive::Machine, kKey, "PresetFolder"), std::nullopt);
    // Nothing but the file and its lock file is left behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "config/orlesta"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // After the writes only the file and its lock file remain, so nothing else made while writing
    // is left over.
    EXPECT_EQ(names, (std::vector<std::string>{"settings.conf", "settings.conf.lock"}));
}

TEST(SettingsStore, MachineHiveIsTheFirstListedFileThatExists)
{
    TempFolder temp;
    temp.writeFile("second/settings.conf",
                   "[Software\\ORLESTA\\YUF Duckband]\n\"PresetFolder\"=\"/second\"\n");
    temp.writeFile("third/settings.conf", "[Software\\ORLESTA\\YUF Duckband]\n\"PresetFolder\"=\"/third\"\n"
                                          "\"Other\"=\"only here\"\n");
    // The first file does not exist, so the search moves on. Only the first existing file counts,
    // so "Other", present only in the third, is not found, and machine files never feed the user
    // hive.
    SettingsStore store(
        temp / "user/settings.conf",
        {temp / "first/settings.conf", temp / "second/settings.conf", temp / "third/settings.conf"});
    EXPECT_EQ(store.read(SettingsHive::Machine, kKey, "PresetFolder"), "/second");
    EXPECT_EQ(store.read(SettingsHive::Machine, kKey, "Other"), std::nullopt);
    EXPECT_EQ(store.read(SettingsHive::User, kKey, "PresetFolder"), std::nullopt);
}

TEST(SettingsStore, UnreadableFileIsReportedAndNeverReplaced)
{
    TempFolder temp;
    CapturedReports reports;
    // A folder where the file should be cannot be read as one.
    const std::string path = temp.makeFolder("settings.conf");
    temp.writeFile("settings.conf/keep", "x");
    // The same folder serves as the user file and the only machine file, so both reads and the
    // write meet it.
    SettingsStore store(path, {path});
    EXPECT_EQ(store.read(SettingsHive::User, kKey, "PresetFolder"), std::nullopt);
    EXPECT_EQ(store.read(SettingsHive::Machine, kKey, "PresetFolder"), std::nullopt);
    EXPECT_FALSE(store.write(kKey, "PresetFolder", "/x"));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_TRUE(std::filesystem::exists(temp / "settings.conf/keep"));
    // Three or more reports are expected across the two reads and the write.
    EXPECT_GE(reports.messages.size(), 3u);
}

TEST(SettingsStore, OversizedFileIsLeftAlone)
{
    TempFolder temp;
    CapturedReports reports;
    // One byte over the limit, so the write must refuse and keep every byte.
    const std::string big(SettingsStore::kMaximumFileSize + 1, ';');
    const std::string path = temp.writeFile("settings.conf", big);
    SettingsStore store(path, {});
    EXPECT_FALSE(store.write(kKey, "PresetFolder", "/x"));
    EXPECT_EQ(readWhole(path).size(), big.size());
    EXPECT_FALSE(reports.messages.empty());
}

TEST(SettingsStore, DamagedFileKeepsItsGoodValuesAndTheOriginal)
{
    TempFolder temp;
    CapturedReports reports;
    const std::string damaged = "[Software\\ORLESTA\\YUF Duckband]\n"
                                "\"PresetFolder\"=\"/kept\"\n"
                                "\x89PNG garbage \"=\n"
                                "\"LastUpdateCheck\"=\"12345\"\n";
    const std::string path = temp.writeFile("settings.conf", damaged);
    SettingsStore store(path, {});
    // Reading reports once, naming the third line, and still returns values from both sides of it.
    EXPECT_EQ(store.read(SettingsHive::User, kKey, "LastUpdateCheck"), "12345");
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_NE(reports.messages[0].find("line(s) 3"), std::string::npos) << reports.messages[0];

    // The write keeps the good values, saves the original bytes beside the file as ".damaged", and
    // leaves the damaged line out of the new file.
    ASSERT_TRUE(store.write(kKey, "LastPresetFileName", "/kept/a.gqo"));
    EXPECT_EQ(store.read(SettingsHive::User, kKey, "PresetFolder"), "/kept");
    EXPECT_EQ(store.read(SettingsHive::User, kKey, "LastUpdateCheck"), "12345");
    EXPECT_EQ(store.read(SettingsHive::User, kKey, "LastPresetFileName"), "/kept/a.gqo");
    EXPECT_EQ(readWhole(path + ".damaged"), damaged);
    EXPECT_EQ(readWhole(path).find("garbage"), std::string::npos);
}

// write results are ignored here; the final reads check every value.
void writeMany(const SettingsStore& store, const std::string& prefix, int count)
{
    for (int i = 0; i < count; ++i)
        store.write(kKey, prefix + std::to_string(i), "value " + prefix + std::to_string(i));
}

// Two forked children and two threads share one store and one file, writing 160 names in all.
// Every name must read back afterwards, so no writer may overwrite values another has written.
TEST(SettingsStore, ProcessesAndThreadsWritingAtOnceLoseNothing)
{
    TempFolder temp;
    const SettingsStore store(temp / "settings.conf", {});
    constexpr int kEach = 40;
    std::vector<pid_t> children;
    for (const char* prefix : {"processA-", "processB-"})
    {
        const pid_t child = fork();
        if (child == 0)
        {
            writeMany(store, prefix, kEach);
            // _exit ends the child without running atexit handlers or flushing stdio buffers
            // copied from the parent.
            _exit(0);
        }
        // Checked only in the parent, where a failed fork returns -1.
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    std::thread first([&] { writeMany(store, "threadA-", kEach); });
    std::thread second([&] { writeMany(store, "threadB-", kEach); });
    first.join();
    second.join();
    for (pid_t child : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // writeMany ignores failures, so this only shows each child ran to the end.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* prefix : {"processA-", "processB-", "threadA-", "threadB-"})
        for (int i = 0; i < kEach; ++i)
        {
            const std::string name = prefix + std::to_string(i);
            EXPECT_EQ(store.read(SettingsHive::User, kKey, name), "value " + name);
        }
}

TEST(SettingsStore, ForCurrentUserFollowsTheXdgVariables)
{
    TempFolder temp;
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", temp / "home-config");
    // The relative entry is skipped and "empty" holds no settings file, so the machine value comes
    // from "site", with "orlesta/settings.conf" appended to the folder.
    environment.set("XDG_CONFIG_DIRS", "relative/ignored:" + (temp / "empty") + ":" + (temp / "site"));
    temp.writeFile("site/orlesta/settings.conf",
                   "[Software\\ORLESTA\\YUF Duckband]\n\"PresetFolder\"=\"/site\"\n");
    const SettingsStore store = SettingsStore::forCurrentUser();
    EXPECT_EQ(store.userFile(), temp / "home-config/orlesta/settings.conf");
    EXPECT_EQ(store.read(SettingsHive::Machine, kKey, "PresetFolder"), "/site");
    ASSERT_TRUE(store.write(kKey, "PresetFolder", "/mine"));
    EXPECT_TRUE(std::filesystem::exists(temp / "home-config/orlesta/settings.conf"));
}

} // namespace
