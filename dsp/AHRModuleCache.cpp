/*
 * Renders the inherited envelope into a table on a worker thread and plays the table back on the
 * audio side. Each setter changes the inherited times under tableLock_ and calls update, which
 * requests a render. render fills back_ and raises rendered_. next swaps back_ into front_ when it
 * can take the lock, then interpolates front_. The sustain pause happens only at playback, through
 * sustainCounter_.
 */
#include "dsp/AHRModuleCache.h"

#include <algorithm>
#include <cmath>
#include <utility>

CAHRModuleCache::CAHRModuleCache() : CPersistentThread(this)
{
    CoreMutexCreate(&tableLock_);
    for (auto& table : tables_)
        table.reset(new float[kTablePoints + 1]()); // one guard point for the interpolation
    front_ = tables_[0].get();
    back_ = tables_[1].get();
    // The base counts table points: 2048 per second of envelope time.
    sampleRate_ = static_cast<float>(kTablePoints);
    requestRender();
}

CAHRModuleCache::~CAHRModuleCache()
{
    // The worker calls back into this object: stop it before anything of ours goes.
    stopWorker();
    CoreMutexDestroy(&tableLock_);
}

void CAHRModuleCache::requestRender()
{
    CPersistentThread::trigger(0);
}

void CAHRModuleCache::render()
{
    CoreMutexHold lock(&tableLock_);
    // These calls use the inherited trigger and next rather than this class's overrides, so the
    // render steps the module itself instead of reading the table.
    CAHRModule::trigger();
    for (int i = 0; i < kTablePoints; ++i)
        back_[i] = CAHRModule::next();
    held_ = false;
    back_[kTablePoints] = back_[kTablePoints - 1];
    rendered_.store(true, std::memory_order_release);
}

void CAHRModuleCache::onTrigger(std::int32_t)
{
    render();
}

void CAHRModuleCache::renderNow()
{
    render();
}

float CAHRModuleCache::next()
{
    // Swap in a finished table when the lock is free; a render holds it, so a table is never
    // swapped in while it is being written.
    if (rendered_.load(std::memory_order_acquire) && CoreMutexTryLock(&tableLock_))
    {
        std::swap(front_, back_);
        rendered_.store(false, std::memory_order_relaxed);
        CoreMutexUnlock(&tableLock_);
    }
    if (!playing_)
        return 0.0f;

    // fmod keeps i within 0..2047, so i + 1 reaches at most the guard point; for example a = 10.25
    // gives 0.75 * t[10] + 0.25 * t[11].
    const double a = std::fmod(playOffset_ + playPosition_, static_cast<double>(kTablePoints));
    const int i = static_cast<int>(a);
    const float f = static_cast<float>(a - i);
    const float value = (1.0f - f) * front_[i] + f * front_[i + 1];

    const int attackLength = attackLength_.load(std::memory_order_relaxed);
    const bool pausedInSustain =
        sustainMode_.load(std::memory_order_relaxed) && sustainCounter_ == attackLength;
    if (!pausedInSustain)
    {
        playPosition_ += playStep_;
        // The count stops at attackLength + 1, one past the pause point. Once it has passed that
        // point, or noteOff has set it there, the pause cannot recur until trigger resets the
        // count.
        sustainCounter_ = std::min(sustainCounter_ + 1, attackLength + 1);
        if (playPosition_ >= kTablePoints)
            playing_ = false;
    }
    return value;
}

void CAHRModuleCache::trigger()
{
    playPosition_ = 0.0;
    sustainCounter_ = 0;
    playing_ = true;
}

void CAHRModuleCache::noteOff()
{
    sustainCounter_ = attackLength_.load(std::memory_order_relaxed) + 1;
}

void CAHRModuleCache::stop()
{
    noteOff();
}

void CAHRModuleCache::restart()
{
    playPosition_ = 0.0;
    noteOff();
}

float CAHRModuleCache::getStartValue() const
{
    return front_[static_cast<int>(playOffset_)];
}

void CAHRModuleCache::setSampleRate(int hz)
{
    CoreMutexHold lock(&tableLock_);
    // The module's rate stays at the table's 2048 points per second whatever the host rate. The
    // host rate only sizes attackLength_: for example, 48000 Hz and 10 ms give 480 samples.
    sampleRate_ = static_cast<float>(kTablePoints);
    update();
    hostSampleRate_ = static_cast<float>(hz);
    attackLength_.store(static_cast<int>(hostSampleRate_ * 0.001f * attackTimeMs_),
                        std::memory_order_relaxed);
}

void CAHRModuleCache::setAttackTime(float ms)
{
    CoreMutexHold lock(&tableLock_);
    attackTimeMs_ = ms;
    attackLength_.store(static_cast<int>(hostSampleRate_ * 0.001f * ms), std::memory_order_relaxed);
    attackMs_ = static_cast<float>(ms / timeScale_ * 1000.0);
    update();
}

void CAHRModuleCache::setHoldTime(float ms)
{
    CoreMutexHold lock(&tableLock_);
    holdMs_ = static_cast<float>(ms / timeScale_ * 1000.0);
    update();
}

void CAHRModuleCache::setReleaseTime(float ms)
{
    CoreMutexHold lock(&tableLock_);
    releaseMs_ = static_cast<float>(ms / timeScale_ * 1000.0);
    update();
}

void CAHRModuleCache::setNoteHold(int on)
{
    CoreMutexHold lock(&tableLock_);
    // The inherited hold sustain stays off, so render never pins at the hold and the table holds
    // the whole shape; the pause comes from sustainMode_ in next() instead.
    noteHoldMode_ = false;
    sustainMode_.store(on != 0, std::memory_order_relaxed);
}

void CAHRModuleCache::update()
{
    CoreMutexHold lock(&tableLock_);
    CAHRModule::update();
    requestRender();
}
