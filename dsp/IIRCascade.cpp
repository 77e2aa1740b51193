/*
 * Stores a chain of biquad sections in two flat arrays that are sized once. The double array holds
 * five coefficient blocks, four state blocks and five smoothed-coefficient blocks, plus four more
 * state blocks for each extra channel. The float array holds the five-block coefficient mirror and
 * four state blocks, plus four per extra channel. Each block is capacity values long and indexed
 * by section. The accessors hand out pointer structs into these blocks, and every method that
 * writes coefficients calls mirrorToFloat, so the float copy follows the doubles section by
 * section.
 */
#include "dsp/IIRCascade.h"

#include "dsp/IIRDesigner.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kDoubleBlocksPerChannel = 14; // coefficients, states, smoothed set
constexpr int kFloatBlocksPerChannel = 9;   // float coefficients, float states
constexpr int kStateBlocks = 4;
} // namespace

CIIRCascade::CIIRCascade(int capacity) : CIIRCascade(capacity, 1) {}

CIIRCascade::CIIRCascade(int capacity, int channels)
    : m_active(capacity > 0 ? capacity : kDefaultCapacity), m_capacity(m_active)
{
    const auto size = static_cast<std::size_t>(m_capacity);
    // For example, capacity 12 with two channels gives 12 × (14 + 4) = 216 doubles and 12 × (9 +
    // 4) = 156 floats.
    m_doubles.assign(size * (kDoubleBlocksPerChannel + kStateBlocks * (channels - 1)), 0.0);
    m_floats.assign(size * (kFloatBlocksPerChannel + kStateBlocks * (channels - 1)), 0.0f);
    setPassThrough();
}

CIIRCascade::Coefficients<double> CIIRCascade::doubleSet(int block)
{
    double* base = doubleBlock(block);
    return {base, base + m_capacity, base + 2 * m_capacity, base + 3 * m_capacity, base + 4 * m_capacity};
}

CIIRCascade::Coefficients<const double> CIIRCascade::constDoubleSet(int block) const
{
    const double* base = doubleBlock(block);
    return {base, base + m_capacity, base + 2 * m_capacity, base + 3 * m_capacity, base + 4 * m_capacity};
}

CIIRCascade::Coefficients<float> CIIRCascade::floatCoefficients()
{
    float* base = floatBlock(kFloatCoefficients);
    return {base, base + m_capacity, base + 2 * m_capacity, base + 3 * m_capacity, base + 4 * m_capacity};
}

CIIRCascade::Coefficients<const float> CIIRCascade::floatCoefficients() const
{
    const float* base = floatBlock(kFloatCoefficients);
    return {base, base + m_capacity, base + 2 * m_capacity, base + 3 * m_capacity, base + 4 * m_capacity};
}

CIIRCascade::States<double> CIIRCascade::doubleStates(int block)
{
    double* base = doubleBlock(block);
    return {base, base + m_capacity, base + 2 * m_capacity, base + 3 * m_capacity};
}

CIIRCascade::States<float> CIIRCascade::floatStatesAt(int block)
{
    float* base = floatBlock(block);
    return {base, base + m_capacity, base + 2 * m_capacity, base + 3 * m_capacity};
}

void CIIRCascade::setOrder(int order)
{
    // Rounds up to whole sections: order 5 gives 3 and order 4 gives 2. A negative order such as
    // -3 gives -1 and is rejected. Order 0 gives no active sections, so processSample returns its
    // input unchanged.
    const int sections = order % 2 != 0 ? (order + 1) / 2 : order / 2;
    if (sections >= 0 && sections <= m_capacity)
        m_active = sections;
}

void CIIRCascade::mirrorToFloat(int section)
{
    const auto c = coefficients();
    const auto f = floatCoefficients();
    f.b0[section] = static_cast<float>(c.b0[section]);
    f.b1[section] = static_cast<float>(c.b1[section]);
    f.b2[section] = static_cast<float>(c.b2[section]);
    f.a1[section] = static_cast<float>(c.a1[section]);
    f.a2[section] = static_cast<float>(c.a2[section]);
}

void CIIRCascade::copyCoefficients(const CIIRCascade& source)
{
    // If the source count does not fit, this cascade keeps its own active count and copies that
    // many sections.
    if (source.m_active >= 0 && source.m_active <= m_capacity)
        m_active = source.m_active;
    const auto from = source.coefficients();
    const auto to = coefficients();
    for (int i = 0; i < m_active; ++i)
    {
        to.b0[i] = from.b0[i];
        to.b1[i] = from.b1[i];
        to.b2[i] = from.b2[i];
        to.a1[i] = from.a1[i];
        to.a2[i] = from.a2[i];
        mirrorToFloat(i);
    }
}

void CIIRCascade::makeAllPass()
{
    const auto c = coefficients();
    for (int i = 0; i < m_active; ++i)
    {
        const double a1 = c.a1[i];
        const double a2 = c.a2[i];
        // A nonzero a2 means a second-order denominator, whose reversal gives the numerator a2,
        // a1, 1. Otherwise the section is first order and its numerator becomes a1, 1, 0.
        if (a2 != 0.0 || std::isnan(a2))
        {
            // The numerator becomes the reversed denominator.
            c.b0[i] = a2;
            c.b1[i] = a1;
            c.b2[i] = 1.0;
        }
        else
        {
            c.b0[i] = a1;
            c.b1[i] = 1.0;
            c.b2[i] = 0.0;
        }
        const double b0 = c.b0[i];
        const double b1 = c.b1[i];
        const double b2 = c.b2[i];
        // Unit gain at DC: g = |1 + a1 + a2| / |b0 + b1 + b2|. The sums are taken directly, in
        // the same order, rather than as expanded squares, which cancel to noise for low cutoffs.
        const double g = std::fabs((1.0 + a1) + a2) / std::fabs((b2 + b1) + b0);
        // Worked through: a1 = -1.8 and a2 = 0.81 give the numerator 0.81, -1.8, 1. Both sums are
        // about 0.01, computed with the same operations in the same order, so g = 1 and the
        // coefficients keep their values.
        c.b0[i] = b0 * g;
        c.b1[i] = b1 * g;
        c.b2[i] = b2 * g;
        mirrorToFloat(i);
    }
}

void CIIRCascade::clearStates()
{
    // The four state blocks follow one another in memory, so one fill of four capacities clears
    // x1, x2, y1 and y2 together.
    std::fill(doubleBlock(kStates), doubleBlock(kStates) + kStateBlocks * m_capacity, 0.0);
    std::fill(doubleBlock(kSmoothed), doubleBlock(kSmoothed) + 5 * m_capacity, 0.0);
    std::fill(floatBlock(kFloatStates), floatBlock(kFloatStates) + kStateBlocks * m_capacity, 0.0f);
    m_snap = true;
}

void CIIRCascade::reset()
{
    clearStates();
}

void CIIRCascade::setPassThrough()
{
    const auto c = coefficients();
    // Covers the whole capacity, not just the active sections, so a later setOrder that raises the
    // count finds pass-through sections.
    for (int i = 0; i < m_capacity; ++i)
    {
        c.b0[i] = 1.0;
        c.b1[i] = c.b2[i] = c.a1[i] = c.a2[i] = 0.0;
        mirrorToFloat(i);
    }
    std::fill(doubleBlock(kSmoothed), doubleBlock(kSmoothed) + 5 * m_capacity, 0.0);
    m_snap = true;
}

bool CIIRCascade::hasFiniteStates() const
{
    const double* states = doubleBlock(kStates);
    for (int block = 0; block < kStateBlocks; ++block)
    {
        // Only the first channel's double states of the active sections are checked.
        for (int i = 0; i < m_active; ++i)
        {
            if (!std::isfinite(states[block * m_capacity + i]))
                return false;
        }
    }
    return true;
}

void CIIRCascade::processBlock(const float* in, float* out, int count)
{
    // In-place use works because each in[i] is read before out[i] is written.
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<float>(processSample(static_cast<double>(in[i]) + 1e-19));
}

void CIIRCascade::getComplexResponse(const double* omega, Complex* out, int count, ResponseMode mode) const
{
    const auto c = coefficients();
    cascadeResponse(c.b0, c.b1, c.b2, c.a1, c.a2, m_active, omega, out, count, mode);
}

void CIIRCascade::getMagnitudeResponse(const double* freqHz, double sampleRate, double* out, int count,
                                       bool decibels, bool accumulate) const
{
    const auto c = coefficients();
    cascadeMagnitudeHz(c.b0, c.b1, c.b2, c.a1, c.a2, m_active, freqHz, sampleRate, out, count, decibels,
                       accumulate);
}

CIIRStereoCascade::CIIRStereoCascade(int capacity) : CIIRCascade(capacity, 2) {}

void CIIRStereoCascade::reset()
{
    CIIRCascade::reset();
    // The base reset clears the first channel; this clears the second channel's double and float
    // states.
    std::fill(doubleBlock(kSecondStates), doubleBlock(kSecondStates) + kStateBlocks * capacity(), 0.0);
    std::fill(floatBlock(kSecondFloatStates), floatBlock(kSecondFloatStates) + kStateBlocks * capacity(),
              0.0f);
}

void designButterworthLowPass(CIIRCascade& target, double sampleRate, double cutoffHz, int order)
{
    CIIRDesigner designer;
    designer.setSampleRate(sampleRate);
    designer.setFamily(IIRFamily::Butterworth);
    designer.setOrder(order);
    designer.setFrequency(cutoffHz);
    designer.setKind(IIRKind::LowPass);
    // The section count is checked before the target is touched, so an order that does not fit
    // leaves its coefficients and active count as they were.
    if (designer.sectionCount() > target.capacity())
        return;
    target.setOrder(order);
    const auto c = target.coefficients();
    designer.designSections(c.b0, c.b1, c.b2, c.a1, c.a2);
    // designSections wrote straight into the target's doubles; copying the target onto itself
    // keeps those values and mirrors each active section into float.
    target.copyCoefficients(target);
}
