#pragma once

// FFT set-ups for the spectrum displays: a set-up block and its work buffer, made once per
// display and released by their owner with ipp::freeBlock. The transforms are those of
// platform/ipp/Fft.h.

// The pair of an FFT set-up block and its work buffer.
struct FFTSetup
{
    void* spec = nullptr;
    void* work = nullptr;
};

// A complex single-precision FFT of 2^order points. flag and hint use the vector library's
// numbering (flag 1: forward transform divided by the length; hint 1: fast). On failure both
// outputs are null.
void createComplexFFTSpec(void** specOut, int order, int flag, int hint, void** workBufferOut);
// The same for a real FFT whose forward transform gives the bins 0 .. 2^order / 2 as (re, im).
void createRealFFTSpec(void** specOut, int order, int flag, int hint, void** workBufferOut);
