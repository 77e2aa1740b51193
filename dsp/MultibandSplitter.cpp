#include "dsp/MultibandSplitter.h"

#include "dsp/CascadeResponse.h"

#include <algorithm>

namespace
{
// Added to inputs and to every gliding coefficient step so that recursive states and smoothed
// coefficients stay out of the denormal range.
constexpr double kDenormalOffset = 1e-19;
// The fraction of the remaining distance the smoothed coefficients cover each sample, which is
// about 250 samples per time constant.
constexpr double kSmoothing = 0.004;
// Fill value for frequencies with no band response. It lies inside the final [-150, 10] clamp, so
// it passes through unchanged.
constexpr double kMissingBand = -100.0;

double toFloat(double v)
{
    // Rounds to the nearest float and back, so the next stage sees single-precision values while
    // its own arithmetic stays in double.
    return static_cast<double>(static_cast<float>(v));
}

// Direct form I: b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, in that order, in double or (on the float
// mirror and float states) in single precision.
template <typename T>
T directFormOne(CIIRCascade::Coefficients<const T> c, CIIRCascade::States<T> s, int sections, T v)
{
    // Each section keeps its own input and output history, and the output of section i becomes the
    // input of section i + 1.
    for (int i = 0; i < sections; ++i)
    {
        const T y =
            c.b0[i] * v + c.b1[i] * s.x1[i] + c.b2[i] * s.x2[i] - c.a1[i] * s.y1[i] - c.a2[i] * s.y2[i];
        s.x2[i] = s.x1[i];
        s.x1[i] = v;
        s.y2[i] = s.y1[i];
        s.y1[i] = y;
        v = y;
    }
    return v;
}

// Direct form II in double; w1 and w2 live in the y1 and y2 states.
double directFormTwo(CIIRCascade::Coefficients<const double> c, CIIRCascade::States<double> s, int sections,
                     double v)
{
    for (int i = 0; i < sections; ++i)
    {
        // Only the w history is kept, in y1 and y2; x1 and x2 are not touched in this form.
        const double w = v - c.a1[i] * s.y1[i] - c.a2[i] * s.y2[i];
        v = c.b0[i] * w + c.b1[i] * s.y1[i] + c.b2[i] * s.y2[i];
        s.y2[i] = s.y1[i];
        s.y1[i] = w;
    }
    return v;
}

// Gives a const view of the same arrays, as the filter templates expect; only the five pointers
// are copied.
CIIRCascade::Coefficients<const double> asConst(CIIRCascade::Coefficients<double> c)
{
    return {c.b0, c.b1, c.b2, c.a1, c.a2};
}

CIIRCascade::Coefficients<const float> asConst(CIIRCascade::Coefficients<float> c)
{
    return {c.b0, c.b1, c.b2, c.a1, c.a2};
}

// Moves the smoothed set toward the coefficients (or copies them while the snap flag is set).
void glide(CIIRCascade& cascade)
{
    const auto target = cascade.coefficients();
    const auto smoothed = cascade.smoothedCoefficients();
    const bool snap = cascade.snapPending();
    double* const from[5] = {target.b0, target.b1, target.b2, target.a1, target.a2};
    double* const to[5] = {smoothed.b0, smoothed.b1, smoothed.b2, smoothed.a1, smoothed.a2};
    // One-pole step per active section and per coefficient. With target 1 and smoothed 0, the
    // first step gives 0.004 and the next 0.007984. The added 1e-19 makes the set settle 2.5e-17
    // above its target.
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < cascade.activeCount(); ++i)
            to[k][i] = snap ? from[k][i] : to[k][i] + kSmoothing * (from[k][i] - to[k][i]) + kDenormalOffset;
    // The snap happens once: after the first copy the set glides again.
    cascade.setSnapPending(false);
}
} // namespace

// Index 0 holds crossover 1 at middleHz, index 1 holds crossover 2 at lowHz, and index 2 holds
// crossover 3 at highHz.
CMultibandSplitter::CMultibandSplitter(double lowHz, double middleHz, double highHz)
    : crossovers_{{CIIRSplitStage(middleHz), CIIRSplitStage(middleHz), true},
                  {CIIRSplitStage(lowHz), CIIRSplitStage(lowHz), false},
                  {CIIRSplitStage(highHz), CIIRSplitStage(highHz), false}}
{
    refreshCompensation();
}

void CMultibandSplitter::refreshCompensation()
{
    // Coefficients are copied from the left stages only. setSampleRate and setCrossover give the
    // left and right stages the same settings, so the left one stands for both. The low branch
    // gets crossover 3's all-pass and the high branch gets crossover 2's.
    lowCompensation_.copyCoefficients(crossovers_[2].left.allPass());
    highCompensation_.copyCoefficients(crossovers_[1].left.allPass());
    highCompensation_.makeAllPass();
}

void CMultibandSplitter::setSampleRate(double fs)
{
    for (Crossover& c : crossovers_)
    {
        c.left.setSampleRate(fs);
        c.right.setSampleRate(fs);
    }
    refreshCompensation();
}

void CMultibandSplitter::setCrossover(int crossover, double hz, int order)
{
    // Crossover numbers start at 1; anything outside 1 to 3 is ignored.
    if (crossover < 1 || crossover > 3)
        return;
    for (CIIRSplitStage* stage : {&crossovers_[crossover - 1].left, &crossovers_[crossover - 1].right})
    {
        stage->setOrder(order);
        stage->setCutoff(hz);
    }
    refreshCompensation();
}

void CMultibandSplitter::setEnabled(int crossover, bool on)
{
    // Crossover 1 cannot be switched off, and any other number is ignored.
    if (crossover == 2 || crossover == 3)
        enabled_[crossover - 1] = on;
}

void CMultibandSplitter::setLinked(bool linked)
{
    linked_ = linked;
}

void CMultibandSplitter::setDoublePrecision(bool on)
{
    doublePrecision_ = on;
}

void CMultibandSplitter::reset()
{
    for (Crossover& c : crossovers_)
    {
        c.left.reset();
        c.right.reset();
    }
    lowCompensation_.reset();
    highCompensation_.reset();
}

CMultibandSplitter::Bands CMultibandSplitter::split(CIIRSplitStage& stage, double x) const
{
    auto run = [this](CIIRCascade& cascade, double v)
    {
        if (doublePrecision_)
            return directFormOne<double>(asConst(cascade.coefficients()), cascade.states(),
                                         cascade.activeCount(), v);
        // Direct form II, each cascade's output handed on in single precision.
        return toFloat(
            directFormTwo(asConst(cascade.coefficients()), cascade.states(), cascade.activeCount(), v));
    };
    x += kDenormalOffset;
    // Two cascaded low-passes make the low band. The all-pass runs on the same offset input with
    // its own states. The high band is the all-pass output minus the low band, so low plus high
    // equals the all-pass output.
    const double low = run(stage.lowPass2(), run(stage.lowPass1(), x) + kDenormalOffset);
    const double allPass = run(stage.allPass(), x);
    const double high = allPass - low;
    // In single precision only the high band is rounded here, because run has already rounded the
    // low band.
    return {low, doublePrecision_ ? high : toFloat(high)};
}

double CMultibandSplitter::compensate(CIIRStereoCascade& cascade, bool right, double x, bool twoInUse)
{
    x += kDenormalOffset;
    const int sections = cascade.activeCount();
    // The right channel uses the cascade's second set of states, so one coefficient set serves
    // both channels.
    auto states = right ? cascade.secondStates() : cascade.states();
    if (doublePrecision_ && !twoInUse)
        return directFormOne<double>(asConst(cascade.coefficients()), states, sections, x);
    if (doublePrecision_)
        return directFormTwo(asConst(cascade.smoothedCoefficients()), states, sections, x);
    if (!twoInUse)
    {
        auto floatStates = right ? cascade.secondFloatStates() : cascade.floatStates();
        return directFormOne<float>(asConst(cascade.floatCoefficients()), floatStates, sections,
                                    static_cast<float>(x));
    }
    return directFormTwo(asConst(cascade.coefficients()), states, sections, x);
}

void CMultibandSplitter::processChannel(bool right, double input, double out[4])
{
    const bool lowSplit = enabled_[1];
    const bool highSplit = enabled_[2];
    // Only with exactly two crossovers in use is one compensation needed: both branches are
    // compensated only when all three are (see setDoublePrecision for the forms).
    const bool twoInUse = !(lowSplit && highSplit);

    // The low branch goes through crossover 3's all-pass whenever crossover 3 is on, and the high
    // branch through crossover 2's whenever crossover 2 is on, before any further split.
    const Bands first = split(right ? crossovers_[0].right : crossovers_[0].left, input);
    // band counts the outputs written so far. With only crossover 3 on, out[0] is the compensated
    // low branch, out[1] and out[2] are the split high branch, and out[3] is zeroed.
    int band = 0;
    if (lowSplit)
    {
        const double low = highSplit ? compensate(lowCompensation_, right, first.low, twoInUse) : first.low;
        const Bands b = split(right ? crossovers_[1].right : crossovers_[1].left, low);
        out[band++] = b.low;
        out[band++] = b.high;
    }
    else
        out[band++] = highSplit ? compensate(lowCompensation_, right, first.low, twoInUse) : first.low;
    if (highSplit)
    {
        const double high =
            lowSplit ? compensate(highCompensation_, right, first.high, twoInUse) : first.high;
        const Bands b = split(right ? crossovers_[2].right : crossovers_[2].left, high);
        out[band++] = b.low;
        out[band++] = b.high;
    }
    else
        out[band++] = lowSplit ? compensate(highCompensation_, right, first.high, twoInUse) : first.high;
    for (; band < 4; ++band)
        out[band] = 0.0;
}

int CMultibandSplitter::process(float* const channels[8], int count)
{
    if (count < 1)
        return count;
    // Exactly one of crossovers 2 and 3 on means two crossovers are in use. That is the case in
    // which compensate reads the smoothed coefficients in double precision.
    const bool smoothedCompensation = enabled_[1] != enabled_[2];
    for (int i = 0; i < count; ++i)
    {
        // The smoothed coefficients move once per sample, for both channels.
        if (smoothedCompensation && doublePrecision_)
            glide(enabled_[2] ? static_cast<CIIRCascade&>(lowCompensation_) : highCompensation_);
        double left[4];
        double right[4];
        processChannel(false, channels[0][i], left);
        // When linked, the right input is never read, the right states do not advance, and the
        // right outputs copy the left ones.
        if (linked_)
            std::copy(left, left + 4, right);
        else
            processChannel(true, channels[1][i], right);
        // Both inputs of sample i are read above, before band 0 overwrites channels[0][i] and
        // channels[1][i], which allows in-place buffers.
        for (int b = 0; b < 4; ++b)
        {
            channels[2 * b][i] = static_cast<float>(left[b]);
            channels[2 * b + 1][i] = static_cast<float>(right[b]);
        }
    }
    return count;
}

void CMultibandSplitter::getBandMagnitude(const double* freqHz, double* out, int count, int band,
                                          bool decibels) const
{
    // Filled first, so a band number out of range returns -100 at every frequency.
    std::fill(out, out + count, kMissingBand);
    if (band < 0 || band >= bandCount())
        return;
    // The stages on the band's path, with low (true) or high (false) output.
    struct Step
    {
        const CIIRSplitStage* stage;
        bool low;
    };
    Step path[2];
    int steps = 0;
    const bool lowSplit = enabled_[1];
    // Bands below lowBands come from crossover 1's low output. With crossovers 2 and 3 on, band 1
    // is crossover 1 low then crossover 2 high; band 2 is crossover 1 high then crossover 3 low,
    // because band equals lowBands.
    const int lowBands = lowSplit ? 2 : 1;
    if (band < lowBands)
    {
        path[steps++] = {&crossovers_[0].left, true};
        if (lowSplit)
            path[steps++] = {&crossovers_[1].left, band == 0};
    }
    else
    {
        path[steps++] = {&crossovers_[0].left, false};
        if (enabled_[2])
            path[steps++] = {&crossovers_[2].left, band == lowBands};
    }
    for (int s = 0; s < steps; ++s)
    {
        // The first stage writes out, and the second stage combines its result with that.
        const bool accumulate = s > 0;
        if (path[s].low)
            path[s].stage->lowMagnitude(freqHz, out, count, decibels, accumulate);
        else
            path[s].stage->highMagnitude(freqHz, out, count, decibels, accumulate);
    }
    // Uses the rate of crossover 1's left stage, which setSampleRate keeps equal across all
    // stages.
    fillAboveNyquist(freqHz, out, count, crossovers_[0].left.sampleRate(), kMissingBand);
    for (int k = 0; k < count; ++k)
        out[k] = std::clamp(out[k], -150.0, 10.0);
}
