/*
 * Steps an attack-hold-release shape one sample at a time. trigger picks the first stage, and
 * enterSegment loads that stage's start, delta, length and curve. next walks a position through
 * the segment and moves to the following stage once the position reaches the length. The setters
 * turn times into whole sample counts in update, which reloads the current segment without
 * resetting the position.
 */
#include "dsp/AHRModule.h"

#include "dsp/AHREnvelope.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

void CAHRModule::enterSegment()
{
    switch (stage_)
    {
    case Attack:
        segmentStart_ = startLevel_;
        segmentDelta_ = peakLevel_ - startLevel_;
        segmentLength_ = attackSamples_;
        segmentCurve_ = attackCurve_;
        break;
    case Hold:
        segmentStart_ = peakLevel_;
        segmentDelta_ = 0.0f;
        segmentLength_ = static_cast<float>(holdSamples_);
        segmentCurve_ = 1.0f;
        break;
    case Release:
        segmentStart_ = peakLevel_;
        segmentDelta_ = endLevel_ - peakLevel_;
        segmentLength_ = releaseSamples_;
        segmentCurve_ = releaseCurve_;
        break;
    default:
        return; // done and idle keep their segment
    }
    // A zero length becomes 1, so the division in next() stays finite and the stage lasts one
    // sample.
    if (segmentLength_ == 0.0f)
        segmentLength_ = 1.0f;
}

void CAHRModule::update()
{
    // ceil rounds up to whole samples: 10 ms at 44100 Hz gives 441 samples, and 10.01 ms gives
    // 442.
    attackSamples_ = std::ceil(attackMs_ * 0.001f * sampleRate_);
    holdSamples_ = static_cast<int>(std::ceil(holdMs_ * 0.001f * sampleRate_));
    releaseSamples_ = std::ceil(releaseMs_ * 0.001f * sampleRate_);
    startMinusPeak_ = startLevel_ - peakLevel_;
    peakMinusEnd_ = peakLevel_ - endLevel_;
    enterSegment();
}

float CAHRModule::next()
{
    if (static_cast<float>(position_) >= segmentLength_)
    {
        if (stage_ == Hold && held_ && noteHoldMode_)
        {
            position_ = static_cast<int>(segmentLength_);
            return peakLevel_;
        }
        // The min caps the step at Done, and enterSegment leaves Done's segment unchanged.
        stage_ = std::min(stage_ + 1, static_cast<int>(Done));
        position_ = 0;
        enterSegment();
    }
    // Done and idle do not count on, so the position cannot overflow however long they last.
    if (stage_ == Done || stage_ == Idle)
        return endLevel_;
    // With 4 attack samples and curve 0 this gives 0, 0.25, 0.5 and 0.75; the peak itself is first
    // output by the hold's first sample.
    float y = CAHREnvelope::shape(static_cast<float>(position_) / segmentLength_, segmentCurve_);
    if (y < FLT_MIN)
        y = 0.0f;
    ++position_;
    return segmentStart_ + y * segmentDelta_;
}

void CAHRModule::trigger()
{
    position_ = 0;
    stage_ = attackMs_ == 0.0f ? Hold : Attack;
    enterSegment();
    held_ = noteHoldMode_;
}

void CAHRModule::noteOff()
{
    held_ = false;
}

void CAHRModule::setSampleRate(int hz)
{
    sampleRate_ = static_cast<float>(hz);
    update();
}

void CAHRModule::setAttackTime(float ms)
{
    attackMs_ = ms;
    update();
}

void CAHRModule::setHoldTime(float ms)
{
    holdMs_ = ms;
    update();
}

void CAHRModule::setReleaseTime(float ms)
{
    releaseMs_ = ms;
    update();
}

void CAHRModule::stop()
{
    stage_ = Idle;
    position_ = 0;
}

void CAHRModule::setNoteHold(int on)
{
    noteHoldMode_ = on != 0;
    // Clearing held_ means a change takes effect only at the next trigger, which copies
    // noteHoldMode_ into held_.
    held_ = false;
}
