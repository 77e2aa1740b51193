#pragma once
// The effect's look-ahead: its input is delayed by exactly the envelopes' look-ahead, so that an
// envelope triggered at an offset of the undelayed signal starts ducking right where the trigger
// sits in the delayed one, after its click crossfade.

#include <cstdint>

class CLookAheadDelay
{
public:
    CLookAheadDelay() = default;
    ~CLookAheadDelay();
    CLookAheadDelay(const CLookAheadDelay&) = delete;
    CLookAheadDelay& operator=(const CLookAheadDelay&) = delete;

    // Silent line of `samples` per channel (at least 2); the length is kept when it still fits,
    // else limited to samples - 2. Allocates: never on the audio thread. Throws std::bad_alloc.
    void reserve(int samples);
    // The delay in samples (negative counts as 0). The line's first samples are stretched to the
    // new length by nearest index, so a change keeps the delayed sound continuous. Grows the line
    // (allocating, silent) only when it holds fewer than length + 2 samples.
    void setLength(int samples);
    int getLength() const { return length; }
    int getCapacity() const { return capacity; }

    // Delays count samples of both channels in place by the length.
    // called on the audio thread; no allocation
    void process(float* left, float* right, int count);
    void clear();

    // The samples waiting in the line, oldest first (length of them).
    const float* lineLeft() const { return line[0]; }
    const float* lineRight() const { return line[1]; }

private:
    void processChannel(int channel, float* x, int count);
    void stretch(float* channel, int from, int to);

    float* line[2] = {nullptr, nullptr};
    // The other line of each channel, swapped with the first on blocks longer than the delay.
    float* spare[2] = {nullptr, nullptr};
    int capacity = 0;
    int length = 0;
};
