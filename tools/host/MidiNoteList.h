#pragma once
// A note list: one note a line, "BEAT KEY VELOCITY LENGTH" (quarter notes from the song start,
// MIDI key 0 to 127, velocity 1 to 127, length in quarter notes); '#' starts a comment. Turned
// into raw note-on and note-off messages at song positions in samples.

#include <cstdint>
#include <string>
#include <vector>

namespace host
{

struct TimedMidiMessage
{
    int64_t samplePosition = 0;
    uint8_t bytes[3] = {};
};

// Messages sorted by position (a note-off before a note-on at the same position). False with a
// message naming the file and line.
bool readNoteList(const std::string& path, double sampleRate, double tempo,
                  std::vector<TimedMidiMessage>* messages, std::string* error);

// The same from text (the file's contents); name is used in messages.
bool parseNoteList(const std::string& text, const std::string& name, double sampleRate, double tempo,
                   std::vector<TimedMidiMessage>* messages, std::string* error);

} // namespace host
