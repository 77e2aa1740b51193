#pragma once
// Which thread may work on a plug-in's audio road (its filters, envelopes, delay lines and gains)
// at this moment. The host's audio thread takes the road with its first block and keeps it until
// the host is known to have stopped processing; meanwhile what other threads ask of the road (a
// reset after a state load) waits for its next block start. While no block can run, the thread
// that asks does that work at once, holding the road for the time it takes; a block that starts
// meanwhile leaves the road alone.
//
// A host may also stop calling blocks without saying so (a stopped transport). An audio thread
// that marks the end of each block lets another thread take the road between two blocks, for the
// few things that must not wait for a next block that may never come.

#include <atomic>
#include <cstdint>

class CAudioRoadClaim
{
public:
    // Whether this block may use the road; false only while another thread works on the road of
    // a stopped instance.
    // called on the audio thread; no allocation
    bool enterBlock();
    // The block that entered is done: until the next one, tryHoldBetweenBlocks may take the road.
    // Nothing for a block that did not enter.
    // called on the audio thread; no allocation
    void leaveBlock();
    // On any thread but the audio thread: whether the road is now held for the caller, who gives
    // it back with release(); false while blocks may run.
    bool tryHold();
    // As tryHold, and also between two blocks whose end was marked; false while a block runs.
    bool tryHoldBetweenBlocks();
    void release();
    // The host has stopped processing (a suspend, a new sample rate): the road is free until the
    // next block. Never from inside a block.
    void stopped();

private:
    enum : int32_t
    {
        kFree,
        kAudio,   // a block runs, or the audio thread keeps the road without marking block ends
        kResting, // the audio thread's, between two blocks
        kHeld
    };
    std::atomic<int32_t> owner{kFree};
};
