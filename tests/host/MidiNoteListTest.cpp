/*
 * Parses note lists into timed MIDI messages. Each line holds a beat, a key, a velocity and a
 * length in beats, and `#` starts a comment. The result is note-ons and note-offs at sample
 * positions, sorted by position rather than by text order. A bad line fails the parse with an
 * error that names the source and the line number.
 */
#include "MidiNoteList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::parseNoteList;
using host::TimedMidiMessage;

TEST(MidiNoteList, NotesBecomeNoteOnsAndOffsAtSongPositions)
{
    std::vector<TimedMidiMessage> messages;
    std::string error;
    // 120 BPM at 48000 Hz: 24000 samples a beat.
    const std::string text = "# kick and snare\n"
                             "1 38 64 0.5   # snare\n"
                             "\n"
                             "0 36 127 1\n";
    // The note at beat 1 is listed first but comes out second, so the output is ordered by song
    // position. For the snare, beat 1 × 24000 = 24000 and (1 + 0.5) × 24000 = 36000.
    ASSERT_TRUE(parseNoteList(text, "notes", 48000.0, 120.0, &messages, &error)) << error;
    ASSERT_EQ(messages.size(), 4u);
    struct Expected
    {
        int64_t position;
        uint8_t status, key, velocity;
    };
    // At 24000 the kick's note-off is expected before the snare's note-on, and each note-off
    // carries velocity 0.
    const Expected expected[] = {
        {0, 0x90, 36, 127}, {24000, 0x80, 36, 0}, {24000, 0x90, 38, 64}, {36000, 0x80, 38, 0}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(messages[i].samplePosition, expected[i].position) << i;
        EXPECT_EQ(messages[i].bytes[0], expected[i].status) << i;
        EXPECT_EQ(messages[i].bytes[1], expected[i].key) << i;
        EXPECT_EQ(messages[i].bytes[2], expected[i].velocity) << i;
    }
}

TEST(MidiNoteList, BadLinesAreNamedWithTheirNumber)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    // The number counts every line, blank or not. A key of 128 gets the same message as a
    // fractional key.
    const Case cases[] = {
        {"0 36 100\n", "line 1: expected"},
        {"0 36 100 1\n0 x 100 1\n", "line 2: expected"},
        {"-1 36 100 1\n", "line 1: the beat must not be negative"},
        {"0 36 100 0\n", "length must be above 0"},
        {"0 128 100 1\n", "key must be a whole number"},
        {"0 36 0 1\n", "velocity from 1 to 127"},
        {"0 36.5 100 1\n", "key must be a whole number"},
    };
    for (const Case& c : cases)
    {
        std::vector<TimedMidiMessage> messages;
        std::string error;
        EXPECT_FALSE(parseNoteList(c.text, "notes.txt", 44100.0, 120.0, &messages, &error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got \"" << error << "\"";
        // Every error must also carry the source name passed in.
        EXPECT_NE(error.find("notes.txt"), std::string::npos);
    }
}
