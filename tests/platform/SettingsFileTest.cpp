/*
 * Tests SettingsFile, an in-memory store of string values under backslash-separated section keys.
 * It is written out as, and parsed back from, text made of [section] headers and "name"="value"
 * lines. Keys are normalized by trimming and collapsing backslashes, and keys and names compare
 * without regard to ASCII case. parse keeps every readable line and records the numbers of the
 * damaged ones, and format must write any value so that parse returns it unchanged.
 */
#include "platform/os/SettingsFile.h"

#include <gtest/gtest.h>

using Os::SettingsFile;

namespace
{

TEST(SettingsFile, NormalizesKeys)
{
    // Leading and trailing backslashes are dropped and runs of them collapse to one, so a key made
    // only of separators becomes empty.
    const struct
    {
        const char* key;
        const char* normalized;
    } cases[] = {
        {"Software\\ORLESTA\\YUF Duckband\\", "Software\\ORLESTA\\YUF Duckband"},
        {"\\Software\\\\ORLESTA", "Software\\ORLESTA"},
        {"Software", "Software"},
        {"\\\\", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFile::normalizeKey(c.key), c.normalized) << c.key;
}

TEST(SettingsFile, KeysAndNamesIgnoreAsciiCase)
{
    SettingsFile file;
    ASSERT_TRUE(file.set("Software\\ORLESTA\\YUF Duckband\\", "PresetFolder", "/a"));
    // Lookups fold ASCII case and normalize the key, so differently written keys reach the same
    // entry.
    EXPECT_EQ(file.find("software\\orlesta\\yuf duckband", "presetfolder"), "/a");
    // A key that differs only in case and trailing backslash replaces the earlier value instead of
    // adding a second entry.
    ASSERT_TRUE(file.set("SOFTWARE\\ORLESTA\\YUF DUCKBAND", "PRESETFOLDER", "/b"));
    EXPECT_EQ(file.find("Software\\ORLESTA\\YUF Duckband\\", "PresetFolder"), "/b");
    EXPECT_EQ(file.find("Software\\ORLESTA\\Other", "PresetFolder"), std::nullopt);
    EXPECT_EQ(file.find("Software\\ORLESTA\\YUF Duckband", "Other"), std::nullopt);
}

TEST(SettingsFile, EveryTextSurvivesFormatAndParse)
{
    // Texts that a naive format would break: quotes and backslashes that need escaping, line
    // breaks that would split an entry, control bytes, the format's own = [ ] ; markers, and
    // multi-byte UTF-8.
    const std::string awkward[] = {
        "",
        "plain",
        "quote \" and backslash \\",
        "C:\\Presets\\",
        "line\nbreak\rand\ttab",
        "\x01\x1f\x7f",
        "= [section] ;",
        "Grüße ✓ 🎛",
    };
    SettingsFile file;
    int index = 0;
    for (const std::string& text : awkward)
    {
        // Values alternate between two sections and each name ends in its index, so even the empty
        // text gets a distinct name, and names carry the awkward characters too.
        ASSERT_TRUE(
            file.set("Software\\Maker\\P" + std::to_string(index % 2), text + std::to_string(index), text));
        ++index;
    }
    const SettingsFile back = SettingsFile::parse(file.format());
    // A round trip must produce no damaged line at all.
    EXPECT_TRUE(back.damagedLines().empty());
    index = 0;
    for (const std::string& text : awkward)
    {
        EXPECT_EQ(back.find("Software\\Maker\\P" + std::to_string(index % 2), text + std::to_string(index)),
                  text);
        ++index;
    }
}

TEST(SettingsFile, ReadsHandWrittenFiles)
{
    // Hand-written input may use CRLF or LF line ends, ; or # comments, blank lines, and blanks
    // around headers and the = sign. A header may end in a backslash, and the last line may lack a
    // newline.
    const SettingsFile file = SettingsFile::parse("; written by an administrator\r\n"
                                                  "# another comment\n"
                                                  "\n"
                                                  "  [Software\\ORLESTA\\YUF Duckband\\]  \n"
                                                  "  \"PresetFolder\" = \"/opt/presets\"  \r\n"
                                                  "[Software\\ORLESTA\\Other]\n"
                                                  "\"x\"=\"1\"\n"
                                                  "[software\\orlesta\\yuf duckband]\n"
                                                  "\"LastUpdateCheck\"=\"0\"");
    EXPECT_TRUE(file.damagedLines().empty());
    EXPECT_EQ(file.find("Software\\ORLESTA\\YUF Duckband", "PresetFolder"), "/opt/presets");
    // The same section written a second time in lower case merges with the first, so
    // LastUpdateCheck lands beside PresetFolder.
    EXPECT_EQ(file.find("Software\\ORLESTA\\YUF Duckband", "LastUpdateCheck"), "0");
    EXPECT_EQ(file.find("Software\\ORLESTA\\Other", "x"), "1");
}

TEST(SettingsFile, SkipsDamagedLinesAndKeepsTheRest)
{
    const SettingsFile file = SettingsFile::parse("\"orphan\"=\"before any section\"\n" // 1
                                                  "[Software\\A]\n"                     // 2
                                                  "\"good\"=\"1\"\n"                    // 3
                                                  "\"unterminated\"=\"2\n"              // 4
                                                  "garbage \x01\xff\n"                  // 5
                                                  "\"bad escape\"=\"\\q\"\n"            // 6
                                                  "\"nul\"=\"\\x00\"\n"                 // 7
                                                  "\"trailing\"=\"3\" junk\n"           // 8
                                                  "[]\n"                                // 9
                                                  "\"lost\"=\"after a bad section\"\n"  // 10
                                                  "[Software\\A]\n"                     // 11
                                                  "\"also good\"=\"4\"\n");             // 12
    // Each damaged line is skipped on its own: a value before any section, an unclosed quote,
    // stray bytes, an unknown escape, an escape for a NUL byte, text after the value, and an empty
    // header. The value after the empty header is also lost, because no section is current there
    // until Software\A opens again.
    EXPECT_EQ(file.damagedLines(), (std::vector<int>{1, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(file.find("Software\\A", "good"), "1");
    EXPECT_EQ(file.find("Software\\A", "also good"), "4");
    // A line with trailing junk is dropped whole, not kept up to the junk.
    EXPECT_EQ(file.find("Software\\A", "trailing"), std::nullopt);
}

TEST(SettingsFile, RefusesKeysThatCannotBeASection)
{
    SettingsFile file;
    // Keys that normalize to empty, or hold a line break that would split the header, are refused.
    EXPECT_FALSE(file.set("", "name", "v"));
    EXPECT_FALSE(file.set("\\\\", "name", "v"));
    EXPECT_FALSE(file.set("Software\\Line\nBreak", "name", "v"));
    // Brackets inside a key are allowed and survive a format and parse.
    EXPECT_TRUE(file.set("Software\\[Brackets]", "name", "v"));
    EXPECT_EQ(SettingsFile::parse(file.format()).find("Software\\[Brackets]", "name"), "v");
}

} // namespace
