#include "effect/FloatControlGuard.h"

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <xmmintrin.h>

TEST(FloatControlGuard, SetsTheProcessWordAndRestoresTheHostsOnEveryLevel)
{
    const unsigned original = _mm_getcsr();
    // Host words, round toward zero with divide-by-zero unmasked and flush-to-zero or
    // denormals-are-zero alone; neither flush; and the process word itself.
    constexpr unsigned kControlBits = 0xFFC0u;
    const unsigned unusual = (0x1F80 & ~0x0200u) | 0x6000u;
    for (const unsigned hostWord : {unusual | 0x8000u, unusual | 0x0040u, 0x1F80u, 0x9FC0u})
    {
        SCOPED_TRACE(hostWord);
        _mm_setcsr(hostWord);
        CFloatControlGuard guard;
        guard.push(CFloatControlGuard::kProcessControlWord);
        // Every exception masked, round to nearest, flush-to-zero and denormals-are-zero.
        EXPECT_EQ(_mm_getcsr() & kControlBits, 0x9FC0u);
        guard.push(0x1F80); // nested: neither flush
        EXPECT_EQ(_mm_getcsr() & kControlBits, 0x1F80u);
        guard.pop();
        EXPECT_EQ(_mm_getcsr() & kControlBits, 0x9FC0u);
        guard.pop();
        EXPECT_EQ(_mm_getcsr() & kControlBits, hostWord);
        guard.pop(); // an unmatched pop changes nothing
        EXPECT_EQ(_mm_getcsr() & kControlBits, hostWord);
    }
    const unsigned hostWord = unusual | 0x8000u;
    _mm_setcsr(hostWord);
    {
        // Beyond eight pushes the extra pushes and their pops are ignored.
        CFloatControlGuard guard;
        for (int i = 0; i < 10; ++i)
            guard.push(0x1F80);
        EXPECT_EQ(guard.depth(), CFloatControlGuard::kMaxDepth);
        for (int i = 0; i < 10; ++i)
            guard.pop();
        EXPECT_EQ(guard.depth(), 0);
        EXPECT_EQ(_mm_getcsr() & kControlBits, hostWord);
    }
    _mm_setcsr(original);
}
#endif
