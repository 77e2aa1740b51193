// The path helpers that answer in a buffer of their own when given none are called by plug-in
// constructors, which hosts run on several threads at once: each thread's answers stay its own.
// make test-thread runs this under ThreadSanitizer.

#include "CORE/CorePath.h"
#include "CORE/CoreSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

TEST(CoreSharedBufferStress, EveryThreadReadsItsOwnAnswer)
{
    constexpr int kCalls = 2000;
    const std::array<CoreSpecialFolderKind, 4> kinds = {kCoreFolderDesktop, kCoreFolderCommonProgramFilesX86,
                                                        kCoreFolderCommonDocuments, kCoreFolderCommonAppData};
    std::vector<std::string> folders;
    for (CoreSpecialFolderKind kind : kinds)
    {
        char out[4096];
        folders.push_back(CoreGetSpecialFolder(out, kind, "Sub"));
    }

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kinds.size(); ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                const std::string path = "thread\\" + std::to_string(t) + "\\file";
                const std::string converted = "thread/" + std::to_string(t) + "/file";
                for (int call = 0; call < kCalls; ++call)
                {
                    if (CoreGetSpecialFolder(nullptr, kinds[t], "Sub") != folders[t])
                        wrong.fetch_add(1);
                    if (CoreConvertSlashes(kCoreSlashesToForward, path.c_str(), nullptr) != converted)
                        wrong.fetch_add(1);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
