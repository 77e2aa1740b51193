/*
 * Evaluates cascades of second-order sections on the unit circle. magnitudeInto and
 * cascadeResponse walk a frequency list, build e^{jw} for each entry and pass it to
 * cascadeResponseAt, which multiplies each section's numerator-over-denominator quotient. The Hz
 * entry points convert each frequency through hzToAngular first. sectionMagnitudeAt handles one
 * section, using e^{-jw} directly. The list helpers then turn complex results into magnitudes,
 * phases or dB.
 */
#include "dsp/CascadeResponse.h"

#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
// 20 / ln 10, so that multiplying a natural logarithm by it gives 20 log10.
constexpr double kLnToDb = 8.685889638065037;

Complex unitCirclePoint(double w)
{
    return complexExp({0.0, w});
}

// Combines the cascade's value at each frequency into out, with `frequency` giving w for k.
template <typename Frequency>
void magnitudeInto(const double* b0, const double* b1, const double* b2, const double* a1, const double* a2,
                   int sections, Frequency frequency, double* out, int count, bool dB, bool accumulate)
{
    for (int k = 0; k < count; ++k)
    {
        // The quotient is formed before abs, so a zero of the cascade gives m = 0 and, in dB, a
        // log of minus infinity that the floor below turns into -200.
        const double m = cascadeResponseAt(b0, b1, b2, a1, a2, sections, unitCirclePoint(frequency(k))).abs();
        if (dB)
        {
            const double value = kLnToDb * std::log(m);
            out[k] = accumulate ? out[k] + value : value;
            // The floor applies to the running sum: with out[k] at -150 and a cascade at -80, the
            // sum -230 is stored as -200, and later accumulations start from there.
            if (out[k] < kResponseFloorDb)
                out[k] = kResponseFloorDb;
        }
        else
        {
            out[k] = accumulate ? out[k] * m : m;
        }
    }
}
} // namespace

double hzToAngular(double hz, double fs)
{
    return hz * kTwoPi / fs;
}

double magnitudeToDb(double m)
{
    return kLnToDb * std::log(m);
}

double sectionMagnitudeAt(double b0, double b1, double b2, double a1, double a2, double w)
{
    const Complex q = complexExp({0.0, -w});
    const Complex q2 = complexExp({0.0, -2.0 * w});
    const double num = (Complex{b0} + b1 * q + b2 * q2).squaredMagnitude();
    const double den = (Complex{1.0} + a1 * q + a2 * q2).squaredMagnitude();
    return std::sqrt(num / den);
}

void sectionMagnitude(double b0, double b1, double b2, double a1, double a2, const double* w, double* out,
                      int count, bool dB)
{
    for (int k = 0; k < count; ++k)
        out[k] = sectionMagnitudeAt(b0, b1, b2, a1, a2, w[k]);
    if (!dB)
        return;
    for (int k = 0; k < count; ++k)
        out[k] = out[k] >= 1e-10 ? magnitudeToDb(out[k]) : kResponseFloorDb;
}

Complex cascadeResponseAt(const double* b0, const double* b1, const double* b2, const double* a1,
                          const double* a2, int sections, Complex z)
{
    // On the unit circle this is just conj(z): w = pi / 2 gives z about j, q about -j and q2 about
    // -1, so a section's numerator is about b0 - b2 - j b1.
    const Complex q = z.conj() / z.squaredMagnitude(); // z^-1
    const Complex q2 = q * q;
    Complex product{1.0, 0.0};
    for (int i = 0; i < sections; ++i)
    {
        const Complex numerator = Complex{b0[i]} + b1[i] * q + b2[i] * q2;
        const Complex denominator = Complex{1.0} + a1[i] * q + a2[i] * q2;
        product = product * (numerator / denominator);
    }
    return product;
}

void cascadeResponse(const double* b0, const double* b1, const double* b2, const double* a1, const double* a2,
                     int sections, const double* w, Complex* out, int count, ResponseMode mode)
{
    for (int k = 0; k < count; ++k)
    {
        // The mode is tested for each entry, so an unknown mode returns before out[0] is touched.
        switch (mode)
        {
        case ResponseMode::Store:
            out[k] = cascadeResponseAt(b0, b1, b2, a1, a2, sections, unitCirclePoint(w[k]));
            break;
        case ResponseMode::Multiply:
            out[k] = out[k] * cascadeResponseAt(b0, b1, b2, a1, a2, sections, unitCirclePoint(w[k]));
            break;
        case ResponseMode::Add:
            out[k] = out[k] + cascadeResponseAt(b0, b1, b2, a1, a2, sections, unitCirclePoint(w[k]));
            break;
        default:
            return;
        }
    }
}

void cascadeResponseMultiply(const double* b0, const double* b1, const double* b2, const double* a1,
                             const double* a2, int sections, const double* w, Complex* out, int count)
{
    cascadeResponse(b0, b1, b2, a1, a2, sections, w, out, count, ResponseMode::Multiply);
}

void cascadeResponseAdd(const double* b0, const double* b1, const double* b2, const double* a1,
                        const double* a2, int sections, const double* w, Complex* out, int count)
{
    cascadeResponse(b0, b1, b2, a1, a2, sections, w, out, count, ResponseMode::Add);
}

void cascadeMagnitude(const double* b0, const double* b1, const double* b2, const double* a1,
                      const double* a2, int sections, const double* w, double* out, int count, bool dB,
                      bool accumulate)
{
    magnitudeInto(
        b0, b1, b2, a1, a2, sections, [w](int k) { return w[k]; }, out, count, dB, accumulate);
}

void cascadeMagnitudeHz(const double* b0, const double* b1, const double* b2, const double* a1,
                        const double* a2, int sections, const double* hz, double fs, double* out, int count,
                        bool dB, bool accumulate)
{
    // Each entry is converted as it is read: at fs = 48000, 12000 Hz gives w = pi / 2.
    magnitudeInto(
        b0, b1, b2, a1, a2, sections, [hz, fs](int k) { return hzToAngular(hz[k], fs); }, out, count, dB,
        accumulate);
}

void complexMagnitudes(const Complex* values, double* out, int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = values[k].abs();
}

void complexPhases(const Complex* values, double* out, int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = values[k].arg();
}

void magnitudesToDb(double* values, int count, double floor)
{
    for (int k = 0; k < count; ++k)
        values[k] = magnitudeToDb(floor <= values[k] ? values[k] : floor);
}

void fillAboveNyquist(const double* hz, double* out, int count, double fs, double value)
{
    // Strictly above: an entry at exactly fs / 2 keeps what out already holds.
    for (int k = 0; k < count; ++k)
        if (hz[k] > 0.5 * fs)
            out[k] = value;
}
