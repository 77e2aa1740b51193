/*
 * Tests the file helpers: the Core::Legacy wrappers that return bool, CoreGetStreamSize,
 * CoreReadFile, which hands the caller a new[] buffer, and CoreCopyFileWithPercent, which reports
 * progress through a callback taking a percentage, the user pointer and a failure flag.
 * ProgressLog records every callback so the tests can check how many calls came, with which
 * percentages and in which order.
 */
#include "CORE/CoreLegacyFiles.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{

namespace fs = std::filesystem;

TEST(CoreLegacyFiles, OlderFormsReportSuccessAsTrue)
{
    TempFolder folder;
    const std::string path = folder / "out.bin";
    EXPECT_TRUE(Core::Legacy::CoreWriteFile(path.c_str(), "abc", 3));
    EXPECT_EQ(TempFolder::readFile(path), "abc");
    // Writing zero bytes still succeeds and empties the existing file.
    EXPECT_TRUE(Core::Legacy::CoreWriteFile(path.c_str(), "", 0));
    EXPECT_EQ(TempFolder::readFile(path), "");
    // Missing parent folders are not created, so the write fails.
    EXPECT_FALSE(Core::Legacy::CoreWriteFile((folder / "missing/out.bin").c_str(), "abc", 3));

    EXPECT_TRUE(Core::Legacy::CoreFileExists(path.c_str()));
    // An existing folder also counts as existing.
    EXPECT_TRUE(Core::Legacy::CoreFileExists(folder.path().c_str()));
    EXPECT_FALSE(Core::Legacy::CoreFileExists((folder / "nothing").c_str()));

    Core::Legacy::CoreCreateDirectoryTree((folder.path() + "\\x\\y\\z").c_str());
    EXPECT_TRUE(fs::is_directory(folder / "x/y/z"));
    // Empty and null paths are accepted and do nothing.
    Core::Legacy::CoreCreateDirectoryTree("");
    Core::Legacy::CoreCreateDirectoryTree(nullptr);
}

TEST(CoreLegacyFiles, StreamSizeCountsFromThePositionAndKeepsIt)
{
    TempFolder folder;
    const std::string content(100000, 's');
    const std::string path = folder.writeFile("s.bin", content);
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(CoreGetStreamSize(stream), 100000);
    std::fseek(stream, 1000, SEEK_SET);
    // The size is counted from the current position to the end (100000 - 1000 = 99000), and the
    // position is restored afterwards.
    EXPECT_EQ(CoreGetStreamSize(stream), 99000);
    EXPECT_EQ(std::ftell(stream), 1000);
    std::fclose(stream);
}

TEST(CoreLegacyFiles, ReadFileDeliversTheWholeFile)
{
    TempFolder folder;
    // The buffer and size start with junk values to show that every outcome overwrites them.
    char* buffer = reinterpret_cast<char*>(1);
    std::uint32_t size = 7;
    const std::string content("bytes\0with a zero", 17);
    ASSERT_TRUE(CoreReadFile(folder.writeFile("f.bin", content).c_str(), &buffer, &size));
    EXPECT_EQ(std::string(buffer, size), content);
    // The caller owns the buffer and frees it with delete[].
    delete[] buffer;

    ASSERT_TRUE(CoreReadFile(folder.writeFile("empty.bin").c_str(), &buffer, &size));
    EXPECT_EQ(size, 0u);
    delete[] buffer;

    EXPECT_FALSE(CoreReadFile((folder / "missing.bin").c_str(), &buffer, &size));
    // On failure the buffer becomes nullptr and the size becomes 0.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
}

// Collects each progress callback's percentage and failure flag, in call order.
struct ProgressLog
{
    std::vector<float> percents;
    std::vector<int> failures;
    static void record(float percent, void* user, std::int32_t failed)
    {
        auto* log = static_cast<ProgressLog*>(user);
        log->percents.push_back(percent);
        log->failures.push_back(failed);
    }
};

TEST(CoreLegacyFiles, CopyReportsPercentages)
{
    TempFolder folder;
    std::string content;
    for (int i = 0; i < 150000; ++i)
        content += static_cast<char>(i % 251);
    const std::string source = folder.writeFile("src.bin", content);
    // A longer destination must not keep its old tail.
    const std::string destination = folder.writeFile("dst.bin", std::string(400000, 'x'));
    ProgressLog log;
    ASSERT_TRUE(CoreCopyFileWithPercent(source.c_str(), destination.c_str(), &log, &ProgressLog::record));
    EXPECT_EQ(TempFolder::readFile(destination), content);
    // 150000 bytes in 65535-byte chunks end at 65535, 131070 and 150000, so three callbacks come,
    // the first at about 43.69%.
    ASSERT_EQ(log.percents.size(), 3u) << "65535-byte chunks";
    EXPECT_NEAR(log.percents[0], 65535 * 100.0 / 150000, 0.01);
    EXPECT_FLOAT_EQ(log.percents.back(), 100.0f);
    EXPECT_EQ(log.failures, (std::vector<int>{0, 0, 0}));

    // An empty source makes an empty destination without progress.
    ProgressLog empty;
    const std::string emptySource = folder.writeFile("empty.bin");
    ASSERT_TRUE(
        CoreCopyFileWithPercent(emptySource.c_str(), destination.c_str(), &empty, &ProgressLog::record));
    EXPECT_EQ(TempFolder::readFile(destination), "");
    // An empty source empties the destination without any callback.
    EXPECT_TRUE(empty.percents.empty());
    // A null user pointer and a null callback are allowed.
    EXPECT_TRUE(
        CoreCopyFileWithPercent(source.c_str(), (folder / "no-progress.bin").c_str(), nullptr, nullptr));
}

TEST(CoreLegacyFiles, CopyOntoItselfChangesNothing)
{
    TempFolder folder;
    const std::string path = folder.writeFile("same.bin", "keep me");
    ProgressLog log;
    EXPECT_TRUE(CoreCopyFileWithPercent(path.c_str(), path.c_str(), &log, &ProgressLog::record));
    const std::string otherSpelling = folder.path() + "/./same.bin";
    // The "./" spelling still names the same file, so the copy succeeds without touching it or
    // reporting progress.
    EXPECT_TRUE(CoreCopyFileWithPercent(path.c_str(), otherSpelling.c_str(), &log, &ProgressLog::record));
    EXPECT_EQ(TempFolder::readFile(path), "keep me");
    EXPECT_TRUE(log.percents.empty());
}

TEST(CoreLegacyFiles, CopyFailuresAreReported)
{
    TempFolder folder;
    const std::string source = folder.writeFile("src.bin", "data");
    struct Case
    {
        std::string source;
        std::string destination;
    };
    // The three cases are a missing source, a destination in a missing folder, and a folder given
    // as the source.
    for (const Case& c : {Case{folder / "missing.bin", folder / "d1.bin"},
                          Case{source, folder / "no/such/d2.bin"}, Case{folder.path(), folder / "d3.bin"}})
    {
        ProgressLog log;
        EXPECT_FALSE(
            CoreCopyFileWithPercent(c.source.c_str(), c.destination.c_str(), &log, &ProgressLog::record))
            << c.source << " -> " << c.destination;
        // Each failure is reported by exactly one callback, with -1 as the percentage and 1 as the
        // flag.
        EXPECT_EQ(log.percents, (std::vector<float>{-1.0f}));
        EXPECT_EQ(log.failures, (std::vector<int>{1}));
    }
}

// Bytes that never arrive, on either side, fail the copy instead of reporting it done.
TEST(CoreLegacyFiles, ShortReadsAndWritesAreFailures)
{
    TempFolder folder;
    const std::string source = folder.writeFile("src.bin", std::string(150000, 'q'));

    // After the first chunk the source loses all but 1000 of its bytes.
    struct ShrinkingSource : ProgressLog
    {
        std::string path;
        // After the first successful chunk the source is cut to 1000 bytes, so the next read comes
        // up short. The log then reads {0, 1}: one success, then the failure.
        static void shrink(float percent, void* user, std::int32_t failed)
        {
            record(percent, user, failed);
            if (!failed)
                fs::resize_file(static_cast<ShrinkingSource*>(user)->path, 1000);
        }
    } shrinking;
    shrinking.path = source;
    EXPECT_FALSE(CoreCopyFileWithPercent(source.c_str(), (folder / "dst.bin").c_str(), &shrinking,
                                         &ShrinkingSource::shrink));
    EXPECT_EQ(shrinking.failures, (std::vector<int>{0, 1}));
    EXPECT_EQ(shrinking.percents.back(), -1.0f);

    // /dev/full opens for writing and refuses every byte.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // The source is grown back to its full size for the write case.
    fs::resize_file(source, 150000);
    ProgressLog full;
    EXPECT_FALSE(CoreCopyFileWithPercent(source.c_str(), "/dev/full", &full, &ProgressLog::record));
    // The write failure comes on the first chunk, so no success callback comes before it.
    EXPECT_EQ(full.percents, (std::vector<float>{-1.0f}));
    EXPECT_EQ(full.failures, (std::vector<int>{1}));
}

} // namespace
