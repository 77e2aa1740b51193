/*
 * Delays a stereo pair in place by length samples; each channel keeps a line of its last length
 * inputs and a spare buffer of the same capacity that serves as scratch.
 */
#include "effect/LookAheadDelay.h"

#include "platform/ipp/FloatBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

CLookAheadDelay::~CLookAheadDelay()
{
    for (int c = 0; c < 2; ++c)
    {
        freeFloatBuffer(line[c]);
        freeFloatBuffer(spare[c]);
    }
}

void CLookAheadDelay::reserve(int samples)
{
    samples = std::max(samples, 2);
    float* fresh[4] = {nullptr, nullptr, nullptr, nullptr};
    for (float*& buffer : fresh)
    {
        resizeFloatBuffer(&buffer, samples);
        // All four buffers are made before the old ones are freed, so on failure the old lines
        // stay as they were.
        if (buffer == nullptr)
        {
            for (float* made : fresh)
                freeFloatBuffer(made);
            throw std::bad_alloc();
        }
    }
    for (int c = 0; c < 2; ++c)
    {
        freeFloatBuffer(line[c]);
        freeFloatBuffer(spare[c]);
        line[c] = fresh[c];
        spare[c] = fresh[2 + c];
    }
    capacity = samples;
    // Nothing is copied from the old lines into the new ones.
    length = std::min(length, capacity - 2);
}

void CLookAheadDelay::stretch(float* channel, int from, int to)
{
    // New sample k is old sample int(k x from / to); walking away from the side the sources lie
    // on lets the copy run in place.
    const float ratio = float(from) / float(to);
    if (to > from)
    {
        // From 3 to 6 the ratio is 0.5, so k=5 and k=4 both read 2; no source lies above k, so
        // writing from the top down leaves unread sources intact.
        for (int k = to - 1; k >= 0; --k)
            channel[k] = channel[int(float(k) * ratio)];
    }
    else
    {
        for (int k = 0; k < to; ++k)
            channel[k] = channel[int(float(k) * ratio)];
    }
}

void CLookAheadDelay::setLength(int samples)
{
    samples = std::max(samples, 0);
    // The buffers hold length plus 2 samples, so length 5 with capacity 6 reserves 7.
    if (samples + 2 > capacity)
        reserve(samples + 2);
    const int previous = length;
    length = samples;
    if (previous > 0 && samples > 0 && previous != samples)
    {
        stretch(line[0], previous, samples);
        stretch(line[1], previous, samples);
    }
}

void CLookAheadDelay::processChannel(int c, float* x, int n)
{
    const int d = length;
    float* delayLine = line[c];
    // With n=5 and d=3, samples 2 to 4 go to the spare, 0 and 1 move to 3 and 4, the old line
    // fills 0 to 2, and the spare becomes the line.
    if (n >= d)
    {
        // The block's last d samples become the line; the rest moves back by d.
        float* next = spare[c];
        std::memcpy(next, x + n - d, sizeof(float) * size_t(d));
        std::memmove(x + d, x, sizeof(float) * size_t(n - d));
        std::memcpy(x, delayLine, sizeof(float) * size_t(d));
        std::swap(line[c], spare[c]);
        return;
    }
    // Shorter than the delay: the block swaps places with the line's oldest samples.
    float* saved = spare[c];
    std::memcpy(saved, x, sizeof(float) * size_t(n));
    std::memcpy(x, delayLine, sizeof(float) * size_t(n));
    std::memmove(delayLine, delayLine + n, sizeof(float) * size_t(d - n));
    // With n=2 and d=5, the line's two oldest samples go out, its other three move forward, and
    // the block's two follow them.
    std::memcpy(delayLine + d - n, saved, sizeof(float) * size_t(n));
}

void CLookAheadDelay::process(float* left, float* right, int count)
{
    if (length <= 0 || count <= 0 || line[0] == nullptr)
        return;
    processChannel(0, left, count);
    processChannel(1, right, count);
}

void CLookAheadDelay::clear()
{
    for (int c = 0; c < 2; ++c)
    {
        if (line[c] != nullptr)
            std::memset(line[c], 0, sizeof(float) * size_t(capacity));
    }
}
