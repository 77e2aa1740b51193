#pragma once

// Float sample buffers: every channel of a stereo buffer is obtained and released only through
// these two, so all sample memory is 64-byte aligned and starts out silent.

// Releases a buffer made by resizeFloatBuffer; nothing for null.
void freeFloatBuffer(float* buffer) noexcept;

// Replaces *slot by a new zero-filled buffer of `count` floats (null when count < 1 or when the
// allocation fails), then releases the previous buffer. The old contents are not kept.
void resizeFloatBuffer(float** slot, int count) noexcept;
