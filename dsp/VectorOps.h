#pragma once

// The vector primitives the scope displays and the side-chain copy use.
// A count below 1 does nothing (the output is left as it was).

// called on the audio thread; no allocation
void vectorMax(const float* src, int count, float* maxOut);
// called on the audio thread; no allocation
void vectorMin(const float* src, int count, float* minOut);
// called on the audio thread; no allocation
void vectorCopy(const float* src, float* dst, int count);
