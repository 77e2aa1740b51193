#pragma once
// The channel a Keyrelay publishes its MIDI on: the events of one block, offsets as song
// positions in samples.

#include "effect/SharedChannel.h"
#include "framework/MidiEvent.h"

#include <vector>

class CSharedMidiChannel : public CSharedChannel
{
public:
    // Room for this many events before the audio thread has to grow the list.
    static constexpr size_t kReservedEvents = 1024;

    CSharedMidiChannel();

    // The list becomes a copy of events (its own list assigned to itself changes nothing).
    // called on the audio thread; allocates only when a block carries more events than ever
    void assignEvents(const std::vector<Tarsel::MidiEvent>& events);
    // out becomes a copy of the list. Listeners call it during an event notification.
    // called on the audio thread; allocates only when out is too small
    void copyEvents(std::vector<Tarsel::MidiEvent>& out) const;
    // called on the audio thread; no allocation
    void clearEvents() { events.clear(); }

private:
    std::vector<Tarsel::MidiEvent> events;
};
