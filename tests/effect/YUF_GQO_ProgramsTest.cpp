/*
 * Tests how program names, the preset folder and the Init program behave on a CYUF_GQO instance.
 * Names are checked twice: once as a number prefix is removed, and once as hosts read them into
 * fixed buffers. The preset-folder tests read the per-user settings store to see what an instance
 * wrote there and what a later instance picks up. The Init tests compare the embedded init preset
 * and resetToInitPreset with each parameter's default clamped into its range.
 */
#include "effect/EffectAccess.h"
#include "effect/YUF_GQO.h"

#include "core/ScopedEnvironment.h"
#include "core/TempFolder.h"
#include "effect/ProgramChunkProbe.h"
#include "framework/ModuleResources.h"
#include "framework/PresetFileFormat.h"
#include "platform/os/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

// Settings key whose PresetFolder value the folder tests read back from the user hive.
const char* const kKey = "Software\\ORLESTA\\YUF Duckband\\";

std::optional<std::string> storedPresetFolder()
{
    // Gives an empty optional when nothing is stored, which the default-folder test needs before
    // an instance exists.
    return Os::SettingsStore::forCurrentUser().read(Os::SettingsHive::User, kKey, "PresetFolder");
}

// Records every change of the parameters it listens to.
struct Recorder : Tarsel::ParameterChangeListener
{
    void parameterChanged(Tarsel::ParameterProperty* property) override
    {
        // The property's user data is read as the displayed name text, so each entry is the name
        // after prefix removal.
        texts.push_back(static_cast<const char*>(property->getUserData()));
    }
    std::vector<std::string> texts;
};

TEST(EffectPrograms, NumberPrefixes)
{
    struct Case
    {
        const char* name;
        const char* shown;
    };
    // Worked cases: "05-Kick" shows "Kick", but "5-Kick", "00-Kick" and "999-Kick" stay whole, "
    // 7-Pad" shows "Pad", and "99-" shows nothing at all.
    const std::vector<Case> cases{
        {"05-Kick", "Kick"},   {"5-Kick", "5-Kick"},   {"00-Kick", "00-Kick"}, {"ab-Kick", "ab-Kick"},
        {"Kick", "Kick"},      {"999-Kick", "999-Kick"}, {"99-", ""},          {" 7-Pad", "Pad"},
        {"-1-Pad", "-1-Pad"},  {"", ""},               {"ab", "ab"},
    };
    CYUF_GQO effect(nullptr);
    Recorder recorder;
    effect.getProgramNameProperty()->addListener(&recorder, false);
    for (const Case& c : cases)
    {
        EXPECT_STREQ(skipPresetNumberPrefix(c.name), c.shown) << c.name;
        effect.setProgramName(c.name);
        EXPECT_STREQ(effect.getCurrentProgramName(), c.shown) << c.name;
        // Each set notifies the listener, even when the shown text does not change ("Kick" after
        // "05-Kick").
        EXPECT_EQ(recorder.texts.back(), c.shown);
    }
    EXPECT_EQ(skipPresetNumberPrefix(nullptr), nullptr);
    // A null name is ignored: the last name "ab" stays and no notification is added, so the count
    // below equals the number of cases.
    effect.setProgramName(nullptr);
    EXPECT_STREQ(effect.getCurrentProgramName(), "ab");
    EXPECT_EQ(recorder.texts.size(), cases.size());
}

TEST(EffectPrograms, HostsSeeAtMost27Bytes)
{
    CYUF_GQO effect(nullptr);
    effect.setProgramName(std::string(40, 'x').c_str());
    char out[40];
    // The 'z' fill shows exactly how far the getters write.
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(effect.getProgramName(out), 1);
    EXPECT_EQ(std::string(out), std::string(27, 'x'));
    for (size_t i = 27; i < 28; ++i)
        EXPECT_EQ(out[i], 0);
    // Only 28 bytes are written: 27 characters plus the terminator at index 27.
    EXPECT_EQ(out[28], 'z');
    std::memset(out, 'z', sizeof out);
    // The indexed getter gives the current name for index 5 too, under the same 27-byte limit.
    EXPECT_EQ(effect.getProgramNameIndexed(5, out), 1);
    EXPECT_EQ(std::string(out), std::string(27, 'x'));
    // A character is never cut in two.
    effect.setProgramName((std::string(26, 'a') + "\xC3\xA9").c_str());
    effect.getProgramName(out);
    EXPECT_EQ(std::string(out), std::string(26, 'a'));
}

TEST(EffectPrograms, DefaultPresetFolderIsStoredInTheSettings)
{
    TempFolder temp;
    ScopedEnvironment environment;
    // Both XDG variables point into the temporary folder, so the settings and the default data
    // folder start empty and are isolated from the user's own.
    environment.set("XDG_CONFIG_HOME", temp / "config");
    environment.set("XDG_DATA_HOME", temp / "data");
    ASSERT_FALSE(storedPresetFolder().has_value());
    CYUF_GQO effect(nullptr);
    // The default folder is the data home plus a fixed subfolder, with a trailing slash.
    const std::string expected = std::string(std::getenv("XDG_DATA_HOME")) + "/Orlesta/YUF Duckband/";
    EXPECT_EQ(effect.getPresetFolder(), expected);
    EXPECT_EQ(makeDefaultPresetFolder(), expected);
    // Constructing the instance both computed the default and wrote it to the settings.
    EXPECT_EQ(storedPresetFolder(), expected);
    // The store lists that folder, which the scan created.
    EXPECT_EQ(std::string(effect.getPresetStore().getPresetFolder()), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    EXPECT_STREQ(effect.getPresetStore().getFileExtension(), ".gqo");
}

TEST(EffectPrograms, SettingThePresetFolder)
{
    CYUF_GQO effect(nullptr);
    struct Case
    {
        const char* path;
        const char* folder;
    };
    // Backslashes become slashes and a trailing slash is added, but the settings keep the path
    // exactly as given.
    for (const Case& c : {Case{"/srv/Presets", "/srv/Presets/"}, Case{"/srv\\Win\\Presets\\", "/srv/Win/Presets/"}})
    {
        effect.setPresetFolder(c.path);
        EXPECT_STREQ(effect.getPresetFolder(), c.folder);
        EXPECT_EQ(storedPresetFolder(), std::string(c.path));
    }
    // Null and empty paths are ignored: neither the folder nor the stored value changes.
    effect.setPresetFolder(nullptr);
    effect.setPresetFolder("");
    EXPECT_STREQ(effect.getPresetFolder(), "/srv/Win/Presets/");
    // A later instance starts in the stored folder.
    CYUF_GQO other(nullptr);
    EXPECT_STREQ(other.getPresetFolder(), "/srv/Win/Presets/");
}

TEST(EffectPrograms, InitProgramIsThePlainDefaults)
{
    const Tarsel::EmbeddedArchive archive = Tarsel::moduleResourceArchive();
    // The resource bundle must be loaded before findResource, and the resource is released and the
    // bundles freed once the probe is built.
    Tarsel::loadResourceBundle(archive.data, archive.size);
    uint32_t size = 0;
    const char* resource = Tarsel::findResource("initPreset", &size);
    ASSERT_NE(resource, nullptr);
    ASSERT_GT(size, 60u);
    // The chunk opens with two four-byte tags at offsets 0 and 8, and the program data starts 60
    // bytes in.
    EXPECT_EQ(std::memcmp(resource, "CcnK", 4), 0);
    EXPECT_EQ(std::memcmp(resource + 8, "FPCh", 4), 0);
    const ProgramChunkProbe init(resource + 60, int32_t(size) - 60);
    Tarsel::releaseResource(resource);
    Tarsel::freeResourceBundles();
    ASSERT_TRUE(init.hasParameters);
    EXPECT_EQ(init.name, "Init");
    EXPECT_EQ(init.text("ENV_TIME_ADJUST"), "1.00000000");
    EXPECT_FALSE(init.has("SystemData"));
    for (int32_t id = 0; id < kParamCount; ++id)
    {
        const Tarsel::ParameterDescription* row = ParameterTable::getRow(id);
        // Each parameter in the init preset equals its default clamped to [minimum, maximum].
        EXPECT_FLOAT_EQ(init[id], std::clamp(row->defaultValue, row->minimum, row->maximum)) << row->identifier;
    }
}

TEST(EffectPrograms, ResetToInitPreset)
{
    CYUF_GQO effect(nullptr);
    for (int32_t id = 0; id < kParamCount; ++id)
    {
        Tarsel::ParameterProperty* p = effect.getPropertyById(id);
        // Every parameter is moved to 37% of its range, so a reset must visibly change each one.
        p->setValue(p->getMin() + 0.37f * (p->getMax() - p->getMin()));
    }
    const float envHold = effect.getPropertyById(kParamEnvHold)->getValue();
    const float clickFilter = effect.getPropertyById(kParamClickFilter)->getValue();
    effect.setProgramName("Something");
    effect.setTimeMultiplier(2.0f);
    effect.resetToInitPreset();

    EXPECT_STREQ(effect.getCurrentProgramName(), "Init");
    EXPECT_FLOAT_EQ(effect.getTimeMultiplier(), 1.0f);
    // Only ids up to kParamLinkEnvelopes return to their defaults; EnvHold and ClickFilter keep
    // the values they had before the reset.
    for (int32_t id = 0; id <= kParamLinkEnvelopes; ++id)
    {
        const Tarsel::ParameterDescription* row = ParameterTable::getRow(id);
        EXPECT_FLOAT_EQ(effect.getPropertyById(id)->getValue(),
                        std::clamp(row->defaultValue, row->minimum, row->maximum))
            << row->identifier;
    }
    EXPECT_FLOAT_EQ(effect.getPropertyById(kParamEnvHold)->getValue(), envHold);
    EXPECT_FLOAT_EQ(effect.getPropertyById(kParamClickFilter)->getValue(), clickFilter);

    // The links rest no more: linked envelopes copy the editor's edits once more.
    effect.getPropertyById(kParamLinkEnvelopes)->setValue(1.0f);
    // edit goes the way an editor change does, so with the link on, STRENGTH is copied to
    // STRENGTHHI.
    edit(effect, kParamStrength, 0.5f);
    EXPECT_FLOAT_EQ(effect.getPropertyById(kParamStrengthHi)->getValue(), 0.5f);
}

TEST(EffectPrograms, NewInstanceIsTheInitProgram)
{
    CYUF_GQO effect(nullptr);
    EXPECT_STREQ(effect.getCurrentProgramName(), "Init");
    EXPECT_FLOAT_EQ(effect.getPropertyById(kParamEq1Freq)->getValue(), 4400.0f);
    // The instance exposes 31 properties.
    EXPECT_EQ(effect.getPropertyCount(), 31);
}

} // namespace
