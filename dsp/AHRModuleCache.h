#pragma once

#include "CORE/CoreMutex.h"
#include "CORE/CoreWorkerThreads.h"
#include "dsp/AHRModule.h"

#include <atomic>
#include <memory>

// An attack-hold-release module whose whole shape is rendered ahead of time on a worker thread
// into a table of 2048 points (2048 points per second of envelope time) that the audio side
// plays back with linear interpolation, so that a time change costs the audio thread no more
// than a pointer swap.
//
// Threads: the setters change the shape under the table lock and hand a render to the worker
// (they may wait briefly: not for the audio thread). The worker renders under the same lock. The
// audio side (next, trigger, noteOff, stop, restart, getStartValue) never waits: it takes the
// lock only with a try to swap in a finished table, and tries again at the next sample.
class CAHRModuleCache : public CAHRModule,
                        public Core::Threads::CPersistentThread,
                        public Core::Threads::IPersistentThreadCallback
{
public:
    static constexpr int kTablePoints = 2048;

    CAHRModuleCache();
    ~CAHRModuleCache() override;

    // called on the audio thread; no allocation
    float next() override;
    // Starts playback from the table's start. called on the audio thread; no allocation
    void trigger() override;
    // Ends a sustain pause. called on the audio thread; no allocation
    void noteOff() override;
    // As noteOff. called on the audio thread; no allocation
    void stop() override;
    // Playback from the start without a sustain pause. called on the audio thread; no allocation
    void reset() override { restart(); }
    void restart();

    void setSampleRate(int hz) override;
    void setAttackTime(float ms) override;
    void setHoldTime(float ms) override;
    void setReleaseTime(float ms) override;
    // on: playback pauses at the end of the attack until noteOff.
    void setNoteHold(int on) override;
    void update() override;

    // The table value at the playback offset. called on the audio thread; no allocation
    float getStartValue() const;

    // Renders the table on the calling thread; it is swapped in at the next sample.
    void renderNow();

    bool isPlaying() const { return playing_; }
    // A finished table waits to be swapped in by the next sample.
    bool hasPendingTable() const { return rendered_.load(std::memory_order_acquire); }

private:
    void onTrigger(std::int32_t argument) override;
    void render();
    void requestRender();

    std::unique_ptr<float[]> tables_[2];
    float* front_ = nullptr; // read by the audio side only
    float* back_ = nullptr;  // written by renders, under the table lock
    double timeScale_ = 1000.0;
    double playPosition_ = 0.0;
    double playStep_ = 1.0;
    double playOffset_ = 0.0;
    bool playing_ = false;
    float hostSampleRate_ = 44100.0f;
    float attackTimeMs_ = 0.0f;
    std::atomic<int> attackLength_{0};
    int sustainCounter_ = 0;
    std::atomic<bool> sustainMode_{false};
    std::atomic<bool> rendered_{false};
    CoreMutex tableLock_ = nullptr;
};
