#pragma once

// Single-precision FFTs of 2^order points in the shape of the vector library the signal layer
// was written against: the caller asks for the sizes, allocates a set-up block and a work
// buffer, builds the set-up in place and then runs transforms that never allocate.
// KissFFT does the arithmetic; this layer adds the scaling flags and the packed layouts.

namespace ipp
{

// Scaling flags, in the vector library's documented numbering.
inline constexpr int kFftDivForwardByN = 1;
inline constexpr int kFftDivInverseByN = 2;
inline constexpr int kFftDivBySqrtN = 4;
inline constexpr int kFftNoDivision = 8;

// Algorithm hints; accepted and ignored.
inline constexpr int kAlgorithmHintNone = 0;
inline constexpr int kAlgorithmHintFast = 1;
inline constexpr int kAlgorithmHintAccurate = 2;

inline constexpr int kFftMinOrder = 1;
inline constexpr int kFftMaxOrder = 24;

// Byte sizes of the set-up block, the initialisation buffer (0 here) and the work buffer of a
// complex or real FFT of 2^order points. False for an unsupported order or flag.
bool fftGetSizeComplex(int order, int flag, int hint, int* specSize, int* initSize, int* workSize) noexcept;
bool fftGetSizeReal(int order, int flag, int hint, int* specSize, int* initSize, int* workSize) noexcept;

// Builds the set-up inside specBlock, which holds at least specSize bytes and is aligned
// like a block from mallocBytes. Returns the set-up (specBlock itself), or null.
void* fftInitComplex(int order, int flag, int hint, void* specBlock, void* initBuffer) noexcept;
void* fftInitReal(int order, int flag, int hint, void* specBlock, void* initBuffer) noexcept;

// The length 2^order of a set-up from either init; 0 for null or a foreign block.
int fftLength(const void* spec) noexcept;

// The transforms below return false, touching nothing, for a null or mismatched set-up
// or a null work buffer. src and dst may be the same array. Called on the audio thread; no
// allocation.

// Interleaved complex (re, im) arrays of 2^order points.
bool fftForwardComplex(const float* src, float* dst, const void* spec, void* work) noexcept;
bool fftInverseComplex(const float* src, float* dst, const void* spec, void* work) noexcept;

// Real input of N = 2^order samples to the complex bins 0 .. N/2 as (re, im) pairs: N + 2 floats.
bool fftForwardRealToCCS(const float* src, float* dst, const void* spec, void* work) noexcept;
// Real input to N floats: Re X(0), Re X(N/2), Re X(1), Im X(1), ..., Re X(N/2-1), Im X(N/2-1).
bool fftForwardRealToPerm(const float* src, float* dst, const void* spec, void* work) noexcept;
// The inverse of fftForwardRealToPerm (scaled by the inverse flags): N real samples.
bool fftInversePermToReal(const float* src, float* dst, const void* spec, void* work) noexcept;

} // namespace ipp
