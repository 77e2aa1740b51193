#include "dsp/DuckEnvelope.h"

#include <algorithm>
#include <cmath>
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

void countDown(int& position)
{
    // Positions stop at -1 so that they can never wrap round and come due again.
    if (position >= 0)
        --position;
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

void CDuckEnvelope::reset()
{
    initialised_ = false;
    envelope_.stop();
    envelope_.setTempo(tempo_); // sets up the off segment at the end level
    fade_.active = false;
    restartPosition_ = -1;
    noteOffPosition_ = -1;
    fadePosition_ = -1;
    averageGain_ = 0.0f;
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

float CDuckEnvelope::fadeWeight()
{
    if (!fade_.active)
        return 1.0f;
    // Once the ramp has run out it rests at 0 until the restart comes.
    fade_.position = fade_.remaining < 0 ? 0.0f : std::max(0.0f, fade_.position - fade_.step);
    fade_.remaining -= 1;
    const float x = static_cast<float>(std::numbers::pi * static_cast<double>(fade_.position));
    const float b = 0.5f - 0.5f * crossfadeCosine(x * x);
    return std::clamp(b, 0.0f, 1.0f);
}

void CDuckEnvelope::beginBlock(Block& block)
{
    if (!initialised_)
        readCounter_ = kReadNow;
    block.depth = params_[DuckStrength].current * appliedVelocity_;
    block.volume = params_[DuckBandVolume].current;
}

inline float CDuckEnvelope::nextGain(Block& block)
{
    if (++readCounter_ > kReadInterval)
        readParameters(block.depth, block.volume);
    if (restartPosition_ == 0)
    {
        fade_.active = false;
        envelope_.start();
    }
    if (noteOffPosition_ == 0)
        envelope_.noteOff();
    const float e = envelope_.next();
    if (fadePosition_ == 0)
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
        block.depth = params_[DuckStrength].current * appliedVelocity_;
    }
    const float b = fadeWeight();
    const float s = envelope_.snapshotValue();
    const float depth = block.depth;
    const float gain = (1.0f - depth + ((1.0f - e) * b + (1.0f - b) * (1.0f - s)) * depth) * block.volume;
    countDown(restartPosition_);
    countDown(noteOffPosition_);
    countDown(fadePosition_);
    return gain;
}

namespace
{
// The meters' average: 1 % of the way to each sample's gain, in double, stored as float.
inline float averageStep(float average, float gain)
{
    return static_cast<float>(average + (static_cast<double>(gain) - average) * 0.01);
}
} // namespace

void CDuckEnvelope::process(float* left, float* right, float* displayOut, int count)
{
    if (count <= 0)
        return;
    // The gains go through displayOut, which then takes the display values.
    renderGains(displayOut, count);
    for (int i = 0; i < count; ++i)
    {
        const float gain = displayOut[i];
        left[i] *= gain;
        right[i] *= gain;
        displayOut[i] = 1.0f - 2.0f * gain;
    }
}

int CDuckEnvelope::quietSamples() const
{
    // Samples from now on in which nothing but the staged envelope moves: no parameter read, no
    // restart, note-off or crossfade start, no crossfade running.
    if (fade_.active)
        return 0;
    int quiet = std::max(0, kReadInterval - readCounter_);
    for (int position : {restartPosition_, noteOffPosition_, fadePosition_})
    {
        if (position >= 0)
            quiet = std::min(quiet, position);
    }
    return quiet;
}

void CDuckEnvelope::renderGainsOnly(float* gainOut, int count)
{
    Block block;
    beginBlock(block);
    int i = 0;
    while (i < count)
    {
        const int quiet = std::min(quietSamples(), count - i);
        const int run = quiet > 0 ? envelope_.renderRun(gainOut + i, quiet) : 0;
        if (run == 0)
        {
            gainOut[i++] = nextGain(block);
            continue;
        }
        // The envelope values become gains exactly as nextGain computes them with b = 1.
        const float b = 1.0f;
        const float s = envelope_.snapshotValue();
        const float depth = block.depth;
        const float volume = block.volume;
        float* gains = gainOut + i;
        for (int k = 0; k < run; ++k)
            gains[k] = (1.0f - depth + ((1.0f - gains[k]) * b + (1.0f - b) * (1.0f - s)) * depth) * volume;
        readCounter_ += run;
        for (int* position : {&restartPosition_, &noteOffPosition_, &fadePosition_})
        {
            if (*position >= 0)
                *position -= run;
        }
        i += run;
    }
}

void CDuckEnvelope::renderGains(float* gainOut, int count)
{
    if (count <= 0)
        return;
    renderGainsOnly(gainOut, count);
    float average = averageGain_;
    for (int i = 0; i < count; ++i)
        average = averageStep(average, gainOut[i]);
    averageGain_ = average;
}

void CDuckEnvelope::renderGainPair(CDuckEnvelope& first, float* firstGains, CDuckEnvelope& second,
                                   float* secondGains, int count)
{
    if (count <= 0)
        return;
    // Each envelope's gains, then both meter averages side by side: their long serial chains
    // overlap and run in registers without calls in between.
    first.renderGainsOnly(firstGains, count);
    second.renderGainsOnly(secondGains, count);
    float firstAverage = first.averageGain_;
    float secondAverage = second.averageGain_;
    for (int i = 0; i < count; ++i)
    {
        firstAverage = averageStep(firstAverage, firstGains[i]);
        secondAverage = averageStep(secondAverage, secondGains[i]);
    }
    first.averageGain_ = firstAverage;
    second.averageGain_ = secondAverage;
}
