/*
 * Reads CPUID leaves 0 and 1 on x86 into a CpuFeatures record and keeps one record for the process
 * in a function-local static. The namespace-scope reference forces that record to be filled during
 * static initialisation. On other targets every flag stays zero.
 */
#include "platform/ipp/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{
std::uint8_t bit(unsigned value, int index)
{
    return static_cast<std::uint8_t>((value >> index) & 1u);
}

// Fills the record at load; nothing else reads it during static initialisation.
[[maybe_unused]] const CpuFeatures& g_loadTimeFeatures = processorFeatures();
} // namespace

void detectCpuFeatures(CpuFeatures* out) noexcept
{
    if (out == nullptr)
        return;
    *out = CpuFeatures{};
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(0, eax, ebx, ecx, edx);
    // Leaf 0 reports the highest standard leaf in eax; zero means leaf 1 cannot be read, so all
    // flags stay zero.
    if (eax == 0)
        return;
    __cpuid(1, eax, ebx, ecx, edx);
    out->mmx = bit(edx, 23);
    out->fxsr = bit(edx, 24);
    out->sse = bit(edx, 25);
    out->sse3 = bit(ecx, 0);
    out->ssse3 = bit(ecx, 9);
    out->sse41 = bit(ecx, 19);
    out->sse42 = bit(ecx, 20);
#endif
}

const CpuFeatures& processorFeatures() noexcept
{
    // A function-local static is initialised once, even when several threads call here first.
    static const CpuFeatures features = []
    {
        CpuFeatures detected;
        detectCpuFeatures(&detected);
        return detected;
    }();
    return features;
}
