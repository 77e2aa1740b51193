#pragma once

#include <algorithm>
#include <cmath>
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
    // The ring's running state held in registers through a caller's own loop: push once per
    // peak, then release. Nothing else may use the ring meanwhile.
    class Held
    {
    public:
        // Stores peak and returns the largest value of the ring; a NaN peak never counts as the
        // largest. Only while the ring has no peak but NaN is the result -infinity.
        // called on the audio thread; no allocation
        [[gnu::always_inline]] float push(float peak)
        {
            ring[slot] = peak == peak ? peak : kNone; // NaN is stored as the lowest value
            roundMax = peak > roundMax ? peak : roundMax;
            const float olderMax = older[slot + 1];
            const float m = olderMax > roundMax ? olderMax : roundMax;
            if (++slot >= length)
            {
                owner->keepOlderMaxima();
                slot = 0;
                roundMax = kNone;
            }
            return m;
        }

    private:
        friend class CBufferMaxEnvelope;
        CBufferMaxEnvelope* owner;
        float* ring;
        const float* older;
        int length;
        int slot;
        float roundMax;
    };
    // Needs a ring (hasRing). called on the audio thread; no allocation
    Held hold()
    {
        Held h;
        h.owner = this;
        h.ring = ring_.get();
        h.older = olderMax_.get();
        h.length = lengthSamples_;
        h.slot = writeIndex_;
        h.roundMax = roundMax_;
        return h;
    }
    void release(const Held& h)
    {
        writeIndex_ = h.slot;
        roundMax_ = h.roundMax;
    }
    // One peak in: see Held::push. called on the audio thread; no allocation
    float push(float peak)
    {
        Held h = hold();
        const float m = h.push(peak);
        release(h);
        return m;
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
    [[gnu::always_inline]] float step(float x)
    {
        if (x > heldValue_)
        {
            heldValue_ = x;
            holdCount_ = 0;
        }
        if (holdCount_ < holdSamples_)
        {
            ++holdCount_;
            value_ = heldValue_;
        }
        else
        {
            holdCount_ = holdSamples_;
            heldValue_ = value_;
            const float c = x > value_ ? attackCoefficient_ : releaseCoefficient_;
            value_ = x + (value_ - x) * c;
        }
        return value_;
    }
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
    static constexpr float kLargestLevel = std::numeric_limits<float>::max();

    // Throws std::bad_alloc when the peak ring cannot be allocated.
    CTransientDetector();
    virtual ~CTransientDetector() = default;

    // Index of the first sample at which a transient fires; the samples after it are not
    // analysed. -1 when none fires, for count <= 0, and while the detector has no peak ring.
    // called on the audio thread; no allocation
    int detect(const float* left, const float* right, int count);

    // The detector held in registers through a caller's own loop, one sample at a time; then
    // release. Needs a peak ring (hasRing). Nothing else may use the detector meanwhile.
    class Held
    {
    public:
        // One sample of both channels; true when a transient fires at it.
        // called on the audio thread; no allocation
        [[gnu::always_inline]] bool step(float left, float right)
        {
            // A non-finite sample counts as silence on either side: an infinite level would hold
            // both followers at infinity for good, and nothing would fire again.
            float peak = kLevelFloor;
            const float l = std::fabs(left);
            const float r = std::fabs(right);
            if (l > peak && l <= kLargestLevel)
                peak = l;
            if (r > peak && r <= kLargestLevel)
                peak = r;
            const float m = peaks.push(peak);
            const float f = fast.step(m);
            const float s = slow.step(m);
            const float ratio = f > kLevelFloor ? std::max(0.0f, f - s) / f : 0.0f;
            // Saturates rather than wrapping after a few hours without a transient.
            if (sinceTrigger < std::numeric_limits<int>::max())
                ++sinceTrigger;
            if (sinceTrigger > holdOff && ratio > threshold)
            {
                sinceTrigger = 0;
                return true;
            }
            return false;
        }
        // The sample as a scan of a run by repeated detect calls reports it: each call starts
        // where the last one fired, so a transient found after a call's first sample is looked
        // at once more, as the next call's first. How many transients are reported at this
        // sample (0, 1 or 2). The run starts at hold. called on the audio thread; no allocation
        [[gnu::always_inline]] int scan(float left, float right)
        {
            if (!step(left, right))
            {
                callStart = false;
                return 0;
            }
            if (callStart)
                return 1;
            callStart = true;
            if (step(left, right))
                return 2;
            callStart = false;
            return 1;
        }

    private:
        friend class CTransientDetector;
        CBufferMaxEnvelope::Held peaks;
        CEnvelopeFollower fast;
        CEnvelopeFollower slow;
        int sinceTrigger;
        int holdOff;
        float threshold;
        bool callStart;
    };
    // called on the audio thread; no allocation
    Held hold()
    {
        Held h;
        h.peaks = peaks_.hold();
        h.fast = fast_;
        h.slow = slow_;
        h.sinceTrigger = samplesSinceTrigger_;
        h.holdOff = holdOffSamples_;
        h.threshold = 1.0f - sensitivity_;
        h.callStart = true;
        return h;
    }
    void release(const Held& h)
    {
        peaks_.release(h.peaks);
        fast_ = h.fast;
        slow_ = h.slow;
        samplesSinceTrigger_ = h.sinceTrigger;
    }
    bool hasRing() const { return peaks_.hasRing(); }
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
