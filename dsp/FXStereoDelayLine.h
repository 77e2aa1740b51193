#pragma once

#include "dsp/FXModule.h"

#include <vector>

// Delays left and right through two ring buffers of independent lengths. A length or
// sample-rate change rebuilds a buffer and resamples what it held into the new length, so a
// running delay changes length without an abrupt cut.
class CFXStereoDelayLine : public CFX_Module
{
public:
    CFXStereoDelayLine() = default;

    // Lengths in samples at the current rate; a length of 0 or less removes that channel's
    // buffer. Allocates: called outside the audio thread, never during processing.
    void setLengths(int left, int right);
    void resizeLeft(int length) { resize(left_, length); }
    void resizeRight(int length) { resize(right_, length); }

    // Scales both lengths with the rate, keeping the delay time. Allocates, like setLengths.
    void setSampleRate(float fs) override;
    void reset() override;

    // Delays both channels by their lengths; does nothing unless both have a buffer.
    // called on the audio thread; no allocation
    void processBlock(float* left, float* right, int count);
    // One sample; each channel with a buffer is delayed on its own.
    // called on the audio thread; no allocation
    void processSample(float* left, float* right);

    int getLeftLength() const { return static_cast<int>(left_.buffer.size()); }
    int getRightLength() const { return static_cast<int>(right_.buffer.size()); }

private:
    struct Channel
    {
        int requested = 0; // the owner's length, in samples at lengthRate
        float lengthRate = 44100.0f;
        std::vector<float> buffer; // empty while the length is 0
        int position = 0;          // read, then overwritten with the input
    };

    static void resize(Channel& channel, int length);
    static float delay(Channel& channel, float input);
    void setLength(Channel& channel, int length);

    Channel left_;
    Channel right_;
};
