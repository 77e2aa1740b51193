#pragma once

// The processor's instruction-set features, read once from CPUID.

#include <cstdint>

struct CpuFeatures
{
    std::uint8_t mmx = 0;
    std::uint8_t fxsr = 0;
    std::uint8_t sse = 0;
    std::uint8_t sse3 = 0;
    std::uint8_t ssse3 = 0;
    std::uint8_t sse41 = 0;
    std::uint8_t sse42 = 0;
    std::uint8_t vectorPathEnabled = 0; // no vector path is switched on by these flags
};

// Fills *out from CPUID leaves 0 and 1; nothing for null.
void detectCpuFeatures(CpuFeatures* out) noexcept;

// The record of the machine we run on, filled when the module loads.
const CpuFeatures& processorFeatures() noexcept;
