/*
 * Relays the MIDI events of each block to other tracks and draws an activity curve for the
 * editor's scope. processMidiEvent queues every event twice: once for publication and once for the
 * curve. process then applies any pending reset and publishes the queued events on the shared MIDI
 * channel, or drops them while bypassed. It then copies the first input pair to the output, draws
 * the curve and empties the display copies. reset only raises an atomic flag, so the lists
 * themselves are touched only by the audio thread.
 */
#include "effect/YUF_Keyrelay.h"

#include "effect/SharedChannelRegistry.h"
#include "effect/SongPosition.h"

#include <algorithm>
#include <cstring>

CYUF_Keyrelay::CYUF_Keyrelay(Tarsel::TarselCallback* host) : CYUF_Companion(host, "KEY_RELAY")
{
    // Reserving here lets the audio thread push up to kReservedEvents events per block without
    // allocating.
    pendingEvents.reserve(kReservedEvents);
    displayEvents.reserve(kReservedEvents);
    scopeProvider.setNumLayers(1);
    channel = static_cast<CSharedMidiChannel*>(CSharedChannelRegistry::instance().create(kSharedChannelMidi));
    if (const KeyrelayEditorMaker make = getKeyrelayEditorMaker())
    {
        const CompanionEditorParts<IKeyrelayEditorLink> made = make(this);
        editor = made.editor;
        // The link is kept only when the maker returned an editor, so editorLink being non-null
        // implies an editor exists.
        editorLink = made.editor ? made.link : nullptr;
    }
    attachChannel(channel);
    scopeProvider.setLengthMs(kScopeLengthMs);
    displayBuffer.resize(kInitialDisplayLength, 1);
}

CYUF_Keyrelay::~CYUF_Keyrelay()
{
    removeChannelAndEditor();
    editorLink = nullptr;
}

void CYUF_Keyrelay::refreshEditor()
{
    if (editorLink)
        editorLink->refresh(0);
}

void CYUF_Keyrelay::takeResetRequest()
{
    // exchange both tests and clears the flag in one step, so a request raised once is applied
    // exactly once.
    if (!resetRequested.exchange(false))
        return;
    pendingEvents.clear();
    activityEnvelope = 0.0f;
    activityLevel = 0.0f;
}

void CYUF_Keyrelay::processMidiEvent(Tarsel::MidiEvent* event)
{
    // The reset is taken before queuing, so an event arriving right after a reset is kept rather
    // than dropped.
    takeResetRequest();
    if (!event)
        return;
    pendingEvents.push_back(*event);
    displayEvents.push_back(*event);
}

void CYUF_Keyrelay::process(Tarsel::ProcessBlock* block)
{
    if (!block || block->numSamples < 0)
        return;
    takeResetRequest();
    const int32_t n = block->numSamples;
    // While bypassed, the display copies still drive the activity curve even though nothing is
    // published.
    if (bypass)
        pendingEvents.clear(); // never published
    else
        publishPendingEvents(*block);
    passAudio(*block, n);
    refreshEditor();
    drawActivity(n);
    displayEvents.clear(); // events beyond the block never count
    refreshEditor();
}

void CYUF_Keyrelay::publishPendingEvents(const Tarsel::ProcessBlock& block)
{
    const int64_t songPosition = songPositionInSamples(block.transport, sampleRate);
    // The time stamp is updated every unbypassed block, even one without events.
    channel->setTimeStamp(double(songPosition));
    if (pendingEvents.empty())
        return;
    for (Tarsel::MidiEvent& event : pendingEvents)
        event.sampleOffset = offsetBySongPosition(event.sampleOffset, songPosition);
    channel->assignEvents(pendingEvents);
    channel->notify(kSharedChannelMidiEvents); // listeners copy the events during this call
    // Clearing is safe here because listeners have already copied the events inside notify.
    channel->clearEvents();
    pendingEvents.clear();
}

void CYUF_Keyrelay::passAudio(const Tarsel::ProcessBlock& block, int32_t n)
{
    if (block.numOutputPairs < 1 || !block.outputs[0].getLeft() || !block.outputs[0].getRight())
        return;
    const Tarsel::StereoBuffer& out = block.outputs[0];
    if (block.numInputPairs >= 1 && block.inputs[0].getLeft() && block.inputs[0].getRight())
    {
        const Tarsel::StereoBuffer& in = block.inputs[0];
        // When the host processes in place the pointers are equal and the copy is skipped; memmove
        // also tolerates overlap.
        if (in.getLeft() != out.getLeft())
            std::memmove(out.getLeft(), in.getLeft(), sizeof(float) * size_t(n));
        if (in.getRight() != out.getRight())
            std::memmove(out.getRight(), in.getRight(), sizeof(float) * size_t(n));
        return;
    }
    // Without an input pair the output is silenced instead of being left holding stale data.
    std::fill(out.getLeft(), out.getLeft() + n, 0.0f);
    std::fill(out.getRight(), out.getRight() + n, 0.0f);
}

void CYUF_Keyrelay::moveEnvelopeToward(float target)
{
    const float coefficient = target > activityEnvelope ? attackCoefficient : releaseCoefficient;
    // This is a one-pole step: with attack 1 the envelope jumps straight to the target, and with
    // release 0.0005 it goes from 1.0 to 0.9995 in one sample. The tiny constant stops the decay
    // from reaching denormal values.
    activityEnvelope = activityEnvelope + (target - activityEnvelope) * coefficient + 1e-19f;
}

float CYUF_Keyrelay::activityAt()
{
    // Every display event counts down one sample; the one that was at 0 is due now.
    for (Tarsel::MidiEvent& event : displayEvents)
    {
        // The offsets count down once per call, so an event at offset 3 becomes due on the fourth
        // sample of the block.
        const bool due = event.sampleOffset == 0;
        --event.sampleOffset;
        if (!due)
            continue;
        if (event.type == Tarsel::kMidiNoteOn)
        {
            activityLevel = event.velocity;
            moveEnvelopeToward(1.0f);
        }
        else if (event.type == Tarsel::kMidiNoteOff)
        {
            activityLevel = 0.0f;
        }
    }
    moveEnvelopeToward(0.0f);
    // For example, a note-on with velocity 1 gives (0.9995 + 1) × 0.5 ≈ 1.0; after the note-off,
    // only half the envelope remains and it decays from there.
    const double value = (double(activityEnvelope) + double(activityLevel)) * 0.5;
    return float(std::clamp(value, 0.0, 1.0));
}

void CYUF_Keyrelay::drawActivity(int32_t n)
{
    // A block longer than the size the host set is drawn in pieces, so that the display buffer
    // is never overrun.
    float* curve = displayBuffer.getChannel(0);
    const bool drawable = curve && displayBuffer.getCapacity() > 0;
    // Without a buffer, the whole block becomes one piece: the envelope still advances per sample
    // but nothing is drawn.
    const int32_t pieceLimit = drawable ? displayBuffer.getCapacity() : n;
    ScopeLayerInput input{kScopeInputMono, 0, curve, nullptr};
    ScopeLayerInput* inputs[] = {&input};
    for (int32_t offset = 0, piece = 0; offset < n; offset += piece)
    {
        // For example, with capacity 512 and n = 1200, the pieces are 512, 512 and 176.
        piece = std::min(pieceLimit, n - offset);
        for (int32_t i = 0; i < piece; ++i)
        {
            const float value = activityAt();
            if (drawable)
                curve[i] = value;
        }
        if (drawable)
            scopeProvider.pushSamples(inputs, piece);
    }
}

void CYUF_Keyrelay::setSampleRate(float rate)
{
    Tarsel::TarselOS::setSampleRate(rate);
    scopeProvider.setSampleRate(rate);
}

void CYUF_Keyrelay::setBlockSize(int32_t n)
{
    // A negative size gives an empty buffer, which turns off drawing in drawActivity.
    displayBuffer.resize(std::max(n, 0), 1);
}

void CYUF_Keyrelay::reset()
{
    resetRequested.store(true);
}
