/*
 * Parses note lists into note-on and note-off messages timed in samples. readNoteList reads the
 * whole file and passes its text to parseNoteList. parseNoteList turns each line's beat and length
 * into sample positions using the sample rate and tempo. It stops at the first bad line and
 * reports that line's number. Once every line has parsed, it sorts the messages by position.
 */
#include "MidiNoteList.h"

#include "CORE/CoreFormat.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace host
{

namespace
{

// A field counts only if CoreParseNumber consumes all of it and gives a finite number. An empty
// field, trailing characters left unconsumed, or a non-finite result all reject it.
bool parseField(const std::string& field, double* out)
{
    const char* end = nullptr;
    *out = CoreParseNumber(field.c_str(), &end);
    return !field.empty() && end == field.c_str() + field.size() && std::isfinite(*out);
}

} // namespace

bool parseNoteList(const std::string& text, const std::string& name, double sampleRate, double tempo,
                   std::vector<TimedMidiMessage>* messages, std::string* error)
{
    // Example: 48000 Hz at 120 bpm gives 24000 samples per quarter note.
    const double samplesPerBeat = sampleRate * 60.0 / tempo;
    std::istringstream lines(text);
    std::string line;
    messages->clear();
    // number counts every line, including skipped ones, so error messages name the line as it
    // stands in the file.
    for (int number = 1; std::getline(lines, line); ++number)
    {
        // Everything from the first '#' on is dropped, so comment-only and blank lines give no
        // words and are skipped.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        double beat = 0.0, key = 0.0, velocity = 0.0, length = 0.0;
        const std::string where = name + " line " + std::to_string(number) + ": ";
        if (words.size() != 4 || !parseField(words[0], &beat) || !parseField(words[1], &key) ||
            !parseField(words[2], &velocity) || !parseField(words[3], &length))
        {
            *error = where + "expected \"BEAT KEY VELOCITY LENGTH\", four numbers";
            return false;
        }
        if (beat < 0.0 || length <= 0.0)
        {
            *error = where + "the beat must not be negative and the length must be above 0";
            return false;
        }
        if (key < 0.0 || key > 127.0 || key != std::floor(key) || velocity < 1.0 || velocity > 127.0 ||
            velocity != std::floor(velocity))
        {
            *error = where + "the key must be a whole number from 0 to 127 and the velocity from 1 to 127";
            return false;
        }
        TimedMidiMessage on;
        // Rounded to the nearest sample. At 24000 samples a beat, beat 2 with length 0.5 gives a
        // note-on at 48000 and a note-off at 60000.
        on.samplePosition = int64_t(std::llround(beat * samplesPerBeat));
        on.bytes[0] = 0x90;
        on.bytes[1] = uint8_t(key);
        on.bytes[2] = uint8_t(velocity);
        TimedMidiMessage off = on;
        off.samplePosition = int64_t(std::llround((beat + length) * samplesPerBeat));
        off.bytes[0] = 0x80;
        off.bytes[2] = 0;
        messages->push_back(on);
        messages->push_back(off);
    }
    std::stable_sort(messages->begin(), messages->end(),
                     [](const TimedMidiMessage& a, const TimedMidiMessage& b)
                     {
                         if (a.samplePosition != b.samplePosition)
                             return a.samplePosition < b.samplePosition;
                         // At equal positions a note-off sorts before a note-on, so a note that
                         // ends where the same key starts again is released first. Apart from
                         // that, stable_sort keeps the file's order.
                         return (a.bytes[0] & 0xF0) == 0x80 && (b.bytes[0] & 0xF0) == 0x90;
                     });
    return true;
}

bool readNoteList(const std::string& path, double sampleRate, double tempo,
                  std::vector<TimedMidiMessage>* messages, std::string* error)
{
    std::ifstream file(path);
    if (!file)
    {
        *error = "cannot read the note list \"" + path + "\"";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // The quoted path becomes the name used in error messages.
    return parseNoteList(text.str(), "\"" + path + "\"", sampleRate, tempo, messages, error);
}

} // namespace host
