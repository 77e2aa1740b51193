/*
 * Allocates zero-filled, 64-byte aligned float buffers through the vector primitives and swaps
 * them into the caller's slot, releasing the old buffer only after the slot holds the new one.
 */
#include "platform/ipp/FloatBuffer.h"

#include "platform/ipp/IppPrimitives.h"

void freeFloatBuffer(float* buffer) noexcept
{
    ipp::freeBlock(buffer);
}

void resizeFloatBuffer(float** slot, int count) noexcept
{
    float* fresh = nullptr;
    if (count >= 1)
    {
        fresh = ipp::mallocFloats(count);
        if (fresh != nullptr)
            ipp::zeroFloats(fresh, count);
    }
    float* previous = *slot;
    *slot = fresh;
    freeFloatBuffer(previous);
}
