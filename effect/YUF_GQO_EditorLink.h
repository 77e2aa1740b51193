#pragma once
// What the ducking effect tells its editor object. The editor implements it next to the
// framework's editor interface; an instance without an editor simply has no link.

#include <cstdint>

class IYUF_GQO_EditorLink
{
public:
    virtual void setSampleRate(float rate) = 0;
    virtual void setTempo(float bpm) = 0;
    virtual void setTimeMultiplier(float multiplier) = 0;
    virtual void setAudioTriggerMode(int32_t mode) = 0;
    // called on the audio thread; no allocation
    virtual void invalidateEnvelopeDisplays() = 0;
    // After every block, inside the effect's display hand-over.
    // called on the audio thread; no allocation
    virtual void onAudioBlock(int32_t samples) = 0;

protected:
    ~IYUF_GQO_EditorLink() = default;
};
