// The lock every subsystem takes (uncontended, re-entered, contended) and the MD5 digest rate.
#include "CORE/CoreMd5.h"
#include "CORE/CoreMutex.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// Made before any benchmark thread starts, shared by all of them.
CoreMutex& sharedMutex()
{
    static CoreMutex mutex = []
    {
        CoreMutex created;
        CoreMutexCreate(&created);
        return created;
    }();
    return mutex;
}

void BM_MutexLockUnlock(benchmark::State& state)
{
    CoreMutex* mutex = &sharedMutex();
    for (auto _ : state)
    {
        CoreMutexLock(mutex);
        benchmark::ClobberMemory();
        CoreMutexUnlock(mutex);
    }
}
// One thread: the audio thread's usual case; four: a contended lock that spins before it sleeps.
BENCHMARK(BM_MutexLockUnlock)->Threads(1)->Threads(4)->UseRealTime();

void BM_MutexTryLockReentered(benchmark::State& state)
{
    CoreMutex mutex;
    CoreMutexCreate(&mutex);
    CoreMutexLock(&mutex);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CoreMutexTryLock(&mutex));
        CoreMutexUnlock(&mutex);
    }
    CoreMutexUnlock(&mutex);
    CoreMutexDestroy(&mutex);
}
BENCHMARK(BM_MutexTryLockReentered);

void BM_Md5(benchmark::State& state)
{
    const std::vector<unsigned char> data(size_t(state.range(0)), 0x5a);
    for (auto _ : state)
    {
        CoreMd5Context context;
        CoreMd5Init(&context);
        CoreMd5Update(&context, data.data(), static_cast<std::uint32_t>(data.size()));
        CoreMd5Final(&context);
        benchmark::DoNotOptimize(context.digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5)->Arg(64)->Arg(1 << 20);

} // namespace
