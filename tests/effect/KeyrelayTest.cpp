/*
 * Checks the keyrelay: MIDI events handed in before a block shape an activity curve in its display
 * buffer and are published on its shared MIDI channel, at most once per block. It also passes
 * audio through, carries its name in a tagged chunk, and processes without allocating. EventReader
 * plays a listening effect's part, note builds events on key 36, and curveOf feeds events, runs
 * one CompanionBlock and returns the display curve.
 */
#include "CompanionBlock.h"
#include "dsp/AllocationCounter.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_Keyrelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Stands where a listening effect would: copies the published events during the notification.
class EventReader : public CSharedChannelEventListener
{
public:
    // The reader registers in its constructor and unregisters in its destructor, so it is only
    // listened to for as long as it exists.
    explicit EventReader(CSharedMidiChannel* channel) : channel(channel) { channel->addListener(this); }
    ~EventReader() { channel->removeListener(this); }

    // Codes other than kSharedChannelMidiEvents are ignored; each MIDI notification is counted
    // once and replaces events with a copy of what the channel holds.
    void channelEvent(int32_t code) override
    {
        if (code != kSharedChannelMidiEvents)
            return;
        ++notifications;
        channel->copyEvents(events);
    }
    void channelRemoved(CSharedChannel*) override {}

    CSharedMidiChannel* channel;
    int notifications = 0;
    std::vector<Tarsel::MidiEvent> events;
};

Tarsel::MidiEvent note(int32_t type, int32_t offset, float velocity)
{
    Tarsel::MidiEvent event;
    event.type = type;
    event.sampleOffset = offset;
    event.velocity = velocity;
    event.key = 36;
    return event;
}

// The activity curve of one block of n samples after the given events.
std::vector<float> curveOf(CYUF_Keyrelay& keyrelay, int32_t n, std::vector<Tarsel::MidiEvent> events)
{
    for (Tarsel::MidiEvent& event : events)
        keyrelay.processMidiEvent(&event);
    CompanionBlock block(n);
    keyrelay.process(&block.block);
    const float* curve = keyrelay.getDisplayBuffer().getChannel(0);
    // The curve is cut to the smaller of n and the buffer's capacity: a 200-sample block with
    // capacity 64 yields 64 values.
    return std::vector<float>(curve, curve + std::min(n, keyrelay.getDisplayBuffer().getCapacity()));
}

} // namespace

TEST(Keyrelay, ANoteOnLiftsTheCurveAtItsOffsetAndANoteOffLeavesTheDecay)
{
    CYUF_Keyrelay keyrelay(nullptr);
    keyrelay.setBlockSize(64);
    curveOf(keyrelay, 64, {}); // a long silence
    const auto curve =
        curveOf(keyrelay, 64, {note(Tarsel::kMidiNoteOn, 10, 0.8f), note(Tarsel::kMidiNoteOff, 30, 0.0f)});
    EXPECT_NEAR(curve[9], 0.0f, 1e-12f) << "only the anti-denormal offset before the note";
    EXPECT_FLOAT_EQ(curve[10], 0.89975f);
    // The envelope stands at 0.9995 at the note and loses 0.05% per sample from 11 to 29, then
    // once more at 30; from the note-off on, the curve is half the envelope.
    float envelope = 0.9995f;
    for (int i = 11; i < 30; ++i)
        envelope = envelope - envelope * 0.0005f;
    envelope = envelope - envelope * 0.0005f;
    EXPECT_NEAR(curve[30], envelope * 0.5f, 1e-6f) << "the level drops to 0, the envelope goes on";
    EXPECT_LT(curve[63], curve[30]);
}

TEST(Keyrelay, EventsAtOrBeyondTheBlockEndNeverMoveTheCurve)
{
    CYUF_Keyrelay keyrelay(nullptr);
    keyrelay.setBlockSize(32);
    // Offsets 32 and 40 both lie at or beyond the end of a 32-sample block.
    for (int32_t offset : {32, 40})
    {
        for (float value : curveOf(keyrelay, 32, {note(Tarsel::kMidiNoteOn, offset, 1.0f)}))
            EXPECT_LT(value, 1e-12f) << offset;
    }
    // A following empty block stays silent too, so a dropped event is not carried into the next
    // block.
    for (float value : curveOf(keyrelay, 32, {}))
        EXPECT_LT(value, 1e-12f) << "nor in a later block";
}

TEST(Keyrelay, PublishesStampedEventsOncePerBlock)
{
    CYUF_Keyrelay keyrelay(nullptr);
    keyrelay.setSampleRate(44100.0f);
    EventReader reader(keyrelay.getChannel());
    Tarsel::MidiEvent event = note(Tarsel::kMidiNoteOn, 5, 0.5f);
    keyrelay.processMidiEvent(&event);
    CompanionBlock block(64);
    // With the song position at 44100 samples, the note at offset 5 is published with offset
    // 44105: the position plus the offset within the block.
    block.setSongPosition(44100.0);
    keyrelay.process(&block.block);
    ASSERT_EQ(reader.notifications, 1);
    ASSERT_EQ(reader.events.size(), 1u);
    EXPECT_EQ(reader.events[0].sampleOffset, 44105);
    EXPECT_FLOAT_EQ(reader.events[0].velocity, 0.5f);

    block.setSongPosition(88200.0);
    keyrelay.process(&block.block);
    EXPECT_EQ(reader.notifications, 1) << "a block without events sends nothing";
    // The stamp is the song position in samples: CompanionBlock turns 88200 samples into quarter
    // notes at 120 BPM, and at 44100 Hz the keyrelay gets 88200 back.
    EXPECT_DOUBLE_EQ(keyrelay.getChannel()->getTimeStamp(), 88200.0) << "but still stamps the channel";
}

TEST(Keyrelay, EventsOfABypassedBlockOrBeforeAResetAreNeverPublished)
{
    CYUF_Keyrelay keyrelay(nullptr);
    EventReader reader(keyrelay.getChannel());
    Tarsel::MidiEvent event = note(Tarsel::kMidiNoteOn, 0, 1.0f);
    CompanionBlock block(16);

    keyrelay.setBypass(true);
    keyrelay.processMidiEvent(&event);
    keyrelay.process(&block.block);
    keyrelay.setBypass(false);
    keyrelay.process(&block.block);
    EXPECT_EQ(reader.notifications, 0);

    keyrelay.processMidiEvent(&event);
    std::thread([&] { keyrelay.reset(); }).join(); // the host's other thread
    keyrelay.process(&block.block);
    EXPECT_EQ(reader.notifications, 0);

    // After the reset, a new event is published again, so the reset dropped only the pending event
    // and left the channel working.
    keyrelay.processMidiEvent(&event);
    keyrelay.process(&block.block);
    EXPECT_EQ(reader.notifications, 1);
}

TEST(Keyrelay, PassesItsFirstInputPairOrSilence)
{
    CYUF_Keyrelay keyrelay(nullptr);
    CompanionBlock block(8);
    block.inLeft.assign(8, 0.25f);
    block.inRight.assign(8, -0.5f);
    keyrelay.process(&block.block);
    EXPECT_EQ(block.outLeft, std::vector<float>(8, 0.25f));
    EXPECT_EQ(block.outRight, std::vector<float>(8, -0.5f));

    // With no input pair the output must be zeros, overwriting the 7.0 that CompanionBlock puts
    // into its output channels.
    CompanionBlock noInput(8, 0);
    keyrelay.process(&noInput.block);
    EXPECT_EQ(noInput.outLeft, std::vector<float>(8, 0.0f));
}

TEST(Keyrelay, ABlockLongerThanTheBlockSizeIsDrawnWithoutOverrun)
{
    CYUF_Keyrelay keyrelay(nullptr);
    keyrelay.setBlockSize(64);
    const auto tail = curveOf(keyrelay, 200, {note(Tarsel::kMidiNoteOn, 150, 1.0f)});
    ASSERT_EQ(keyrelay.getDisplayBuffer().getCapacity(), 64);
    // The buffer holds the last piece (samples 192 to 199 of the block at its start).
    EXPECT_GT(tail[7], 0.95f) << "the note at 150 was drawn: the envelope is still high";
    // Samples 192 to 199 lie 42 to 49 samples after the note, so the curve is still high but
    // falling.
    EXPECT_LT(tail[7], tail[6]);
}

TEST(Keyrelay, TheChunkIsTaggedAsKeyrelayAndCarriesTheName)
{
    CYUF_Keyrelay source(nullptr);
    source.getNameParameter()->setValueFromText("Drums MIDI");
    void* data = nullptr;
    const int32_t size = source.getChunk(&data);
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    CYUF_Keyrelay target(nullptr);
    EXPECT_TRUE(target.setChunk(chunk.data(), int32_t(chunk.size())));
    EXPECT_STREQ(target.getChannel()->getName(), "Drums MIDI");
    // The chunk's first nine bytes are the tag.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data()), 9), "KEY_RELAY");
}

TEST(Keyrelay, SteadyStateProcessAllocatesNothing)
{
    CYUF_Keyrelay keyrelay(nullptr);
    keyrelay.setBlockSize(128);
    EventReader reader(keyrelay.getChannel());
    // The room is reserved before counting, so copying up to 64 events into the reader's vector
    // needs no growth during the measured blocks.
    reader.events.reserve(64);
    CompanionBlock block(128);
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i)
    {
        Tarsel::MidiEvent event = note(Tarsel::kMidiNoteOn, i, 1.0f);
        keyrelay.processMidiEvent(&event);
        // Each of the ten blocks gets one note-on at offset i, inside the 128 samples, so every
        // block has an event to publish.
        keyrelay.process(&block.block);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(reader.notifications, 10);
}
