#include "effect/FloatControlGuard.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define YUF_HAS_MXCSR 1
#endif

namespace
{
// Exception masks, rounding, flush-to-zero and denormals-are-zero; the status flags below them
// are left out, so a host's own denormals-are-zero comes back with its word.
constexpr uint32_t kControlMask = 0xFFC0;
} // namespace

uint32_t CFloatControlGuard::readControlBits()
{
#ifdef YUF_HAS_MXCSR
    return _mm_getcsr() & kControlMask;
#else
    return kProcessControlWord;
#endif
}

void CFloatControlGuard::loadControlWord(uint32_t word)
{
#ifdef YUF_HAS_MXCSR
    _mm_setcsr(word);
#else
    (void)word;
#endif
}

void CFloatControlGuard::push(uint32_t word)
{
    if (count >= kMaxDepth)
    {
        ++overflow;
        return;
    }
    const uint32_t current = readControlBits();
    saved[count++] = current;
    if (current != word)
        loadControlWord(word);
}

void CFloatControlGuard::pop()
{
    if (overflow > 0)
    {
        --overflow;
        return;
    }
    if (count == 0)
        return;
    const uint32_t previous = saved[--count];
    if (readControlBits() != previous)
        loadControlWord(previous);
}
