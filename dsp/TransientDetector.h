#pragma once

#include <cstdint>
#include <limits>
#include <memory>

// The ring of the last few milliseconds of per-sample peaks; its maximum is the recent peak level.
// The maximum costs constant time per sample without branching on the data: the window is the
// slots written so far in this round of the ring, whose running maximum is kept, and the rest
// of the previous round, whose maxima from each slot to the end are worked out once per round.
class CBufferMaxEnvelope
{
public:
    // 10 ms at 44100 Hz. Throws std::bad_alloc when the ring cannot be had.
    CBufferMaxEnvelope();
    virtual ~CBufferMaxEnvelope() = default;

    // Rebuilds the ring for the rate (zeroed, the write position kept when it still fits, else
    // restarted at 0). Throws std::bad_alloc when the ring is out of range or cannot be
    // allocated; the ring is then gone until a later call succeeds.
    void setSampleRate(float hz);
    // Stores peak and returns the largest value of the ring; a NaN peak never counts as the
    // largest. Only while the ring has no peak but NaN is the result -infinity.
    // called on the audio thread; no allocation
    float push(float peak)
    {
        float m = 0.0f;
        pushEach(
            1, [peak](int) { return peak; },
            [&m](int, float maximum)
            {
                m = maximum;
                return false;
            });
        return m;
    }
    // Pushes peakAt(i) for i = 0, 1, ... and hands each maximum to take(i, maximum) until take
    // answers true or count peaks are in; returns how many went in. The ring's running state
    // stays in registers meanwhile. called on the audio thread; no allocation
    template <class PeakAt, class Take> int pushEach(int count, PeakAt peakAt, Take take)
    {
        float* const ring = ring_.get();
        const float* const older = olderMax_.get();
        const int length = lengthSamples_;
        int slot = writeIndex_;
        float roundMax = roundMax_;
        int i = 0;
        while (i < count)
        {
            const float peak = peakAt(i);
            ring[slot] = peak == peak ? peak : kNone; // NaN is stored as the lowest value
            roundMax = peak > roundMax ? peak : roundMax;
            const float olderMax = older[slot + 1];
            const float m = olderMax > roundMax ? olderMax : roundMax;
            if (++slot >= length)
            {
                keepOlderMaxima();
                slot = 0;
                roundMax = kNone;
            }
            if (take(i++, m))
                break;
        }
        writeIndex_ = slot;
        roundMax_ = roundMax;
        return i;
    }
    void reset();

    bool hasRing() const { return ring_ != nullptr; }
    int lengthSamples() const { return lengthSamples_; }
    int writeIndex() const { return writeIndex_; }

private:
    static constexpr float kNone = -std::numeric_limits<float>::infinity();

    void allocate(float hz);
    // At the wrap of the write position: the maxima of the full ring become the older part.
    void keepOlderMaxima();
    // The maxima of an all-zero ring with the write position where it stands.
    void clearMaxima();

    float sampleRate_ = 44100.0f;
    std::unique_ptr<float[]> ring_;
    std::int64_t ringCapacity_ = 0;
    // olderMax_[i]: the largest of slots i .. lengthSamples - 1 as the previous round left them;
    // olderMax_[lengthSamples] is kNone.
    std::unique_ptr<float[]> olderMax_;
    // The largest of slots 0 .. writeIndex - 1 written in this round.
    float roundMax_ = kNone;
    float lengthMs_ = 10.0f;
    int lengthSamples_ = 0;
    int writeIndex_ = 0;
};

// An attack/release follower with a peak hold: a new peak is taken at once and held for the
// hold time, then the output follows with the attack or release time.
class CEnvelopeFollower
{
public:
    // 44100 Hz, 1 ms attack, release and hold; no coefficients until setTimes or setSampleRate.
    CEnvelopeFollower() = default;
    virtual ~CEnvelopeFollower() = default;

    void setTimes(float attackMs, float releaseMs, float holdMs);
    void setSampleRate(float hz);
    // called on the audio thread; no allocation
    float step(float x);
    void reset();

    float value() const { return value_; }
    float attackCoefficient() const { return attackCoefficient_; }
    float releaseCoefficient() const { return releaseCoefficient_; }
    int holdSamples() const { return holdSamples_; }

    // The one-pole coefficient that covers all but 1 % (-40 dB) of a step in ms milliseconds; 0
    // for 0.1 ms and less.
    static float coefficient(float ms, float sampleRate);

private:
    void recompute();

    float sampleRate_ = 44100.0f;
    float attackMs_ = 1.0f;
    float releaseMs_ = 1.0f;
    float holdMs_ = 1.0f;
    float attackCoefficient_ = 0.0f;
    float releaseCoefficient_ = 0.0f;
    int holdSamples_ = 0;
    int holdCount_ = 0;
    float heldValue_ = 0.0f;
    float value_ = 0.0f;
};

// Finds sudden rises of level in a stereo signal: a fast follower of the recent peak level that
// jumps and holds for 3 ms, against a slow one (100 ms attack, 60 ms release). A transient fires
// where the fast level stands far enough above the slow one, relative to the fast level, at
// least 75 ms after the last one. A non-finite sample counts as silence.
class CTransientDetector
{
public:
    static constexpr float kLevelFloor = 0.00031622776f; // -70 dB

    // Throws std::bad_alloc when the peak ring cannot be allocated.
    CTransientDetector();
    virtual ~CTransientDetector() = default;

    // Index of the first sample at which a transient fires; the samples after it are not
    // analysed. -1 when none fires, for count <= 0, and while the detector has no peak ring.
    // called on the audio thread; no allocation
    int detect(const float* left, const float* right, int count);
    // setting 0..1 (0 never fires; at 1 the slow level must be below 0.65 of the fast level).
    void setSensitivity(float setting);
    // Rebuilds the peak ring and the followers for the rate. Throws std::bad_alloc when the ring
    // cannot be allocated, and then detects nothing until a later call succeeds.
    void setSampleRate(float hz);
    void reset();

    // The ratio (fast - slow) / fast must exceed this: 1 - 0.65 x setting.
    float threshold() const { return 1.0f - sensitivity_; }
    int holdOffSamples() const { return holdOffSamples_; }
    const CBufferMaxEnvelope& peaks() const { return peaks_; }
    const CEnvelopeFollower& fastFollower() const { return fast_; }
    const CEnvelopeFollower& slowFollower() const { return slow_; }

private:
    float sampleRate_ = 44100.0f;
    float sensitivity_ = 1.0f;
    float holdOffMs_ = 75.0f;
    int holdOffSamples_ = 0;
    int samplesSinceTrigger_ = 0;
    CBufferMaxEnvelope peaks_;
    CEnvelopeFollower fast_;
    CEnvelopeFollower slow_;
};
