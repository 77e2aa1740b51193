#pragma once
// Which thread may work on a plug-in's audio road (its filters, envelopes, delay lines and gains)
// at this moment. The host's audio thread takes the road with its first block and keeps it until
// the host is known to have stopped processing; meanwhile what other threads ask of the road (a
// reset after a state load) waits for its next block start. While no block can run, the thread
// that asks does that work at once, holding the road for the time it takes; a block that starts
// meanwhile leaves the road alone.

#include <atomic>
#include <cstdint>

class CAudioRoadClaim
{
public:
    // Whether this block may use the road; false only while another thread works on the road of
    // a stopped instance.
    // called on the audio thread; no allocation
    bool enterBlock();
    // On any thread but the audio thread: whether the road is now held for the caller, who gives
    // it back with release(); false while blocks may run.
    bool tryHold();
    void release();
    // The host has stopped processing (a suspend, a new sample rate): the road is free until the
    // next block. Never from inside a block.
    void stopped();

private:
    enum : int32_t
    {
        kFree,
        kAudio,
        kHeld
    };
    std::atomic<int32_t> owner{kFree};
};
