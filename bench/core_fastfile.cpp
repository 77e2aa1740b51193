// The fast file: reads from memory with and without scrambling, and zip archives listed and
// read from memory.
#include "CORE/CoreFastFile.h"
#include "tests/core/ZipBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

void BM_MemoryRead(benchmark::State& state)
{
    // Arg 0 runs with seed 0 and Arg 1 with a non-zero seed, both over the same 1 MiB block of
    // 0x5A.
    const bool scrambled = state.range(0) != 0;
    std::vector<unsigned char> block(1 << 20, 0x5A);
    std::vector<unsigned char> out(block.size());
    CoreFastFile file;
    file.setScrambleSeed(scrambled ? 0x1234567u : 0u);
    for (auto _ : state)
    {
        // Re-attaching each iteration makes every read start from the beginning of the block, and
        // it puts the attach cost inside the timing.
        file.attachMemory(block.data(), block.size());
        benchmark::DoNotOptimize(file.read(out.data(), out.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_MemoryRead)->Arg(0)->Arg(1);

std::string archiveOf(int members, std::size_t memberSize)
{
    ZipBuilder zip;
    for (int i = 0; i < members; ++i)
    {
        std::string data(memberSize, '\0');
        // The content differs per member: member 1 begins "bi", member 0 begins "ah".
        for (std::size_t j = 0; j < data.size(); ++j)
            data[j] = static_cast<char>('a' + (j * 7 + static_cast<std::size_t>(i)) % 26);
        // The third argument alternates between 0 for even members and 8 for odd ones.
        zip.add("folder/member" + std::to_string(i) + ".txt", data, i % 2 ? 8 : 0);
    }
    return zip.build();
}

void BM_ZipScan(benchmark::State& state)
{
    const std::string bytes = archiveOf(static_cast<int>(state.range(0)), 256);
    CoreFastFile file;
    for (auto _ : state)
        benchmark::DoNotOptimize(file.attachZipMemory(bytes.data(), bytes.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZipScan)->Arg(16)->Arg(512);

void BM_ZipReadMembers(benchmark::State& state)
{
    const std::string bytes = archiveOf(16, static_cast<std::size_t>(state.range(0)));
    CoreFastFile file;
    file.attachZipMemory(bytes.data(), bytes.size());
    for (auto _ : state)
    {
        // Walks the entries through their next links until null.
        for (const CoreZipEntry* entry = file.firstEntry(); entry; entry = entry->next)
        {
            std::uint64_t size = 0;
            void* data = file.readMember(entry, &size);
            benchmark::DoNotOptimize(data);
            // Each member's buffer is released with std::free after every read.
            std::free(data);
        }
    }
    // Bytes processed are iterations × 16 members × member size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 16 * state.range(0));
}
BENCHMARK(BM_ZipReadMembers)->Arg(4096)->Arg(1 << 18);

void BM_ZipFindByPattern(benchmark::State& state)
{
    const std::string bytes = archiveOf(256, 16);
    CoreFastFile file;
    file.attachZipMemory(bytes.data(), bytes.size());
    for (auto _ : state)
    {
        // One lookup per iteration among 256 members; no size is requested, and the result is
        // freed each time.
        void* data = file.readMemberByName("#folder/member25[0-9]\\.txt", nullptr);
        benchmark::DoNotOptimize(data);
        std::free(data);
    }
}
BENCHMARK(BM_ZipFindByPattern);

} // namespace
