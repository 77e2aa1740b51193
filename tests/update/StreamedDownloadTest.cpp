#include "DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using Loriv::CSimpleHTTPDownloader;

namespace
{

// A field of /proc/self/status in KiB; -1 when it cannot be read.
long statusKiB(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(name);
    while (std::getline(status, line))
    {
        if (line.compare(0, length, name) == 0)
            return std::stol(line.substr(length));
    }
    return -1;
}

// How far this process's resident memory rose above where it stood at the start: the kernel's
// peak, set back to the current size at the start, and samples taken meanwhile by a thread in
// case setting it back is not allowed. Earlier tests' peaks in the same process do not count.
class ResidentGrowth
{
public:
    ResidentGrowth()
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.close();
        peakReset_ = bool(reset);
        start_ = statusKiB("VmRSS:");
        sampled_ = start_;
        sampler_ = std::thread(
            [this]
            {
                while (!done_)
                {
                    sampled_ = std::max(sampled_.load(), statusKiB("VmRSS:"));
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
    }
    ~ResidentGrowth() { stop(); }
    long kiB()
    {
        stop();
        long peak = sampled_;
        if (peakReset_)
            peak = std::max(peak, statusKiB("VmHWM:"));
        return peak - start_;
    }

private:
    void stop()
    {
        done_ = true;
        if (sampler_.joinable())
            sampler_.join();
    }

    bool peakReset_ = false;
    long start_ = 0;
    std::atomic<long> sampled_{0};
    std::atomic<bool> done_{false};
    std::thread sampler_;
};

// The body the big downloads send: this piece over and over. Its odd length puts every
// repetition at another offset of the downloader's pieces, so a lost or doubled piece shows.
const std::vector<char>& bodyPattern()
{
    static const std::vector<char> pattern = []
    {
        std::vector<char> bytes(65521);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7919 % 251);
        return bytes;
    }();
    return pattern;
}

// Sends a head announcing size bytes, then the pattern's bytes up to size.
void sendPatternBody(int connection, size_t size)
{
    const std::vector<char>& pattern = bodyPattern();
    if (!ScriptedSocketServer::sendText(
            connection, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n"))
        return;
    for (size_t sent = 0; sent < size;)
    {
        const size_t offset = sent % pattern.size();
        const ssize_t count = ::send(connection, pattern.data() + offset,
                                     std::min(pattern.size() - offset, size - sent), MSG_NOSIGNAL);
        if (count <= 0)
            return;
        sent += size_t(count);
    }
}

// The file holds size bytes of the pattern, read back a piece at a time.
bool holdsPattern(const std::string& path, size_t size)
{
    const std::vector<char>& pattern = bodyPattern();
    std::ifstream file(path, std::ios::binary);
    std::vector<char> piece(pattern.size());
    size_t read = 0;
    while (file.read(piece.data(), std::streamsize(piece.size())) || file.gcount() > 0)
    {
        const size_t count = size_t(file.gcount());
        if (std::memcmp(piece.data(), pattern.data(), count) != 0)
            return false;
        read += count;
    }
    return read == size;
}

class StreamedDownloadTest : public DownloaderTest
{
};

} // namespace

TEST_F(StreamedDownloadTest, AnyBodyPassesThroughAFewMegabytesOfMemoryWithProgressAsItArrives)
{
    constexpr long kMaxGrowthKiB = 16 * 1024;
    struct Case
    {
        const char* name;
        size_t size;
    };
    for (const Case c : {Case{"small", 10000}, Case{"200 MB", 200u * 1000 * 1000}})
    {
        SCOPED_TRACE(c.name);
        bodyPattern();
        ScriptedSocketServer server([&c](int connection) { sendPatternBody(connection, c.size); });
        RecordedEvents events;
        CSimpleHTTPDownloader downloader;
        const std::string path = destination(std::string(c.name) + ".exe");
        long growth = 0;
        {
            ResidentGrowth watch;
            EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "f", path.c_str(),
                                                &RecordedEvents::callback, &events),
                      0);
            growth = watch.kiB();
        }
        std::printf("[ memory   ] %s download: resident memory grew by %ld KiB\n", c.name, growth);
        RecordProperty(std::string(c.name) + " growth KiB", std::to_string(growth));
        EXPECT_LT(growth, kMaxGrowthKiB);
        EXPECT_TRUE(holdsPattern(path, c.size));
        EXPECT_EQ(events.list().back(), kDownloadFinished);
        if (c.size > 1000000)
        {
            // Reported while the body was under way, not only at its end.
            std::lock_guard<std::mutex> guard(events.mutex);
            EXPECT_TRUE(std::any_of(events.fractions.begin(), events.fractions.end(),
                                    [](float fraction) { return fraction > 0.0f && fraction < 1.0f; }));
        }
        events.expectProgressInOrder();
        std::filesystem::remove(path);
    }
}

TEST_F(StreamedDownloadTest, BrokenTransfersLeaveNoFileAndNoPartialFile)
{
    const std::string half(2 * 1024 * 1024, 'h');
    struct Case
    {
        const char* name;
        std::string first;  // head and the start of the body
        std::string second; // sent a moment later, when not empty
        bool reset;         // the connection ends with a reset rather than a close
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const Case cases[] = {
        {"closed half-way", ok + "Content-Length: 4194304\r\n\r\n" + half, "", false},
        {"reset half-way", ok + "Content-Length: 4194304\r\n\r\n" + half, "", true},
        {"shorter than announced", ok + "Content-Length: 100\r\n\r\n" + std::string(40, 's'), "", false},
        {"longer than announced", ok + "Content-Length: 5\r\n\r\nhelloEXTRA", "", false},
        {"longer a moment later", ok + "Content-Length: 5\r\n\r\nhello", "EXTRA", false},
        {"longer after a large body", ok + "Content-Length: 2097152\r\n\r\n" + half + "!", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedSocketServer server(
            [&c](int connection)
            {
                ScriptedSocketServer::sendText(connection, c.first);
                if (!c.second.empty())
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    ScriptedSocketServer::sendText(connection, c.second);
                }
                if (c.reset)
                {
                    const linger abortive{1, 0};
                    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
                }
            });
        RecordedEvents events;
        CSimpleHTTPDownloader downloader;
        EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "f", destination().c_str(),
                                            &RecordedEvents::callback, &events),
                  1);
        EXPECT_EQ(events.list().back(), kDownloadFailed);
        EXPECT_EQ(events.count(kDownloadFinished), 0);
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

TEST_F(StreamedDownloadTest, TheBodyGrowsInAHiddenPartialFileThatACancelRemoves)
{
    ScriptedSocketServer server([&](int connection) { server.stallAfterFirstBytes(connection); });
    CSimpleHTTPDownloader downloader;
    std::vector<std::string> whileArriving;
    std::string partialContent;
    std::thread canceller(
        [&]
        {
            // The bytes so far are on disk beside the destination, under a hidden name.
            waitFor(
                [&]
                {
                    whileArriving = entries();
                    std::error_code gone;
                    return whileArriving.size() == 1 &&
                           std::filesystem::file_size(folder / whileArriving[0], gone) == 1000;
                });
            if (whileArriving.size() == 1)
                partialContent = TempFolder::readFile(folder / whileArriving[0]);
            downloader.stop();
        });
    EXPECT_EQ(downloader.downloadToFile("127.0.0.1", server.port(), "f", destination().c_str(),
                                        &RecordedEvents::callback, &recorded),
              1);
    canceller.join();
    ASSERT_EQ(whileArriving.size(), 1u);
    EXPECT_EQ(whileArriving[0].rfind(".setup.exe.part-", 0), 0u) << whileArriving[0];
    EXPECT_EQ(partialContent, std::string(1000, 'x'));
    EXPECT_EQ(recorded.list().back(), kDownloadFailed);
    EXPECT_EQ(entries(), std::vector<std::string>{});
}
