/*
 * Tests the effect's preset store against real files in a temporary folder. The fixture points the
 * config and data XDG variables into that folder before creating the effect, so the effect's
 * preset folder lies inside it, and a scripted dialog responder answers prompts and records every
 * message. Helpers build a program chunk from a second effect, write bank files through
 * CChunkStore and the FXB format, list folder contents, and read program chunks back from preset
 * files. The tests cover saving and loading, error messages, extension matching, renaming and
 * deleting, banks unpacked into numbered subfolders with safe names, legacy banks, the factory
 * bank, and moving through a list with groups.
 */
#include "effect/PresetStore.h"

#include "core/ScopedEnvironment.h"
#include "core/TempFolder.h"
#include "effect/LegacyChunkBuilder.h"
#include "effect/ProgramChunkProbe.h"
#include "effect/YUF_GQO.h"
#include "framework/PresetFileFormat.h"
#include "platform/os/ScriptedDialogResponder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace
{

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// An effect with settings and a preset folder of its own, and a script for its dialogs.
class PresetStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the effect is created, so that every path it derives from these variables
        // lies inside temp.
        environment.set("XDG_CONFIG_HOME", temp / "config");
        environment.set("XDG_DATA_HOME", temp / "data");
        effect = std::make_unique<CYUF_GQO>(nullptr);
        // Tests append file names directly to this string, so it ends in a path separator.
        folder = effect->getPresetFolder();
    }

    CPresetInterface& store() { return effect->getPresetStore(); }
    float value(int32_t id) { return effect->getPropertyById(id)->getValue(); }
    void set(int32_t id, float v) { effect->getPropertyById(id)->setValue(v); }

    // The effect's program chunk as a preset file holds it, under a name.
    Bytes programNamed(const char* name, float strength)
    {
        // A separate effect, so building the chunk leaves the fixture's effect and its mode
        // untouched.
        CYUF_GQO source(nullptr);
        source.setProgramName(name);
        source.getPropertyById(kParamStrength)->setValue(strength);
        source.setPresetFileMode(1);
        void* data = nullptr;
        // The chunk is copied into a vector before source is destroyed at the end of this
        // function.
        const int32_t size = source.getChunk(&data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return Bytes(bytes, bytes + size);
    }

    // A bank file of the given records (and "NumPresets" when count is not empty).
    std::string writeBank(const std::string& name, const std::vector<std::pair<std::string, Bytes>>& records,
                          const std::string& count)
    {
        Tarsel::CChunkStore bank;
        bank.setTag("YUF_GQO_BANK");
        // Leaving out NumPresets lets CountsBeyondTheRecordsAndDamagedBanks show that an uncounted
        // bank writes no programs.
        if (!count.empty())
            bank.addText("NumPresets", count);
        for (const auto& [record, data] : records)
            bank.addRecord(record.c_str(), data.data(), int32_t(data.size()));
        void* data = nullptr;
        const int32_t size = bank.build(&data);
        return writeBankBytes(name, data, size);
    }
    std::string writeBankBytes(const std::string& name, const void* data, int32_t size)
    {
        const std::string path = temp / name;
        // writeFile returns 0 on success.
        EXPECT_EQ(Tarsel::getPresetFormatFXB().writeFile(path.c_str(), data, size), 0);
        return path;
    }

    // The file names directly inside a folder.
    static std::set<std::string> filesIn(const std::string& path)
    {
        std::set<std::string> names;
        // Only direct entries are listed, so a subfolder appears as one name and its files do not.
        for (const auto& entry : fs::directory_iterator(path))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The program chunk inside a preset file.
    static Bytes programIn(const std::string& path)
    {
        void* data = nullptr;
        int32_t size = 0;
        Tarsel::getPresetFormatFXP().readFile(path.c_str(), &data, &size);
        const auto* bytes = static_cast<const uint8_t*>(data);
        Bytes program(bytes, bytes + size);
        // readFile allocated the data, so it is freed after the copy.
        Tarsel::getPresetFormatFXP().freeData(data);
        return program;
    }

    // Members are destroyed in reverse order, so the effect goes first, before the environment is
    // restored and the temporary folder is removed.
    TempFolder temp;
    ScopedEnvironment environment;
    Os::ScriptedDialogResponder script;
    std::unique_ptr<CYUF_GQO> effect;
    std::string folder;
};

TEST_F(PresetStore, SaveAndLoadLeaveTheSystemSettings)
{
    set(kParamStrength, 0.3f);
    set(kParamEq2Gain, -4.0f);
    set(kParamTriggerMode, 1.0f);
    effect->setProgramName("My Pump");
    effect->setTimeMultiplier(2.0f);
    const std::string path = folder + "My Pump.gqo";
    store().savePresetFile(path.c_str());
    ASSERT_EQ(store().getPresetCount(), 1);
    EXPECT_STREQ(store().getPresetName(0), "My Pump");
    const Bytes saved = programIn(path);
    // The saved program holds exactly these four records, in this order.
    EXPECT_EQ(recordNames(saved.data(), int32_t(saved.size())),
              (std::vector<std::string>{"SINGLEPRESET", "PPDATA", "ENV_TIME_ADJUST", "PresetName"}));
    // Saving leaves the preset file mode at 0.
    EXPECT_EQ(effect->getPresetFileMode(), 0);

    set(kParamStrength, 0.9f);
    set(kParamEq2Gain, 5.0f);
    set(kParamTriggerMode, 2.0f);
    effect->setTimeMultiplier(1.0f);
    effect->setAuxInput(true);
    effect->setProgramName("Other");
    // Loading brings back the parameters, name and time multiplier that were saved.
    store().selectPreset(0);
    EXPECT_FLOAT_EQ(value(kParamStrength), 0.3f);
    EXPECT_FLOAT_EQ(value(kParamEq2Gain), -4.0f);
    EXPECT_FLOAT_EQ(effect->getTimeMultiplier(), 2.0f);
    EXPECT_STREQ(effect->getCurrentProgramName(), "My Pump");
    // Trigger mode and aux input keep the values set after saving, although trigger mode was saved
    // as 1: loading a preset does not touch them.
    EXPECT_FLOAT_EQ(value(kParamTriggerMode), 2.0f);
    EXPECT_TRUE(effect->getAuxInput());
    EXPECT_EQ(effect->getPresetFileMode(), 0);

    // Saving again replaces the file.
    set(kParamStrength, 0.6f);
    // Saving to the same path overwrites the file, so the list still holds one preset.
    store().savePresetFile(path.c_str());
    EXPECT_EQ(store().getPresetCount(), 1);
    CYUF_GQO other(nullptr);
    // A second effect reads the file, showing that the rewritten file holds 0.6.
    other.getPresetStore().loadPresetFile(path.c_str());
    EXPECT_FLOAT_EQ(other.getPropertyById(kParamStrength)->getValue(), 0.6f);
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(PresetStore, UnreadableFilesLoadNothingAndFailedSavesAreTold)
{
    set(kParamStrength, 0.4f);
    effect->setProgramName("Mine");
    const std::string garbage = temp.writeFile("garbage.gqo", "not a program file");
    // One OK answer for each of the three load errors that follow: two direct loads and one choice
    // in the browser.
    for (int i = 0; i < 3; ++i)
        script.queueAnswer(Os::DialogAnswer::Ok);
    EXPECT_FALSE(store().loadPresetFile(garbage.c_str()));
    // A missing file fails the same way as a file that cannot be read.
    EXPECT_FALSE(store().loadPresetFile((temp / "missing.gqo").c_str()));
    EXPECT_FLOAT_EQ(value(kParamStrength), 0.4f);
    // A preset file whose program no longer inflates; chosen in the browser, it leaves the
    // program's name too.
    Bytes damaged = programNamed("Broken", 0.9f);
    // Flipping one bit three bytes from the end is enough to make the program fail to inflate.
    damaged[damaged.size() - 3] ^= 0x10;
    const std::string broken = folder + "Broken.gqo";
    ASSERT_EQ(Tarsel::getPresetFormatFXP().writeFile(broken.c_str(), damaged.data(), int32_t(damaged.size())), 0);
    // A rescan is needed before the new file appears in the list.
    store().rescan();
    ASSERT_EQ(store().getPresetCount(), 1);
    store().selectPreset(0);
    EXPECT_STREQ(effect->getCurrentProgramName(), "Mine");
    EXPECT_FLOAT_EQ(value(kParamStrength), 0.4f);

    // A plain file named blocker means blocker/x.gqo can never be created.
    temp.writeFile("blocker", "a file where a folder should be");
    store().savePresetFile((temp / "blocker/x.gqo").c_str());
    const auto messages = script.messages();
    // Three load errors and one save error, in that order.
    ASSERT_EQ(messages.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(messages[i].kind, Os::MessageKind::Error);
        EXPECT_NE(messages[i].text.find("Nothing was loaded"), std::string::npos) << messages[i].text;
    }
    EXPECT_EQ(messages[3].kind, Os::MessageKind::Error);
    EXPECT_NE(messages[3].text.find("could not be saved"), std::string::npos);
}

TEST_F(PresetStore, AcceptsItsExtensionInAnyCase)
{
    // Only the last extension counts, in any letter case. A bare "gqo" with no dot, a path with no
    // extension and an empty path are all refused.
    const std::vector<std::pair<const char*, bool>> cases{
        {"/p/a.gqo", true},    {"/p/a.GQO", true}, {"/p/a.Gqo", true},  {"/p/a.fxp", false},
        {"/p/a.gqo.bak", false}, {"/p/gqo", false}, {"/p/a", false},     {"", false},
    };
    for (const auto& [path, accepted] : cases)
        EXPECT_EQ(store().acceptsFile(path), accepted) << path;
    EXPECT_FALSE(store().acceptsFile(nullptr));
}

TEST_F(PresetStore, RenameKeepsTheNumberPrefix)
{
    for (const char* name : {"05-Kick", "Kick", "ab-Snare", "Hat"})
        temp.writeFile("data/Orlesta/YUF Duckband/" + std::string(name) + ".gqo", "x");
    store().rescan();
    ASSERT_EQ(store().getPresetCount(), 4);
    const std::vector<std::pair<std::string, std::string>> cases{
        {"05-Kick", "Boom"}, {"Kick", "Boom"}, {"ab-Snare", "Clap"}, {"Hat", "05-Hat"}};
    for (const auto& [from, to] : cases)
    {
        // findIndexOfPath needs the full path, built from the preset folder.
        const int index = store().findIndexOfPath((folder + from + ".gqo").c_str());
        ASSERT_GE(index, 0) << from;
        store().renamePreset(index, to.c_str());
    }
    // The part up to and including the dash stays, so "05-Kick" becomes "05-Boom" and "ab-Snare"
    // becomes "ab-Clap". A name without one takes the new name as given, so "Hat" becomes
    // "05-Hat".
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{"05-Boom.gqo", "Boom.gqo", "ab-Clap.gqo", "05-Hat.gqo"}));
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(PresetStore, DeleteAsksAndRemovesTheFile)
{
    temp.writeFile("data/Orlesta/YUF Duckband/A.gqo", "x");
    store().rescan();
    // The delete confirmation is answered Yes, so the file is removed.
    script.queueAnswer(Os::DialogAnswer::Yes);
    store().deletePreset(0);
    EXPECT_TRUE(filesIn(folder).empty());
    // Deleting leaves nothing selected.
    EXPECT_EQ(store().getCurrentIndex(), -1);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].caption, "Warning!");
}

TEST_F(PresetStore, BankFileBecomesANumberedGroup)
{
    const Bytes kick = programNamed("Kick", 0.1f);
    // The records are named PRESET0 to PRESET2, and NumPresets says 3.
    const std::string path = writeBank("Drums.fxb",
                                       {{"PRESET0", kick}, {"PRESET1", programNamed("Snare", 0.2f)},
                                        {"PRESET2", programNamed("Hat", 0.3f)}},
                                       "3");
    EXPECT_TRUE(store().loadBankFile(path.c_str()));
    // The subfolder takes the bank file's name without its extension, and files are numbered from
    // 01 in record order.
    EXPECT_EQ(filesIn(folder + "Drums"), (std::set<std::string>{"01-Kick.gqo", "02-Snare.gqo", "03-Hat.gqo"}));
    // The program is written as it came, not rebuilt.
    EXPECT_EQ(programIn(folder + "Drums/01-Kick.gqo"), kick);
    // Nothing is listed until a rescan.
    EXPECT_EQ(store().getPresetCount(), 0);
    store().rescan();
    ASSERT_EQ(store().getPresetCount(), 3);
    EXPECT_STREQ(store().getPresetGroup(0), "Drums");
    EXPECT_EQ(store().getPresetValue(0), 1);
    // With nothing selected, selectNext goes to the first preset, Kick.
    store().selectNext();
    EXPECT_STREQ(effect->getCurrentProgramName(), "Kick");
    EXPECT_FLOAT_EQ(value(kParamStrength), 0.1f);
}

TEST_F(PresetStore, ProgramNamesBecomeSafeFileNames)
{
    // The name "Ignored" is dropped below, leaving a program with no name record.
    Bytes nameless = programNamed("Ignored", 0.5f);
    {
        // A program without a "PresetName" record takes the name of the program before it.
        Tarsel::CChunkStore store;
        store.setTag("YUF_GQO_PRESET");
        store.parse(nameless.data(), int32_t(nameless.size()));
        Tarsel::CChunkStore copy;
        copy.setTag("YUF_GQO_PRESET");
        const void* parameters = nullptr;
        // Only the PPDATA record is copied, so PresetName and the other records are left out.
        const int32_t size = store.findRecord("PPDATA", &parameters);
        copy.addRecord("PPDATA", parameters, size);
        void* data = nullptr;
        const int32_t built = copy.build(&data);
        nameless.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + built);
    }
    // These names contain path parts and a leading dot, which must not become paths or hidden
    // files.
    std::vector<std::pair<std::string, Bytes>> records{{"PRESET0", programNamed("../../Up", 0.1f)},
                                                       {"PRESET1", programNamed(".hidden", 0.2f)},
                                                       {"PRESET2", nameless}};
    for (int i = 3; i < 10; ++i)
        records.push_back({"PRESET" + std::to_string(i), programNamed(("P" + std::to_string(i)).c_str(), 0.3f)});
    records.push_back({"PRESET10", programNamed("AB", 0.3f)});
    records.push_back({"PRESET11", programNamed("Beyond The Count", 0.3f)});
    // The count is 11 but there are 12 records, so "Beyond The Count" is never written. The "../"
    // in the bank's file name must not place its subfolder outside the preset folder.
    const std::string path = writeBank("../Odd Bank.fxb", records, "11");
    EXPECT_TRUE(store().loadBankFile(path.c_str()));
    const std::set<std::string> files = filesIn(folder + "Odd Bank");
    EXPECT_EQ(files.size(), 11u);
    // In "../../Up" the leading dots and every slash become underscores, while the inner dots
    // stay, giving "___.._Up". ".hidden" becomes "_hidden", and the nameless third program reuses
    // it as "03-_hidden". Record 3 is numbered 04 and record 10 is numbered 11.
    for (const char* name : {"01-___.._Up.gqo", "02-_hidden.gqo", "03-_hidden.gqo", "04-P3.gqo", "11-AB.gqo"})
        EXPECT_TRUE(files.count(name)) << name;
    // Nothing landed anywhere else.
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{"Odd Bank"}));
}

TEST_F(PresetStore, BankFileNamesBecomeSafeSubFolders)
{
    const Bytes kick = programNamed("Kick", 0.1f);
    const std::pair<std::string, std::string> cases[] = {
        {"...fxb", "__"},                // base name "..": would be the preset folder's parent
        {"..fxb", "_"},                  // base name ".": would be the preset folder itself
        {".Drums.fxb", "_Drums"},        // would hide itself
        {"Tab\tBank.fxb", "Tab_Bank"}, // control character
        {"A*B?C.fxb", "A_B_C"},          // characters other systems refuse
    };
    std::set<std::string> expected;
    for (const auto& [file, subFolder] : cases)
    {
        const std::string path = writeBank(file, {{"PRESET0", kick}}, "1");
        EXPECT_TRUE(store().loadBankFile(path.c_str())) << file;
        // Each bank gets its own subfolder holding just its one program.
        EXPECT_EQ(filesIn(folder + subFolder), std::set<std::string>{"01-Kick.gqo"}) << file;
        // The program inside is kept as it came.
        EXPECT_EQ(programIn(folder + subFolder + "/01-Kick.gqo"), kick) << file;
        expected.insert(subFolder);
    }
    // The preset folder holds only the subfolders from these cases.
    EXPECT_EQ(filesIn(folder), expected);
    // Nothing landed beside the preset folder.
    EXPECT_EQ(filesIn(fs::path(folder).parent_path().parent_path().string()),
              std::set<std::string>{"YUF Duckband"});
}

TEST_F(PresetStore, CountsBeyondTheRecordsAndDamagedBanks)
{
    // A count far above the single record still loads, writing only the record that exists.
    const std::string huge = writeBank("Huge.fxb", {{"PRESET0", programNamed("Only", 0.1f)}}, "2000000000");
    EXPECT_TRUE(store().loadBankFile(huge.c_str()));
    EXPECT_EQ(filesIn(folder + "Huge"), (std::set<std::string>{"01-Only.gqo"}));

    const std::string uncounted = writeBank("Uncounted.fxb", {{"PRESET0", programNamed("Only", 0.1f)}}, "");
    // Without NumPresets the load still reports success. Its subfolder is created, since listing
    // it must not throw, but it stays empty.
    EXPECT_TRUE(store().loadBankFile(uncounted.c_str()));
    EXPECT_TRUE(filesIn(folder + "Uncounted").empty());

    const std::string notABank = temp.writeFile("NotABank.fxb", "nothing of a bank");
    // Data that is not a bank fails, and no subfolder is created for it.
    EXPECT_FALSE(store().loadBankFile(notABank.c_str()));
    EXPECT_FALSE(fs::exists(folder + "NotABank"));
}

TEST_F(PresetStore, LegacyBankFileBecomesThirtyTwoPresets)
{
    std::vector<Bytes> records;
    for (int i = 0; i < 32; ++i)
        records.push_back(Legacy::record(std::vector<float>(29, 0.5f), "Old " + std::to_string(i), 120.0f));
    const Bytes blob = Legacy::bankBlob(records, false);
    // The raw legacy blob is written as the contents of a bank file.
    const std::string path = writeBankBytes("Legacy.fxb", blob.data(), int32_t(blob.size()));
    EXPECT_TRUE(store().loadBankFile(path.c_str()));
    const std::set<std::string> files = filesIn(folder + "Legacy");
    ASSERT_EQ(files.size(), 32u);
    EXPECT_TRUE(files.count("01-Old 0.gqo"));
    // Thirty-two legacy records become files numbered 01 to 32, each named after its record.
    EXPECT_TRUE(files.count("32-Old 31.gqo"));
    store().loadPresetFile((folder + "Legacy/07-Old 6.gqo").c_str());
    // A normalised 0.5 converts to a split frequency of 0.5 x 22500 = 11250.
    EXPECT_FLOAT_EQ(value(kParamSplitFreq), 11250.0f);
}

TEST_F(PresetStore, WriteProgramFileRefusesLegacyAndRejectedChunks)
{
    const Bytes legacy = Legacy::programBlob(Legacy::record(std::vector<float>(29, 0.5f), "L", 0.0f));
    // A legacy blob and unrecognised data are both refused.
    EXPECT_FALSE(store().writeProgramFile(folder.c_str(), legacy.data(), int32_t(legacy.size()), 0));
    const Bytes garbage(300, 0x33);
    EXPECT_FALSE(store().writeProgramFile(folder.c_str(), garbage.data(), int32_t(garbage.size()), 0));
    const Bytes plain = programNamed("Plain", 0.5f);
    // An index of -1 gives a file name with no number prefix, just "Plain.gqo".
    EXPECT_TRUE(store().writeProgramFile(folder.c_str(), plain.data(), int32_t(plain.size()), -1));
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{"Plain.gqo"}));
}

TEST_F(PresetStore, FactoryBankLandsInThePresetFolder)
{
    effect->setProgramName("Mine");
    set(kParamStrength, 0.42f);
    // The factory bank is written as 32 files into the preset folder itself, not into a subfolder.
    effect->loadDefaultBank();
    // The effect's own program does not change.
    EXPECT_STREQ(effect->getCurrentProgramName(), "Mine");
    EXPECT_FLOAT_EQ(value(kParamStrength), 0.42f);

    const std::set<std::string> files = filesIn(folder);
    ASSERT_EQ(files.size(), 32u);
    EXPECT_TRUE(files.count("01-Four On The Floor Pump.gqo"));
    EXPECT_TRUE(files.count("03-Half-Time Pump.gqo"));
    store().rescan();
    ASSERT_EQ(store().getPresetCount(), 32);
    std::set<std::string> programs;
    for (int i = 0; i < 32; ++i)
    {
        store().selectPreset(i);
        programs.insert(effect->getCurrentProgramName());
        // Listed names carry a three-character prefix such as "01-", followed by the program's
        // name.
        EXPECT_EQ(std::string(store().getPresetName(i)).substr(3), effect->getCurrentProgramName());
        EXPECT_EQ(store().getCurrentIndex(), i);
    }
    EXPECT_EQ(programs.size(), 32u);

    store().selectPreset(store().findIndexOfPath((folder + "03-Half-Time Pump.gqo").c_str()));
    // This factory program holds a time multiplier of 2.
    EXPECT_FLOAT_EQ(effect->getTimeMultiplier(), 2.0f);
    store().selectPreset(store().findIndexOfPath((folder + "11-Low Band Only Duck.gqo").c_str()));
    EXPECT_FLOAT_EQ(value(kParamStrengthHi), 0.0f);
    EXPECT_FLOAT_EQ(value(kParamSplitFreq), 150.0f);
}

TEST_F(PresetStore, WalkingAFolderWithGroups)
{
    effect->loadDefaultBank();
    const std::string drums = writeBank("Drums.fxb", {{"PRESET0", programNamed("Kick", 0.1f)}}, "1");
    store().loadBankFile(drums.c_str());
    const std::string bass = writeBank("Bass.fxb", {{"PRESET0", programNamed("Sub", 0.2f)}}, "1");
    store().loadBankFile(bass.c_str());
    store().rescan();
    // 32 factory presets plus two one-program banks make 34. Groups come first in alphabetical
    // order, Bass then Drums, followed by the ungrouped files.
    ASSERT_EQ(store().getPresetCount(), 34);
    EXPECT_STREQ(store().getPresetGroup(0), "Bass");
    EXPECT_STREQ(store().getPresetGroup(1), "Drums");
    EXPECT_STREQ(store().getPresetGroup(2), "");
    EXPECT_STREQ(store().getPresetName(2), "01-Four On The Floor Pump");

    store().selectPrevious(); // from none: the last
    EXPECT_EQ(store().getCurrentIndex(), 33);
    // Going forward from the last index, 33, wraps to 0, the Bass group's "Sub".
    store().selectNext(); // wraps
    EXPECT_EQ(store().getCurrentIndex(), 0);
    EXPECT_STREQ(effect->getCurrentProgramName(), "Sub");
    store().selectNext();
    EXPECT_STREQ(effect->getCurrentProgramName(), "Kick");
    store().selectNext();
    // Index 2 is the first factory preset, shown here without its "01-" file prefix.
    EXPECT_STREQ(effect->getCurrentProgramName(), "Four On The Floor Pump");
}

} // namespace
