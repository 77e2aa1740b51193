#pragma once

// What a cascade of second-order sections does to a sinusoid: complex response or magnitude,
// linear or in dB, at angular frequencies (radians per sample) or at frequencies in Hz.
// Section i is (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); the cascade's response is
// the product of its sections'. dB values are 20 log10.

#include "dsp/Complex.h"

// How cascadeResponse combines H with what out holds.
enum class ResponseMode : int
{
    Store = 0,
    Multiply = 1,
    Add = 2,
};

// The magnitude floor of the dB evaluations.
inline constexpr double kResponseFloorDb = -200.0;

// |H(e^{jw})| of one section, from its numerator and denominator evaluated on the unit circle
// (not from the expanded squared form, which cancels badly near DC for low corners).
double sectionMagnitudeAt(double b0, double b1, double b2, double a1, double a2, double w);

// out[k] = |H(e^{jw_k})| of one section, or its dB value (-200 below 1e-10).
void sectionMagnitude(double b0, double b1, double b2, double a1, double a2, const double* w, double* out,
                      int count, bool dB);

// The product of the sections' responses at z.
Complex cascadeResponseAt(const double* b0, const double* b1, const double* b2, const double* a1,
                          const double* a2, int sections, Complex z);

// out[k] = H, out[k] * H or out[k] + H by mode; an unknown mode changes nothing.
void cascadeResponse(const double* b0, const double* b1, const double* b2, const double* a1, const double* a2,
                     int sections, const double* w, Complex* out, int count, ResponseMode mode);
void cascadeResponseMultiply(const double* b0, const double* b1, const double* b2, const double* a1,
                             const double* a2, int sections, const double* w, Complex* out, int count);
void cascadeResponseAdd(const double* b0, const double* b1, const double* b2, const double* a1,
                        const double* a2, int sections, const double* w, Complex* out, int count);

// Magnitudes stored, or accumulated (multiplied; added in dB). dB results are floored at -200.
void cascadeMagnitude(const double* b0, const double* b1, const double* b2, const double* a1,
                      const double* a2, int sections, const double* w, double* out, int count, bool dB,
                      bool accumulate);
// The same at w = 2 pi f / fs.
void cascadeMagnitudeHz(const double* b0, const double* b1, const double* b2, const double* a1,
                        const double* a2, int sections, const double* hz, double fs, double* out, int count,
                        bool dB, bool accumulate);

void complexMagnitudes(const Complex* values, double* out, int count);
void complexPhases(const Complex* values, double* out, int count);
// In place: 20 log10 of each value, values below floor taken as floor.
void magnitudesToDb(double* values, int count, double floor);
// out[k] = value wherever hz[k] lies above fs / 2.
void fillAboveNyquist(const double* hz, double* out, int count, double fs, double value);

// 2 pi f / fs
double hzToAngular(double hz, double fs);
// 20 log10(m), as 8.685889638065037 ln m
double magnitudeToDb(double m);
