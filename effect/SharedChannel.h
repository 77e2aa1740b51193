#pragma once
// In-process channels through which the companions publish audio and MIDI to effect instances on
// other tracks. A channel is a plain object shared by pointer; the registry
// (SharedChannelRegistry.h) creates, names, finds and removes them.
//
// Threads: the owner notifies on its audio thread (audio blocks, MIDI) or on the thread that
// renames it; effects add and remove themselves from their user-interface thread or their own
// audio thread. The listener slots are atomic, so adding, removing and notifying never corrupt
// each other, and notifying never waits and never allocates.

#include "effect/SharedChannelReclaimer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

enum SharedChannelType : int32_t
{
    kSharedChannelAudio = 1000, // owned by a Transmitter
    kSharedChannelMidi = 1001,  // owned by a Keyrelay
};

// The code a channel hands to its listeners.
enum SharedChannelEvent : int32_t
{
    kSharedChannelNameChanged = 0,
    kSharedChannelAudioBlock = 1,
    kSharedChannelMidiEvents = 2,
    kSharedChannelFlagChanged = 3,
};

class CSharedChannel;

class CSharedChannelEventListener
{
public:
    // A SharedChannelEvent, on the notifying thread.
    virtual void channelEvent(int32_t code) = 0;
    // The channel leaves the registry; forget it. On the thread that removes it.
    virtual void channelRemoved(CSharedChannel* channel) = 0;

protected:
    ~CSharedChannelEventListener() = default;
};

class CSharedChannel : public CSharedChannelRetirable
{
public:
    ~CSharedChannel() override;
    CSharedChannel(const CSharedChannel&) = delete;
    CSharedChannel& operator=(const CSharedChannel&) = delete;

    int32_t getType() const { return type.load(std::memory_order_relaxed); }
    // Set by the registry only.
    void setType(int32_t channelType) { type.store(channelType, std::memory_order_relaxed); }

    // Null until the registry names the channel. The text stays valid as long as the channel
    // exists, even after a rename, so a reader on another thread never sees it freed.
    const char* getName() const { return name.load(); }
    // A null name changes nothing and sends nothing; otherwise the channel takes a copy, moves the
    // registry's generation and sends kSharedChannelNameChanged, also when the name is the same.
    // Not on the audio thread.
    void setName(const char* newName);

    // Fills the first empty slot, else appends one; a listener added twice is called twice.
    // Null is ignored. Any thread; allocates only when every slot is taken.
    void addListener(CSharedChannelEventListener* listener);
    // Empties every slot holding the listener (the list keeps its length). When it returns, no
    // notification of this channel calls the listener any more: it waits for passes already
    // running on other threads, so never call it while holding a lock your channelEvent takes.
    void removeListener(CSharedChannelEventListener* listener);
    // Calls channelEvent on every filled slot, in slot order, on the calling thread, inside a
    // read section (channel pointers the listeners use stay valid meanwhile).
    // called on the audio thread; no allocation
    void notify(int32_t code);
    // The channel whose notification (or removal) pass runs on the calling thread, the innermost
    // one when passes nest; null outside any. A listener of several channels tells by it which
    // one is calling. called on the audio thread; no allocation
    static CSharedChannel* notifyingChannel();

    // The song position of the current block in samples, written by the owner before it
    // notifies a block. called on the audio thread; no allocation
    void setTimeStamp(double samples) { timeStamp.store(samples, std::memory_order_relaxed); }
    double getTimeStamp() const { return timeStamp.load(std::memory_order_relaxed); }

    // Stores the flag word, then notifies kSharedChannelFlagChanged.
    void setFlag(int32_t value);
    int32_t getFlag() const { return flag.load(std::memory_order_relaxed); }

    // A listener that reads the channel's contents retains it for that stretch, so that a
    // removal meanwhile defers the deletion to the matching release. The release that ends the
    // last retain of a removed channel hands it to the reclaimer (deleted later, off the audio
    // thread). called on the audio thread; no allocation
    void retain();
    void release();
    int32_t getRetainCount() const;
    bool isDeleteRequested() const;
    // True from the moment the registry begins to remove the channel, before it tells the
    // listeners: a listener that adds itself and then still reads false is sure to be told.
    // called on the audio thread; no allocation
    bool isRemoved() const { return removed.load(); }

protected:
    CSharedChannel();

private:
    friend class CSharedChannelRegistry;

    static constexpr int kSlotsPerSegment = 16;
    struct ListenerSegment
    {
        std::atomic<CSharedChannelEventListener*> slots[kSlotsPerSegment] = {};
        std::atomic<ListenerSegment*> next{nullptr};
    };

    // Removal, called by the registry: channelRemoved to every listener (while still listed),
    // then, once unlisted, the deletion (deferred while retained).
    void tellRemoved();
    // One pass over the filled slots, counted for removeListener, inside a read section.
    template <class Call> void forEachListener(Call call);
    void requestDeletion();
    void retireWhenUnused(uint32_t state);
    int ownPassesOnThisThread() const;

    std::atomic<int32_t> type{0};
    std::atomic<const char*> name{nullptr};
    std::mutex renameMutex; // renames only; readers take the atomic name
    std::vector<std::unique_ptr<char[]>> names;
    std::atomic<uint32_t> retainState{0}; // count, delete requested, retired
    std::atomic<double> timeStamp{0.0};
    std::atomic<int32_t> flag{0};
    ListenerSegment firstSegment;
    std::atomic<int32_t> passesRunning{0};
    std::atomic<bool> removed{false};
};
