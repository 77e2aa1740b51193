#pragma once

// Smoothed gains: the applied gain glides towards its target by 0.005 of the remaining
// distance per sample, and GainRamp records the extremes of what it processed for meters.

namespace Tarsel
{
class StereoBuffer;
}

class GainRamp
{
public:
    static constexpr double kGlideRate = 0.005;

    void setTarget(float gain) { m_target = gain; }
    float target() const { return m_target; }
    float current() const { return m_current; }

    // Multiplies count samples of both channels in place and widens the extremes.
    // Called on the audio thread; no allocation.
    void processStereo(Tarsel::StereoBuffer& buffer, int count);
    void processStereo(float* left, float* right, int count);
    // The same without the extremes. Called on the audio thread; no allocation.
    void processStereoNoPeaks(Tarsel::StereoBuffer& buffer, int count);
    void processStereoNoPeaks(float* left, float* right, int count);
    // The same from one pair of channels into another (which may be the same pair).
    // Called on the audio thread; no allocation.
    void processStereoNoPeaks(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                              int count);
    // One channel, without the extremes. Called on the audio thread; no allocation.
    void processMono(float* samples, int count);
    // As processStereoNoPeaks, and multiplies power's left channel by the squared gain; touches
    // nothing while settled at exactly 1. Called on the audio thread; no allocation.
    void processStereoAndPower(Tarsel::StereoBuffer& buffer, Tarsel::StereoBuffer& power, int count);
    void processStereoAndPower(float* left, float* right, float* power, int count);

    // The largest processed sample of each channel since the last reset, sign cleared.
    // Called on the audio thread; no allocation.
    void getPeaks(float* left, float* right) const;
    void resetPeaks();
    // Ends a glide at once: current = target, extremes cleared.
    void jumpToTarget();

private:
    bool isMoving() const;
    float shapeTerm(float gain) const;
    template <typename Apply> void run(int count, Apply apply);

    float m_minLeft = 0.0f;
    float m_maxLeft = 0.0f;
    float m_minRight = 0.0f;
    float m_maxRight = 0.0f;
    float m_target = 1.0f;
    float m_current = 1.0f;
    // Shape of the applied gain; 0 applies the glided value as it is.
    float m_curve = 0.0f;
    float m_floor = 0.0f;
    float m_ceiling = 0.0f;
};

// A gliding crossfade between two stereo signals.
class CrossfadeRamp
{
public:
    void setTarget(float target) { m_target = target; }
    float current() const { return m_current; }

    // a = a g + b (1 - g). Called on the audio thread; no allocation.
    void mixLinear(Tarsel::StereoBuffer& a, const Tarsel::StereoBuffer& b, unsigned count);
    // a = a min(1, 2g) + b min(1, 2(1 - g)): both at full level at g = 0.5.
    // Called on the audio thread; no allocation.
    void mixDualLinear(Tarsel::StereoBuffer& a, const Tarsel::StereoBuffer& b, unsigned count);
    // Left: a g - b (1 - g); right: a g + b (1 - g). Called on the audio thread; no allocation.
    void mixLinearLeftInverted(Tarsel::StereoBuffer& a, const Tarsel::StereoBuffer& b, unsigned count);

    // The same on channel pointers: aL, aR are mixed in place with bL, bR.
    void mixLinear(float* aL, float* aR, const float* bL, const float* bR, unsigned count);
    void mixDualLinear(float* aL, float* aR, const float* bL, const float* bR, unsigned count);
    void mixLinearLeftInverted(float* aL, float* aR, const float* bL, const float* bR, unsigned count);

private:
    template <typename Mix> void run(unsigned count, Mix mix);

    float m_target = 1.0f;
    float m_current = 1.0f;
};
