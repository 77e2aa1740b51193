/*
 * Holds one block's MIDI events in a pre-reserved list that the owner overwrites and listeners
 * copy out.
 */
#include "effect/SharedMidiChannel.h"

CSharedMidiChannel::CSharedMidiChannel()
{
    events.reserve(kReservedEvents);
}

void CSharedMidiChannel::assignEvents(const std::vector<Tarsel::MidiEvent>& source)
{
    if (&source != &events)
        events.assign(source.begin(), source.end());
}

void CSharedMidiChannel::copyEvents(std::vector<Tarsel::MidiEvent>& out) const
{
    if (&out != &events)
        out.assign(events.begin(), events.end());
}
