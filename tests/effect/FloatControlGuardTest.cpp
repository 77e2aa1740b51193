#include "effect/FloatControlGuard.h"

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <xmmintrin.h>

TEST(FloatControlGuard, SetsTheProcessWordAndRestoresTheHostsOnEveryLevel)
{
    const unsigned original = _mm_getcsr();
    // A host word: flush-to-zero, round toward zero, divide-by-zero unmasked.
    const unsigned hostWord = (0x1F80 & ~0x0200u) | 0x8000u | 0x6000u;
    _mm_setcsr(hostWord);
    {
        CFloatControlGuard guard;
        guard.push(CFloatControlGuard::kProcessControlWord);
        EXPECT_EQ(_mm_getcsr() & 0xFF80u, 0x1F80u);
        guard.push(0x9F80); // nested: flush-to-zero on
        EXPECT_EQ(_mm_getcsr() & 0xFF80u, 0x9F80u);
        guard.pop();
        EXPECT_EQ(_mm_getcsr() & 0xFF80u, 0x1F80u);
        guard.pop();
        EXPECT_EQ(_mm_getcsr() & 0xFF80u, hostWord & 0xFF80u);
        guard.pop(); // an unmatched pop changes nothing
        EXPECT_EQ(_mm_getcsr() & 0xFF80u, hostWord & 0xFF80u);
    }
    {
        // Beyond eight pushes the extra pushes and their pops are ignored.
        CFloatControlGuard guard;
        for (int i = 0; i < 10; ++i)
            guard.push(0x1F80);
        EXPECT_EQ(guard.depth(), CFloatControlGuard::kMaxDepth);
        for (int i = 0; i < 10; ++i)
            guard.pop();
        EXPECT_EQ(guard.depth(), 0);
        EXPECT_EQ(_mm_getcsr() & 0xFF80u, hostWord & 0xFF80u);
    }
    _mm_setcsr(original);
}
#endif
