#pragma once
// Deferred deletion for the shared channels and the registry's channel lists.
//
// Channels are reached by pointer from other plug-ins' audio threads while their owners may
// remove them on the user-interface thread. Nothing that another thread may still be reading is
// freed at once: it is retired here and deleted later, by a non-audio thread, once every read
// section that could have seen it has ended. Readers never wait and never allocate; retiring
// never allocates either, so even an audio thread may retire (a channel's last release).

#include <atomic>
#include <cstdint>
#include <mutex>

class CSharedChannelReclaimer;

// The base of everything the reclaimer may delete.
class CSharedChannelRetirable
{
public:
    virtual ~CSharedChannelRetirable() = default;

private:
    friend class CSharedChannelReclaimer;
    CSharedChannelRetirable* nextRetired = nullptr;
    uint64_t retiredInEpoch = 0;
};

class CSharedChannelReclaimer
{
public:
    constexpr CSharedChannelReclaimer() = default;
    // Deletes whatever is still waiting (module unload: no thread runs any more).
    ~CSharedChannelReclaimer();
    CSharedChannelReclaimer(const CSharedChannelReclaimer&) = delete;
    CSharedChannelReclaimer& operator=(const CSharedChannelReclaimer&) = delete;

    // The one reclaimer of the process.
    static CSharedChannelReclaimer& instance();

    // Read sections: enterRead answers the token that leaveRead takes back. Any thread; never
    // waits. Called on the audio thread; no allocation.
    int enterRead() noexcept;
    void leaveRead(int token) noexcept;

    // Hands over an object that is no longer reachable through any shared pointer; it is deleted
    // by a later collect. Any thread. Called on the audio thread; no allocation.
    void retire(CSharedChannelRetirable* object) noexcept;

    // Deletes every retired object that no read section can still see; never waits for readers.
    // Not on the audio thread (it frees memory). Answers how many objects it deleted.
    int collect();

    // Objects retired and not yet deleted.
    int getPendingCount();

private:
    static constexpr uint64_t kGraceEpochs = 3;

    void takeIncoming();

    std::atomic<uint64_t> epoch{0};
    alignas(64) std::atomic<int64_t> readersEven{0};
    alignas(64) std::atomic<int64_t> readersOdd{0};
    alignas(64) std::atomic<CSharedChannelRetirable*> incoming{nullptr};
    std::mutex collectMutex;
    CSharedChannelRetirable* waiting = nullptr; // under collectMutex
    int waitingCount = 0;                       // under collectMutex
};

// Keeps every channel pointer taken from the registry, and every channel list, alive for the
// guard's scope. Hold one around any use of a channel pointer you neither own nor retained (for
// instance a lookup followed by addListener). Channel notifications run inside one already.
class CSharedChannelReadGuard
{
public:
    // called on the audio thread; no allocation
    CSharedChannelReadGuard() : token(CSharedChannelReclaimer::instance().enterRead()) {}
    ~CSharedChannelReadGuard() { CSharedChannelReclaimer::instance().leaveRead(token); }
    CSharedChannelReadGuard(const CSharedChannelReadGuard&) = delete;
    CSharedChannelReadGuard& operator=(const CSharedChannelReadGuard&) = delete;

private:
    int token;
};
