#pragma once

// From prototype roots to digital second-order sections: the analog frequency transforms, the
// bilinear transform, pairing roots into sections, per-section gain normalisation and
// multiplying sections out into polynomials. Caller-owned arrays; nothing allocates.
//
// Section i is (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).

#include "dsp/Complex.h"

// poles = omega P, zeros = omega Z (n each).
void lowpassToLowpass(const Complex* P, const Complex* Z, Complex* poles, Complex* zeros, int n,
                      double omega);
// poles = omega / P; zeros = omega / Z, or 0 for an infinite Z.
void lowpassToHighpass(const Complex* P, const Complex* Z, Complex* poles, Complex* zeros, int n,
                       double omega);
// Poles and zeros exchanged and scaled: the inverted response of a shelf.
void shelfExchange(const Complex* P, const Complex* Z, Complex* poles, Complex* zeros, int n, double omega);
// 2n poles and zeros, grouped so that consecutive pairs are conjugate.
void lowpassToBandpass(const Complex* P, const Complex* Z, Complex* poles, Complex* zeros, int n,
                       double omegaLow, double omegaHigh);
void lowpassToBandstop(const Complex* P, const Complex* Z, Complex* poles, Complex* zeros, int n,
                       double omegaLow, double omegaHigh);

// In place: every root r becomes (1 + r / 2fs) / (1 - r / 2fs); an infinite zero becomes -1.
void bilinearTransform(Complex* poles, int poleCount, Complex* zeros, int zeroCount, double sampleRate);

// ceil(n / 2) sections from consecutive root pairs; an odd count ends with a first-order one.
void rootsToSections(const Complex* poles, const Complex* zeros, int n, double* b0, double* b1, double* b2,
                     double* a1, double* a2);
// One section per representative (with its conjugate); the last is first-order when odd.
void representativesToSections(const Complex* poles, int poleCount, const Complex* zeros, int zeroCount,
                               double* b0, double* b1, double* b2, double* a1, double* a2, bool odd);

// Scales every section's numerator so that its magnitude at angular frequency w is gain.
void normalizeSectionGains(double* b0, double* b1, double* b2, const double* a1, const double* a2, double w,
                           int sections, double gain);

// Multiplies the sections out: 2 * sections + 1 coefficients of z^-k each.
void sectionsToPolynomials(int sections, const double* b0, const double* b1, const double* b2,
                           const double* a1, const double* a2, double* numerator, double* denominator);
