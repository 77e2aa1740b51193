#pragma once

// Single-precision FFT routines over one real block or one array of complex pairs, in place.
// n is a power of two: the number of real samples or of complex points, as each routine says.
// Complex blocks are interleaved (re, im) pairs. The transforms run through the FFT layer of
// platform/ipp/Fft.h; each routine that needs one takes a scratch array for the call and returns
// false, leaving the data as it was, when n is not a supported power of two or that array
// cannot be had.
//
// The packed spectrum of a real block x of n samples, X(k) = sum x(t) e^(-j 2 pi k t / n):
//   Re X(0), Re X(n/2), Re X(1), Im X(1), ..., Re X(n/2 - 1), Im X(n/2 - 1)
// The unpacked order: Re X(0), Re X(1), ..., Re X(n/2), Im X(n/2 - 1), ..., Im X(1).

// Forward real FFT of n samples into the packed spectrum, every value divided by n.
bool realFFT(float* data, int n);
// The same spectrum in the unpacked order.
bool realFFTUnpacked(float* data, int n);

// The lowest log2(n) bits of value in reverse order.
int bitReverse(int value, int n);
// The bit-reversal permutation of n complex pairs.
void complexBitReverse(float* pairs, int n);
// Where pair i (1 .. n - 1) of a decimation-in-frequency real transform over n pairs belongs in
// the packed spectrum.
int scrambledPairIndex(int i, int n);

// The unscaled forward DFT of n complex points, left in bit-reversed order.
bool complexFFTPassesDIF(float* pairs, int n);
// The unscaled inverse DFT of n complex points given in bit-reversed order, in natural order.
bool complexFFTPassesDIT(float* pairs, int n);
// Forward complex DFT of n points, natural order, divided by n.
bool complexFFTForward(float* pairs, int n);
// Inverse complex DFT of n points, natural order, not scaled.
bool complexFFTInverse(float* pairs, int n);

// Turns the n-point complex DFT of 2n real samples taken as pairs into their packed spectrum
// (unscaled); realSplitInverse undoes it.
void realSplitForward(float* pairs, int n);
void realSplitInverse(float* pairs, int n);

// Forward real FFT through an n/2-point complex FFT: the packed spectrum divided by n.
bool realFFTViaComplex(float* data, int n);
// Its inverse: the packed spectrum back to the n samples.
bool realInverseFFTViaComplex(float* data, int n);

// The packed spectrum with pair i holding the bin scrambledPairIndex(i, n/2) (pair 0 as packed).
bool realFFTDIF(float* data, int n);
// realFFTDIF with its pairs put back in order: the packed spectrum.
bool realFFTDIFPacked(float* data, int n);

// Forward real FFT (divided by n) in the unpacked order, and packed.
bool splitRadixRealFFT(float* data, int n);
bool splitRadixRealFFTPacked(float* data, int n);
// From the unpacked spectrum (divided by n) back to the n samples.
bool splitRadixInverseRealFFT(float* data, int n);
