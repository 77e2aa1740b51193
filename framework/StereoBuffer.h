#pragma once
// One stereo pair of float channels that either owns its memory (64-byte aligned, zeroed when
// allocated) or is a borrowed view of someone else's, such as a host's channels.
//
// Apart from copyFrom and the silence tests, no operation checks n against the size: callers
// keep n within the pair (a borrowed view that was advanced has fewer samples left than its size).

#include <cstdint>

namespace Tarsel
{

class StereoBuffer
{
public:
    enum Ownership : int32_t
    {
        kEmpty = -1,
        kBorrowed = 0,
        kOwned = 1,
    };

    StereoBuffer() = default;
    // A borrowed view of the two channels.
    StereoBuffer(const float* const pair[2], int32_t n);
    ~StereoBuffer() { release(); }
    StereoBuffer(const StereoBuffer&) = delete;
    StereoBuffer& operator=(const StereoBuffer&) = delete;

    // Frees owned channels; the pair is empty afterwards. Inline: process blocks release their
    // borrowed pairs on every host call.
    // called on the audio thread; no allocation
    void release()
    {
        if (ownership == kOwned)
            freeChannels();
        left = nullptr;
        right = nullptr;
        size = 0;
        ownership = kEmpty;
    }
    // Two new zeroed channels of n samples (null channels for n < 1).
    void allocate(int32_t n);
    // Points at the caller's channels. called on the audio thread; no allocation
    void borrow(float* const pair[2], int32_t n) { borrow(pair[0], pair[1], n); }
    void borrow(float* leftChannel, float* rightChannel, int32_t n)
    {
        release();
        left = leftChannel;
        right = rightChannel;
        size = n;
        ownership = kBorrowed;
    }

    // Copies n samples of each channel. A shorter owned pair grows first; a shorter view or an
    // empty pair copies nothing.
    // called on the audio thread; no allocation unless an owned pair must grow
    void copyFrom(const StereoBuffer& source, int32_t n);
    // this += source. called on the audio thread; no allocation
    void add(const StereoBuffer& source, int32_t n);
    // target += this. called on the audio thread; no allocation
    void addInto(StereoBuffer& target, int32_t n) const;
    // Zeroes n samples of both channels; 0 means the whole size.
    // called on the audio thread; no allocation
    void clear(int32_t n);
    // A borrowed view moves n samples on; owned and empty pairs stay.
    // called on the audio thread; no allocation
    void advance(int32_t n);

    // A sample is silent when its square is at most 1e-11 (about -110 dB).
    bool isChannelSilent(int32_t channel, int32_t n) const;
    bool isSilent(int32_t n) const;
    // Raises each peak to the largest magnitude of its channel over n samples (n >= 1).
    // called on the audio thread; no allocation
    void updatePeaks(float* peakLeft, float* peakRight, int32_t n) const;

    float* getLeft() const { return left; }
    float* getRight() const { return right; }
    int32_t getSize() const { return size; }
    int32_t getSizeBytes() const { return size * int32_t(sizeof(float)); }
    Ownership getOwnership() const { return ownership; }

private:
    void freeChannels();

    float* left = nullptr;
    float* right = nullptr;
    int32_t size = 0;
    Ownership ownership = kEmpty;
};

} // namespace Tarsel
