#pragma once

#include <cstring>

// Four single-precision lanes. Each lane does exactly the operations of the scalar code, in the
// same order, so the results agree with it to the bit.
using Float4 = float __attribute__((vector_size(16)));

inline Float4 loadFloat4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeFloat4(float* p, Float4 v)
{
    std::memcpy(p, &v, sizeof v);
}
