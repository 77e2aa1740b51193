/*
 * Tests CoreCopyFile and CoreCopyFileCancellable against a 2000-byte patterned source in a
 * temporary folder. The cancellable form copies in 512-byte chunks. After each chunk it asks the
 * first callback whether to go on and reports the fraction copied to the second. The last flag
 * decides whether a stop counts as failure that removes the target. The tests also cover empty and
 * unopenable files, copies onto the source under other spellings, a source that shrinks mid-copy
 * and a target that refuses writes.
 */
#include "CORE/CoreFileSystem.h"

#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::string patterned(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

class CoreFileCopy : public ::testing::Test
{
protected:
    // temp is declared first so that the folder exists before source is written into it.
    TempFolder temp;
    const std::string content = patterned(2000);
    const std::string source = temp.writeFile("source.bin", content);
    const std::string target = temp / "target.bin";
};

TEST_F(CoreFileCopy, CopiesEveryByteAndReportsProgressPerChunk)
{
    std::vector<float> fractions;
    int questions = 0;
    EXPECT_TRUE(CoreCopyFileCancellable(
        source.c_str(), target.c_str(),
        [&]
        {
            ++questions;
            return true;
        },
        [&](float fraction) { fractions.push_back(fraction); }, true));
    EXPECT_EQ(TempFolder::readFile(target), content);
    // 2000 bytes in 512-byte chunks: fractions after 512, 1024 and 1536 bytes, then the last 464
    // bytes give 1.0. That makes four chunks and four questions.
    EXPECT_EQ(fractions, (std::vector<float>{512 / 2000.0f, 1024 / 2000.0f, 1536 / 2000.0f, 1.0f}));
    EXPECT_EQ(questions, 4);
    EXPECT_EQ(TempFolder::readFile(source), content);

    EXPECT_TRUE(CoreCopyFile(source.c_str(), (temp / "plain.bin").c_str()));
    EXPECT_EQ(TempFolder::readFile(temp / "plain.bin"), content);
}

TEST_F(CoreFileCopy, LongerEarlierTargetKeepsNoTail)
{
    temp.writeFile("target.bin", std::string(5000, 'z'));
    EXPECT_TRUE(CoreCopyFile(source.c_str(), target.c_str()));
    EXPECT_EQ(TempFolder::readFile(target), content);
}

TEST_F(CoreFileCopy, EmptySourceCallsNothing)
{
    const std::string empty = temp.writeFile("empty.bin");
    int calls = 0;
    EXPECT_TRUE(CoreCopyFileCancellable(
        empty.c_str(), target.c_str(),
        [&]
        {
            ++calls;
            return false;
        },
        [&](float) { ++calls; }, true));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
    // Neither callback runs for zero bytes, yet the target is still created, empty.
    EXPECT_EQ(calls, 0);
}

TEST_F(CoreFileCopy, CancelAfterTheFirstChunk)
{
    auto stopAfterFirst = [] { return false; };
    // With the flag false, a stop after the first chunk keeps the 512 bytes copied and still
    // returns true.
    EXPECT_TRUE(CoreCopyFileCancellable(source.c_str(), target.c_str(), stopAfterFirst, {}, false));
    EXPECT_EQ(TempFolder::readFile(target), content.substr(0, 512));

    // With the flag true, the same stop returns false and removes the target.
    EXPECT_FALSE(CoreCopyFileCancellable(source.c_str(), target.c_str(), stopAfterFirst, {}, true));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(TempFolder::readFile(source), content);
}

TEST_F(CoreFileCopy, FilesThatCannotBeOpened)
{
    EXPECT_FALSE(CoreCopyFile((temp / "missing.bin").c_str(), target.c_str()));
    EXPECT_FALSE(fs::exists(target)); // the target is not even created
    // A missing folder in the target path.
    EXPECT_FALSE(CoreCopyFile(source.c_str(), (temp / "no/such/folder.bin").c_str()));
    EXPECT_FALSE(CoreCopyFile(temp.path().c_str(), target.c_str())); // a folder is no source
    EXPECT_FALSE(CoreCopyFileCancellable((temp / "missing.bin").c_str(), target.c_str(), {}, {}, true));
}

TEST_F(CoreFileCopy, CopyOntoItselfLeavesTheSourceWhole)
{
    // A hard link is the same file under another name.
    fs::create_hard_link(source, temp / "hardlink.bin");
    const std::string spellings[] = {source, temp.path() + "/./source.bin", temp.path() + "\\source.bin",
                                     temp / "hardlink.bin"};
    for (const std::string& same : spellings)
    {
        EXPECT_FALSE(CoreCopyFile(source.c_str(), same.c_str())) << same;
        EXPECT_EQ(TempFolder::readFile(source), content) << same;
    }
}

TEST_F(CoreFileCopy, SourceThatShrinksWhileCopiedIsAFailure)
{
    // After the first chunk the source loses all but 600 of its 2000 bytes: the reads end early
    // and the target holds no copy of what the source held when the copy began.
    auto shrinkSource = [&]
    {
        // The resize happens mid-copy, between the first chunk and the second.
        fs::resize_file(source, 600);
        return true;
    };
    EXPECT_FALSE(CoreCopyFileCancellable(source.c_str(), target.c_str(), shrinkSource, {}, false));
}

TEST_F(CoreFileCopy, TargetThatTakesNoBytesIsAFailure)
{
    // /dev/full opens for writing and refuses every byte.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::vector<float> fractions;
    EXPECT_FALSE(CoreCopyFile(source.c_str(), "/dev/full"));
    EXPECT_FALSE(CoreCopyFileCancellable(
        source.c_str(), "/dev/full", [] { return true; }, [&](float f) { fractions.push_back(f); }, false));
    // Progress counts bytes that reached the target, and none did.
    EXPECT_EQ(fractions, std::vector<float>{0.0f}); // stops at the first chunk
}

} // namespace
