#include "framework/MidiEvent.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tarsel;

namespace
{
MidiEvent raw(uint8_t status, uint8_t d1, uint8_t d2, int32_t offset = 0, int32_t type = 0)
{
    MidiEvent event;
    event.sampleOffset = offset;
    event.bytes[0] = status;
    event.bytes[1] = d1;
    event.bytes[2] = d2;
    event.type = type;
    return event;
}
} // namespace

TEST(MidiNormalisation, SingleEvents)
{
    struct Case
    {
        const char* what;
        MidiEvent in;
        int32_t type;
        int32_t key;
        float velocity;
        float value;
        int32_t controller;
        uint8_t channel;
        uint8_t status; // raw status byte afterwards
    };
    const Case cases[] = {
        {"note on, velocity 0", raw(0x91, 60, 0), 128, 60, 0.0f, 0.0f, 0, 1, 0x80},
        {"note on, full velocity", raw(0x90, 64, 127), 144, 64, 1.0f, 0.0f, 0, 0, 0x90},
        {"note on, data bytes masked", raw(0x9F, 0xC0, 0xFF), 144, 64, 1.0f, 0.0f, 0, 15, 0x9F},
        {"note off keeps its velocity", raw(0x83, 10, 64), 128, 10, 64 / 127.0f, 0.0f, 0, 3, 0x83},
        {"bend full up", raw(0xE0, 0x7F, 0x7F), 224, 0, 0.0f, 8191 / 8152.0f, 0, 0, 0xE0},
        {"bend full down", raw(0xE4, 0x00, 0x00), 224, 0, 0.0f, -1.0f, 0, 4, 0xE4},
        {"bend inside the dead zone", raw(0xE0, 0x01, 0x40), 224, 0, 0.0f, 0.0f, 0, 0, 0xE0},
        {"bend just outside the dead zone", raw(0xE0, 0x7E, 0x3F), 224, 0, 0.0f, -2 / 8192.0f, 0, 0, 0xE0},
        {"controller 7", raw(0xB0, 7, 64), 176, 0, 0.0f, 64 / 127.0f, 7, 0, 0xB0},
        {"all sound off", raw(0xB2, 120, 0), 65282, 0, 0.0f, 0.0f, 120, 2, 0xB2},
        {"all notes off", raw(0xB0, 123, 0), 65281, 0, 0.0f, 0.0f, 123, 0, 0xB0},
        {"program change from an adapter", raw(0xC5, 3, 0, 0, 192), 192, 0, 0.0f, 0.0f, 0, 5, 0xC5},
        {"note on record without raw bytes", raw(0, 0, 0, 0, 144), 128, 0, 0.0f, 0.0f, 0, 0, 0x80},
        {"controller record without raw status", raw(0, 120, 0, 0, 176), 65282, 0, 0.0f, 0.0f, 0, 0, 0},
        {"unknown record stays", raw(0xF8, 0, 0, 0, 248), 248, 0, 0.0f, 0.0f, 0, 8, 0xF8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MidiEvent event = c.in;
        normalizeMidiEvents(&event, 1);
        EXPECT_EQ(event.type, c.type);
        EXPECT_EQ(event.key, c.key);
        EXPECT_FLOAT_EQ(event.velocity, c.velocity);
        EXPECT_FLOAT_EQ(event.value, c.value);
        EXPECT_EQ(event.controller, c.controller);
        EXPECT_EQ(event.channel, c.channel);
        EXPECT_EQ(event.bytes[0], c.status);
    }
}

TEST(MidiNormalisation, AllNotesOffMovesAheadOfItsSampleOffset)
{
    std::vector<MidiEvent> events = {raw(0x90, 60, 100, 3), raw(0x90, 62, 100, 10), raw(0x80, 62, 0, 10),
                                     raw(0xB0, 123, 0, 10), raw(0x90, 64, 100, 12)};
    normalizeMidiEvents(events.data(), events.size());
    const int32_t types[] = {144, 65281, 144, 128, 144};
    const int32_t offsets[] = {3, 10, 10, 10, 12};
    for (size_t i = 0; i < events.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].type, types[i]);
        EXPECT_EQ(events[i].sampleOffset, offsets[i]);
    }
    EXPECT_EQ(events[2].key, 62);

    // All sound off is not moved; an all-notes-off record without raw bytes is.
    std::vector<MidiEvent> more = {raw(0x90, 1, 1, 0), raw(0xB0, 120, 0, 0), raw(0, 0, 0, 0, 65281)};
    normalizeMidiEvents(more.data(), more.size());
    EXPECT_EQ(more[0].type, 65281);
    EXPECT_EQ(more[1].type, 144);
    EXPECT_EQ(more[2].type, 65282);
}
