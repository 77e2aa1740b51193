#pragma once

// An attack-hold-release envelope counted in whole samples, with curved attack and release and
// an optional sustain at the hold. The shape rises from the start level to the peak, holds and
// falls to the end level (0, 1, 0 as constructed).
class CAHRModule
{
public:
    enum Stage : int
    {
        Attack = 0,
        Hold = 1,
        Release = 2,
        Done = 3,
        Idle = 6
    };

    CAHRModule() = default;
    virtual ~CAHRModule() = default;

    // called on the audio thread; no allocation
    virtual float next();
    // called on the audio thread; no allocation
    virtual void trigger();
    // called on the audio thread; no allocation
    virtual void noteOff();
    virtual void setSampleRate(int hz);
    virtual void setAttackTime(float ms);
    virtual float getPeakLevel() const { return peakLevel_; }
    virtual void setHoldTime(float ms);
    virtual void setReleaseTime(float ms);
    virtual void stop();
    virtual void reset() { CAHRModule::stop(); }
    virtual void setNoteHold(int on);
    virtual void update();

    int getStage() const { return stage_; }

protected:
    void enterSegment();

    bool noteHoldMode_ = false;
    bool held_ = false;
    float segmentStart_ = 0.0f;
    float segmentDelta_ = 0.0f;
    float segmentLength_ = 0.0f; // samples, at least 1 once a segment is entered
    float segmentCurve_ = 0.0f;
    float attackMs_ = 0.0f;
    float attackSamples_ = 0.0f;
    float attackCurve_ = 0.0f;
    float releaseSamples_ = 0.0f;
    float releaseMs_ = 0.0f;
    float releaseCurve_ = 0.0f;
    float sampleRate_ = 44100.0f;
    int position_ = 0;
    int stage_ = Idle;
    float startLevel_ = 0.0f;
    float holdMs_ = 0.0f;
    float endLevel_ = 0.0f;
    int holdSamples_ = 0;
    float peakLevel_ = 1.0f;
    float startMinusPeak_ = 0.0f;
    float peakMinusEnd_ = 0.0f;
};
