// Instances created and destroyed, channels renamed and connected, the parameters of processing
// effects swept, and states, programs and bypass switches loaded, on one thread, while other
// instances process on threads of their own, as in a host with several tracks. Run plainly,
// under the address sanitizer and (make test-thread) under ThreadSanitizer, which must report
// nothing.
//
// Nothing here depends on how the threads happen to be scheduled: after every round of changes
// the user-interface thread waits until each track has finished another block, so the tracks
// keep processing through all the changes however loaded the machine is.

#include "common/TrackProgress.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_Companion.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_Keyrelay.h"
#include "effect/YUF_Transmitter.h"
#include "framework/ByteOrder.h"
#include "framework/PluginFactory.h"
#include "framework/ProcessBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int32_t kBlock = 128;
constexpr float kRate = 44100.0f;
constexpr int kRounds = 150;
// Only a track that is stuck (a deadlock) goes this long without finishing a block.
constexpr std::chrono::seconds kStuckAfter{60};

int32_t code(const char (&text)[5])
{
    return int32_t(Tarsel::fourCharCode(text));
}

std::unique_ptr<Tarsel::TarselOS> makePlugin(const char (&pluginCode)[5])
{
    std::unique_ptr<Tarsel::TarselOS> plugin(createTarselInstance(nullptr, code(pluginCode)));
    plugin->setSampleRate(kRate);
    plugin->setBlockSize(kBlock);
    return plugin;
}

// One track: a plug-in processing a click every few blocks on its own thread until stopped. The
// host tempo changes now and then, so that the effect's audio thread applies tempo changes too.
class Track
{
public:
    explicit Track(std::unique_ptr<Tarsel::TarselOS> plugin) : plugin(std::move(plugin))
    {
        for (auto& channel : channels)
            channel.assign(kBlock, 0.0f);
        events.reserve(8);
    }

    void start(std::atomic<bool>& stop)
    {
        thread = std::thread([this, &stop] { run(stop); });
    }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
    Tarsel::TarselOS* get() { return plugin.get(); }
    int64_t blocks() const { return done.load(); }
    bool renderedNonFinite() const { return nonFinite.load(); }

    // One block on the calling thread.
    void processOnce(int64_t index)
    {
        const bool click = index % 8 == 0;
        for (int c = 0; c < 4; ++c)
            channels[size_t(c)][0] = click ? 0.9f : 0.0f;
        if (click)
        {
            events.clear();
            Tarsel::MidiEvent note;
            note.bytes[0] = 0x90;
            note.bytes[1] = 36;
            note.bytes[2] = 100;
            note.sampleOffset = 3;
            events.push_back(note);
            plugin->processMidiEvents(events);
        }
        float* inputs[] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
        float* outputs[] = {channels[4].data(), channels[5].data()};
        Tarsel::ProcessBlock block;
        Tarsel::buildProcessBlock(&block, inputs, 2, outputs, 1, kBlock);
        block.transport.tempo = (index / 32) % 2 ? 126.0f : 120.0f;
        block.transport.playing = 1;
        block.transport.samplePosition = double(index * kBlock);
        block.transport.ppqPosition = double(index * kBlock) / (kRate * 60.0 / double(block.transport.tempo));
        plugin->process(&block);
        for (int c = 4; c < 6; ++c)
        {
            for (float sample : channels[c])
            {
                if (!std::isfinite(sample))
                    nonFinite.store(true);
            }
        }
    }

private:
    void run(std::atomic<bool>& stop)
    {
        for (int64_t index = 0; !stop.load(); ++index)
        {
            processOnce(index);
            done.store(index + 1);
        }
    }

    std::unique_ptr<Tarsel::TarselOS> plugin;
    std::vector<float> channels[6];
    std::vector<Tarsel::MidiEvent> events;
    std::thread thread;
    std::atomic<int64_t> done{0};
    std::atomic<bool> nonFinite{false};
};

// Starts every track on its thread and, however the test ends, stops and joins them.
class PlayingTracks
{
public:
    explicit PlayingTracks(std::vector<std::unique_ptr<Track>>& tracks) : tracks(tracks)
    {
        for (auto& track : tracks)
            track->start(stop);
    }
    ~PlayingTracks() { stopAndJoin(); }
    void stopAndJoin()
    {
        stop = true;
        for (auto& track : tracks)
            track->join();
    }

private:
    std::vector<std::unique_ptr<Track>>& tracks;
    std::atomic<bool> stop{false};
};

CYUF_GQO* effectOf(Track& track)
{
    return dynamic_cast<CYUF_GQO*>(track.get());
}

void setParameter(Tarsel::TarselOS* plugin, const char* identifier, float value)
{
    if (Tarsel::ParameterProperty* property = plugin->getPropertyByName(identifier))
        property->setValue(value);
}

void rename(Tarsel::TarselOS* companion, const std::string& name)
{
    if (auto* named = dynamic_cast<CYUF_Companion*>(companion))
        named->getNameParameter()->setValueFromText(name.c_str());
}

CSharedChannel* channelOf(Tarsel::TarselOS* companion)
{
    if (auto* transmitter = dynamic_cast<CYUF_Transmitter*>(companion))
        return transmitter->getChannel();
    auto* keyrelay = dynamic_cast<CYUF_Keyrelay*>(companion);
    return keyrelay != nullptr ? keyrelay->getChannel() : nullptr;
}

// Waits until every effect has finished two more blocks and listens to the channels given.
// Meanwhile it reads the effects' channel names again and again, as an open editor does, so that
// some of their looks for a channel meet a name being read and are cut short.
bool waitUntilListening(const std::vector<std::unique_ptr<Track>>& tracks, CSharedChannel* transmitter,
                        CSharedChannel* keyrelay)
{
    std::vector<int64_t> before;
    for (const auto& track : tracks)
        before.push_back(track->blocks());
    return waitUntilEveryTrack(
        tracks.size(),
        [&](size_t i)
        {
            CYUF_GQO& effect = *effectOf(*tracks[i]);
            char name[CYUF_GQO::kChannelNameSize];
            effect.getTransmitterName(name);
            effect.getKeyrelayName(name);
            return tracks[i]->blocks() > before[i] + 1 && effect.getConnectedTransmitter() == transmitter &&
                   effect.getConnectedKeyrelay() == keyrelay;
        },
        kStuckAfter);
}

// What a user (or a VST 2 or AAX host) does on the user-interface thread of a processing effect:
// one public parameter through both ends and the middle of its range and back, now and then the
// time base, the audio trigger mode and the AUX input, and a save of its state.
void sweepParameter(CYUF_GQO& effect, int round)
{
    Tarsel::ParameterProperty* property = effect.getPropertyByIndex(round % effect.getPropertyCount());
    ASSERT_NE(property, nullptr);
    const float kept = property->getNormalizedValue();
    for (const float normalized : {0.0f, 1.0f, 0.5f, kept})
        property->setNormalizedValue(normalized);
    if (round % 5 == 0)
        effect.setTimeMultiplier(round % 10 ? 2.0f : 1.0f);
    if (round % 7 == 0)
    {
        effect.setAudioTriggerMode(round % 14 ? kAudioTriggerLevel : kAudioTriggerTransient);
        effect.setAuxInput(round % 21 == 0);
    }
    if (round % 3 == 0)
    {
        void* chunk = nullptr;
        EXPECT_GT(effect.getChunk(&chunk), 0);
    }
}

} // namespace

TEST(ChannelStress, CreateRenameConnectAndDestroyWhileOtherTracksProcess)
{
    CSharedChannelRegistry& registry = CSharedChannelRegistry::instance();
    std::vector<std::unique_ptr<Track>> tracks;
    for (const char* pluginCode : {"OHpw", "OHpw", "Ognq", "Ognq"})
        tracks.push_back(
            std::make_unique<Track>(makePlugin(*reinterpret_cast<const char(*)[5]>(pluginCode))));
    for (int i = 0; i < 4; ++i)
    {
        tracks.push_back(std::make_unique<Track>(makePlugin("OKDL")));
        // Two listen to Transmitters (found again by name every block), two to Keyrelays.
        setParameter(tracks.back()->get(), "TRIGGERMODE", i < 2 ? 0.0f : 1.0f);
    }

    PlayingTracks playing(tracks);
    ASSERT_TRUE(waitForEveryTrack(tracks, kStuckAfter));

    // The user-interface thread: companions and effects come and go, channels are renamed
    // (also to names another channel carries), effects are connected to whatever exists and the
    // processing effects' parameters change.
    for (int round = 0; round < kRounds; ++round)
    {
        // Declared first, so destroyed last: it hears of the Transmitter's removal.
        Track effect(makePlugin("OKDL"));
        Track transmitter(makePlugin("OHpw"));
        Track keyrelay(makePlugin("Ognq"));
        setParameter(effect.get(), "TRIGGERMODE", float(round % 3));
        for (int64_t block = 0; block < 3; ++block)
        {
            transmitter.processOnce(block);
            keyrelay.processOnce(block);
            effect.processOnce(block);
        }
        rename(tracks[size_t(round % 4)]->get(),
               round % 2 ? "Transmitter 1" : "Kick " + std::to_string(round));
        rename(transmitter.get(), "Transmitter 2");
        {
            CSharedChannelReadGuard guard;
            const int32_t count = registry.getCount();
            CYUF_GQO* listener = effectOf(*tracks[4 + size_t(round % 4)]);
            if (count > 0)
            {
                listener->connectTransmitter(registry.getChannel(round % count));
                listener->connectKeyrelay(registry.getChannel((round + 1) % count));
            }
            effectOf(effect)->connectTransmitter(
                dynamic_cast<CYUF_Transmitter*>(transmitter.get())->getChannel());
        }
        for (int i = 0; i < 4; ++i)
            sweepParameter(*effectOf(*tracks[4 + size_t(i)]), round + 7 * i);
        ASSERT_TRUE(waitForEveryTrack(tracks, kStuckAfter)) << "round " << round;
    }

    playing.stopAndJoin();
    for (auto& track : tracks)
        EXPECT_GT(track->blocks(), kRounds) << "every track processed during every round";
    tracks.clear();

    CSharedChannelRegistry::collectRetired();
    EXPECT_EQ(registry.getCount(), 0);
    EXPECT_EQ(CSharedChannelReclaimer::instance().getPendingCount(), 0);
}

// What a host or the effect's editor loads on the user-interface thread while tracks play:
// program chunks from the host and from preset files, the init program, and bypass switches as a
// VST 2 host makes them (a reset, then the bypass), on effects in each trigger mode and on the
// companions they listen to. Every program is taken, and every track renders finite audio
// throughout.
TEST(ChannelStress, StatesProgramsAndBypassSwitchesOnTheUserInterfaceThreadWhileTracksProcess)
{
    constexpr int kLoadRounds = 60;
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.push_back(std::make_unique<Track>(makePlugin("OHpw")));
    tracks.push_back(std::make_unique<Track>(makePlugin("Ognq")));
    for (int mode = 0; mode < 3; ++mode)
    {
        tracks.push_back(std::make_unique<Track>(makePlugin("OKDL")));
        setParameter(tracks.back()->get(), "TRIGGERMODE", float(mode));
    }
    auto* transmitter = dynamic_cast<CYUF_Transmitter*>(tracks[0]->get());
    for (size_t t = 2; t < tracks.size(); ++t)
        effectOf(*tracks[t])->connectTransmitter(transmitter->getChannel());

    // Two programs apart in every stage of the signal chain.
    std::vector<uint8_t> programs[2];
    for (int p = 0; p < 2; ++p)
    {
        std::unique_ptr<Tarsel::TarselOS> source = makePlugin("OKDL");
        setParameter(source.get(), "FILTERTYPE", p == 0 ? 2.0f : 1.0f);
        setParameter(source.get(), "SPLIT_FREQ", p == 0 ? 200.0f : 8000.0f);
        setParameter(source.get(), "EQ1GAIN", p == 0 ? 12.0f : -12.0f);
        setParameter(source.get(), "INPUTGAIN", p == 0 ? 2.0f : 0.5f);
        setParameter(source.get(), "CLICKFILTER", p == 0 ? 1.0f : 0.1f);
        void* chunk = nullptr;
        const int32_t size = source->getChunk(&chunk);
        ASSERT_GT(size, 0);
        programs[p].assign(static_cast<const uint8_t*>(chunk), static_cast<const uint8_t*>(chunk) + size);
    }

    PlayingTracks playing(tracks);
    ASSERT_TRUE(waitForEveryTrack(tracks, kStuckAfter));

    for (int round = 0; round < kLoadRounds; ++round)
    {
        for (size_t t = 2; t < tracks.size(); ++t)
        {
            CYUF_GQO& effect = *effectOf(*tracks[t]);
            const std::vector<uint8_t>& program = programs[(round + int(t)) % 2];
            switch (round % 4)
            {
            case 0: // a host's state
                EXPECT_TRUE(effect.setChunk(program.data(), int32_t(program.size())));
                break;
            case 1: // a preset file through the editor
                effect.setPresetFileMode(1);
                EXPECT_TRUE(effect.setChunk(program.data(), int32_t(program.size())));
                effect.setPresetFileMode(0);
                break;
            case 2:
                effect.resetToInitPreset();
                break;
            default:
                effect.reset();
                effect.setBypass(round % 8 == 3);
                break;
            }
        }
        for (size_t t = 0; t < 2; ++t)
        {
            tracks[t]->get()->reset();
            tracks[t]->get()->setBypass(round % 6 == 1);
        }
        ASSERT_TRUE(waitForEveryTrack(tracks, kStuckAfter)) << "round " << round;
    }
    playing.stopAndJoin();
    for (size_t t = 0; t < tracks.size(); ++t)
    {
        EXPECT_GT(tracks[t]->blocks(), kLoadRounds) << "track " << t << " processed during every round";
        EXPECT_FALSE(tracks[t]->renderedNonFinite()) << "track " << t;
    }
}

// Effects that process look for their channels again only when something changed since their
// last look; whatever the user-interface thread makes, renames, chooses or removes in between
// still reaches them within their next blocks.
TEST(ChannelStress, ProcessingEffectsFollowChannelsMadeRenamedChosenAndRemovedOnTheUserInterfaceThread)
{
    constexpr int kFollowRounds = 40;
    std::vector<std::unique_ptr<Track>> tracks;
    for (const float mode : {0.0f, 1.0f}) // Audio and MIDI: both look for both channels
    {
        tracks.push_back(std::make_unique<Track>(makePlugin("OKDL")));
        setParameter(tracks.back()->get(), "TRIGGERMODE", mode);
    }
    PlayingTracks playing(tracks);
    ASSERT_TRUE(waitForEveryTrack(tracks, kStuckAfter));

    for (int round = 0; round < kFollowRounds; ++round)
    {
        const std::string send = "Send " + std::to_string(round);
        const std::string keys = "Keys " + std::to_string(round);
        // Chosen, then renamed: the effects follow the names.
        std::unique_ptr<Tarsel::TarselOS> transmitter = makePlugin("OHpw");
        std::unique_ptr<Tarsel::TarselOS> keyrelay = makePlugin("Ognq");
        for (auto& track : tracks)
        {
            effectOf(*track)->connectTransmitter(channelOf(transmitter.get()));
            effectOf(*track)->connectKeyrelay(channelOf(keyrelay.get()));
        }
        rename(transmitter.get(), send);
        rename(keyrelay.get(), keys);
        ASSERT_TRUE(waitUntilListening(tracks, channelOf(transmitter.get()), channelOf(keyrelay.get())))
            << "round " << round << ": chosen and renamed";

        // Removed: dropped by the end of the effects' next block. A look for the channels in
        // flight on an effect's audio thread may have taken a channel by its name while it was
        // being removed, and holds it until that look ends within its block. Their successors
        // carry other names at first and are left alone, then taken once renamed to the names
        // the effects keep.
        transmitter.reset();
        keyrelay.reset();
        ASSERT_TRUE(waitForEveryTrack(tracks, kStuckAfter)) << "round " << round << ": removed";
        for (auto& track : tracks)
        {
            EXPECT_EQ(effectOf(*track)->getConnectedTransmitter(), nullptr);
            EXPECT_EQ(effectOf(*track)->getConnectedKeyrelay(), nullptr);
        }
        transmitter = makePlugin("OHpw");
        keyrelay = makePlugin("Ognq");
        ASSERT_TRUE(waitUntilListening(tracks, nullptr, nullptr)) << "round " << round << ": made";
        rename(transmitter.get(), send);
        rename(keyrelay.get(), keys);
        ASSERT_TRUE(waitUntilListening(tracks, channelOf(transmitter.get()), channelOf(keyrelay.get())))
            << "round " << round << ": renamed to the names kept";
    }
    playing.stopAndJoin();
    for (auto& track : tracks)
        EXPECT_FALSE(track->renderedNonFinite());
}
