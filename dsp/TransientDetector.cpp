/*
 * Implements the peak ring, the attack/release follower and the transient detector declared
 * alongside. The ring is rebuilt for each rate, and its older-part maxima are recomputed once per
 * wrap. The follower turns millisecond times into one-pole coefficients and a hold count. The
 * detector's setSampleRate rebuilds the ring and both followers only for a positive rate. detect
 * runs the held state through one block, stops at the first firing sample and writes the state
 * back.
 */
#include "dsp/TransientDetector.h"

#include "dsp/Float4.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
// trunc(ms x hz x 0.001), kept inside the int range.
int msToSamples(float ms, float hz)
{
    // A negative or huge product still maps to a valid int instead of overflowing the cast; 75 ms
    // at 44100 Hz gives trunc(3307.5) = 3307.
    const double samples = std::trunc(ms * hz * 0.001);
    return static_cast<int>(std::clamp(samples, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

constexpr float kSensitivityScale = 0.65f;

Float4 maxOf(Float4 a, Float4 b)
{
    return a > b ? a : b;
}
} // namespace

CBufferMaxEnvelope::CBufferMaxEnvelope()
{
    allocate(sampleRate_);
}

void CBufferMaxEnvelope::allocate(float hz)
{
    ring_.reset();
    olderMax_.reset();
    ringCapacity_ = 0;
    lengthSamples_ = 0;
    if (lengthMs_ >= 0.0f)
        lengthMs_ = std::trunc(lengthMs_);
    const double samples = std::trunc(lengthMs_ * hz * 0.001);
    // Rejects lengths where length + 1 could overflow; a NaN length also fails the comparison and
    // throws.
    if (!(samples < INT_MAX - 1.0))
        throw std::bad_alloc();
    // At least one slot, so that the write position always has somewhere to go.
    const int length = std::max(1, static_cast<int>(samples));
    // Both arrays get one slot beyond the length, so that push can read older[slot + 1] at the
    // last slot; the ring is zero-initialised.
    std::unique_ptr<float[]> ring(new (std::nothrow) float[static_cast<size_t>(length) + 1]());
    std::unique_ptr<float[]> olderMax(new (std::nothrow) float[static_cast<size_t>(length) + 1]);
    if (!ring || !olderMax)
        throw std::bad_alloc();
    ring_ = std::move(ring);
    olderMax_ = std::move(olderMax);
    ringCapacity_ = length + 1;
    lengthSamples_ = length;
    // A write position past the new length restarts at slot 0; otherwise it is kept.
    if (writeIndex_ >= lengthSamples_)
        writeIndex_ = 0;
    clearMaxima();
}

void CBufferMaxEnvelope::clearMaxima()
{
    std::fill_n(olderMax_.get(), lengthSamples_, 0.0f);
    olderMax_[lengthSamples_] = kNone;
    // The zeroed slots before the write position count as written in this round.
    roundMax_ = writeIndex_ > 0 ? 0.0f : kNone;
}

void CBufferMaxEnvelope::keepOlderMaxima()
{
    // Slot 0 is written first in the new round, so the older part never starts there. Four
    // slots at a time: the maxima within the group, then with everything after it.
    const float* ring = ring_.get();
    float* older = olderMax_.get();
    float after = kNone;
    int i = lengthSamples_;
    // With length 10, the groups cover slots 6..9 and 2..5, the scalar loop then handles slot 1,
    // and slot 0 is never computed.
    for (; i - 4 >= 1; i -= 4)
    {
        Float4 v = loadFloat4(ring + i - 4);
        // After the two shuffles, lane k holds the maximum of lanes k..3 of the group, so lane 0
        // is the group's maximum, and it carries into the next group to the left.
        v = maxOf(v, __builtin_shufflevector(v, v, 1, 2, 3, 3));
        v = maxOf(v, __builtin_shufflevector(v, v, 2, 3, 3, 3));
        v = maxOf(v, Float4{after, after, after, after});
        storeFloat4(older + i - 4, v);
        after = v[0];
    }
    for (--i; i >= 1; --i)
    {
        after = ring[i] > after ? ring[i] : after;
        older[i] = after;
    }
}

void CBufferMaxEnvelope::setSampleRate(float hz)
{
    sampleRate_ = hz;
    allocate(hz);
}

void CBufferMaxEnvelope::reset()
{
    // Zeroes the full capacity, including the extra slot; after a failed allocation there is no
    // ring to clear.
    if (ring_)
        std::memset(ring_.get(), 0, static_cast<size_t>(ringCapacity_) * sizeof(float));
    writeIndex_ = 0;
    if (olderMax_)
        clearMaxima();
}

float CEnvelopeFollower::coefficient(float ms, float sampleRate)
{
    // At or below 0.1 ms the follower jumps straight to its input. 100 ms at 44100 Hz gives
    // exp(-ln 100 / 4410) ≈ 0.998956.
    if (static_cast<double>(ms) <= 0.1)
        return 0.0f;
    return static_cast<float>(std::exp(-4.605170185988091 / (ms * sampleRate * 0.001)));
}

void CEnvelopeFollower::recompute()
{
    attackCoefficient_ = coefficient(attackMs_, sampleRate_);
    releaseCoefficient_ = coefficient(releaseMs_, sampleRate_);
    holdSamples_ = msToSamples(holdMs_, sampleRate_);
}

void CEnvelopeFollower::setTimes(float attackMs, float releaseMs, float holdMs)
{
    attackMs_ = attackMs;
    releaseMs_ = releaseMs;
    holdMs_ = holdMs;
    recompute();
}

void CEnvelopeFollower::setSampleRate(float hz)
{
    sampleRate_ = hz;
    recompute();
}

void CEnvelopeFollower::reset()
{
    value_ = 0.0f;
    heldValue_ = 0.0f;
    holdCount_ = 0;
}

CTransientDetector::CTransientDetector()
{
    // Until setSampleRate is called, these coefficients use the followers' default of 44100 Hz.
    fast_.setTimes(0.1f, 50.0f, 3.0f);
    slow_.setTimes(100.0f, 60.0f, 0.0f);
}

int CTransientDetector::detect(const float* left, const float* right, int count)
{
    if (count <= 0 || !peaks_.hasRing())
        return -1;
    Held held = hold();
    int hit = -1;
    for (int i = 0; i < count; ++i)
    {
        if (held.step(left[i], right[i]))
        {
            hit = i;
            break;
        }
    }
    // The state is written back even when nothing fired, so the next block continues where this
    // one stopped.
    release(held);
    return hit;
}

void CTransientDetector::setSensitivity(float setting)
{
    // Not clamped: the threshold becomes 1 - 0.65 x setting, so a setting of 0.5 gives 0.675.
    sensitivity_ = setting * kSensitivityScale;
}

void CTransientDetector::setSampleRate(float hz)
{
    sampleRate_ = hz;
    // The hold-off is recomputed even for a rate that is not positive, while the ring and the
    // followers keep their previous rate.
    holdOffSamples_ = msToSamples(holdOffMs_, hz);
    if (!(hz > 0.0f))
        return;
    peaks_.setSampleRate(hz);
    fast_.setSampleRate(hz);
    slow_.setSampleRate(hz);
}

void CTransientDetector::reset()
{
    // Starts with the hold-off already elapsed: step increments the count to holdOff + 1 before
    // comparing, so the first sample can fire.
    samplesSinceTrigger_ = holdOffSamples_;
    peaks_.reset();
    fast_.reset();
    slow_.reset();
}
