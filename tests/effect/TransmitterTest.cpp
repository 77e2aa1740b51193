/*
 * Tests CYUF_Transmitter. It delays its input by two block sizes and reports that delay to the
 * host as latency. It publishes each input block, with a song position in samples, on a shared
 * audio channel. It keeps a channel name that travels in chunks. BlockReader stands in for a
 * listening effect and NameField for the editor's name field, and impulseResponse drives process
 * block by block, recording the absolute output positions that are not silent.
 */
#include "CompanionBlock.h"
#include "dsp/AllocationCounter.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_Transmitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Keeps every value the transmitter announces through setLatency, so a test can check both the
// latest latency and how many times it was announced.
class LatencyRecorder : public Tarsel::TarselCallback
{
public:
    int32_t setLatency(int32_t samples) override
    {
        latencies.push_back(samples);
        return 1;
    }
    std::vector<int32_t> latencies;
};

// Stands where a listening effect would: reads each published block during the notification.
class BlockReader : public CSharedChannelEventListener
{
public:
    explicit BlockReader(CSharedAudioChannel* channel) : channel(channel)
    {
        // Reserving 64 entries keeps channelEvent's push_backs from allocating for the first 64
        // notifications, which the allocation test relies on. lastBlock is not reserved and grows
        // on its first assign.
        codes.reserve(64);
        counts.reserve(64);
        stamps.reserve(64);
        channel->addListener(this);
    }
    ~BlockReader()
    {
        // channelRemoved nulls the pointer when the transmitter goes first, and the registry check
        // skips a channel that is no longer registered, so removeListener only reaches a live
        // channel.
        if (channel && CSharedChannelRegistry::instance().contains(channel))
            channel->removeListener(this);
    }

    void channelEvent(int32_t code) override
    {
        codes.push_back(code);
        // Only audio-block notifications have a sample count, stamp and buffer worth reading.
        // Other codes, such as a name change, are only recorded in codes.
        if (code != kSharedChannelAudioBlock)
            return;
        // The count must be read during the notification, because another test checks that
        // getSampleCount answers 0 outside one.
        const int32_t count = channel->getSampleCount();
        counts.push_back(count);
        stamps.push_back(channel->getTimeStamp());
        const float* left = channel->getBuffer()->getLeft();
        // Copies exactly count left-channel samples, so lastBlock's length equals the published
        // block length.
        lastBlock.assign(left, left + count);
    }
    void channelRemoved(CSharedChannel* removed) override
    {
        if (removed == channel)
            channel = nullptr;
        // Counts every removal notification, whichever channel it names.
        ++removals;
    }

    CSharedAudioChannel* channel;
    std::vector<int32_t> codes;
    std::vector<int32_t> counts;
    std::vector<double> stamps;
    std::vector<float> lastBlock;
    int removals = 0;
};

// Stands where the editor's name field would: reads the name text when told.
class NameField : public Tarsel::ParameterChangeListener
{
public:
    void parameterChanged(Tarsel::ParameterProperty* parameter) override
    {
        // The displayed name is read as the parameter's user data, taken as a C string at
        // notification time.
        shown = static_cast<const char*>(parameter->getUserData());
    }
    std::string shown;
};

// Runs `blocks` blocks of n samples with an impulse at absolute input sample `at`; answers the
// absolute output positions that are not silent.
std::vector<int64_t> impulseResponse(CYUF_Transmitter& transmitter, int32_t n, int blocks, int64_t at)
{
    std::vector<int64_t> heard;
    for (int b = 0; b < blocks; ++b)
    {
        CompanionBlock block(n);
        const int64_t start = int64_t(b) * n;
        // Only the block that contains `at` gets the impulse, on both channels. A negative `at`,
        // such as -1, falls in no block and gives all-silent input.
        if (at >= start && at < start + n)
            block.inLeft[size_t(at - start)] = block.inRight[size_t(at - start)] = 1.0f;
        transmitter.process(&block.block);
        for (int32_t i = 0; i < n; ++i)
        {
            // Example: with n 256 and the impulse at 0, a non-silent sample at index 0 of block 2
            // is recorded as absolute position 512.
            if (block.outLeft[size_t(i)] != 0.0f || block.outRight[size_t(i)] != 0.0f)
                heard.push_back(start + i);
        }
    }
    return heard;
}

} // namespace

TEST(Transmitter, OutputIsTheInputTwoBlockSizesLaterAndThatIsTheLatency)
{
    LatencyRecorder host;
    CYUF_Transmitter transmitter(&host);
    transmitter.setSampleRate(44100.0f);
    transmitter.setBlockSize(256);
    // 512 is two block sizes of 256, reported once to the host.
    EXPECT_EQ(transmitter.getLatency(), 512);
    EXPECT_EQ(host.latencies, std::vector<int32_t>{512});
    EXPECT_EQ(impulseResponse(transmitter, 256, 4, 0), std::vector<int64_t>{512})
        << "the first 512 samples are silent and the impulse comes out 512 later";
}

TEST(Transmitter, ShorterAndLongerBlocksKeepTheDelayAndPublishTheirLength)
{
    struct Case
    {
        int32_t blockLength;
        int blocks;
        int64_t impulseAt;
    };
    // Blocks of 100 put the impulse at index 30 of block 1, and blocks of 700 put it at index 650
    // of block 0. Either way it must come out 512 later, two configured block sizes, whatever
    // length the host actually passes.
    for (const Case& c : {Case{100, 8, 130}, Case{700, 3, 650}})
    {
        CYUF_Transmitter transmitter(nullptr);
        transmitter.setBlockSize(256);
        BlockReader reader(transmitter.getChannel());
        EXPECT_EQ(impulseResponse(transmitter, c.blockLength, c.blocks, c.impulseAt),
                  std::vector<int64_t>{c.impulseAt + 512})
            << "blocks of " << c.blockLength;
        ASSERT_FALSE(reader.counts.empty());
        EXPECT_EQ(reader.counts.back(), c.blockLength);
        EXPECT_EQ(transmitter.getChannel()->getSampleCount(), 0) << "0 outside a notification";
    }
}

TEST(Transmitter, PublishesTheInputBlockAndTheSongPositionInSamples)
{
    struct Case
    {
        float tempo;
        double ppq;
        double samplePosition;
        double stamp;
    };
    // The stamp is ppq × 60 / tempo × sample rate. For example, 2 beats at 120 bpm is 1 s, or
    // 44100 samples. 0.00001 beats gives 0.2205 samples, cut to 0. 1e6 beats gives 2.205e10
    // samples, beyond int32. Tempo 0 falls back to the host's samplePosition.
    const Case cases[] = {
        {120.0f, 2.0, 0.0, 44100.0},        {120.0f, 0.00001, 0.0, 0.0}, // 0.2205 samples: truncated
        {120.0f, -0.00001, 0.0, 0.0},                                    // toward zero
        {120.0f, 1000000.0, 0.0, 2.205e10},                              // beyond 32 bits
        {0.0f, 5.0, 1234.0, 1234.0}, // no tempo: the host's sample position
    };
    for (const Case& c : cases)
    {
        CYUF_Transmitter transmitter(nullptr);
        transmitter.setSampleRate(44100.0f);
        transmitter.setBlockSize(64);
        BlockReader reader(transmitter.getChannel());
        CompanionBlock block(64);
        for (size_t i = 0; i < 64; ++i)
            block.inLeft[i] = float(i) * 0.01f;
        block.block.transport.tempo = c.tempo;
        block.block.transport.ppqPosition = c.ppq;
        block.block.transport.samplePosition = c.samplePosition;
        transmitter.process(&block.block);
        ASSERT_EQ(reader.stamps.size(), 1u);
        EXPECT_DOUBLE_EQ(reader.stamps[0], c.stamp) << "tempo " << c.tempo << " ppq " << c.ppq;
        // The published left block must equal the 64 ramp input values, so the channel carries the
        // input rather than the delayed output.
        EXPECT_EQ(reader.lastBlock, block.inLeft);
    }
}

TEST(Transmitter, BypassPublishesNothingAndLeavesTheOutputs)
{
    CYUF_Transmitter transmitter(nullptr);
    transmitter.setBlockSize(32);
    BlockReader reader(transmitter.getChannel());
    transmitter.setBypass(true);
    // Cleared after setBypass, so only what process does while bypassed is checked.
    reader.codes.clear();
    CompanionBlock block(32);
    block.inLeft.assign(32, 0.5f);
    transmitter.process(&block.block);
    EXPECT_TRUE(reader.codes.empty());
    // The outputs still hold 7.0f, the value they had before process, rather than the 0.5 input,
    // so a bypassed process writes no output.
    EXPECT_EQ(block.outLeft, std::vector<float>(32, 7.0f));
}

namespace
{

// A Transmitter of blocks of 16 that has published one loud block, and a reader of its channel.
struct AfterALoudBlock
{
    // Members are built in declaration order, so transmitter exists before reader takes its
    // channel here. The block size is set only afterwards, in the body.
    AfterALoudBlock() : reader(transmitter.getChannel())
    {
        transmitter.setBlockSize(16);
        CompanionBlock loud(16);
        loud.inLeft.assign(16, 1.0f);
        transmitter.process(&loud.block);
    }
    CYUF_Transmitter transmitter{nullptr};
    BlockReader reader;
};

} // namespace

TEST(Transmitter, ResetAndBypassPublishAnEmptyBlockAndSilenceTheDelay)
{
    AfterALoudBlock played;
    played.transmitter.suspend(); // the host stops processing
    played.transmitter.reset();
    played.transmitter.setBypass(false);
    // The 16 comes from the loud block. Each 0 is an empty block published by a reset step, and
    // there are only two for the three calls.
    EXPECT_EQ(played.reader.counts, (std::vector<int32_t>{16, 0, 0}));
    // With the impulse at -1 no input sounds, so an empty response shows that the loud samples
    // still in the two-block delay were cleared.
    EXPECT_TRUE(impulseResponse(played.transmitter, 16, 3, -1).empty()) << "the delay ring was silenced";
}

// A host switches the bypass on its user-interface thread while the Transmitter processes: the
// delay ring and the channel stay the audio thread's, which resets them at its next block start.
TEST(Transmitter, AResetWhileProcessingWaitsForTheNextBlock)
{
    AfterALoudBlock played;
    // A setBypass on another thread publishes nothing there, so counts stay {16} until the audio
    // thread's next process.
    std::thread([&played] { played.transmitter.setBypass(false); }).join();
    EXPECT_EQ(played.reader.counts, (std::vector<int32_t>{16}));
    EXPECT_TRUE(impulseResponse(played.transmitter, 16, 3, -1).empty()) << "the delay ring was silenced";
    // The first of the three blocks publishes the pending empty block before its own 16 samples,
    // giving 16, 0, 16, 16, 16.
    EXPECT_EQ(played.reader.counts, (std::vector<int32_t>{16, 0, 16, 16, 16})) << "the empty block comes first";
}

TEST(Transmitter, PeaksAreThoseOfTheLastOutputBlock)
{
    CYUF_Transmitter transmitter(nullptr);
    transmitter.setBlockSize(4);
    for (float value : {0.9f, -0.25f, 0.0f})
    {
        CompanionBlock block(4);
        block.inLeft.assign(4, value);
        block.inRight.assign(4, -value * 0.5f);
        transmitter.process(&block.block);
    }
    // Starting at -1 shows that getPeaks overwrote both values.
    float left = -1.0f, right = -1.0f;
    transmitter.getPeaks(&left, &right);
    // With an 8-sample delay and 4-sample blocks, the third block's output is the first block's
    // input: left 0.9 and right -0.45. The right peak is expected as its magnitude, 0.45.
    EXPECT_FLOAT_EQ(left, 0.9f) << "the 0.9 block comes out two blocks later";
    EXPECT_FLOAT_EQ(right, 0.45f);
}

TEST(Transmitter, WithoutABlockSizeOrInputItPassesThroughOrStaysSilent)
{
    CYUF_Transmitter transmitter(nullptr);
    CompanionBlock block(8);
    block.inLeft.assign(8, 0.5f);
    transmitter.process(&block.block);
    // Before any setBlockSize the delay is zero, so the output equals the input.
    EXPECT_EQ(block.outLeft, std::vector<float>(8, 0.5f)) << "no delay before a block size";

    transmitter.setBlockSize(8);
    BlockReader reader(transmitter.getChannel());
    // With no input, both the published block and the output are zero.
    CompanionBlock noInput(8, 0);
    transmitter.process(&noInput.block);
    EXPECT_EQ(reader.lastBlock, std::vector<float>(8, 0.0f));
    EXPECT_EQ(noInput.outLeft, std::vector<float>(8, 0.0f));
}

TEST(Transmitter, ATypedNameTakenByAnotherChannelGainsAMarkThatTheFieldShows)
{
    CYUF_Transmitter first(nullptr);
    CYUF_Transmitter second(nullptr);
    NameField field;
    second.getNameParameter()->addListener(&field, false);
    BlockReader reader(second.getChannel());
    // Typing the first channel's name on the second appends "#", and the field is told the marked
    // name.
    second.getNameParameter()->setValueFromText(first.getChannel()->getName());
    const std::string expected = std::string(first.getChannel()->getName()) + "#";
    EXPECT_EQ(second.getChannel()->getName(), expected);
    EXPECT_EQ(field.shown, expected);
    // Exactly one name-change notification arrives, and no audio block.
    EXPECT_EQ(reader.codes, std::vector<int32_t>{kSharedChannelNameChanged});

    reader.codes.clear();
    second.getNameParameter()->setValueFromText(expected.c_str());
    // Setting the already-marked name again sends no notification.
    EXPECT_TRUE(reader.codes.empty()) << "the same name changes nothing";
}

TEST(Transmitter, TheChunkCarriesTheNameAndRestoresItUnchanged)
{
    CYUF_Transmitter source(nullptr);
    source.getNameParameter()->setValueFromText("Kick");
    void* data = nullptr;
    const int32_t size = source.getChunk(&data);
    ASSERT_GT(size, 0);
    // The chunk bytes are copied into a vector before the target transmitter is made.
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    CYUF_Transmitter target(nullptr);
    NameField field;
    target.getNameParameter()->addListener(&field, false);
    EXPECT_TRUE(target.setChunk(chunk.data(), int32_t(chunk.size())));
    // A name restored from a chunk is kept even though source already uses it, unlike a typed
    // name, which gains "#".
    EXPECT_STREQ(target.getChannel()->getName(), "Kick") << "a duplicate name is kept as stored";
    EXPECT_STREQ(source.getChannel()->getName(), "Kick");
    EXPECT_EQ(field.shown, "Kick");
}

TEST(Transmitter, ChunksWithoutANameOrOfAnotherKindChangeNothing)
{
    CYUF_Transmitter transmitter(nullptr);
    const std::string before = transmitter.getChannel()->getName();

    Tarsel::CChunkStore withoutName;
    withoutName.setTag("TRANSMITTER");
    withoutName.addText("OTHER", "x");
    void* data = nullptr;
    int32_t size = withoutName.build(&data);
    // The chunk has the TRANSMITTER tag but no CHANNELNAME record, so setChunk refuses it.
    EXPECT_FALSE(transmitter.setChunk(data, size));

    Tarsel::CChunkStore keyrelay;
    keyrelay.setTag("KEY_RELAY");
    keyrelay.addText("CHANNELNAME", "Wrong");
    size = keyrelay.build(&data);
    // The chunk has a CHANNELNAME record but the KEY_RELAY tag, so setChunk refuses it too.
    EXPECT_FALSE(transmitter.setChunk(data, size));

    // A name record behind a payload that no longer inflates.
    Tarsel::CChunkStore named;
    named.setTag("TRANSMITTER");
    named.addText("CHANNELNAME", std::string(200, 'n'));
    size = named.build(&data);
    std::vector<uint8_t> damaged(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // Flipping one byte near the end spoils the packed payload, so the name record can no longer
    // be read.
    damaged[size_t(size) - 5] ^= 0x5A;
    EXPECT_FALSE(transmitter.setChunk(damaged.data(), size));

    const char garbage[] = "not a chunk at all, just some bytes of text";
    EXPECT_FALSE(transmitter.setChunk(garbage, int32_t(sizeof(garbage))));
    // Null data with a nonzero size is refused as well.
    EXPECT_FALSE(transmitter.setChunk(nullptr, 100));
    // After every refused chunk, the name is still the original one.
    EXPECT_EQ(transmitter.getChannel()->getName(), before);
}

TEST(Transmitter, AStoredNameLongerThanTheNameTextIsCutAtACharacterBoundary)
{
    CYUF_Transmitter transmitter(nullptr);
    std::string longName(254, 'a');
    longName += "\xC3\xA9\xC3\xA9"; // two two-byte characters: the first straddles byte 255
    Tarsel::CChunkStore store;
    store.setTag("TRANSMITTER");
    store.addText("CHANNELNAME", longName);
    void* data = nullptr;
    const int32_t size = store.build(&data);
    transmitter.setChunk(data, size);
    // A byte cut would leave the first é's lead byte on its own. The expected name drops that
    // whole character, leaving exactly 254 'a's.
    EXPECT_EQ(std::string(transmitter.getChannel()->getName()), std::string(254, 'a'));
}

TEST(Transmitter, DestructionRemovesTheChannelAndTellsItsListeners)
{
    auto transmitter = std::make_unique<CYUF_Transmitter>(nullptr);
    CSharedAudioChannel* channel = transmitter->getChannel();
    EXPECT_TRUE(CSharedChannelRegistry::instance().contains(channel));
    BlockReader reader(channel);
    // Destroys the transmitter while the reader lives. The reader receives one removal, and its
    // destructor later finds channel null.
    transmitter.reset();
    EXPECT_EQ(reader.removals, 1);
    EXPECT_FALSE(CSharedChannelRegistry::instance().contains(channel));
}

TEST(Transmitter, SteadyStateProcessAllocatesNothing)
{
    CYUF_Transmitter transmitter(nullptr);
    transmitter.setBlockSize(128);
    BlockReader reader(transmitter.getChannel());
    CompanionBlock block(128);
    // After this call lastBlock holds 128 floats, and the 11 pushes in total stay within the 64
    // reserved entries.
    transmitter.process(&block.block); // the reader's block copy grows once
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i)
        transmitter.process(&block.block);
    // The counter counts allocations made since it was constructed, so this covers only the ten
    // later process calls.
    EXPECT_EQ(counter.count(), 0u);
}
