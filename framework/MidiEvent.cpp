#include "framework/MidiEvent.h"

#include <utility>

namespace Tarsel
{
namespace
{
void applyNoteOnRule(MidiEvent& event)
{
    if (event.velocity == 0.0f)
    {
        event.type = kMidiNoteOff;
        event.bytes[0] = 0x80;
    }
}

// Moves the all-notes-off at position i in front of every earlier event of its sample offset;
// those keep their order among themselves.
void moveAllNotesOffForward(MidiEvent* events, size_t i)
{
    for (size_t k = 0; k < i; ++k)
    {
        if (events[k].sampleOffset == events[i].sampleOffset)
            std::swap(events[k], events[i]);
    }
}

void applyControllerRule(MidiEvent* events, size_t i)
{
    switch (events[i].bytes[1])
    {
    case 123:
        events[i].type = kMidiAllNotesOff;
        moveAllNotesOffForward(events, i);
        break;
    case 120:
        events[i].type = kMidiAllSoundOff;
        break;
    default:
        break;
    }
}

float pitchBendValue(const MidiEvent& event)
{
    // The data bytes are taken as signed, as the records have always been read.
    float v = float(int8_t(event.bytes[2])) * 128.0f + float(int8_t(event.bytes[1])) - 8192.0f;
    if (v > -2.0f && v < 2.0f)
        v = 0.0f;
    return v > 0.0f ? v / 8152.0f : v / 8192.0f;
}
} // namespace

void normalizeMidiEvents(MidiEvent* events, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        MidiEvent& event = events[i];
        const uint8_t status = event.bytes[0];
        const int32_t d1 = event.bytes[1] & 0x7F;
        const int32_t d2 = event.bytes[2] & 0x7F;
        event.channel = status & 0x0F;
        switch (status & 0xF0)
        {
        case 0x90:
            event.key = d1;
            event.type = kMidiNoteOn;
            event.velocity = float(d2) / 127.0f;
            applyNoteOnRule(event);
            break;
        case 0x80:
            event.key = d1;
            event.type = kMidiNoteOff;
            event.velocity = float(d2) / 127.0f;
            break;
        case 0xE0:
            event.type = kMidiPitchBend;
            event.value = pitchBendValue(event);
            break;
        case 0xB0:
            event.type = kMidiController;
            event.controller = d1;
            event.value = float(d2) / 127.0f;
            applyControllerRule(events, i);
            break;
        default:
            // Records an adapter built without raw bytes are judged by their type.
            if (event.type == kMidiNoteOn)
                applyNoteOnRule(event);
            else if (event.type == kMidiController)
                applyControllerRule(events, i);
            else if (event.type == kMidiAllNotesOff)
                moveAllNotesOffForward(events, i);
            break;
        }
    }
}

} // namespace Tarsel
