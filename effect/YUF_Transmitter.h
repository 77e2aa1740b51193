#pragma once
// "YUF Transmitter": carries the audio of its track to ducking effects on other tracks of the
// same process. Each block of its first input pair is published on its shared audio channel;
// its own output is the input delayed by twice the block size, reported as its latency.

#include "effect/AudioRoadClaim.h"
#include "effect/CompanionEditorLink.h"
#include "effect/SharedAudioChannel.h"
#include "effect/YUF_Companion.h"
#include "framework/NChannelBuffer.h"
#include "gui/controls/scope/ScopeDataProvider.h"

#include <atomic>
#include <cstdint>

class CYUF_Transmitter : public CYUF_Companion
{
public:
    // While bypassed an open editor is handed this many silent samples per block.
    static constexpr int32_t kBypassDisplayLength = 1500;
    // The editor's scope: one stereo layer of 200 ms.
    static constexpr float kScopeLengthMs = 200.0f;
    // What the display buffer holds until the host sets a block size.
    static constexpr int32_t kInitialDisplayLength = 1024;

    explicit CYUF_Transmitter(Tarsel::TarselCallback* host);
    // Removes the channel (listeners are told; it is deleted once no one reads it).
    ~CYUF_Transmitter() override;

    // called on the audio thread; allocates only when a block is longer than any before
    void process(Tarsel::ProcessBlock* block) override;
    void setSampleRate(float rate) override;
    // Sizes the channel's block, the delay ring (2n) and the display buffer (n); latency 2n.
    void setBlockSize(int32_t n) override;
    // Publishes an empty block (event 1 with sample count 0) and silences the delay ring; while
    // the Transmitter processes, at the start of its next block.
    void reset() override;
    // The host has stopped processing: a reset waits for no block until the next one.
    void suspend() override;

    // The output peaks of the last processed block.
    void getPeaks(float* left, float* right) const;
    CSharedAudioChannel* getChannel() const { return channel; }
    // The editor object's link; null without an editor.
    ITransmitterEditorLink* getEditorLink() const { return editorLink; }
    Vesk::CMultiLayerScopeDataProvider* getScopeDataProvider() { return &scopeProvider; }

private:
    bool isEditorOpen() const;
    // called on the audio thread; no allocation
    void takeResetRequest();
    // called on the audio thread; no allocation
    void delayInto(const Tarsel::ProcessBlock& block, int32_t n);
    // called on the audio thread; no allocation
    void updatePeaks(const Tarsel::ProcessBlock& block, int32_t n);
    // called on the audio thread; no allocation
    void feedDisplay(const Tarsel::ProcessBlock& block, int32_t n);

    CSharedAudioChannel* channel = nullptr;
    ITransmitterEditorLink* editorLink = nullptr;
    std::atomic<float> peakLeft{0.0f};
    std::atomic<float> peakRight{0.0f};
    int32_t ringLength = 0;
    Tarsel::CNChannelBuffer delayRing;
    int32_t ringPosition = 0;
    CAudioRoadClaim audioRoad;
    std::atomic<bool> resetRequested{false};
    ScopeLayerInput scopeInput;
    Vesk::CMultiLayerScopeDataProvider scopeProvider;
    Tarsel::CNChannelBuffer displayBuffer;
};
