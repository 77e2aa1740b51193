/*
 * Tests for CoreFastFile as a plain reader and writer over a memory block or a file named by a
 * printf-style format. An object holds one source at a time: attachMemory or open replaces it, and
 * close empties it. An empty object transfers nothing and reports size -1. readWholeFile and
 * getResource are one-shot calls that leave the object empty. The scramble seed is kept apart from
 * the source: it survives close, applies to files and memory blocks alike, and the same seed reads
 * back what it wrote.
 */
#include "CORE/CoreFastFile.h"

#include "TempFolder.h"
#include "platform/os/ModuleResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace
{

TEST(CoreFastFile, MemoryReadStopsAtTheEndOfTheBlock)
{
    char block[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    CoreFastFile file;
    // A writable block attaches with result 1; each read is clamped to the bytes left, so asking
    // for 16 after 4 gives the remaining 6.
    EXPECT_EQ(file.attachMemory(block, sizeof block), 1);
    char out[16] = {};
    EXPECT_EQ(file.read(out, 4), 4u);
    EXPECT_EQ(file.read(out, 16), 6u);
    EXPECT_EQ(std::string(out, 6), "456789");
    EXPECT_EQ(file.getPosition(), 10u);
    // At the end, reads return 0 and the position stays at the block size.
    EXPECT_EQ(file.read(out, 16), 0u);
    EXPECT_EQ(file.getPosition(), 10u);
    EXPECT_EQ(file.getSize(), 10);
}

TEST(CoreFastFile, MemoryWriteNeverGrowsTheBlock)
{
    // The block has room for a terminator, but only 10 bytes are attached, so the terminator in
    // the eleventh byte survives the writes.
    char block[11] = "..........";
    CoreFastFile file;
    file.attachMemory(block, 10);
    EXPECT_EQ(file.write("abcdefgh", 8), 8u);
    // Only 2 of 5 bytes fit before the end of the block; the block never grows.
    EXPECT_EQ(file.write("XYZ!?", 5), 2u);
    EXPECT_EQ(file.getPosition(), 10u);
    EXPECT_STREQ(block, "abcdefghXY");
}

TEST(CoreFastFile, ReadOnlyBlockIsNeverWritten)
{
    static const char block[4] = {1, 2, 3, 4};
    CoreFastFile file;
    // Attaching through the const void* overload makes writes return 0 without moving the
    // position.
    file.attachMemory(static_cast<const void*>(block), sizeof block);
    EXPECT_EQ(file.write("zz", 2), 0u);
    EXPECT_EQ(file.getPosition(), 0u);
    char out[4];
    EXPECT_EQ(file.read(out, 4), 4u);
    EXPECT_EQ(out[0], 1);
}

TEST(CoreFastFile, NothingOpenTransfersNothing)
{
    CoreFastFile file;
    char buffer[4] = {};
    EXPECT_EQ(file.read(buffer, 4), 0u);
    EXPECT_EQ(file.write(buffer, 4), 0u);
    EXPECT_EQ(file.getPosition(), 0u);
    EXPECT_EQ(file.getSize(), -1);
    // Closing with nothing open returns 0.
    EXPECT_EQ(file.close(), 0);
}

TEST(CoreFastFile, WriteFlagsTruncateOrKeepTheFile)
{
    TempFolder folder;
    const std::string path = folder.writeFile("ten.bin", "0123456789");

    CoreFastFile file;
    // KeepContent overwrites from the start without truncating, so "abc" over "0123456789" gives
    // "abc3456789".
    ASSERT_TRUE(file.open("%s", kCoreFastFileWrite | kCoreFastFileKeepContent, path.c_str()));
    EXPECT_EQ(file.write("abc", 3), 3u);
    // Closing a file that was written returns a non-zero value.
    EXPECT_NE(file.close(), 0);
    EXPECT_EQ(TempFolder::readFile(path), "abc3456789");

    // Without KeepContent, write mode truncates the file to zero when it opens.
    ASSERT_TRUE(file.open("%s", kCoreFastFileWrite, path.c_str()));
    EXPECT_EQ(file.getSize(), 0);
    file.close();
    EXPECT_EQ(TempFolder::readFile(path), "");

    const std::string created = folder / "new.bin";
    ASSERT_TRUE(file.open("%s/%s", kCoreFastFileWrite, folder.path().c_str(), "new.bin"));
    EXPECT_EQ(file.write("xy", 2), 2u);
    file.close();
    EXPECT_EQ(TempFolder::readFile(created), "xy");
}

TEST(CoreFastFile, OpeningFailsForFoldersAndMissingFiles)
{
    TempFolder folder;
    CoreFastFile file;
    // A folder cannot be opened in either read or write mode, and the error is
    // kCoreFastFileOpenFailed.
    EXPECT_FALSE(file.open("%s", kCoreFastFileShareRead, folder.path().c_str()));
    EXPECT_EQ(file.getError(), kCoreFastFileOpenFailed);
    EXPECT_EQ(file.getSize(), -1);
    EXPECT_FALSE(file.open("%s", kCoreFastFileWrite, folder.path().c_str()));
    EXPECT_FALSE(file.open("%s/missing.bin", kCoreFastFileShareRead, folder.path().c_str()));
    EXPECT_EQ(file.getError(), kCoreFastFileOpenFailed);
    // A path too long for the formatted-path limit names nothing; it is never cut.
    const std::string longName(300, 'x');
    // The 300-character name exceeds the path limit, so the open fails rather than creating a file
    // with a shortened name.
    EXPECT_FALSE(file.open("%s/%s", kCoreFastFileWrite, folder.path().c_str(), longName.c_str()));
    EXPECT_EQ(file.getError(), kCoreFastFileOpenFailed);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    // A later success clears the error.
    const std::string path = folder.writeFile("a.bin", "a");
    EXPECT_TRUE(file.open("%s", kCoreFastFileShareRead, path.c_str()));
    EXPECT_EQ(file.getError(), kCoreFastFileNoError);
}

TEST(CoreFastFile, NamedPipesNeverBlock)
{
    TempFolder folder;
    const std::string pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    CoreFastFile file;
    // size is preset so the call can be seen to write 0.
    std::uint64_t size = 9;
    // The read ends at once with nothing, instead of waiting for a writer; the result is freed
    // with free().
    void* data = file.readWholeFile("%s", &size, pipe.c_str());
    EXPECT_EQ(size, 0u);
    std::free(data);
    // Nobody reads the pipe: writing to it fails at once.
    EXPECT_EQ(file.writeFile("%s", "x", 1, false, pipe.c_str()), 0u);
}

TEST(CoreFastFile, OpeningASecondFileClosesTheFirst)
{
    TempFolder folder;
    const std::string first = folder.writeFile("first.txt", "first");
    const std::string second = folder.writeFile("second.txt", "second!");
    CoreFastFile file;
    ASSERT_TRUE(file.open("%s", kCoreFastFileShareRead, first.c_str()));
    char buffer[16] = {};
    file.read(buffer, 2);
    // The new open drops the first file, so position and size describe only the second.
    ASSERT_TRUE(file.open("%s", kCoreFastFileShareRead, second.c_str()));
    EXPECT_EQ(file.getPosition(), 0u);
    EXPECT_EQ(file.getSize(), 7);
    EXPECT_EQ(file.read(buffer, sizeof buffer), 7u);
    EXPECT_EQ(std::string(buffer, 7), "second!");
}

TEST(CoreFastFile, BackslashesSeparateLikeSlashes)
{
    TempFolder folder;
    folder.writeFile("sub/x.txt", "x");
    CoreFastFile file;
    EXPECT_TRUE(file.open("%s\\sub\\x.txt", kCoreFastFileShareRead, folder.path().c_str()));
}

TEST(CoreFastFile, ReadWholeFileEndsWithANul)
{
    TempFolder folder;
    CoreFastFile file;
    std::uint64_t size = 99;

    const std::string empty = folder.writeFile("empty.txt");
    // The buffer is allocated with malloc and holds one extra byte, a NUL, even for an empty file.
    char* buffer = static_cast<char*>(file.readWholeFile("%s", &size, empty.c_str()));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(buffer[0], '\0');
    std::free(buffer);

    const std::string text = folder.writeFile("text.txt", std::string("ab\0cd", 5));
    buffer = static_cast<char*>(file.readWholeFile("%s", &size, text.c_str()));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 5u);
    // The size comes from the file rather than strlen, so the embedded NUL is kept and the NUL
    // terminator follows the five bytes.
    EXPECT_EQ(std::string(buffer, 6), std::string("ab\0cd\0", 6));
    std::free(buffer);
    // The object ends empty.
    EXPECT_EQ(file.getSize(), -1);

    size = 99;
    // A missing file gives null and sets size to 0.
    EXPECT_EQ(file.readWholeFile("%s/missing", &size, folder.path().c_str()), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(file.readWholeFile("%s", nullptr, folder.path().c_str()), nullptr);
}

TEST(CoreFastFile, WriteFileReplacesTheFileAndFreesOnRequest)
{
    TempFolder folder;
    const std::string path = folder.writeFile("out.bin", "a much longer old content");
    CoreFastFile file;
    // Writing replaces the file, so the longer old content does not remain after the new bytes.
    EXPECT_EQ(file.writeFile("%s", "new", 3, false, path.c_str()), 3u);
    EXPECT_EQ(TempFolder::readFile(path), "new");

    // The buffer is released even when the file cannot be opened (the leak checker watches).
    void* owned = std::malloc(8);
    std::memcpy(owned, "12345678", 8);
    // With the free flag set, the buffer is released even when the open fails and 0 is returned.
    EXPECT_EQ(file.writeFile("%s/no/such/folder/x", owned, 8, true, folder.path().c_str()), 0u);
    owned = std::malloc(8);
    std::memcpy(owned, "12345678", 8);
    // On success the buffer is released as well, so the caller must not free it.
    EXPECT_EQ(file.writeFile("%s", owned, 8, true, path.c_str()), 8u);
    EXPECT_EQ(TempFolder::readFile(path), "12345678");
}

class CoreFastFileScrambling : public testing::TestWithParam<std::uint32_t>
{
};

TEST_P(CoreFastFileScrambling, DataReadsBackWithTheSameSeed)
{
    TempFolder folder;
    const std::string path = folder / "scrambled.bin";
    std::string data;
    // i * 7 cast to char wraps, so the 1000 bytes run through every byte value several times.
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>(i * 7);
    const std::string original = data;

    CoreFastFile writer;
    writer.setScrambleSeed(GetParam());
    ASSERT_EQ(writer.writeFile("%s", data.data(), data.size(), false, path.c_str()), data.size());
    EXPECT_EQ(data, original) << "the caller's bytes must come back unchanged";
    // Seed 0 writes the bytes as they are; every other seed here changes the file.
    if (GetParam() == 0)
        EXPECT_EQ(TempFolder::readFile(path), original);
    else
        EXPECT_NE(TempFolder::readFile(path), original);

    CoreFastFile reader;
    reader.setScrambleSeed(GetParam());
    std::uint64_t size = 0;
    char* whole = static_cast<char*>(reader.readWholeFile("%s", &size, path.c_str()));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(whole, size), original);
    std::free(whole);

    // In pieces that do not line up with the 128-byte table, after a close and a new open.
    ASSERT_TRUE(reader.open("%s", kCoreFastFileShareRead, path.c_str()));
    std::string pieces;
    char chunk[77];
    // Read sizes run 1, 2, 3 and so on up to 77 and then start over, so reads never line up with
    // the 128-byte period. Each byte is descrambled by its stream position.
    for (std::uint64_t n; (n = reader.read(chunk, 1 + pieces.size() % 77)) != 0;)
        pieces.append(chunk, n);
    EXPECT_EQ(pieces, original);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CoreFastFileScrambling, testing::Values(0u, 1u, 0xDEADBEEFu, 0x80000000u));

TEST(CoreFastFile, ScramblingAppliesToMemoryBlocksAndSurvivesClose)
{
    CoreFastFile file;
    // The seed is set before close and still applies to the block attached afterwards.
    file.setScrambleSeed(12345);
    file.close();
    char block[300] = {};
    file.attachMemory(block, sizeof block);
    const std::string text(300, 'q');
    EXPECT_EQ(file.write(text.data(), text.size()), 300u);
    EXPECT_NE(std::string(block, 300), text);

    // Attaching again resets the position to 0, so the read descrambles from the start, split into
    // 100 and 200 bytes.
    file.attachMemory(block, sizeof block);
    char out[300];
    EXPECT_EQ(file.read(out, 100), 100u);
    EXPECT_EQ(file.read(out + 100, 200), 200u);
    EXPECT_EQ(std::string(out, 300), text);
}

TEST(CoreFastFile, ReversedSeedTakesTheBytesInTheOtherOrder)
{
    CoreFastFile forward;
    CoreFastFile reversed;
    forward.setScrambleSeed(0x04030201);
    reversed.setScrambleSeedReversed(0x01020304);
    unsigned char a[256] = {};
    unsigned char b[256] = {};
    // Both buffers start zeroed, so each shows the raw scramble stream from position 5. The
    // reversed setter takes the same four bytes in the other order, so both streams match.
    forward.scrambleBuffer(a, sizeof a, 5);
    reversed.scrambleBuffer(b, sizeof b, 5);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    // The table repeats every 128 bytes of stream position.
    EXPECT_EQ(std::memcmp(a, a + 128, 128), 0);
    unsigned char c[4] = {};
    forward.setScrambleSeed(0);
    forward.scrambleBuffer(c, sizeof c, 0);
    // Seed 0 leaves the bytes unchanged.
    EXPECT_EQ(c[0] | c[1] | c[2] | c[3], 0);
}

TEST(CoreFastFile, ResourcesAreFoundByName)
{
    static const unsigned char blob[] = {9, 8, 7};
    // Registers the blob under a name in the process's resource table.
    Os::registerModuleResource("FastFileTestBlob", blob, sizeof blob);
    CoreFastFile file;
    std::uint64_t size = 0;
    // The name is formatted like a path and matched without regard to case, and the returned
    // pointer is the registered blob itself.
    EXPECT_EQ(file.getResource(nullptr, "FastFile%sBlob", &size, "Test"), blob);
    EXPECT_EQ(size, sizeof blob);
    EXPECT_EQ(file.getResource(nullptr, "FASTFILETESTBLOB", &size), blob);
    EXPECT_EQ(file.getSize(), -1) << "the lookup leaves the object empty";

    size = 5;
    // A miss returns null and sets size to 0.
    EXPECT_EQ(file.getResource(nullptr, "NoSuchBlob", &size), nullptr);
    EXPECT_EQ(size, 0u);
    Os::unregisterModuleResource("FastFileTestBlob");
    // After unregistering, the name is no longer found.
    EXPECT_EQ(file.getResource(nullptr, "FastFileTestBlob", &size), nullptr);
}

} // namespace
