#include "dsp/AHREnvelope.h"

#include "dsp/Float4.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// One beat at the reference tempo of 128 BPM.
constexpr double kBeatMsAt128 = 468.75;
constexpr double kReferenceTempo = 128.0;
constexpr double kMinAttackMs = 4.0;
constexpr double kMinTimeMs = 0.01;
// Summing 1/n n times can fall short of 1 by rounding; within this a segment counts as ended.
constexpr double kPhaseTolerance = 1e-9;

double overshoot(double phase)
{
    return std::max(0.0, phase - std::floor(phase + kPhaseTolerance));
}

// An exponent of 2 (curves of +-1) squares: the product is the correctly rounded square, as
// the compiler would make of pow(b, 2) itself, at a tenth of the cost of the call. powf(b, 2)
// comes out one unit in the last place away from it for about 0.07 % of bases.
float power(float b, float e)
{
    return e == 2.0f ? b * b : std::pow(b, e);
}
} // namespace

CAHREnvelope::CAHREnvelope()
{
    running_ = constructedState();
    snapshot_ = running_;
    snapshotLevel_ = segmentValue(snapshot_);
}

AHREnvelopeState CAHREnvelope::constructedState()
{
    AHREnvelopeState s;
    s.tempo = 120.0f;
    s.timeMultiplier = 1.0f;
    s.sampleRate = 44100.0f;
    s.samplesPerMs = 44.1;
    return s;
}

void CAHREnvelope::forgetRestarts()
{
    snapshot_ = constructedState();
    snapshotLevel_ = segmentValue(snapshot_);
}

float CAHREnvelope::shape(float x, float curve)
{
    if (curve == 0.0f)
        return x;
    if (curve > 0.0f)
        return power(x, curve + 1.0f);
    return 1.0f - power(1.0f - x, 1.0f - curve);
}

float CAHREnvelope::segmentValue(const AHREnvelopeState& s)
{
    const float x = static_cast<float>(std::clamp(s.phase, 0.0, 1.0));
    return s.segmentStart + shape(x, s.segmentCurve) * s.segmentDelta;
}

void CAHREnvelope::computeRates(AHREnvelopeState& s)
{
    const double m = (kReferenceTempo / s.tempo) * s.timeMultiplier;
    const double attack = std::max(kMinAttackMs, std::max<double>(s.params[AHRAttackTime], kMinTimeMs) * m);
    const double hold = std::max<double>(s.params[AHRHoldTime], kMinTimeMs) * m;
    const double release = std::max<double>(s.params[AHRReleaseTime], kMinTimeMs) * m;
    s.attackRate = 1.0 / (attack * s.samplesPerMs);
    s.holdRate = 1.0 / (hold * s.samplesPerMs);
    s.releaseRate = 1.0 / (release * s.samplesPerMs);
    const double rest = kBeatMsAt128 * m - hold - release - attack;
    s.restRate = rest > 0.0 ? 1.0 / (rest * s.samplesPerMs) : 1.0;
    // A host tempo of 0 would make the beat endless: it then never cuts the shape short.
    const double beat = kBeatMsAt128 * m * s.samplesPerMs;
    s.beatSamples = beat < INT_MAX ? static_cast<int>(beat) : INT_MAX;
}

void CAHREnvelope::enterStage(AHREnvelopeState& s, int stage)
{
    const float* p = s.params;
    auto segment = [&s](float from, float to, float curve, double rate)
    {
        s.segmentStart = from;
        s.segmentDelta = to - from;
        s.segmentCurve = curve;
        s.segmentRate = rate;
    };
    switch (stage)
    {
    case AHRAttack:
        segment(p[AHRStartLevel], p[AHRPeakLevel], p[AHRAttackCurve], s.attackRate);
        break;
    case AHRHold:
        segment(p[AHRPeakLevel], p[AHRPeakLevel], 0.0f, s.holdRate);
        break;
    case AHRRelease:
        segment(p[AHRPeakLevel], p[AHREndLevel], p[AHRReleaseCurve], s.releaseRate);
        break;
    case AHRRest:
        segment(p[AHREndLevel], p[AHREndLevel], 0.0f, s.restRate);
        break;
    case AHRGlide:
    {
        // Glide from wherever the running segment stands; a glide time of 0 would give an
        // infinite rate, so it then takes one sample.
        const double glideSamples = p[AHRGlideTime] * s.samplesPerMs;
        segment(segmentValue(s), p[AHREndLevel], 0.0f, glideSamples > 0.0 ? 1.0 / glideSamples : 1.0);
        break;
    }
    default:
        segment(p[AHREndLevel], p[AHREndLevel], 0.0f, 0.0);
        s.phase = 0.0;
        break;
    }
    s.stage = stage;
}

void CAHREnvelope::refresh()
{
    computeRates(running_);
    enterStage(running_, running_.stage);
}

float CAHREnvelope::next()
{
    AHREnvelopeState& s = running_;
    bool pinned = false;
    if (s.stage != AHROff)
    {
        if (s.phase >= 1.0 - kPhaseTolerance)
        {
            if (s.stage == AHRHold && s.held)
            {
                s.phase = 1.0;
                pinned = true;
            }
            else if (s.stage == AHRRest && s.wrapPending)
            {
                s.wrapPending = false;
                enterStage(s, AHRAttack);
                s.phase = overshoot(s.phase);
            }
            else
            {
                enterStage(s, s.stage + 1);
                s.phase = overshoot(s.phase);
            }
        }
        if (s.stage <= AHRRest && s.samplesSinceStart > s.beatSamples)
        {
            enterStage(s, AHRGlide);
            s.phase = 0.0;
        }
    }
    const float out = segmentValue(s);
    s.phase += s.segmentRate;
    // The count only matters before the glide; stopping it there keeps it from overflowing.
    if (!pinned && s.stage <= AHRRest)
        ++s.samplesSinceStart;
    return out;
}

void CAHREnvelope::shapeSegment(const AHREnvelopeState& s, float* out, int count)
{
    const float start = s.segmentStart;
    const float delta = s.segmentDelta;
    const float curve = s.segmentCurve;
    const float exponent = curve > 0.0f ? curve + 1.0f : 1.0f - curve;
    int i = 0;
    if (curve == 0.0f)
    {
        for (; i + 4 <= count; i += 4)
            storeFloat4(out + i, start + loadFloat4(out + i) * delta);
        for (; i < count; ++i)
            out[i] = start + out[i] * delta;
    }
    else if (exponent == 2.0f)
    {
        const bool rising = curve > 0.0f;
        for (; i + 4 <= count; i += 4)
        {
            const Float4 x = loadFloat4(out + i);
            const Float4 b = rising ? x : 1.0f - x;
            const Float4 y = b * b;
            storeFloat4(out + i, start + (rising ? y : 1.0f - y) * delta);
        }
    }
    for (; i < count; ++i)
        out[i] = start + shape(out[i], curve) * delta;
}

int CAHREnvelope::renderRun(float* out, int maxCount)
{
    if (maxCount <= 0)
        return 0;
    AHREnvelopeState& s = running_;
    const double end = 1.0 - kPhaseTolerance;
    if (s.stage == AHRHold && s.held && s.phase >= end)
    {
        // Pinned at the end of the hold: the same value on every sample, no count, no cut-off
        // unless it has already come (next() then takes the glide).
        if (s.samplesSinceStart > s.beatSamples || !(1.0 + s.segmentRate >= end))
            return 0;
        s.phase = 1.0;
        std::fill_n(out, maxCount, segmentValue(s));
        s.phase = 1.0 + s.segmentRate;
        return maxCount;
    }
    // Off never changes stage; the others change at the end of their segment, and all up to the
    // rest stage also at the beat cut-off.
    const bool off = s.stage == AHROff;
    const bool maxCounted = s.stage <= AHRRest;
    int limit = maxCount;
    if (maxCounted)
    {
        const long long beforeCutOff = static_cast<long long>(s.beatSamples) - s.samplesSinceStart + 1;
        limit = static_cast<int>(std::clamp<long long>(beforeCutOff, 0, maxCount));
    }
    double phase = s.phase;
    const double rate = s.segmentRate;
    int n = 0;
    if (!off && phase >= 0.0 && rate >= 0.0)
    {
        // The phase only grows from 0 or more and the run ends below 1: nothing to clamp.
        for (; n < limit && !(phase >= end); ++n)
        {
            out[n] = static_cast<float>(phase);
            phase += rate;
        }
    }
    else
    {
        while (n < limit && (off || !(phase >= end)))
        {
            out[n++] = static_cast<float>(std::clamp(phase, 0.0, 1.0));
            phase += rate;
        }
    }
    shapeSegment(s, out, n);
    s.phase = phase;
    if (maxCounted)
        s.samplesSinceStart += n;
    return n;
}

void CAHREnvelope::render(float* out, int count)
{
    int i = 0;
    while (i < count)
    {
        i += renderRun(out + i, count - i);
        // The sample with the stage change takes the full step.
        if (i < count)
            out[i++] = next();
    }
}

void CAHREnvelope::start()
{
    AHREnvelopeState& s = running_;
    s.held = s.noteHoldMode;

    const float c = std::clamp(s.params[AHRStartPoint], -1.0f, 1.0f);
    const float f = c < 1.0f ? 1.0f - c : c;
    const float times[3] = {s.params[AHRAttackTime], s.params[AHRHoldTime], s.params[AHRReleaseTime]};
    float g = (times[0] + times[1] + times[2]) * (f - std::trunc(f));
    s.wrapPending = g > 0.0f;

    int stage = AHRAttack;
    while (stage <= AHRRelease && g > 0.0f && g > times[stage])
    {
        g -= times[stage];
        ++stage;
    }
    if (stage > AHRRelease)
        s.phase = 0.0; // rounding left the point past the release: start the rest stage
    else
        s.phase = std::max(0.0f, g) / std::max(times[stage], 1.0f);

    if (s.params[AHRAttackTime] < 1.0f && stage == AHRAttack)
        stage = AHRHold;

    computeRates(s);
    s.samplesSinceStart = 0;
    enterStage(s, stage);
    snapshot_ = s;
    snapshotLevel_ = segmentValue(snapshot_);
}

void CAHREnvelope::stop()
{
    running_.stage = AHROff;
}

float CAHREnvelope::parameter(int index) const
{
    return index >= 0 && index < AHRParamCount ? running_.params[index] : 0.0f;
}

void CAHREnvelope::setParameter(int index, float value)
{
    if (index < 0 || index >= AHRParamCount)
        return;
    running_.params[index] = value;
    refresh();
}

void CAHREnvelope::setSampleRate(float hz)
{
    running_.sampleRate = hz;
    running_.samplesPerMs = hz * 0.001;
    refresh();
}

void CAHREnvelope::setTempo(float bpm)
{
    running_.tempo = bpm;
    refresh();
}

void CAHREnvelope::setTimeMultiplier(float m)
{
    running_.timeMultiplier = m;
    refresh();
}

void CAHREnvelope::setNoteHold(bool on)
{
    running_.noteHoldMode = on;
    running_.held = false;
}

void CAHREnvelope::noteOff()
{
    running_.held = false;
}
