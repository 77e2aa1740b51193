/*
 * Tests for extracting members from a zip archive with CoreFastFile, using archives built in
 * memory by ZipBuilder. attachZipMemory or openZip reads the archive's directory and returns the
 * first CoreZipEntry of a list linked through next. extractMembers writes each member whose name
 * matches a regular expression below a target folder and returns how many it wrote.
 * extractMemberToFile streams one entry to a file, reporting progress, and returns 0 or an error
 * code. A memory-attached archive is read in place, so changing the caller's bytes after attaching
 * changes what is extracted.
 */
#include "CORE/CoreFastFile.h"

#include "TempFolder.h"
#include "ZipBuilder.h"
#include "platform/trex/TRex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

// Bytes that deflate only a little, so the packed data spans several read chunks.
std::string noisyText(std::size_t size)
{
    // A fixed seed makes every run produce the same letters. The spread of 26 letters keeps
    // deflate from shrinking the text much.
    std::string text(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : text)
    {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
}

TEST(CoreFastFileExtract, MembersAreWrittenBelowTheFolder)
{
    // Mixes stored (0) and deflated (8) members, a folder entry, and a member whose parent folders
    // have no entries of their own.
    ZipBuilder zip;
    zip.add("top.txt", "top", 0)
        .add("docs/", "", 0)
        .add("docs/manual.txt", "manual", 8)
        .add("undeclared/deeper/x.txt", "x", 8) // its folders are not listed in the archive
        .add("image.png", "png", 0);
    const std::string bytes = zip.build();
    TempFolder folder;
    CoreFastFile file;
    ASSERT_NE(file.attachZipMemory(bytes.data(), bytes.size()), nullptr);

    const std::string out = folder / "out";
    // The count includes the "docs/" folder entry, so all five entries match.
    EXPECT_EQ(file.extractMembers(out.c_str(), ".*", false), 5);
    EXPECT_EQ(TempFolder::readFile(out + "/top.txt"), "top");
    EXPECT_EQ(TempFolder::readFile(out + "/docs/manual.txt"), "manual");
    EXPECT_EQ(TempFolder::readFile(out + "/undeclared/deeper/x.txt"), "x");
    EXPECT_EQ(TempFolder::readFile(out + "/image.png"), "png");

    // Only the matches, into a folder given with its trailing separator.
    const std::string texts = folder / "texts/";
    // Three names end in ".txt". The target folder does not exist yet and is made.
    EXPECT_EQ(file.extractMembers(texts.c_str(), ".*\\.txt", false), 3);
    EXPECT_TRUE(fs::exists(texts + "docs/manual.txt"));
    EXPECT_FALSE(fs::exists(texts + "image.png"));
}

TEST(CoreFastFileExtract, FlattenKeepsOnlyTheFileNames)
{
    ZipBuilder zip;
    zip.add("a/", "", 0).add("a/b/", "", 0).add("a/b/c.txt", "c", 8).add("d.txt", "d", 0);
    const std::string bytes = zip.build();
    TempFolder folder;
    CoreFastFile file;
    ASSERT_NE(file.attachZipMemory(bytes.data(), bytes.size()), nullptr);
    // The folder entries do not match. With flatten set, c.txt lands at the top, and no folder "a"
    // is made.
    EXPECT_EQ(file.extractMembers(folder.path().c_str(), ".*\\.txt", true), 2);
    EXPECT_EQ(TempFolder::readFile(folder / "c.txt"), "c");
    EXPECT_EQ(TempFolder::readFile(folder / "d.txt"), "d");
    EXPECT_FALSE(fs::exists(folder / "a"));
}

TEST(CoreFastFileExtract, NamesThatLeaveTheFolderAreSkipped)
{
    ZipBuilder zip;
    // Without flatten, only "inside.txt" is written.
    for (const char* name : {"../escape1.txt", "/tmp/../escape2.txt", "C:escape3.txt", "..\\escape4.txt",
                             "a/../../escape5.txt", "sub/..", "inside.txt"})
        zip.add(name, "bad", 0);
    const std::string bytes = zip.build();
    TempFolder folder;
    // The target sits two levels down, so a write that climbed one or two levels would still turn
    // up in the scan of the temporary folder.
    const std::string out = folder.makeFolder("deep/out");
    CoreFastFile file;
    ASSERT_NE(file.attachZipMemory(bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(file.extractMembers(out.c_str(), ".*", false), 1);
    // Flattened, the ".." and absolute forms lose their folders and land inside; the drive and
    // backslash forms have no folder part to lose and stay skipped.
    EXPECT_EQ(file.extractMembers(out.c_str(), ".*", true), 4);

    std::vector<std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(folder.path()))
        if (item.is_regular_file())
            found.push_back(fs::relative(item.path(), folder.path()).string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"deep/out/escape1.txt", "deep/out/escape2.txt",
                                               "deep/out/escape5.txt", "deep/out/inside.txt"}));
}

TEST(CoreFastFileExtract, BadPatternThrowsAndNothingOpenWritesNothing)
{
    const std::string bytes = ZipBuilder().add("a.txt", "a", 0).build();
    TempFolder folder;
    CoreFastFile file;
    // With no archive attached the call returns 0 and the bad pattern raises nothing.
    EXPECT_EQ(file.extractMembers(folder.path().c_str(), "(", false), 0);
    ASSERT_NE(file.attachZipMemory(bytes.data(), bytes.size()), nullptr);
    // With an archive attached, the pattern error is thrown before anything is written.
    EXPECT_THROW(file.extractMembers(folder.path().c_str(), "(", false), TRexParseException);
    EXPECT_FALSE(fs::exists(folder / "a.txt"));
}

TEST(CoreFastFileExtract, CorruptMembersAreNotCounted)
{
    ZipBuilder zip;
    zip.add("good.txt", "good", 8).add("bad.txt", "bad", 8);
    std::string bytes = zip.build();
    CoreFastFile file;
    const CoreZipEntry* first = file.attachZipMemory(bytes.data(), bytes.size());
    ASSERT_NE(first, nullptr);
    // dataOffset indexes the caller's bytes, so this damages the second member's deflate stream
    // after attaching.
    bytes[first->next->dataOffset] = static_cast<char>(0xFF);
    TempFolder folder;
    EXPECT_EQ(file.extractMembers(folder.path().c_str(), ".*", false), 1);
    EXPECT_FALSE(fs::exists(folder / "bad.txt"));
}

TEST(CoreFastFileExtract, StreamingWritesTheMemberWithProgress)
{
    // 100000 noisy bytes make the packed member larger than 16384 bytes, checked below. The stored
    // member and the empty deflated one take the other paths.
    const std::string big = noisyText(100000);
    ZipBuilder zip;
    zip.add("big.txt", big, 8).add("stored.bin", big.substr(0, 40000), 0).add("empty.txt", "", 8);
    const std::string bytes = zip.build();
    TempFolder folder;
    CoreFastFile file;
    const std::string archive = folder.writeFile("a.zip", bytes);
    const CoreZipEntry* first = file.openZip("%s", archive.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_GT(first->packedSize, 16384u) << "the test wants several input chunks";

    for (const CoreZipEntry* entry = first; entry; entry = entry->next)
    {
        std::vector<float> steps;
        const std::string target = folder / (std::string("out-") + entry->name);
        // 0 means success; the progress values must not fall and must end at exactly 1.0.
        EXPECT_EQ(file.extractMemberToFile(entry, target.c_str(), [&](float f) { steps.push_back(f); }), 0)
            << entry->name;
        EXPECT_EQ(TempFolder::readFile(target).size(), entry->unpackedSize) << entry->name;
        if (entry->unpackedSize)
        {
            ASSERT_FALSE(steps.empty());
            EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
            EXPECT_FLOAT_EQ(steps.back(), 1.0f);
        }
    }
    EXPECT_EQ(TempFolder::readFile(folder / "out-big.txt"), big);
    EXPECT_EQ(TempFolder::readFile(folder / "out-stored.bin"), big.substr(0, 40000));
    // An empty progress function is not called.
    EXPECT_EQ(file.extractMemberToFile(first, (folder / "again.txt").c_str(), {}), 0);
}

TEST(CoreFastFileExtract, StreamingErrors)
{
    const std::string text = noisyText(50000);
    ZipBuilder zip;
    // The second member is built with values that make its stream hold more than its entry
    // declares.
    zip.add("m.txt", text, 8).add(ZipMember{"liar.txt", text, 8, 20, 0, false, 100});
    const std::string original = zip.build();
    std::string bytes = original;
    TempFolder folder;
    const std::string target = folder / "out.txt";

    CoreFastFile file;
    const CoreZipEntry* first = file.attachZipMemory(bytes.data(), bytes.size());
    ASSERT_NE(first, nullptr);
    // Errors checked: a null entry gives -1, a target that cannot be created gives -3, and data
    // beyond the declared size gives -3.
    EXPECT_EQ(file.extractMemberToFile(nullptr, target.c_str(), {}), -1);
    EXPECT_EQ(file.extractMemberToFile(first, (folder / "no/such/folder/x").c_str(), {}), -3);
    EXPECT_EQ(file.extractMemberToFile(first->next, target.c_str(), {}), -3) << "more data than declared";
    // No more than 100 bytes reach the file before the overrun is caught.
    EXPECT_LE(TempFolder::readFile(target).size(), 100u);

    CoreFastFile empty;
    // An object with no archive open gives -2.
    EXPECT_EQ(empty.extractMemberToFile(first, target.c_str(), {}), -2);

    // A damaged stream gives zlib's data error.
    const CoreZipEntry copy = *first;
    bytes[copy.dataOffset] = static_cast<char>(0xFF);
    EXPECT_EQ(file.extractMemberToFile(&copy, target.c_str(), {}), Z_DATA_ERROR);

    // The same member, cut short in a file.
    const std::string cutArchive = folder.writeFile("cut.zip", original.substr(0, copy.dataOffset + 1000));
    CoreFastFile cut;
    ASSERT_TRUE(cut.open("%s", kCoreFastFileShareRead, cutArchive.c_str()));
    EXPECT_EQ(cut.extractMemberToFile(&copy, target.c_str(), {}), -3);
}

} // namespace
