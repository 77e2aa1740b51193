#pragma once

#include "dsp/AHREnvelope.h"
#include "framework/StereoBuffer.h"

// Indices of the seven settings of a band's ducking envelope.
enum DuckEnvelopeParam : int
{
    DuckAttackTime = 0, // ms
    DuckAttackCurve = 1,
    DuckHoldTime = 2,    // ms
    DuckReleaseTime = 3, // ms
    DuckReleaseCurve = 4,
    DuckStrength = 5,   // depth, 0..1
    DuckBandVolume = 6, // gain factor
    DuckParamCount = 7
};

// Ducks one frequency band in place with a staged envelope restarted at every trigger. A
// trigger first crossfades (raised cosine, look-ahead samples long) from the running envelope
// to the level at which the restarted envelope will begin, then restarts it.
class CDuckEnvelope
{
public:
    CDuckEnvelope();

    void setParameter(int index, float value);
    void setTempo(float bpm);
    void setSampleRate(float hz);
    void setTimeMultiplier(float m);
    void setTimeOffset(float x);
    void setNoteHold(bool on);
    void setLookAhead(int samples);
    int getLookAhead() const { return lookAhead_; }
    void setVelocity(float velocity);

    // Offsets count from the first sample of the next process call and carry across calls.
    // called on the audio thread; no allocation
    void trigger(int sampleOffset);
    // called on the audio thread; no allocation
    void noteOff(int sampleOffset);
    // called on the audio thread; no allocation
    void cancelTrigger();
    // Cancels a trigger whose own sample is still to come; one already reached keeps its
    // restart. called on the audio thread; no allocation
    void cancelTriggerAhead();
    // Whether a trigger's crossfade or restart is still to come.
    bool hasPendingTrigger() const { return restartPosition_ >= 0 || fadePosition_ >= 0; }

    void reset();

    // Multiplies count samples of both channels by the gain and writes 1 - 2 x gain per sample
    // into displayOut. called on the audio thread; no allocation
    void process(float* left, float* right, float* displayOut, int count);
    // The same on a band buffer, which must hold count samples.
    // called on the audio thread; no allocation
    void process(Tarsel::StereoBuffer& band, float* displayOut, int count)
    {
        process(band.getLeft(), band.getRight(), displayOut, count);
    }
    // The per-sample gains alone, without touching audio; the meter average follows them.
    // called on the audio thread; no allocation
    void renderGains(float* gainOut, int count);
    // Both envelopes' gains: the same results as a renderGains call on each.
    // called on the audio thread; no allocation
    static void renderGainPair(CDuckEnvelope& first, float* firstGains, CDuckEnvelope& second,
                               float* secondGains, int count);

    // Smoothed gain for the meters (1 = no ducking): each sample moves it 1 % of the way to that
    // sample's gain, worked in double and read as float.
    float getAverageGain() const { return averageGain_; }
    // While off (no meter shows it) the average stands still. called on the audio thread
    void setAveraging(bool on) { averaging_ = on; }

private:
    struct SmoothedParam
    {
        float current = 0.0f;
        float target = 0.0f;
    };
    struct ClickFadeRamp
    {
        float step = 1.0f / 150.0f;
        int remaining = 150;
        float position = 1.0f;
        bool active = false;
    };

    void readParameters(float& depth, float& volume);
    void handOn(int index, float& depth, float& volume);
    // True when a parameter read would change nothing: every value at its target.
    bool parametersSettled() const;
    // Counts samples on readCounter_ as if each ran the read check (reads that change nothing).
    void advanceReadCounter(int samples);
    void startCrossfade(float& depth);
    // The crossfade weight of each of the next count samples (1 without a crossfade).
    void crossfadeWeights(float* weight, int count);
    void averageGains(const float* gain, int count);

    SmoothedParam params_[DuckParamCount];
    int readCounter_ = 22;
    float sampleRate_ = 44100.0f;
    float appliedVelocity_ = 1.0f;
    float pendingVelocity_ = 1.0f;
    float averageGain_ = 0.0f;
    // The average in double; averageGain_ is its value after the last process call.
    double averageGainState_ = 0.0;
    int restartPosition_ = -1;
    int fadePosition_ = -1;
    int lookAhead_ = -1;
    int noteOffPosition_ = -1;
    ClickFadeRamp fade_;
    CAHREnvelope envelope_;
    float tempo_ = 10.0f;
    float timeMultiplier_ = 1.0f;
    bool initialised_ = false;
    bool averaging_ = true;
};
