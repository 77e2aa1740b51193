/*
 * Delays each channel of a stereo pair by its own whole-sample length using a circular buffer.
 * Each channel keeps the length it was given and the sample rate it was given at. A rate change
 * rescales from those values, so the length does not drift. Resizing interpolates the old contents
 * over the new length instead of clearing them. delay reads each slot before overwriting it, so
 * the delay equals the buffer length.
 */
#include "dsp/FXStereoDelayLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

void CFXStereoDelayLine::resize(Channel& channel, int length)
{
    // A length of zero or less empties the channel. processBlock then leaves both channels
    // untouched, while processSample passes only that channel through.
    if (length <= 0)
    {
        channel.buffer = {};
        channel.position = 0;
        return;
    }
    const int oldLength = static_cast<int>(channel.buffer.size());
    // The same length keeps both contents and position.
    if (length == oldLength)
        return;

    std::vector<float> resized(static_cast<size_t>(length), 0.0f);
    float step = 1.0f;
    if (oldLength > 0)
    {
        // Linear interpolation of the old contents over the new length.
        const std::vector<float>& old = channel.buffer;
        // With 4 old samples and 8 new ones, step = 0.5. For i = 3, p = 1.5, so the value is the
        // mean of old[1] and old[2].
        step = static_cast<float>(oldLength) / static_cast<float>(length);
        float p = 0.0f;
        for (int i = 0; i < length; ++i, p += step)
        {
            const int k = static_cast<int>(std::floor(p));
            const float f = p - static_cast<float>(k);
            const float a = k < oldLength ? old[k] : 0.0f;
            // Past the end, the last old sample is held.
            const float b = k + 1 < oldLength ? old[k + 1] : a;
            resized[i] = (1.0f - f) * a + f * b;
        }
    }
    channel.buffer = std::move(resized);
    // The read position scales with the contents: position 3 with step 0.5 becomes 6. The modulo
    // keeps it below length.
    channel.position = static_cast<int>(static_cast<float>(channel.position) / step) % length;
}

void CFXStereoDelayLine::setLength(Channel& channel, int length)
{
    channel.requested = length;
    channel.lengthRate = sampleRate_;
    resize(channel, length);
}

void CFXStereoDelayLine::setLengths(int left, int right)
{
    setLength(left_, left);
    setLength(right_, right);
}

void CFXStereoDelayLine::setSampleRate(float fs)
{
    CFX_Module::setSampleRate(fs);
    // A rate that is not positive, including NaN, is stored but changes no lengths.
    if (!(fs > 0.0f))
        return;
    // Scaled from the rate the length was given at, so that changes back and forth do not drift.
    for (Channel* c : {&left_, &right_})
    {
        if (!(c->lengthRate > 0.0f))
            continue;
        // For example, 100 samples given at 44100 Hz become 108 at 48000 Hz. The result is
        // truncated and clamped to the int range.
        const double scaled = static_cast<float>(c->requested) * (fs / c->lengthRate);
        resize(*c, scaled < std::numeric_limits<int>::max() ? static_cast<int>(scaled)
                                                            : std::numeric_limits<int>::max());
    }
}

void CFXStereoDelayLine::reset()
{
    for (Channel* c : {&left_, &right_})
        std::fill(c->buffer.begin(), c->buffer.end(), 0.0f);
}

float CFXStereoDelayLine::delay(Channel& channel, float input)
{
    // Returns the input from buffer-length samples ago and stores the new input in its place.
    float& slot = channel.buffer[channel.position];
    const float output = slot;
    slot = input;
    if (++channel.position >= static_cast<int>(channel.buffer.size()))
        channel.position = 0;
    return output;
}

void CFXStereoDelayLine::processBlock(float* left, float* right, int count)
{
    // If either channel is empty, both are left as they are.
    if (left_.buffer.empty() || right_.buffer.empty())
        return;
    for (int i = 0; i < count; ++i)
    {
        left[i] = delay(left_, left[i]);
        right[i] = delay(right_, right[i]);
    }
}

void CFXStereoDelayLine::processSample(float* left, float* right)
{
    if (!left_.buffer.empty())
        *left = delay(left_, *left);
    if (!right_.buffer.empty())
        *right = delay(right_, *right);
}
