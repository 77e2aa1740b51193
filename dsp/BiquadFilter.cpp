#include "dsp/BiquadFilter.h"

#include "framework/StereoBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfLn2 = 0.34657359027997264;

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
    f = std::min(0.5 * fs - 50.0, f);
    const double w0 = kTwoPi * f / fs;
    const double s = std::sin(w0);
    const double c = std::cos(w0);
    const double width = m_width;
    const double alpha = m_widthIsBandwidth ? std::sinh(kHalfLn2 * width * w0 / s) * s : s / (2.0 * width);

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

namespace
{
// Left and right side by side in the lanes of one vector register: every lane does exactly the
// scalar step's operations in the same order, so the results are the same, at half the
// instructions.
using Pair = float __attribute__((vector_size(8)));
using WidePair = double __attribute__((vector_size(16)));

struct PairState
{
    Pair x1, x2, y1, y2;
};

struct PairCoefficients
{
    Pair b0, b1, b2, a1, a2;
};

PairCoefficients broadcast(const CBiquadFilter::Coefficients& c)
{
    return {Pair{c.b0, c.b0}, Pair{c.b1, c.b1}, Pair{c.b2, c.b2}, Pair{c.a1, c.a1}, Pair{c.a2, c.a2}};
}

template <typename State> PairState pairState(const State& left, const State& right)
{
    return {Pair{left.x1, right.x1}, Pair{left.x2, right.x2}, Pair{left.y1, right.y1}, Pair{left.y2, right.y2}};
}

// A channel whose state is no longer finite (a non-finite input, or one so large that the
// arithmetic overflowed) would stay silent for good: it starts again from silence instead.
template <typename State> void restartIfNotFinite(State& state)
{
    if (!std::isfinite(state.x1) || !std::isfinite(state.x2) || !std::isfinite(state.y1) ||
        !std::isfinite(state.y2))
        state = State{};
}

template <typename State> void storePairState(const PairState& s, State& left, State& right)
{
    left = {s.x1[0], s.x2[0], s.y1[0], s.y2[0]};
    right = {s.x1[1], s.x2[1], s.y1[1], s.y2[1]};
    restartIfNotFinite(left);
    restartIfNotFinite(right);
}

inline Pair stepPair(const PairCoefficients& c, PairState& s, Pair input)
{
    const Pair x = __builtin_convertvector(__builtin_convertvector(input, WidePair) + 1e-19, Pair);
    const Pair y = c.b0 * x + c.b2 * s.x2 - c.a2 * s.y2 + c.b1 * s.x1 - c.a1 * s.y1;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}
} // namespace

void CBiquadFilter::process(const float* inL, const float* inR, float* outL, float* outR, int count)
{
    const PairCoefficients c = broadcast(coefficients());
    PairState s = pairState(m_left, m_right);
    for (int i = 0; i < count; ++i)
    {
        // Both inputs are read before either output is written: in place is safe.
        const Pair y = stepPair(c, s, Pair{inL[i], inR[i]});
        outL[i] = y[0];
        outR[i] = y[1];
    }
    storePairState(s, m_left, m_right);
}

void CBiquadFilter::processCascade(CBiquadFilter& first, CBiquadFilter& second, float* left, float* right,
                                   int count)
{
    const PairCoefficients c1 = broadcast(first.coefficients());
    const PairCoefficients c2 = broadcast(second.coefficients());
    PairState s1 = pairState(first.m_left, first.m_right);
    PairState s2 = pairState(second.m_left, second.m_right);
    for (int i = 0; i < count; ++i)
    {
        const Pair y = stepPair(c2, s2, stepPair(c1, s1, Pair{left[i], right[i]}));
        left[i] = y[0];
        right[i] = y[1];
    }
    storePairState(s1, first.m_left, first.m_right);
    storePairState(s2, second.m_left, second.m_right);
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
