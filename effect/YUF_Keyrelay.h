#pragma once
// "YUF Keyrelay": carries the MIDI of its track to ducking effects on other tracks of the same
// process. The events of each block are stamped with the block's song position and published on
// its shared MIDI channel; its first input pair passes through; a small activity curve (a jump
// on each note-on, then a slow decay) feeds its editor's scope.

#include "effect/CompanionEditorLink.h"
#include "effect/SharedMidiChannel.h"
#include "effect/YUF_Companion.h"
#include "framework/NChannelBuffer.h"
#include "gui/controls/scope/ScopeDataProvider.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CYUF_Keyrelay : public CYUF_Companion
{
public:
    static constexpr float kScopeLengthMs = 1500.0f;
    static constexpr int32_t kInitialDisplayLength = 1024;
    // Room for this many events per block before the audio thread has to grow its lists.
    static constexpr size_t kReservedEvents = 1024;

    explicit CYUF_Keyrelay(Tarsel::TarselCallback* host);
    // Removes the channel (listeners are told; it is deleted once no one reads it).
    ~CYUF_Keyrelay() override;

    // Queues a copy for publication and another for the activity curve.
    // called on the audio thread; allocates only when a block carries more events than ever
    void processMidiEvent(Tarsel::MidiEvent* event) override;
    // called on the audio thread; allocates only when a block carries more events than ever
    void process(Tarsel::ProcessBlock* block) override;
    void setSampleRate(float rate) override;
    // The display buffer becomes one channel of n samples.
    void setBlockSize(int32_t n) override;
    // Drops the events not yet published and silences the activity curve. Any thread: the audio
    // thread empties its own lists at its next call.
    void reset() override;

    CSharedMidiChannel* getChannel() const { return channel; }
    // The editor object's link; null without an editor.
    IKeyrelayEditorLink* getEditorLink() const { return editorLink; }
    Vesk::CMultiLayerScopeDataProvider* getScopeDataProvider() { return &scopeProvider; }
    // The activity curve of the last block (capacity samples of channel 0).
    const Tarsel::CNChannelBuffer& getDisplayBuffer() const { return displayBuffer; }

private:
    // called on the audio thread; no allocation
    void takeResetRequest();
    // called on the audio thread; no allocation
    void publishPendingEvents(const Tarsel::ProcessBlock& block);
    // called on the audio thread; no allocation
    void passAudio(const Tarsel::ProcessBlock& block, int32_t n);
    // called on the audio thread; no allocation
    void drawActivity(int32_t n);
    // called on the audio thread; no allocation
    float activityAt();
    // called on the audio thread; no allocation
    void moveEnvelopeToward(float target);

    // called on the audio thread; no allocation
    void refreshEditor();

    CSharedMidiChannel* channel = nullptr;
    IKeyrelayEditorLink* editorLink = nullptr;
    std::vector<Tarsel::MidiEvent> pendingEvents; // audio thread only
    float activityEnvelope = 0.0f;
    float attackCoefficient = 1.0f;
    float releaseCoefficient = 0.0005f;
    Vesk::CSingleMonoLayerDataProvider scopeProvider;
    Tarsel::CNChannelBuffer displayBuffer;
    std::vector<Tarsel::MidiEvent> displayEvents; // audio thread only
    float activityLevel = 0.0f;
    std::atomic<bool> resetRequested{false};
};
