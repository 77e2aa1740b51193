// Each trigger source on synthetic signals, seen in the band gain curves and the output.

#include "EffectRig.h"

#include "effect/SharedAudioChannel.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/SharedMidiChannel.h"
#include "effect/YUF_Transmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

namespace
{

// Display value of a gain curve: 1 - 2 x gain, so -1 is no ducking and 1 full ducking.
constexpr float kUnducked = -1.0f;
constexpr float kFullyDucked = 0.99999f;

// Restarts match when they agree to within one sample each.
void expectRestartsNear(const std::vector<size_t>& actual, const std::vector<size_t>& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << testing::PrintToString(actual);
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(double(actual[i]), double(expected[i]), 1.0) << "restart " << i;
}

// Records both band gain curves over a whole run.
struct CurveRecorder
{
    explicit CurveRecorder(EffectRig& rig, size_t length) : low(length), high(length)
    {
        rig.afterBlock = [this, &rig](size_t at, int32_t n)
        {
            int32_t count = 0;
            const float* l = rig.effect.getDisplayBuffer(2, &count).left;
            const float* h = rig.effect.getDisplayBuffer(3, &count).left;
            ASSERT_EQ(count, n);
            std::copy(l, l + n, low.begin() + long(at));
            std::copy(h, h + n, high.begin() + long(at));
        };
    }

    // The samples at which a curve arrives at full ducking: where the envelope restarts. From
    // rest it jumps there; during a duck the click crossfade glides there over the look-ahead,
    // arriving at most one sample earlier.
    static std::vector<size_t> restarts(const std::vector<float>& curve)
    {
        std::vector<size_t> at;
        for (size_t i = 1; i < curve.size(); ++i)
        {
            if (curve[i] >= kFullyDucked && curve[i - 1] < kFullyDucked)
                at.push_back(i);
        }
        return at;
    }

    std::vector<float> low;
    std::vector<float> high;
};

// The song position the effect derives from the transport the rig sends.
int64_t songPositionAt(const EffectRig& rig, int64_t samples)
{
    const double ppq = double(samples) * double(rig.tempo) / 60.0 / double(rig.rate);
    return int64_t(60.0 / double(rig.tempo) * ppq * double(rig.rate));
}

// An audio channel in the registry, as a Transmitter owns one.
struct AudioChannel
{
    AudioChannel()
        : channel(static_cast<CSharedAudioChannel*>(CSharedChannelRegistry::instance().create(kSharedChannelAudio)))
    {
        channel->prepare(4096);
    }
    ~AudioChannel() { CSharedChannelRegistry::instance().remove(channel); }

    // Publishes a block of silence with clicks at the given offsets from the given song position,
    // on a thread of its own as a Transmitter on another track would.
    void sendFromOtherThread(int64_t songPosition, int32_t n, std::vector<int32_t> clicks)
    {
        std::thread sender(
            [&]
            {
                Tarsel::StereoBuffer* block = channel->getBuffer();
                block->clear(0);
                for (int32_t c : clicks)
                    block->getLeft()[c] = 1.0f;
                channel->setTimeStamp(double(songPosition));
                channel->setSampleCount(n);
                channel->notify(kSharedChannelAudioBlock);
                channel->setSampleCount(0);
            });
        sender.join();
    }

    CSharedAudioChannel* channel;
};

Tarsel::MidiEvent noteEvent(uint8_t status, int32_t offset, uint8_t velocity)
{
    Tarsel::MidiEvent event;
    event.sampleOffset = offset;
    event.bytes[0] = status;
    event.bytes[1] = 60;
    event.bytes[2] = velocity;
    return event;
}

// Runs a Transmitter's block of n samples (left then right in kick) at the song position of the
// rig's next block, as the track before the effect's in the same cycle.
void processAlongside(CYUF_Transmitter& transmitter, const EffectRig& rig, std::vector<float>& kick, int32_t n)
{
    float* channels[2] = {kick.data(), kick.data() + n};
    std::vector<float> out(size_t(2 * n));
    float* outputs[2] = {out.data(), out.data() + n};
    Tarsel::ProcessBlock block;
    Tarsel::buildProcessBlock(&block, channels, 1, outputs, 1, n);
    block.transport.tempo = rig.tempo;
    block.transport.playing = 1;
    block.transport.ppqPosition = double(rig.position) * double(rig.tempo) / 60.0 / double(rig.rate);
    transmitter.process(&block);
}

} // namespace

TEST(YUF_GQO_Triggers, SideChainClickDucksBothBandsAfterTheLookAhead)
{
    struct Case
    {
        int32_t audioMode;
        int32_t blockSize;
        float clickFilter;
        int32_t lookAhead;
    };
    const Case cases[] = {
        {kAudioTriggerLevel, 512, 0.25f, 130},     {kAudioTriggerLevel, 64, 0.25f, 130},
        {kAudioTriggerTransient, 512, 0.25f, 130}, {kAudioTriggerTransient, 128, 1.0f, 505},
        {kAudioTriggerLevel, 32, 0.0f, 5},
    };
    constexpr size_t kClick = 1000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.audioMode << " block " << c.blockSize);
        EffectRig rig(c.blockSize);
        rig.set(kParamTriggerMode, kTriggerAudio);
        rig.set(kParamClickFilter, c.clickFilter);
        rig.effect.setAudioTriggerMode(c.audioMode);
        rig.effect.setAuxInput(true);
        ASSERT_EQ(rig.effect.getLookAhead(), c.lookAhead);
        StereoSignal main(4096, 0.5f);
        StereoSignal side(4096);
        side.left[kClick] = 1.0f;
        CurveRecorder curves(rig, main.size());
        const StereoSignal out = rig.run(main, &side);

        const size_t duckAt = kClick + size_t(c.lookAhead);
        EXPECT_EQ(CurveRecorder::restarts(curves.low), std::vector<size_t>{duckAt});
        EXPECT_EQ(CurveRecorder::restarts(curves.high), std::vector<size_t>{duckAt});
        EXPECT_EQ(curves.low[duckAt - 1], kUnducked);
        EXPECT_FLOAT_EQ(curves.low[duckAt], 1.0f);
        EXPECT_NEAR(out.left[duckAt - 1], 0.5f, 1e-4f);
        EXPECT_NEAR(out.right[duckAt + 1], 0.0f, 1e-4f);
    }
}

TEST(YUF_GQO_Triggers, SideChainEqualToTheMainInputTriggersNothing)
{
    EffectRig rig(256);
    rig.set(kParamTriggerMode, kTriggerAudio);
    rig.effect.setAudioTriggerMode(kAudioTriggerLevel);
    rig.effect.setAuxInput(true);
    StereoSignal main(4096);
    main.left[700] = 1.0f;
    CurveRecorder curves(rig, main.size());
    rig.run(main, &main);
    EXPECT_TRUE(CurveRecorder::restarts(curves.low).empty());
    // Without the AUX choice the side chain is not listened to at all.
    EffectRig other(256);
    other.set(kParamTriggerMode, kTriggerAudio);
    other.effect.setAudioTriggerMode(kAudioTriggerLevel);
    StereoSignal side(4096);
    side.left[700] = 1.0f;
    CurveRecorder otherCurves(other, main.size());
    other.run(StereoSignal(4096), &side);
    EXPECT_TRUE(CurveRecorder::restarts(otherCurves.low).empty());
}

TEST(YUF_GQO_Triggers, HostSyncFiresOnTheBeatGrid)
{
    // 120 BPM at 44.1 kHz: a beat is 22050 samples; song position 0 triggers at offset 1.
    EffectRig rig(512);
    ASSERT_EQ(rig.effect.getPropertyById(kParamTriggerMode)->getValue(), float(kTriggerHostSync));
    const int32_t d = rig.effect.getLookAhead();
    const StereoSignal main(22050 * 3 + 1000, 0.5f);
    CurveRecorder curves(rig, main.size());
    rig.run(main);
    const std::vector<size_t> expected = {size_t(1 + d), size_t(22050 + d), size_t(44100 + d), size_t(66150 + d)};
    expectRestartsNear(CurveRecorder::restarts(curves.low), expected);
    expectRestartsNear(CurveRecorder::restarts(curves.high), expected);
    EXPECT_EQ(CurveRecorder::restarts(curves.low)[0], size_t(1 + d));
}

TEST(YUF_GQO_Triggers, HostSyncGridFollowsTimeBaseAndShift)
{
    struct Case
    {
        float multiplier;
        float shift;
        std::vector<size_t> beats; // grid points before the look-ahead
    };
    // The time base halves the grid; TRIGGERSHIFT 0.5 moves it a quarter beat (5512 samples)
    // earlier.
    const Case cases[] = {
        {0.5f, 0.0f, {1, 11025, 22050, 33075}},
        {1.0f, 0.5f, {1, 22050 - 5512, 44100 - 5512}},
    };
    for (const Case& c : cases)
    {
        EffectRig rig(512);
        rig.effect.setTimeMultiplier(c.multiplier);
        rig.set(kParamTriggerShift, c.shift);
        const int32_t d = rig.effect.getLookAhead();
        const StereoSignal main(c.beats.back() + 4000, 0.5f);
        CurveRecorder curves(rig, main.size());
        rig.run(main);
        std::vector<size_t> expected;
        for (size_t beat : c.beats)
            expected.push_back(beat + size_t(d));
        SCOPED_TRACE(testing::Message() << c.multiplier << " " << c.shift);
        expectRestartsNear(CurveRecorder::restarts(curves.low), expected);
    }
}

TEST(YUF_GQO_Triggers, HostSyncStoppedNeverTriggersAndCancelsAPendingBeat)
{
    EffectRig rig(512);
    const StereoSignal main(22050 + 2048, 0.5f);
    CurveRecorder curves(rig, main.size());
    // Play until the next beat is scheduled but not reached, then stop.
    rig.beforeBlock = [&](size_t at, int32_t) { rig.playing = at < 20000; };
    rig.run(main);
    EXPECT_EQ(CurveRecorder::restarts(curves.low), std::vector<size_t>{size_t(1 + rig.effect.getLookAhead())});
}

TEST(YUF_GQO_Triggers, MidiNotesTriggerWithTheirVelocityOnlyInMidiMode)
{
    for (int32_t mode : {kTriggerMidi, kTriggerAudio})
    {
        EffectRig rig(512);
        rig.set(kParamTriggerMode, float(mode));
        const int32_t d = rig.effect.getLookAhead();
        const StereoSignal main(4096, 0.5f);
        CurveRecorder curves(rig, main.size());
        rig.beforeBlock = [&](size_t at, int32_t)
        {
            if (at != 1024)
                return;
            // As an adapter hands them over: raw bytes, normalised by the framework.
            std::vector<Tarsel::MidiEvent> events = {noteEvent(0x90, 100, 64), noteEvent(0x80, 300, 0)};
            rig.effect.processMidiEvents(events);
        };
        const StereoSignal out = rig.run(main);
        if (mode == kTriggerAudio)
        {
            EXPECT_TRUE(CurveRecorder::restarts(curves.low).empty());
            continue;
        }
        // From rest the curves jump at the restart, to half depth for this velocity.
        const size_t duckAt = 1024 + 100 + size_t(d);
        for (const std::vector<float>* curve : {&curves.low, &curves.high})
        {
            EXPECT_EQ((*curve)[duckAt - 1], kUnducked);
            EXPECT_GT((*curve)[duckAt], -0.1f);
        }
        // Velocity 64 ducks to about half the level.
        const float velocity = 64.0f / 127.0f;
        EXPECT_NEAR(curves.low[duckAt + 10], 1.0f - 2.0f * (1.0f - velocity), 1e-3f);
        EXPECT_NEAR(out.left[duckAt + 10], 0.5f * (1.0f - velocity), 1e-3f);
    }
}

TEST(YUF_GQO_Triggers, KeyrelayEventsPlayAtTheNextBlockAndOnlyTheLatestHandOver)
{
    auto* channel =
        static_cast<CSharedMidiChannel*>(CSharedChannelRegistry::instance().create(kSharedChannelMidi));
    {
        EffectRig rig(512);
        rig.set(kParamTriggerMode, kTriggerMidi);
        ASSERT_GE(rig.effect.connectKeyrelay(channel), 0);
        const int32_t d = rig.effect.getLookAhead();
        const StereoSignal main(4096, 0.5f);
        CurveRecorder curves(rig, main.size());
        rig.beforeBlock = [&](size_t at, int32_t)
        {
            if (at != 2048)
                return;
            // Offsets are song positions; two Keyrelay blocks arrive before the effect's next.
            const int32_t next = int32_t(songPositionAt(rig, rig.position));
            for (int32_t offset : {10, 50})
            {
                Tarsel::MidiEvent on = noteEvent(0x90, next + offset, 127);
                Tarsel::normalizeMidiEvents(&on, 1);
                channel->assignEvents({on});
                channel->notify(kSharedChannelMidiEvents);
            }
        };
        rig.run(main);
        EXPECT_EQ(CurveRecorder::restarts(curves.low), std::vector<size_t>{size_t(2048 + 50 + d)});
    }
    CSharedChannelRegistry::instance().remove(channel);
}

TEST(YUF_GQO_Triggers, TransmitterAudioOnAnotherThreadTriggersTheEffect)
{
    // A Transmitter on another track, processed on its own thread just before the effect's
    // block in each cycle, as hosts run tracks.
    CYUF_Transmitter transmitter(nullptr);
    transmitter.setSampleRate(44100.0f);
    transmitter.setBlockSize(256);
    EffectRig rig(256);
    rig.set(kParamTriggerMode, kTriggerAudio);
    rig.effect.setAudioTriggerMode(kAudioTriggerTransient);
    ASSERT_GE(rig.effect.connectTransmitter(transmitter.getChannel()), 0);
    EXPECT_EQ(rig.effect.getConnectedTransmitter(), transmitter.getChannel());
    const int32_t d = rig.effect.getLookAhead();
    const StereoSignal main(4096, 0.5f);
    CurveRecorder curves(rig, main.size());
    rig.beforeBlock = [&](size_t at, int32_t n)
    {
        std::vector<float> kick(size_t(2 * n), 0.0f);
        if (at == 1024)
            kick[77] = 1.0f;
        std::thread track([&] { processAlongside(transmitter, rig, kick, n); });
        track.join();
    };
    rig.run(main);
    EXPECT_EQ(CurveRecorder::restarts(curves.low), std::vector<size_t>{size_t(1024 + 77 + d)});
    EXPECT_EQ(CurveRecorder::restarts(curves.high), std::vector<size_t>{size_t(1024 + 77 + d)});
}

TEST(YUF_GQO_Triggers, TransmitterClicksFireAtTheirSampleFarIntoTheSong)
{
    // Song positions beyond what 32 bits hold (about 13.5 hours at 44.1 kHz) still place a
    // Transmitter's click at its sample, also when its block straddles where 32 bits would wrap.
    const int64_t clickAt = 1536 + 201;
    const int64_t starts[] = {(int64_t(1) << 31) - clickAt + 10, (int64_t(1) << 32) - clickAt + 10,
                              (int64_t(1) << 32) - 1536 - 100, int64_t(44100) * 3600 * 14,
                              (int64_t(1) << 40) + 12345};
    for (const int64_t start : starts)
    {
        SCOPED_TRACE(start);
        CYUF_Transmitter transmitter(nullptr);
        transmitter.setSampleRate(44100.0f);
        transmitter.setBlockSize(256);
        EffectRig rig(256);
        rig.position = start;
        rig.set(kParamTriggerMode, kTriggerAudio);
        rig.effect.setAudioTriggerMode(kAudioTriggerTransient);
        ASSERT_GE(rig.effect.connectTransmitter(transmitter.getChannel()), 0);
        const int32_t d = rig.effect.getLookAhead();
        const StereoSignal main(4096, 0.5f);
        CurveRecorder curves(rig, main.size());
        rig.beforeBlock = [&](size_t at, int32_t n)
        {
            std::vector<float> kick(size_t(2 * n), 0.0f);
            if (at == 1536)
                kick[201] = 1.0f;
            processAlongside(transmitter, rig, kick, n);
        };
        rig.run(main);
        EXPECT_EQ(CurveRecorder::restarts(curves.low), std::vector<size_t>{size_t(clickAt + d)});
        EXPECT_EQ(CurveRecorder::restarts(curves.high), std::vector<size_t>{size_t(clickAt + d)});
    }
}

TEST(YUF_GQO_Triggers, LatePositionsFireOnceAtTheBlockStartWithinTwoBlocks)
{
    struct Case
    {
        int32_t behind;
        bool fires;
    };
    // Block size 256: up to 512 samples late still fires, at offset 0, and only once.
    const Case cases[] = {{300, true}, {512, true}, {600, false}};
    for (const Case& c : cases)
    {
        AudioChannel transmitter;
        EffectRig rig(256);
        rig.set(kParamTriggerMode, kTriggerAudio);
        rig.effect.setAudioTriggerMode(kAudioTriggerTransient);
        rig.effect.connectTransmitter(transmitter.channel);
        const int32_t d = rig.effect.getLookAhead();
        const StereoSignal main(8192, 0.5f);
        CurveRecorder curves(rig, main.size());
        rig.beforeBlock = [&](size_t at, int32_t)
        {
            if (at == 2048)
                transmitter.sendFromOtherThread(songPositionAt(rig, rig.position) - c.behind, 256, {0});
        };
        rig.run(main);
        const std::vector<size_t> expected =
            c.fires ? std::vector<size_t>{size_t(2048 + d)} : std::vector<size_t>{};
        EXPECT_EQ(CurveRecorder::restarts(curves.low), expected) << c.behind;
    }
}

TEST(YUF_GQO_Triggers, LevelLockOutSpansBlocks)
{
    // Lock time 1000 samples (50 ms at 20 kHz). A trigger at sample 100 of a 512-sample block
    // locks out the rest of that block and the next (lock-out end 1100, then 588), and the block
    // after may fire again (76).
    AudioChannel transmitter;
    EffectRig rig(512, 20000.0f);
    rig.set(kParamTriggerMode, kTriggerAudio);
    rig.set(kParamLockTime, 50.0f);
    rig.effect.setAudioTriggerMode(kAudioTriggerLevel);
    rig.effect.connectTransmitter(transmitter.channel);
    const int32_t d = rig.effect.getLookAhead();
    const StereoSignal main(512 * 8, 0.5f);
    CurveRecorder curves(rig, main.size());
    rig.beforeBlock = [&](size_t at, int32_t n)
    {
        const int64_t p = songPositionAt(rig, rig.position);
        if (at == 512)
            transmitter.sendFromOtherThread(p, n, {100, 200}); // 200 falls in the detector's lock time
        if (at == 1024)
            transmitter.sendFromOtherThread(p, n, {300});
        if (at == 1536)
            transmitter.sendFromOtherThread(p, n, {10});
    };
    rig.run(main);
    expectRestartsNear(CurveRecorder::restarts(curves.low), {size_t(512 + 100 + d), size_t(1536 + 10 + d)});
}

TEST(YUF_GQO_Triggers, ReconnectsByNameWhenTheChannelReturns)
{
    CSharedChannelRegistry& registry = CSharedChannelRegistry::instance();
    auto* first = static_cast<CSharedAudioChannel*>(registry.create(kSharedChannelAudio));
    first->setName("Drums bus");
    EffectRig rig(256);
    rig.set(kParamTriggerMode, kTriggerAudio);
    rig.effect.connectTransmitter(first);
    char name[CYUF_GQO::kChannelNameSize];
    rig.effect.getTransmitterName(name);
    EXPECT_STREQ(name, "Drums bus");

    // Removing the channel disconnects; the name stays and a channel taking it is found again.
    registry.remove(first);
    EXPECT_EQ(rig.effect.getConnectedTransmitter(), nullptr);
    auto* second = static_cast<CSharedAudioChannel*>(registry.create(kSharedChannelAudio));
    second->setName("Drums bus");
    rig.run(StereoSignal(256));
    EXPECT_EQ(rig.effect.getConnectedTransmitter(), second);

    // A rename of the connected channel is followed.
    second->setName("Kick");
    rig.effect.getTransmitterName(name);
    EXPECT_STREQ(name, "Kick");

    // A MIDI channel is never taken as the Transmitter.
    auto* midi = registry.create(kSharedChannelMidi);
    EXPECT_EQ(rig.effect.connectTransmitter(midi), -1);
    EXPECT_EQ(rig.effect.getConnectedTransmitter(), nullptr);
    registry.remove(midi);
    registry.remove(second);
}

// One of the effect's two listened channels, as a test reaches it.
struct ListenedSlot
{
    const char* what;
    int32_t type;
    int32_t (CYUF_GQO::*connect)(CSharedChannel*);
    CSharedChannel* (CYUF_GQO::*connected)() const;
    void (CYUF_GQO::*name)(char*) const;
};

// The effect looks for its channels again only after the registry or its own connection has
// changed; every such change still counts from the effect's next block.
TEST(YUF_GQO_Triggers, ChannelsMadeRenamedAndRemovedBetweenBlocksCountFromTheNextBlock)
{
    CSharedChannelRegistry& registry = CSharedChannelRegistry::instance();
    const ListenedSlot slots[] = {
        {"Transmitter", kSharedChannelAudio, &CYUF_GQO::connectTransmitter, &CYUF_GQO::getConnectedTransmitter,
         &CYUF_GQO::getTransmitterName},
        {"Keyrelay", kSharedChannelMidi, &CYUF_GQO::connectKeyrelay, &CYUF_GQO::getConnectedKeyrelay,
         &CYUF_GQO::getKeyrelayName}};
    for (const int32_t mode : {kTriggerAudio, kTriggerMidi})
    {
        for (const ListenedSlot& slot : slots)
        {
            SCOPED_TRACE(std::string(slot.what) + (mode == kTriggerAudio ? " in Audio mode" : " in MIDI mode"));
            ASSERT_EQ(registry.getCount(), 0) << "the first channel made must carry the default name";
            EffectRig rig(128);
            rig.set(kParamTriggerMode, float(mode));
            auto connected = [&] { return (rig.effect.*slot.connected)(); };
            auto storedName = [&]
            {
                char name[CYUF_GQO::kChannelNameSize];
                (rig.effect.*slot.name)(name);
                return std::string(name);
            };
            auto block = [&] { rig.run(StereoSignal(128)); };
            block();
            block();
            EXPECT_EQ(connected(), nullptr);

            // Made after the effect has looked for its default name in vain.
            CSharedChannel* first = registry.create(slot.type);
            ASSERT_EQ(storedName(), first->getName());
            block();
            EXPECT_EQ(connected(), first);

            // Renamed away from the stored name while connected: followed.
            first->setName("Drums");
            block();
            EXPECT_EQ(connected(), first);
            EXPECT_EQ(storedName(), "Drums");

            // Left on the user-interface thread: the stored name finds it again.
            EXPECT_EQ((rig.effect.*slot.connect)(nullptr), -1);
            EXPECT_EQ(connected(), nullptr);
            block();
            EXPECT_EQ(connected(), first);

            // Removed: dropped, and another channel under another name is not taken instead.
            CSharedChannel* second = registry.create(slot.type);
            registry.remove(first);
            EXPECT_EQ(connected(), nullptr);
            block();
            EXPECT_EQ(connected(), nullptr);

            // Renamed to the stored name: taken.
            second->setName("Drums");
            block();
            EXPECT_EQ(connected(), second);

            // A channel ahead of the connected one leaves the list, so its index no longer holds
            // it: the name finds the first channel carrying it, here an earlier duplicate.
            CSharedChannel* third = registry.create(slot.type);
            CSharedChannel* fourth = registry.create(slot.type);
            (rig.effect.*slot.connect)(fourth);
            third->setName(fourth->getName()); // past the uniqueness step, as when marks run out
            block();
            EXPECT_EQ(connected(), fourth);
            registry.remove(second);
            block();
            EXPECT_EQ(connected(), third);

            registry.remove(third);
            EXPECT_EQ(connected(), nullptr);
            registry.remove(fourth);
            block();
            EXPECT_EQ(connected(), nullptr);
        }
    }
}

// Told of a removal, it frees the slot before its own and has the effect connect to the channel
// being removed: the effect's listener lands where the removal pass has already been, as when a
// connect on one thread meets a removal on another.
class ConnectDuringRemoval : public CSharedChannelEventListener
{
public:
    ConnectDuringRemoval(CSharedChannelEventListener& earlier, CYUF_GQO& effect)
        : earlier(earlier), effect(effect)
    {
    }
    void channelEvent(int32_t) override {}
    void channelRemoved(CSharedChannel* channel) override
    {
        channel->removeListener(&earlier);
        index = effect.connectTransmitter(channel);
    }
    int32_t index = 0;

private:
    CSharedChannelEventListener& earlier;
    CYUF_GQO& effect;
};

class IgnoringListener : public CSharedChannelEventListener
{
public:
    void channelEvent(int32_t) override {}
    void channelRemoved(CSharedChannel*) override {}
};

TEST(YUF_GQO_Triggers, AChannelConnectedWhileItIsBeingRemovedIsNotKept)
{
    CSharedChannelRegistry& registry = CSharedChannelRegistry::instance();
    CSharedChannel* channel = registry.create(kSharedChannelAudio);
    EffectRig rig(256);
    IgnoringListener earlier;
    ConnectDuringRemoval connector(earlier, rig.effect);
    channel->addListener(&earlier);
    channel->addListener(&connector);

    registry.remove(channel);
    CSharedChannelRegistry::collectRetired();
    EXPECT_EQ(connector.index, -1);
    EXPECT_EQ(rig.effect.getConnectedTransmitter(), nullptr) << "the effect would keep a deleted channel";
    // A block and a rename of another channel reach nothing of the removed one.
    CSharedChannel* other = registry.create(kSharedChannelMidi);
    rig.effect.connectKeyrelay(other);
    other->setName("Keys");
    rig.run(StereoSignal(256));
    EXPECT_EQ(rig.effect.getConnectedTransmitter(), nullptr);
    registry.remove(other);
}

TEST(YUF_GQO_Triggers, OnlyLevelDetectionKeepsTheLockOut)
{
    // Two side-chain clicks 200 ms apart with LOCKTIME 400 ms: levels fire once, transients
    // (which have no lock-out of their own beyond the detector's) twice.
    struct Case
    {
        int32_t audioMode;
        size_t restarts;
    };
    for (const Case& c : {Case{kAudioTriggerLevel, 1}, Case{kAudioTriggerTransient, 2}})
    {
        EffectRig rig(256);
        rig.set(kParamTriggerMode, kTriggerAudio);
        rig.set(kParamLockTime, 400.0f);
        rig.set(kParamStrength, 0.5f); // half depth, so that a retrigger shows as a new start
        rig.set(kParamStrengthHi, 0.5f);
        rig.effect.setAudioTriggerMode(c.audioMode);
        rig.effect.setAuxInput(true);
        StereoSignal side(22050);
        side.left[1000] = 1.0f;
        side.left[1000 + 8820] = 1.0f;
        CurveRecorder curves(rig, side.size());
        rig.run(StereoSignal(side.size(), 0.5f), &side);
        size_t starts = 0;
        for (size_t i = 1; i < curves.low.size(); ++i)
            starts += curves.low[i] >= -0.0001f && curves.low[i - 1] < -0.0001f ? 1 : 0;
        EXPECT_EQ(starts, c.restarts) << c.audioMode;
    }
}
