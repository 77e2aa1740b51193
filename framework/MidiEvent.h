#pragma once
// The MIDI event record that adapters fill, plug-ins read and shared MIDI channels carry, and its
// normalisation into channel, key, velocity, bend and controller fields.

#include <cstddef>
#include <cstdint>

namespace Tarsel
{

enum MidiEventType : int32_t
{
    kMidiNoteOff = 128,
    kMidiNoteOn = 144,
    kMidiController = 176,
    kMidiProgramChange = 192,
    kMidiPitchBend = 224,
    kMidiAllNotesOff = 65281,
    kMidiAllSoundOff = 65282,
};

struct MidiEvent
{
    int32_t sampleOffset = 0; // from the first sample of the host block
    uint8_t bytes[4] = {};    // status, data 1, data 2, 0
    int32_t key = 0;          // note number (note on and off)
    int32_t type = 0;         // MidiEventType, or the status with its channel nibble cleared
    float velocity = 0;       // 0..1 (note on and off)
    float value = 0;          // pitch bend about -1..1, or controller value 0..1
    int32_t controller = 0;
    uint8_t channel = 0; // 0..15
};
static_assert(sizeof(MidiEvent) == 32, "shared MIDI channels carry 32-byte records");

// Normalises the events in place, in order: fields from the raw bytes, a note on of velocity 0
// becomes a note off, controllers 123 and 120 become all-notes-off and all-sound-off, and every
// all-notes-off moves ahead of the earlier events that share its sample offset.
// called on the audio thread; no allocation
void normalizeMidiEvents(MidiEvent* events, size_t count);

} // namespace Tarsel
