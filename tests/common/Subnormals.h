#pragma once
// Subnormal numbers for the tests and benchmarks that feed them to the effect, and a count of
// those that come out.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Noise between -1e-39 and 1e-39, below the smallest normal number; each seed gives its own.
class SubnormalNoise
{
public:
    explicit SubnormalNoise(uint32_t seed) : seed(seed) {}

    float next()
    {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23) * 1e-39f;
    }

private:
    uint32_t seed;
};

// How many of the count samples are subnormal; none when there are no samples.
inline size_t subnormalsIn(const float* samples, size_t count)
{
    size_t found = 0;
    for (size_t i = 0; samples != nullptr && i < count; ++i)
        found += std::fpclassify(samples[i]) == FP_SUBNORMAL ? 1 : 0;
    return found;
}

inline size_t subnormalsIn(const std::vector<float>& samples)
{
    return subnormalsIn(samples.data(), samples.size());
}
