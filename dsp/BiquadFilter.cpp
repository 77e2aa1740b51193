#include "dsp/BiquadFilter.h"

#include "framework/StereoBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfLn2 = 0.34657359027997264;
// Designs stay at least 50 Hz below Nyquist, and at high rates a thousandth of the rate.
constexpr double kNyquistMarginHz = 50.0;
constexpr double kHighestFrequencyFraction = 0.499;
// The cookbook's bandwidth term stretches a band by w0 / sin w0, which grows without bound as the
// centre nears Nyquist. Up to 22 stretched octaves the float coefficients hold the response to a
// twentieth of a dB at every rate; further on they lose it, then the poles reach the unit circle
// and the coefficients overflow. So a band is stretched to 22 octaves at most: the widest that
// can be realised. The effect's settings at 44.1 kHz and above stretch to less than 9.
constexpr double kWidestStretchedOctaves = 22.0;

struct Raw
{
    double b0, b1, b2, a0, a1, a2;
};
} // namespace

void CBiquadFilter::design(BiquadType type, float frequency, float width, float gainDb, bool widthIsBandwidth)
{
    m_type = type;
    m_frequency = frequency;
    m_width = width;
    m_gainDb = gainDb;
    m_widthIsBandwidth = widthIsBandwidth;
    computeCoefficients();
}

void CBiquadFilter::update()
{
    computeCoefficients();
}

void CBiquadFilter::setFrequency(float hz)
{
    m_frequency = hz < 1.0f ? 1.0f : std::min(hz, m_sampleRate * 0.5f);
    computeCoefficients();
}

void CBiquadFilter::setWidth(float w)
{
    const bool storedAsGiven = m_type == BiquadType::Peaking || m_type == BiquadType::HighShelf;
    const float width = storedAsGiven ? w : (1.0f - w) * 0.98f;
    // A width of 1 or more would give Q <= 0 and NaN coefficients.
    m_width = std::fmax(width, kMinimumWidth);
    computeCoefficients();
}

void CBiquadFilter::computeCoefficients()
{
    const double fs = m_sampleRate;
    double f = std::max(10.0, static_cast<double>(m_frequency));
    f = std::min({0.5 * fs - kNyquistMarginHz, kHighestFrequencyFraction * fs, f});
    const double w0 = kTwoPi * f / fs;
    const double s = std::sin(w0);
    const double c = std::cos(w0);
    const double width = m_width;
    const double alpha =
        m_widthIsBandwidth
            ? std::sinh(std::min(kHalfLn2 * width * w0 / s, kHalfLn2 * kWidestStretchedOctaves)) * s
            : s / (2.0 * width);

    auto divide = [](double value, double a0) { return static_cast<float>(value / a0); };
    auto store = [&](const Raw& raw)
    {
        m_b0 = divide(raw.b0, raw.a0);
        m_b1 = divide(raw.b1, raw.a0);
        m_b2 = divide(raw.b2, raw.a0);
        m_a1 = divide(raw.a1, raw.a0);
        m_a2 = divide(raw.a2, raw.a0);
    };
    // The gain types round their raw values to float before dividing.
    auto storeRounded = [&](const Raw& raw)
    {
        auto f32 = [](double v) { return static_cast<double>(static_cast<float>(v)); };
        store({f32(raw.b0), f32(raw.b1), f32(raw.b2), f32(raw.a0), f32(raw.a1), f32(raw.a2)});
    };

    const double A = std::pow(10.0, m_gainDb / 40.0);
    const double shelfAlpha = 2.0 * std::sqrt(A) * (s / (2.0 * width));
    switch (m_type)
    {
    case BiquadType::LowPass:
        store({(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha});
        break;
    case BiquadType::HighPass:
        store({(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha});
        break;
    case BiquadType::BandPassSkirt:
        store({s / 2, 0.0, -s / 2, 1 + alpha, -2 * c, 1 - alpha});
        break;
    case BiquadType::BandPass:
        store({alpha, 0.0, -alpha, 1 + alpha, -2 * c, 1 - alpha});
        break;
    case BiquadType::Notch:
        store({1.0, -2 * c, 1.0, 1 + alpha, -2 * c, 1 - alpha});
        break;
    case BiquadType::AllPass:
        store({1 - alpha, -2 * c, 1 + alpha, 1 + alpha, -2 * c, 1 - alpha});
        break;
    case BiquadType::Peaking:
        storeRounded({1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A});
        break;
    case BiquadType::LowShelf:
        storeRounded({A * ((A + 1) - (A - 1) * c + shelfAlpha), 2 * A * ((A - 1) - (A + 1) * c),
                      A * ((A + 1) - (A - 1) * c - shelfAlpha), (A + 1) + (A - 1) * c + shelfAlpha,
                      -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - shelfAlpha});
        break;
    case BiquadType::HighShelf:
        storeRounded({A * ((A + 1) + (A - 1) * c + shelfAlpha), -2 * A * ((A - 1) + (A + 1) * c),
                      A * ((A + 1) + (A - 1) * c - shelfAlpha), (A + 1) - (A - 1) * c + shelfAlpha,
                      2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - shelfAlpha});
        break;
    default:
        // Not a filter type: pass the signal through rather than divide by a zero a0.
        m_b0 = 1.0f;
        m_b1 = m_b2 = m_a1 = m_a2 = 0.0f;
        break;
    }
}

void CBiquadFilter::process(const float* inL, const float* inR, float* outL, float* outR, int count)
{
    Held h = hold();
    for (int i = 0; i < count; ++i)
    {
        // Both inputs are read before either output is written: in place is safe.
        const Pair y = h.step(Pair{inL[i], inR[i]});
        outL[i] = y[0];
        outR[i] = y[1];
    }
    release(h);
}

void CBiquadFilter::processCascade(CBiquadFilter& first, CBiquadFilter& second, float* left, float* right,
                                   int count)
{
    Held h1 = first.hold();
    Held h2 = second.hold();
    for (int i = 0; i < count; ++i)
    {
        const Pair y = h2.step(h1.step(Pair{left[i], right[i]}));
        left[i] = y[0];
        right[i] = y[1];
    }
    first.release(h1);
    second.release(h2);
}

void CBiquadFilter::process(const Tarsel::StereoBuffer& in, Tarsel::StereoBuffer& out, int count)
{
    process(in.getLeft(), in.getRight(), out.getLeft(), out.getRight(), count);
}

void CBiquadFilter::reset()
{
    m_left = ChannelState{};
    m_right = ChannelState{};
}
