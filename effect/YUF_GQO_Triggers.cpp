// Where the band envelopes trigger: audio (the side chain or a Transmitter's channel), MIDI notes
// (the host's or a Keyrelay's), or the host's tempo grid; and the listening to shared channels.

#include "effect/SharedAudioChannel.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/SharedMidiChannel.h"
#include "effect/SongPosition.h"
#include "effect/YUF_GQO.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{

void spinLock(std::atomic_flag& flag)
{
    while (flag.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

} // namespace

void CYUF_GQO::triggerAt(int32_t offset)
{
    lowEnvelope.trigger(offset);
    highEnvelope.trigger(offset);
    const int32_t syncOffset = offset + lowEnvelope.getLookAhead();
    lowScope.setTriggerOffset(syncOffset);
    highScope.setTriggerOffset(syncOffset);
}

bool CYUF_GQO::updateTriggers(const Span& span)
{
    const int32_t mode = triggerMode.load(std::memory_order_relaxed);
    // Host Sync follows its song position only from span to span of its own.
    if (mode != kTriggerHostSync)
        hostSyncFollows = false;
    switch (mode)
    {
    case kTriggerAudio:
        return updateAudioTriggers(span);
    case kTriggerMidi:
        // The notes themselves arrive through processMidiEvent.
        reResolve(audioSlot, true);
        reResolve(midiSlot, false);
        return false;
    default:
        updateHostSyncTriggers(span);
        return false;
    }
}

double CYUF_GQO::hostSyncGrid(const Tarsel::TransportState& transport) const
{
    // One beat times the time-base multiplier.
    const float tempo =
        isUsableTempo(transport.tempo) ? transport.tempo : tempoBlock.tempo.load(std::memory_order_relaxed);
    const double grid =
        double(sampleRate) * (60.0 / double(tempo)) * double(timeMultiplier.load(std::memory_order_relaxed));
    return grid >= 1.0 && std::isfinite(grid) ? grid : 0.0;
}

int32_t CYUF_GQO::longestSpan(const Tarsel::TransportState& transport) const
{
    if (triggerMode.load(std::memory_order_relaxed) != kTriggerHostSync || transport.playing == 0)
        return blockSize;
    const int64_t halfGrid = int64_t(hostSyncGrid(transport)) / 2;
    return halfGrid > 0 ? int32_t(std::min<int64_t>(halfGrid, blockSize)) : blockSize;
}

bool CYUF_GQO::updateAudioTriggers(const Span& span)
{
    reResolve(audioSlot, true);
    reResolve(midiSlot, false);
    const int64_t songPosition = songPositionInSamples(span.transport, sampleRate);
    const bool inSplit =
        span.sideLeft != nullptr && auxInput.load(std::memory_order_relaxed) && detectAuxInput(span, songPosition);
    fireDueTriggers(songPosition, span.n);
    lowEnvelope.setVelocity(1.0f);
    highEnvelope.setVelocity(1.0f);
    // Only "is the lock-out over within this block" matters, so it rests at -1 rather than
    // counting down for ever.
    lockOutEnd = std::max(lockOutEnd - span.n, -1);
    return inSplit;
}

bool CYUF_GQO::detectAuxInput(const Span& span, int64_t songPosition)
{
    // A Transmitter never detects while the AUX input is chosen, so this only fails while that
    // choice changes.
    if (!CoreMutexTryLock(&instanceLock))
        return false;
    const int32_t n = std::min(span.n, sideChain.getSize());
    if (sideChainClearRequested.exchange(false))
        clearCaptureLocked();
    float* captureLeft = sideChain.getLeft();
    float* captureRight = sideChain.getRight();
    // A host that feeds the main input into the side chain as well gives no side chain at all.
    bool differs = false;
    for (int32_t i = 0; i < n && !differs; ++i)
    {
        const float mainLeft = span.inLeft != nullptr ? span.inLeft[i] : 0.0f;
        const float mainRight = span.inRight != nullptr ? span.inRight[i] : 0.0f;
        differs = span.sideLeft[i] != mainLeft || span.sideRight[i] != mainRight;
    }
    const float* left = captureLeft;
    const float* right = captureRight;
    if (n > 0 && differs && !displaysFed)
    {
        // No display shows the capture: the side chain is detected where the host left it.
        left = span.sideLeft;
        right = span.sideRight;
    }
    else if (n > 0)
    {
        if (differs)
        {
            std::memcpy(captureLeft, span.sideLeft, sizeof(float) * size_t(n));
            std::memcpy(captureRight, span.sideRight, sizeof(float) * size_t(n));
        }
        else
        {
            std::memset(captureLeft, 0, sizeof(float) * size_t(n));
            std::memset(captureRight, 0, sizeof(float) * size_t(n));
        }
        sideChainDirty = std::max(sideChainDirty, n);
    }
    if (prepareDetection(left, right, true, n))
    {
        // Where it can be, in the band-split pass, whose serial work then runs beside the
        // detector's.
        if (n == span.n && canDetectInSplit(songPosition, n))
        {
            splitSideLeft = left;
            splitSideRight = right;
            return true;
        }
        detectPositions(left, right, songPosition, n);
    }
    CoreMutexUnlock(&instanceLock);
    return false;
}

bool CYUF_GQO::canDetectInSplit(int64_t songPosition, int32_t n) const
{
    return audioTriggerMode.load(std::memory_order_relaxed) != kAudioTriggerLevel && transientDetector.hasRing() &&
           incomingTriggers.empty() && !dueTriggers.anyBefore(songPosition + n) &&
           !lowEnvelope.hasPendingTrigger() && !highEnvelope.hasPendingTrigger();
}

int32_t CYUF_GQO::fireDueTriggers(int64_t songPosition, int32_t n)
{
    const int32_t arrived = incomingTriggers.drain(drainScratch, CTriggerPositionQueue::kCapacity);
    for (int32_t i = 0; i < arrived; ++i)
        dueTriggers.add(drainScratch[i]);
    // A position up to two blocks late still fires, at the block start; each fires once.
    const int64_t lateLimit = 2 * int64_t(blockSize);
    const int32_t due = dueTriggers.takeDue(songPosition, n, lateLimit, offsetScratch);
    const bool levelMode = audioTriggerMode.load(std::memory_order_relaxed) == kAudioTriggerLevel;
    const int32_t lockTime = lockTimeSamples.load(std::memory_order_relaxed);
    int32_t fired = 0;
    for (; fired < due; ++fired)
    {
        // Level triggers keep their lock-out across blocks; once it reaches past this block,
        // nothing more fires in it.
        if (levelMode && lockOutEnd >= n)
            break;
        const int32_t offset = offsetScratch[fired];
        triggerAt(offset);
        lockOutEnd = offset + lockTime;
    }
    return fired;
}

void CYUF_GQO::updateHostSyncTriggers(const Span& span)
{
    if (span.transport.playing == 0)
    {
        hostSyncFollows = false;
        lowEnvelope.cancelTrigger();
        highEnvelope.cancelTrigger();
        return;
    }
    const double grid = hostSyncGrid(span.transport);
    if (grid == 0.0)
        return;
    // The position unrounded, so that the grid distance is taken from the exact song position.
    const Tarsel::TransportState& transport = span.transport;
    const double position = isUsableTempo(transport.tempo)
                                ? 60.0 / double(transport.tempo) * transport.ppqPosition * double(sampleRate)
                                : double(songPositionInSamples(transport, sampleRate));
    if (!std::isfinite(position))
        return;
    // A host that jumps (a loop, a locate) leaves no beat of the old place to come.
    if (hostSyncFollows && std::abs(position - hostSyncNextPosition) > 0.5)
    {
        lowEnvelope.cancelTriggerAhead();
        highEnvelope.cancelTriggerAhead();
    }
    hostSyncNextPosition = position + double(span.n);
    hostSyncFollows = true;
    int64_t distance = 1;
    if (position > 0.0)
    {
        const double shift = double(triggerShiftSamples.load(std::memory_order_relaxed));
        distance = int64_t(std::fmod(position + shift, grid));
        if (distance > 0)
            distance = int64_t(grid - double(distance));
    }
    if (distance < 0)
        return;
    // A grid point more than half a grid away is left to later blocks; a nearer one beyond this
    // block is scheduled now and again, nearer, in each following block.
    if (distance < int64_t(grid) / 2)
    {
        triggerAt(int32_t(distance));
        lowEnvelope.setVelocity(1.0f);
        highEnvelope.setVelocity(1.0f);
    }
}

void CYUF_GQO::processMidiEvent(Tarsel::MidiEvent* event)
{
    // The host hands events over before the block: changes made before them apply to them. An
    // event that meets another thread setting the road of a stopped instance up is lost.
    if (!enterAudioBlock())
        return;
    // Notes that reach a bypassed instance are lost rather than left to fire on its return.
    if (event == nullptr || triggerMode.load(std::memory_order_relaxed) != kTriggerMidi || getBypass())
        return;
    if (event->type == Tarsel::kMidiNoteOn)
    {
        velocityDepth = event->velocity;
        triggerAt(event->sampleOffset);
        lowEnvelope.setVelocity(velocityDepth);
        highEnvelope.setVelocity(velocityDepth);
    }
    else if (event->type == Tarsel::kMidiNoteOff)
    {
        lowEnvelope.noteOff(event->sampleOffset);
        highEnvelope.noteOff(event->sampleOffset);
    }
}

// --- capture and detection (under the instance lock)

void CYUF_GQO::clearCaptureLocked()
{
    const int32_t dirty = std::min(sideChainDirty, sideChain.getSize());
    if (dirty > 0)
    {
        std::memset(sideChain.getLeft(), 0, sizeof(float) * size_t(dirty));
        std::memset(sideChain.getRight(), 0, sizeof(float) * size_t(dirty));
    }
    sideChainDirty = 0;
    sideChainWritePosition = 0;
    sideChainClearRequested.store(false);
}

void CYUF_GQO::captureAndDetect(const float* left, const float* right, bool sourceIsCapture, int64_t start,
                                int32_t count)
{
    if (prepareDetection(left, right, sourceIsCapture, count))
        detectPositions(left, right, start, count);
}

void CYUF_GQO::detectPositions(const float* left, const float* right, int64_t start, int32_t count)
{
    if (audioTriggerMode.load(std::memory_order_relaxed) == kAudioTriggerLevel)
        detectLevels(left, right, start, count);
    else
        detectTransients(left, right, start, count);
}

bool CYUF_GQO::prepareDetection(const float* left, const float* right, bool sourceIsCapture, int32_t count)
{
    if (sideChainClearRequested.exchange(false))
        clearCaptureLocked();
    if (detectorResetRequested.exchange(false))
        transientDetector.reset();
    const float sensitivity = detectorSensitivity.load(std::memory_order_relaxed);
    if (sensitivity != appliedDetectorSensitivity)
    {
        transientDetector.setSensitivity(sensitivity);
        appliedDetectorSensitivity = sensitivity;
    }
    const int32_t capacity = sideChain.getSize();
    if (!sourceIsCapture && count > 0 && capacity > 0)
    {
        // Blocks gather until the effect's next block; never past the capture's end, whatever
        // block sizes the senders use.
        const int32_t at = sideChainWritePosition;
        const int32_t copied =
            at == 0 ? std::min(count, capacity) : std::clamp(std::min(blockSize - at, count), 0, capacity - at);
        if (copied > 0)
        {
            std::memcpy(sideChain.getLeft() + at, left, sizeof(float) * size_t(copied));
            std::memcpy(sideChain.getRight() + at, right, sizeof(float) * size_t(copied));
            sideChainDirty = std::max(sideChainDirty, at + copied);
        }
        sideChainWritePosition = int32_t(std::min<int64_t>(int64_t(at) + count, blockSize));
    }
    sideChainValid = std::clamp(count, 0, capacity);
    return count > 0;
}

void CYUF_GQO::detectLevels(const float* left, const float* right, int64_t start, int32_t count)
{
    const float threshold = levelThreshold.load(std::memory_order_relaxed);
    const int32_t lockTime = std::max(lockTimeSamples.load(std::memory_order_relaxed), 1);
    int32_t k = 0;
    while (k < count)
    {
        // Comparisons with non-numbers are false: such samples never trigger.
        if (std::max(std::fabs(left[k]), std::fabs(right[k])) >= threshold)
        {
            incomingTriggers.push(start + k);
            if (count - 1 - k < lockTime)
                return;
            k += lockTime;
        }
        else
        {
            ++k;
        }
    }
}

void CYUF_GQO::detectTransients(const float* left, const float* right, int64_t start, int32_t count)
{
    if (count <= 0 || !transientDetector.hasRing())
        return;
    CTransientDetector::Held detector = transientDetector.hold();
    for (int32_t k = 0; k < count; ++k)
        for (int fired = detector.scan(left[k], right[k]); fired > 0; --fired)
            incomingTriggers.push(start + k);
    transientDetector.release(detector);
}

// --- channel notifications

void CYUF_GQO::channelEvent(int32_t code)
{
    switch (code)
    {
    case kSharedChannelNameChanged:
    {
        CSharedChannelReadGuard guard;
        for (ChannelSlot* slot : {&audioSlot, &midiSlot})
        {
            CSharedChannel* channel = slot->channel.load();
            if (channel != nullptr && channel->getName() != nullptr)
                setSlotName(*slot, channel->getName());
        }
        break;
    }
    case kSharedChannelAudioBlock:
        receiveTransmitterBlock();
        break;
    case kSharedChannelMidiEvents:
        receiveKeyrelayEvents();
        break;
    default:
        break;
    }
}

void CYUF_GQO::receiveTransmitterBlock()
{
    // called on the Transmitter's audio thread
    if (triggerMode.load(std::memory_order_relaxed) != kTriggerAudio || auxInput.load())
        return;
    CSharedChannel* channel = audioSlot.channel.load();
    // Only the channel listened to for audio counts: a channel in the other slot, or one being
    // left, must not make this thread read a block another Transmitter is writing.
    if (channel == nullptr || channel != CSharedChannel::notifyingChannel() ||
        !CSharedChannelRegistry::instance().contains(channel))
        return;
    auto* audio = static_cast<CSharedAudioChannel*>(channel); // the slot keeps audio channels only
    CoreMutexLock(&instanceLock);
    channel->retain();
    if (!auxInput.load())
    {
        const Tarsel::StereoBuffer* block = audio->getBuffer();
        const int32_t count = std::min(audio->getSampleCount(), block->getSize());
        const double stamp = channel->getTimeStamp();
        if (count > 0 && block->getLeft() != nullptr && std::isfinite(stamp))
            captureAndDetect(block->getLeft(), block->getRight(), false, toSamplePosition(stamp), count);
    }
    channel->release();
    CoreMutexUnlock(&instanceLock);
}

void CYUF_GQO::receiveKeyrelayEvents()
{
    // called on the Keyrelay's audio thread
    CSharedChannel* channel = midiSlot.channel.load();
    if (channel == nullptr || channel != CSharedChannel::notifyingChannel() ||
        channel->getType() != kSharedChannelMidi)
        return;
    CoreMutexLock(&eventLock);
    // Events of an earlier Keyrelay block that no effect block took yet are dropped.
    static_cast<CSharedMidiChannel*>(channel)->copyEvents(pendingEvents);
    CoreMutexUnlock(&eventLock);
}

void CYUF_GQO::channelRemoved(CSharedChannel* channel)
{
    // On the thread that removes the channel, possibly while this instance processes: the
    // slots change by exchange only. The names stay, so a channel of the same name is found
    // again by the next re-resolve.
    CSharedChannel* expected = channel;
    if (channel != nullptr && audioSlot.channel.compare_exchange_strong(expected, nullptr))
    {
        audioSlot.index.store(-1);
        audioSlot.markChanged();
        sideChainClearRequested.store(true);
        return;
    }
    expected = channel;
    if (channel != nullptr && midiSlot.channel.compare_exchange_strong(expected, nullptr))
    {
        midiSlot.index.store(-1);
        midiSlot.markChanged();
    }
}

// --- connecting

void CYUF_GQO::lockConnections()
{
    spinLock(connecting);
}

void CYUF_GQO::unlockConnections()
{
    connecting.clear(std::memory_order_release);
}

int32_t CYUF_GQO::connectTransmitter(CSharedChannel* channel)
{
    lockConnections();
    const int32_t index = connectSlot(audioSlot, channel, true, true);
    audioSlot.markChanged();
    unlockConnections();
    return index;
}

int32_t CYUF_GQO::connectKeyrelay(CSharedChannel* channel)
{
    lockConnections();
    const int32_t index = connectSlot(midiSlot, channel, false, true);
    midiSlot.markChanged();
    unlockConnections();
    return index;
}

int32_t CYUF_GQO::connectSlot(ChannelSlot& slot, CSharedChannel* channel, bool audioOnly, bool takeName)
{
    CSharedChannelReadGuard guard;
    CSharedChannelRegistry& registry = CSharedChannelRegistry::instance();
    CSharedChannel* next = channel;
    if (next != nullptr && audioOnly && next->getType() != kSharedChannelAudio)
        next = nullptr;
    CSharedChannel* previous = slot.channel.load();
    if (previous == nullptr || previous != next || !registry.contains(previous))
    {
        // Leaving waits for notifications of that channel running on other threads.
        if (previous != nullptr && registry.contains(previous))
            previous->removeListener(this);
        slot.channel.store(nullptr);
        if (next != nullptr)
        {
            next->addListener(this);
            // In the slot before the check, so that a removal from here on finds it there. Until
            // the check it may be a channel already removed and unlisted; the read guard, taken
            // before the channel was found, keeps it from being deleted meanwhile.
            slot.channel.store(next);
            // A removal whose pass already went by would never tell us: leave such a channel
            // at once, as its channelRemoved would have.
            if (next->isRemoved())
            {
                next->removeListener(this);
                CSharedChannel* expected = next;
                slot.channel.compare_exchange_strong(expected, nullptr);
                next = nullptr;
            }
        }
    }
    if (takeName && next != nullptr && next->getName() != nullptr)
        setSlotName(slot, next->getName());
    const int32_t index = next != nullptr ? registry.indexOf(next) : -1;
    slot.index.store(index);
    return index;
}

void CYUF_GQO::reResolve(ChannelSlot& slot, bool audioOnly)
{
    // called on the audio thread: skipped while the user-interface thread connects. A look
    // leaves the slot as the next look would, so while neither the registry nor the slot has
    // changed since the last completed look, this one is skipped without touching anything
    // shared. Both counters are read before what they count.
    CSharedChannelRegistry& registry = CSharedChannelRegistry::instance();
    const uint64_t generation = registry.getGeneration();
    const uint64_t changes = slot.changes.load(std::memory_order_acquire);
    if (generation == slot.resolvedGeneration && changes == slot.resolvedChanges)
        return;
    if (connecting.test_and_set(std::memory_order_acquire))
        return;
    CSharedChannelReadGuard guard;
    CSharedChannel* channel = slot.channel.load();
    const int32_t index = slot.index.load();
    bool completed = true;
    if (index < 0 || registry.getChannel(index) != channel)
    {
        char name[kChannelNameSize];
        completed = !slot.nameBusy.test_and_set(std::memory_order_acquire);
        if (completed)
        {
            std::memcpy(name, slot.name, sizeof(name));
            slot.nameBusy.clear(std::memory_order_release);
            CSharedChannel* found = registry.findByName(name);
            // Found by the stored name, so the name stays as it is. While there is no channel of
            // that name and none connected, there is nothing to change.
            if (found != nullptr || channel != nullptr || index >= 0)
                connectSlot(slot, found, audioOnly, false);
        }
    }
    unlockConnections();
    // A look cut short by a busy name is taken again at the next block.
    if (completed)
    {
        slot.resolvedGeneration = generation;
        slot.resolvedChanges = changes;
    }
}

void CYUF_GQO::setSlotName(ChannelSlot& slot, const char* name)
{
    spinLock(slot.nameBusy);
    std::strncpy(slot.name, name, kChannelNameSize - 1);
    slot.name[kChannelNameSize - 1] = 0;
    slot.markChanged();
    slot.nameBusy.clear(std::memory_order_release);
}

void CYUF_GQO::copySlotName(const ChannelSlot& slot, char* out) const
{
    spinLock(slot.nameBusy);
    std::memcpy(out, slot.name, kChannelNameSize);
    slot.nameBusy.clear(std::memory_order_release);
}

void CYUF_GQO::getTransmitterName(char* out) const
{
    copySlotName(audioSlot, out);
}

void CYUF_GQO::getKeyrelayName(char* out) const
{
    copySlotName(midiSlot, out);
}

void CYUF_GQO::setAudioTriggerMode(int32_t mode)
{
    audioTriggerMode.store(mode);
    // Displays re-read the sensitivity text (dB for levels, percent for transients).
    if (triggerSenseProperty != nullptr)
        triggerSenseProperty->notifyListeners(this);
}
