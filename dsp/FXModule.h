#pragma once

// The small base of effect modules: a one-byte tag and a sample rate.
class CFX_Module
{
public:
    virtual ~CFX_Module() = default;

    virtual void setSampleRate(float fs) { sampleRate_ = fs; }
    virtual void setTag(unsigned char tag) { tag_ = tag; }
    virtual unsigned char getTag() const { return tag_; }
    virtual void reset() {}

    float getSampleRate() const { return sampleRate_; }

protected:
    unsigned char tag_ = 0;
    float sampleRate_ = 44100.0f;
};
