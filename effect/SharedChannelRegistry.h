#pragma once
// The process-wide list of shared channels: creates, names, finds and removes them.
//
// Lookups run on any thread, audio threads included, without waiting or allocating: they read an
// immutable list that creation and removal replace as a whole (the old list is deleted once no
// reader can still see it). Creation, renaming checks and removal are serialised among
// themselves and run on non-audio threads (the companions' constructors, destructors and
// parameter changes). A channel pointer taken from a lookup stays valid while the caller holds a
// CSharedChannelReadGuard, or while it has the channel retained.

#include "effect/SharedChannel.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class CSharedChannelRegistry
{
public:
    // A name gains '#' marks only while it is shorter than this...
    static constexpr int32_t kMaxMarkedNameLength = 128;
    // ...and at most this many through one uniqueness step.
    static constexpr int32_t kMaxMarkDepth = 10;
    // What a buffer handed to makeUniqueName must hold (a 127-character name, a mark, the NUL).
    static constexpr int32_t kUniqueNameBufferSize = kMaxMarkedNameLength + 1;

    constexpr CSharedChannelRegistry() = default;
    // Deletes every channel still registered, without telling listeners (unload only).
    ~CSharedChannelRegistry();
    CSharedChannelRegistry(const CSharedChannelRegistry&) = delete;
    CSharedChannelRegistry& operator=(const CSharedChannelRegistry&) = delete;

    // The registry of the module.
    static CSharedChannelRegistry& instance();

    // A new channel of the type (kSharedChannelAudio or kSharedChannelMidi), named
    // "Transmitter %i" or "Keyrelay %i" with the number of registered channels plus one (made
    // unique with '#' marks) and appended. Null for any other type. Not on the audio thread.
    CSharedChannel* create(int32_t type);

    // Appends '#' to name while another channel than self carries it (see the source for the
    // exact walk). name must have room for kUniqueNameBufferSize bytes. Not on the audio thread.
    void makeUniqueName(char* name, CSharedChannel* self, int32_t depth);

    // Tells the channel's listeners (channelRemoved, while it is still listed), unlists it and
    // deletes it once no reader sees it and no retain holds it. An unregistered channel is left
    // alone. Not on the audio thread.
    void remove(CSharedChannel* channel);

    // Lookups; indexes follow creation order and move down when an earlier channel is removed.
    // called on the audio thread; no allocation
    int32_t getCount() const;
    CSharedChannel* getChannel(int32_t index) const;
    const char* getChannelName(int32_t index) const;
    // Exact, case-sensitive; the first match. Null for a null name or no match.
    CSharedChannel* findByName(const char* name) const;
    bool contains(const CSharedChannel* channel) const;
    int32_t indexOf(const CSharedChannel* channel) const;

    // Moves, after the change, whenever the published list is replaced or a channel is renamed:
    // a caller that read the same value before its lookups and reads it again now knows they
    // would answer the same. One load, no read section. called on the audio thread; no allocation
    uint64_t getGeneration() const { return generation.load(std::memory_order_acquire); }

    // Deletes every registered channel at once, without telling listeners (unload only).
    void deleteAll();

    // Deletes removed channels and old lists that no reader can see any more. create and remove
    // do it too. Not on the audio thread.
    static int collectRetired();

private:
    friend class CSharedChannel; // a rename moves the generation

    struct ChannelList : CSharedChannelRetirable
    {
        std::vector<CSharedChannel*> channels;
    };

    // Replaces the published list (under writeMutex) and retires the old one.
    void publish(ChannelList* next);
    void makeUniqueNameLocked(char* name, const CSharedChannel* self, int32_t depth) const;
    void noteChange() { generation.fetch_add(1, std::memory_order_release); }

    std::atomic<ChannelList*> current{nullptr};
    std::atomic<uint64_t> generation{0};
    std::mutex writeMutex;
};
