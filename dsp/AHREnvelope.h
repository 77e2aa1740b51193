#pragma once

// The staged ducking shape of one band: attack, hold, release, the rest of the beat, a short
// glide and off, one value per sample. Times are milliseconds at 128 BPM and stretch with the
// host tempo so that one restart fills one beat.

// Indices of the ten envelope parameters.
enum AHREnvelopeParam : int
{
    AHRStartPoint = 0, // a restart begins at the fraction (1 - c) - trunc(1 - c) of attack + hold + release
    AHRStartLevel = 1,
    AHRAttackTime = 2, // ms at 128 BPM
    AHRAttackCurve = 3,
    AHRPeakLevel = 4,
    AHRHoldTime = 5,    // ms at 128 BPM
    AHRReleaseTime = 6, // ms at 128 BPM
    AHRReleaseCurve = 7,
    AHREndLevel = 8,
    AHRGlideTime = 9, // ms, not tempo-scaled
    AHRParamCount = 10
};

enum AHREnvelopeStage : int
{
    AHRAttack = 0,
    AHRHold = 1,
    AHRRelease = 2,
    AHRRest = 3, // the remainder of the beat at the end level
    AHRGlide = 4,
    AHROff = 5
};

// One complete envelope state; the envelope keeps a running one and a frozen snapshot.
struct AHREnvelopeState
{
    float params[AHRParamCount] = {};
    double attackRate = 0.0;
    double holdRate = 0.0;
    double releaseRate = 0.0;
    double restRate = 0.0;
    bool noteHoldMode = false;
    bool held = false;
    int stage = AHRAttack;
    // Phase and rate are double so that a stage of n whole samples ends after exactly n samples.
    double phase = 0.0;
    float segmentStart = 0.0f;
    float segmentDelta = 0.0f;
    double segmentRate = 0.0;
    float segmentCurve = 0.0f;
    float sampleRate = 0.0f;
    double samplesPerMs = 0.0;
    bool wrapPending = false;
    int samplesSinceStart = 0;
    int beatSamples = 0;
    float tempo = 0.0f;
    float timeMultiplier = 0.0f;
};

class CAHREnvelope
{
public:
    CAHREnvelope();

    // called on the audio thread; no allocation
    float next();
    // The values next() would give for the coming samples, as long as none of them changes the
    // stage: at most maxCount, none when the very next sample does (call next() for that one).
    // called on the audio thread; no allocation
    int renderRun(float* out, int maxCount);
    // Steps count samples into out: the very values of count calls of next(), with the samples
    // between stage changes worked out in one loop. called on the audio thread; no allocation
    void render(float* out, int count);
    // called on the audio thread; no allocation
    void start();
    // called on the audio thread; no allocation
    void stop();

    // Out-of-range indices are ignored.
    void setParameter(int index, float value);
    void setSampleRate(float hz);
    void setTempo(float bpm);
    void setTimeMultiplier(float m);
    void setNoteHold(bool on);
    // called on the audio thread; no allocation
    void noteOff();

    // The level at the snapshot's own stage and phase: where the last restart began.
    float snapshotValue() const { return snapshotLevel_; }
    // The snapshot as constructed, as if the envelope had never restarted: after a reset the
    // first crossfade then aims where a new envelope's would, whatever was played before.
    void forgetRestarts();

    const AHREnvelopeState& state() const { return running_; }
    float parameter(int index) const;

    // The shape of a curved segment: 0 linear, c > 0 x^(c+1), c < 0 1 - (1-x)^(1-c). Powers are
    // powf, but an exponent of 2 (c = +-1) is the correctly rounded product.
    static float shape(float x, float curve);

private:
    static AHREnvelopeState constructedState();
    static float segmentValue(const AHREnvelopeState& s);
    static void computeRates(AHREnvelopeState& s);
    static void enterStage(AHREnvelopeState& s, int stage);
    void refresh();
    // out[i] holds the clamped phase on entry and the segment value on return.
    static void shapeSegment(const AHREnvelopeState& s, float* out, int count);

    AHREnvelopeState running_;
    AHREnvelopeState snapshot_;
    // The snapshot changes only at a start; its level is read on every sample.
    float snapshotLevel_ = 0.0f;
};
