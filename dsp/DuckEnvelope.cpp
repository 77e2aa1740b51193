#include "dsp/DuckEnvelope.h"

#include "dsp/Float4.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{
// Settings are re-read on every 23rd sample.
constexpr int kReadInterval = 22;
constexpr int kReadNow = 50000;
constexpr float kGlideMs = 4.0f;

// cos(sqrt(t)) as a fixed single-precision polynomial in t = x^2.
float crossfadeCosine(float t)
{
    return 1.0f + t * (-0.5f + t * (0.04166664f + t * (-0.0013888397f + t * (2.47609e-5f - 2.605e-7f * t))));
}

// The longest run of samples worked out at once.
constexpr int kRunLength = 128;

// Envelope values e in gain become gains: (1 - depth + ((1 - e) b + (1 - b)(1 - s)) depth) volume,
// with b the crossfade weight and s the level at which the restarted envelope begins.
void toGains(float* gain, const float* weight, int count, float depth, float volume, float s)
{
    const float dry = 1.0f - depth;
    const float restart = 1.0f - s;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const Float4 b = loadFloat4(weight + i);
        storeFloat4(gain + i,
                    (dry + ((1.0f - loadFloat4(gain + i)) * b + (1.0f - b) * restart) * depth) * volume);
    }
    for (; i < count; ++i)
    {
        const float b = weight[i];
        gain[i] = (dry + ((1.0f - gain[i]) * b + (1.0f - b) * restart) * depth) * volume;
    }
}

// toGains with every weight 1: (1 - e) x 1 + (1 - 1) x (1 - s) is (1 - e) to the bit for a finite s.
void toGainsUnfaded(float* gain, int count, float depth, float volume)
{
    const float dry = 1.0f - depth;
    int i = 0;
    for (; i + 4 <= count; i += 4)
        storeFloat4(gain + i, (dry + (1.0f - loadFloat4(gain + i)) * depth) * volume);
    for (; i < count; ++i)
        gain[i] = (dry + (1.0f - gain[i]) * depth) * volume;
}

void applyGains(const float* gain, float* left, float* right, float* displayOut, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const Float4 g = loadFloat4(gain + i);
        storeFloat4(left + i, loadFloat4(left + i) * g);
        storeFloat4(right + i, loadFloat4(right + i) * g);
        storeFloat4(displayOut + i, 1.0f - 2.0f * g);
    }
    for (; i < count; ++i)
    {
        left[i] *= gain[i];
        right[i] *= gain[i];
        displayOut[i] = 1.0f - 2.0f * gain[i];
    }
}

void countDown(int& position, int samples)
{
    // Positions stop at -1 so that they can never wrap round and come due again.
    if (position >= 0)
        position = std::max(-1, position - samples);
}
} // namespace

CDuckEnvelope::CDuckEnvelope()
{
    for (int i = 0; i < DuckParamCount; ++i)
    {
        const bool isTime = i == DuckAttackTime || i == DuckHoldTime || i == DuckReleaseTime;
        params_[i].target = isTime ? 0.0f : 1.0f;
    }
    envelope_.setParameter(AHRStartLevel, 0.0f);
    envelope_.setParameter(AHRPeakLevel, 1.0f);
    envelope_.setParameter(AHREndLevel, 0.0f);
    envelope_.setParameter(AHRGlideTime, kGlideMs);
    envelope_.setTempo(tempo_);
    envelope_.setTimeMultiplier(timeMultiplier_);
    envelope_.setSampleRate(sampleRate_);
}

void CDuckEnvelope::setParameter(int index, float value)
{
    if (index >= 0 && index < DuckParamCount)
        params_[index].target = value;
}

void CDuckEnvelope::setTempo(float bpm)
{
    tempo_ = bpm;
    envelope_.setTempo(bpm);
    readCounter_ = kReadInterval;
}

void CDuckEnvelope::setSampleRate(float hz)
{
    sampleRate_ = hz;
    envelope_.setSampleRate(hz);
}

void CDuckEnvelope::setTimeMultiplier(float m)
{
    timeMultiplier_ = m;
    envelope_.setTimeMultiplier(m);
}

void CDuckEnvelope::setTimeOffset(float x)
{
    envelope_.setParameter(AHRStartPoint, 1.0f - x);
}

void CDuckEnvelope::setNoteHold(bool on)
{
    envelope_.setNoteHold(on);
}

void CDuckEnvelope::setLookAhead(int samples)
{
    lookAhead_ = samples;
}

void CDuckEnvelope::setVelocity(float velocity)
{
    pendingVelocity_ = velocity;
}

void CDuckEnvelope::trigger(int sampleOffset)
{
    fadePosition_ = sampleOffset;
    restartPosition_ = sampleOffset + std::max(lookAhead_, 0);
}

void CDuckEnvelope::noteOff(int sampleOffset)
{
    noteOffPosition_ = sampleOffset;
}

void CDuckEnvelope::cancelTrigger()
{
    restartPosition_ = -1;
    fadePosition_ = -1;
}

void CDuckEnvelope::cancelTriggerAhead()
{
    if (fadePosition_ >= 0)
        cancelTrigger();
}

void CDuckEnvelope::reset()
{
    initialised_ = false;
    envelope_.stop();
    envelope_.setTempo(tempo_); // sets up the off segment at the end level
    // A restarted host plays like a new instance, also at its first crossfade.
    envelope_.forgetRestarts();
    fade_.active = false;
    restartPosition_ = -1;
    noteOffPosition_ = -1;
    fadePosition_ = -1;
    averageGain_ = 0.0f;
    averageGainState_ = 0.0;
    for (SmoothedParam& p : params_)
        p.current = p.target;
    float depth = 0.0f;
    float volume = 0.0f;
    for (int i : {DuckAttackCurve, DuckHoldTime, DuckReleaseTime, DuckReleaseCurve})
        handOn(i, depth, volume);
}

void CDuckEnvelope::handOn(int index, float& depth, float& volume)
{
    // The staged envelope's parameter for each of the first five settings.
    static constexpr int kEnvelopeParam[] = {AHRAttackTime, AHRAttackCurve, AHRHoldTime, AHRReleaseTime,
                                             AHRReleaseCurve};
    const float value = params_[index].current;
    if (index == DuckStrength)
        depth = appliedVelocity_ * value;
    else if (index == DuckBandVolume)
        volume = value;
    else
        envelope_.setParameter(kEnvelopeParam[index], value);
}

void CDuckEnvelope::readParameters(float& depth, float& volume)
{
    for (int i = 0; i < DuckParamCount; ++i)
    {
        SmoothedParam& p = params_[i];
        const float before = p.current;
        const double d = static_cast<double>(p.target) - static_cast<double>(p.current);
        const double size = std::fabs(d);
        // Small changes glide by a tenth per read; anything above 0.002 is taken at once.
        if (size > 0.001 && size <= 0.002)
            p.current = static_cast<float>(p.current + 1e-19 + 0.1 * d);
        else
            p.current = p.target;
        if (p.current != before || !initialised_)
            handOn(i, depth, volume);
    }
    readCounter_ = 0;
    initialised_ = true;
}

bool CDuckEnvelope::parametersSettled() const
{
    if (!initialised_)
        return false;
    // Bit for bit: a read still hands on a NaN, and a target of -0 replaces a current +0.
    for (const SmoothedParam& p : params_)
        if (std::isnan(p.current) ||
            std::bit_cast<std::uint32_t>(p.current) != std::bit_cast<std::uint32_t>(p.target))
            return false;
    return true;
}

void CDuckEnvelope::advanceReadCounter(int samples)
{
    if (samples <= 0)
        return;
    const int untilRead = std::max(1, kReadInterval + 1 - readCounter_);
    if (samples < untilRead)
        readCounter_ += samples;
    else
        readCounter_ = (samples - untilRead) % (kReadInterval + 1);
}

void CDuckEnvelope::startCrossfade(float& depth)
{
    // A look-ahead of 0 leaves no room for a crossfade: the restart follows at once.
    if (lookAhead_ > 0)
    {
        fade_.step = 1.0f / static_cast<float>(lookAhead_);
        fade_.remaining = lookAhead_;
        fade_.position = 1.0f;
        fade_.active = true;
    }
    appliedVelocity_ = pendingVelocity_;
    depth = params_[DuckStrength].current * appliedVelocity_;
}

void CDuckEnvelope::crossfadeWeights(float* weight, int count)
{
    if (!fade_.active)
    {
        std::fill_n(weight, count, 1.0f);
        return;
    }
    // Once the ramp has run out it rests at 0 until the restart comes; remaining stops at -1.
    float position = fade_.position;
    int remaining = fade_.remaining;
    for (int i = 0; i < count; ++i)
    {
        position = remaining < 0 ? 0.0f : std::max(0.0f, position - fade_.step);
        remaining = remaining < 0 ? -1 : remaining - 1;
        weight[i] = position;
    }
    fade_.position = position;
    fade_.remaining = remaining;
    for (int i = 0; i < count; ++i)
    {
        const float x = static_cast<float>(std::numbers::pi * static_cast<double>(weight[i]));
        weight[i] = std::clamp(0.5f - 0.5f * crossfadeCosine(x * x), 0.0f, 1.0f);
    }
}

void CDuckEnvelope::averageGains(const float* gain, int count)
{
    // A one-pole of 1 % per sample, four samples per step so that the chain of dependent
    // operations stays short: a' = r^4 a + 0.01 (r^3 g0 + r^2 g1 + r g2 + g3).
    constexpr double r = 0.99;
    constexpr double r2 = r * r;
    constexpr double r3 = r2 * r;
    constexpr double r4 = r2 * r2;
    double a = averageGainState_;
    int i = 0;
    for (; i + 4 <= count; i += 4)
        a = r4 * a + 0.01 * ((r3 * gain[i] + r2 * gain[i + 1]) + (r * gain[i + 2] + gain[i + 3]));
    for (; i < count; ++i)
        a = r * a + 0.01 * gain[i];
    averageGainState_ = a;
}

void CDuckEnvelope::renderGains(float* gainOut, int count)
{
    if (count <= 0)
        return;
    if (!initialised_)
        readCounter_ = kReadNow;
    float depth = params_[DuckStrength].current * appliedVelocity_;
    float volume = params_[DuckBandVolume].current;
    // Targets do not move during a call: once settled, the reads left in it change nothing
    // and only their count is kept.
    bool settled = parametersSettled();
    int uncountedSamples = 0;

    float weight[kRunLength];
    for (int start = 0; start < count;)
    {
        // What falls due at this sample, in the order of the per-sample steps.
        if (settled)
            ++uncountedSamples;
        else if (++readCounter_ > kReadInterval)
        {
            readParameters(depth, volume);
            settled = parametersSettled();
        }
        if (restartPosition_ == 0)
        {
            fade_.active = false;
            envelope_.start();
        }
        if (noteOffPosition_ == 0)
            envelope_.noteOff();
        // The envelope step does not see the crossfade, so it may start before it.
        if (fadePosition_ == 0)
            startCrossfade(depth);

        // A run up to the next sample at which anything falls due.
        int n = std::min(count - start, kRunLength);
        if (!settled)
            n = std::min(n, kReadInterval + 1 - readCounter_);
        for (int position : {restartPosition_, noteOffPosition_, fadePosition_})
            if (position > 0)
                n = std::min(n, position);

        float* gain = gainOut + start;
        envelope_.render(gain, n);
        const float restartLevel = envelope_.snapshotValue();
        if (!fade_.active && std::isfinite(restartLevel))
        {
            // Without a crossfade every weight is 1: what toGains then gives, without the weights.
            toGainsUnfaded(gain, n, depth, volume);
        }
        else
        {
            crossfadeWeights(weight, n);
            toGains(gain, weight, n, depth, volume, restartLevel);
        }
        if (averaging_)
            averageGains(gain, n);

        countDown(restartPosition_, n);
        countDown(noteOffPosition_, n);
        countDown(fadePosition_, n);
        if (settled)
            uncountedSamples += n - 1;
        else
            readCounter_ += n - 1;
        start += n;
    }
    advanceReadCounter(uncountedSamples);
    averageGain_ = static_cast<float>(averageGainState_);
}

void CDuckEnvelope::renderGainPair(CDuckEnvelope& first, float* firstGains, CDuckEnvelope& second,
                                   float* secondGains, int count)
{
    first.renderGains(firstGains, count);
    second.renderGains(secondGains, count);
}

void CDuckEnvelope::process(float* left, float* right, float* displayOut, int count)
{
    float gain[kRunLength];
    for (int start = 0; start < count; start += kRunLength)
    {
        const int n = std::min(count - start, kRunLength);
        renderGains(gain, n);
        applyGains(gain, left + start, right + start, displayOut + start, n);
    }
}
