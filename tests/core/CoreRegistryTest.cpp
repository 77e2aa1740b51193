/*
 * Tests the registry-style string settings, which on this platform live in configuration files.
 * The fixture points the XDG config and data variables into a temporary folder, so each test has
 * isolated user and machine settings. A read tries the user's value, then the machine's, then the
 * caller's default, and copies a machine value or a non-empty default back into the user's
 * settings. Values are limited by their UTF-16 length. The preset-folder helpers use the same
 * calls under each product's own key.
 */
#include "CORE/CoreRegistry.h"

#include "core/ScopedEnvironment.h"
#include "core/TempFolder.h"
#include "platform/os/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Key paths use the registry form, with backslashes and a trailing backslash, which is what
// CoreFormatRegistryKey produces.
const char* const kKey = "Software\\ORLESTA\\YUF Duckband\\";

// The user's and the machine's settings in a temporary folder.
class CoreRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment_.set("XDG_CONFIG_HOME", temp_ / "user");
        // The machine-wide settings are read from the folder named by XDG_CONFIG_DIRS, which is
        // where setMachineValue writes.
        environment_.set("XDG_CONFIG_DIRS", temp_ / "machine");
        environment_.set("XDG_DATA_HOME", temp_ / "data");
    }
    void setMachineValue(const std::string& name, const std::string& value)
    {
        // Writes the whole settings file, so each call replaces any earlier machine value.
        temp_.writeFile("machine/orlesta/settings.conf",
                        "[Software\\ORLESTA\\YUF Duckband]\n\"" + name + "\"=\"" + value + "\"\n");
    }
    std::optional<std::string> userValue(const std::string& name)
    {
        // Reads the user's stored value directly, bypassing CoreRegReadString, so a test can see
        // what a read copied back.
        return Os::SettingsStore::forCurrentUser().read(Os::SettingsHive::User, kKey, name);
    }
    std::string read(const char* name, const char* defaultValue, bool expectedFound)
    {
        char out[kCoreRegistryValueBufferSize + 16];
        // Filling with 'x' shows that every read writes a terminated string, even when it only
        // copies the default. The extra 16 bytes beyond kCoreRegistryValueBufferSize give room for
        // stray writes to show.
        std::memset(out, 'x', sizeof(out));
        EXPECT_EQ(CoreRegReadString(kKey, name, out, defaultValue), expectedFound) << name;
        return out;
    }

    TempFolder temp_;
    ScopedEnvironment environment_;
};

TEST_F(CoreRegistry, KeyPathOfTheEffect)
{
    char key[64];
    EXPECT_STREQ(CoreFormatRegistryKey(key, "ORLESTA", "YUF Duckband"), "Software\\ORLESTA\\YUF Duckband\\");
}

TEST_F(CoreRegistry, WriteThenRead)
{
    EXPECT_TRUE(CoreRegWriteString(kKey, "Value", "abc"));
    EXPECT_EQ(read("Value", nullptr, true), "abc");
    EXPECT_TRUE(CoreRegWriteString(kKey, "Value", "Grüße 🎛"));
    EXPECT_EQ(read("Value", "default", true), "Grüße 🎛");
}

TEST_F(CoreRegistry, EmptyValueWritesNothing)
{
    ASSERT_TRUE(CoreRegWriteString(kKey, "Value", "kept"));
    // An empty value is refused, and the stored value is left untouched.
    EXPECT_FALSE(CoreRegWriteString(kKey, "Value", ""));
    EXPECT_EQ(userValue("Value"), "kept");
}

TEST_F(CoreRegistry, MachineValueIsReturnedAndCopiedToTheUser)
{
    setMachineValue("PresetFolder", "/opt/presets");
    EXPECT_EQ(read("PresetFolder", "default", true), "/opt/presets");
    EXPECT_EQ(userValue("PresetFolder"), "/opt/presets");
}

TEST_F(CoreRegistry, EmptyMachineValueIsReturnedButNotCopied)
{
    setMachineValue("PresetFolder", "");
    // An empty machine value still counts as found, but it is not copied to the user.
    EXPECT_EQ(read("PresetFolder", "default", true), "");
    EXPECT_EQ(userValue("PresetFolder"), std::nullopt);
}

TEST_F(CoreRegistry, UserValueComesBeforeTheMachines)
{
    setMachineValue("PresetFolder", "/machine");
    ASSERT_TRUE(CoreRegWriteString(kKey, "PresetFolder", "/mine"));
    EXPECT_EQ(read("PresetFolder", nullptr, true), "/mine");
}

TEST_F(CoreRegistry, MissingValueLeavesTheDefaultAndStoresItWhenNotEmpty)
{
    // A missing value returns false, copies the default into out and stores it for the user unless
    // it is null or empty. Both null and empty read back as "".
    EXPECT_EQ(read("LastUpdateCheck", "0", false), "0");
    EXPECT_EQ(userValue("LastUpdateCheck"), "0");
    EXPECT_EQ(read("Other", nullptr, false), "");
    EXPECT_EQ(read("Third", "", false), "");
    EXPECT_EQ(userValue("Other"), std::nullopt);
    EXPECT_EQ(userValue("Third"), std::nullopt);
}

TEST_F(CoreRegistry, ValuesLongerThan259Utf16UnitsCountAsMissing)
{
    const std::string emoji = "🎛"; // one code point, two UTF-16 units, four bytes
    const struct
    {
        std::string value;
        bool fits;
    } cases[] = {
        {std::string(259, 'a'), true},
        {std::string(260, 'a'), false},
        {[&]
         {
             std::string s;
             for (int i = 0; i < 129; ++i)
                 s += emoji;
             return s + "a";
         }(),
         true},
        {[&]
         {
             std::string s;
             for (int i = 0; i < 130; ++i)
                 s += emoji;
             return s;
         }(),
         false},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(CoreRegWriteString(kKey, "Long", c.value.c_str()));
        if (c.fits)
            EXPECT_EQ(read("Long", "default", true), c.value);
        else
        {
            // The user's value is then replaced by the default.
            EXPECT_EQ(read("Long", "default", false), "default");
            EXPECT_EQ(userValue("Long"), "default");
        }
    }
}

TEST_F(CoreRegistry, TooLongUserValueGivesWayToTheMachines)
{
    setMachineValue("Long", "/machine");
    ASSERT_TRUE(CoreRegWriteString(kKey, "Long", std::string(300, 'a').c_str()));
    // A too-long user value is skipped in favour of the machine value, which then replaces it in
    // the user's settings.
    EXPECT_EQ(read("Long", nullptr, true), "/machine");
    EXPECT_EQ(userValue("Long"), "/machine");
}

TEST_F(CoreRegistry, MalformedTextIsStoredAsTheRegistryWouldKeepIt)
{
    ASSERT_TRUE(CoreRegWriteString(kKey, "Bytes",
                                   "a\xff"
                                   "b"));
    // The invalid byte comes back as the Unicode replacement character encoded in UTF-8, with the
    // bytes around it kept.
    EXPECT_EQ(read("Bytes", nullptr, true), "a\xEF\xBF\xBD"
                                            "b");
}

TEST_F(CoreRegistry, DefaultPresetFolderLiesUnderTheCommonProgramFilesFolder)
{
    const std::string expected = temp_ / "data/Orlesta/X";
    // With nothing stored and a null default, the folder is built from XDG_DATA_HOME, "Orlesta"
    // and the product name. It is then stored under that product's own key.
    EXPECT_EQ(getPresetFolder("X", nullptr), expected);
    EXPECT_EQ(userValue("PresetFolder"), std::nullopt) << "stored under the product's own key";
    EXPECT_EQ(Os::SettingsStore::forCurrentUser().read(Os::SettingsHive::User, "Software\\ORLESTA\\X\\",
                                                       "PresetFolder"),
              expected);
}

TEST_F(CoreRegistry, PresetFolderRoundTrip)
{
    // getPresetFolder returns the given default while nothing is stored. setPresetFolder refuses
    // an empty folder, like CoreRegWriteString.
    EXPECT_EQ(getPresetFolder("YUF Duckband", "/given/default"), "/given/default");
    EXPECT_TRUE(setPresetFolder("YUF Duckband", "/chosen"));
    EXPECT_FALSE(setPresetFolder("YUF Duckband", ""));
    EXPECT_EQ(getPresetFolder("YUF Duckband", "/given/default"), "/chosen");
    EXPECT_EQ(userValue("PresetFolder"), "/chosen");
}

} // namespace
