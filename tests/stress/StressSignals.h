#pragma once
// What the stress tests of the built module share: plug-in codes as VST 2 ids, and whether a
// rendered block stayed finite.

#include "platform/vst2/Vst2Effect.h"

#include <cmath>
#include <cstdint>
#include <vector>

inline int32_t vst2Id(const char* code)
{
    return Vst2::fourCharCode(code[0], code[1], code[2], code[3]);
}

inline bool allFinite(const std::vector<float>& samples)
{
    for (float sample : samples)
    {
        if (!std::isfinite(sample))
            return false;
    }
    return true;
}
