// A host's project reload through every road of the built module: a session set up with settings
// plays the same samples as that session reloaded from the state it saved, a reloaded session
// saves a state that reloads to the same samples again, and a state saved on any road reloads on
// any other to the same samples. In each trigger mode, at two sample rates.

#include "HostRun.h"
#include "HostedPlugin.h"
#include "MidiNoteList.h"
#include "PluginModule.h"
#include "WavFile.h"
#include "common/DuckbandSettings.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

const std::vector<std::string> kRoads = {"inhouse", "vst2", "vst3", "aax"};

using duckband::Setting;

// Only settings that take effect at once: the gains and the steep crossover glide to a new value
// when it is set live, but start at it when it is restored.
const std::vector<Setting> kCommonSettings = {
    {"STRENGTH_HI", 24, 0.5, 0.5}, // the high band half as deep
    {"RELEASTIME_HI", 20, 150.0, 0.27},
    {"HOLDTIME", 4, 40.0, 0.2}, // linked times: the release gives what the hold takes
    {"EQ1GAIN", 11, 4.0, 0.7},
    {"CLICKFILTER", 30, 0.6, 0.6}, // a longer look-ahead
};

// Settings that glide when they are made live: the gains and the steep crossover's cutoff. A
// host restart (a reset) lets them arrive.
const std::vector<Setting> kGlidingSettings = {
    {"INPUTGAIN", 16, 0.7, 0.35},
    {"OUTPUTGAIN", 17, 1.3, 0.65},
    duckband::kSteepSplit,
    {"SPLIT_FREQ", 0, 250.0, 0.2},
};

enum class Trigger
{
    HostSync,
    Midi,
    SideChain,
    Transmitter
};

struct ReloadCase
{
    Trigger trigger;
    double rate;
    int32_t block;
};

std::string nameOf(const testing::TestParamInfo<ReloadCase>& info)
{
    const char* trigger[] = {"HostSync", "Midi", "SideChain", "Transmitter"};
    return std::string(trigger[int(info.param.trigger)]) + "At" + std::to_string(int(info.param.rate));
}

std::vector<Setting> settingsOf(Trigger trigger)
{
    std::vector<Setting> settings = kCommonSettings;
    switch (trigger)
    {
    case Trigger::HostSync:
        settings.push_back(duckband::kHostSyncTriggers);
        settings.push_back(duckband::kDigitalSplit);
        break;
    case Trigger::Midi:
        settings.push_back(duckband::kMidiTriggers);
        settings.push_back({"ENVHOLD", 29, 1.0, 1.0});
        // The bands linked after they were made to differ: a reload keeps both as they were.
        settings.push_back({"LINKENVELOPES", -1, 1.0, 1.0});
        break;
    case Trigger::SideChain:
    case Trigger::Transmitter:
        settings.push_back(duckband::kAudioTriggers);
        settings.push_back(duckband::kNotchSplit);
        break;
    }
    return settings;
}

host::StereoAudio readAudio(const std::string& path)
{
    host::StereoAudio audio;
    std::string error;
    EXPECT_TRUE(host::readWav(path, &audio, &error)) << error;
    return audio;
}

size_t differences(const host::StereoAudio& a, const host::StereoAudio& b)
{
    if (a.frames() != b.frames())
        return std::max(a.frames(), b.frames());
    size_t count = 0;
    for (size_t i = 0; i < a.frames(); ++i)
        count += (a.left[i] != b.left[i] || a.right[i] != b.right[i]) ? 1 : 0;
    return count;
}

class ProjectReload : public testing::TestWithParam<ReloadCase>
{
protected:
    void SetUp() override
    {
        const ReloadCase& c = GetParam();
        const size_t frames = size_t(1.5 * c.rate);
        host::StereoAudio loop, kick;
        loop.sampleRate = kick.sampleRate = c.rate;
        loop.resize(frames);
        kick.resize(frames);
        uint32_t noise = 777;
        for (size_t i = 0; i < frames; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const float hiss = float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 25);
            const float bass = 0.5f * float(std::sin(2.0 * M_PI * 55.0 * double(i) / c.rate));
            loop.left[i] = bass + hiss;
            loop.right[i] = bass - hiss;
        }
        // A kick right at the start, inside the detector's hold-off at rates above 44100 Hz,
        // then every quarter second.
        for (size_t at = 50; at + 300 < frames; at += size_t(c.rate / 4.0))
            for (size_t i = 0; i < 300; ++i)
                kick.left[at + i] = kick.right[at + i] = float(0.9 * std::sin(0.06 * double(i)));
        std::string error;
        loopPath = folder / "loop.wav";
        kickPath = folder / "kick.wav";
        ASSERT_TRUE(host::writeWav(loopPath, loop, &error)) << error;
        ASSERT_TRUE(host::writeWav(kickPath, kick, &error)) << error;
        notesPath =
            folder.writeFile("notes.txt", "0 36 100 0.5\n1 36 64 0.25\n1.5 38 127 0.5\n2.25 36 90 0.1\n");
    }

    // Renders one session through the road into out; the state goes to saveState and comes
    // from loadState when those are given; settings only when withSettings.
    void render(const std::string& road, const std::string& out, bool withSettings,
                const std::string& loadState = "", const std::string& saveState = "")
    {
        const ReloadCase& c = GetParam();
        std::vector<std::string> arguments = {"--road", road, "--block", std::to_string(c.block)};
        if (c.trigger == Trigger::Transmitter)
            arguments.insert(arguments.end(), {"--track", "kick", "--plugin", "YUF Transmitter", "--in",
                                               kickPath, "--track", "loop", "--after", "kick"});
        arguments.insert(arguments.end(),
                         {"--plugin", "YUF Duckband", "--in", loopPath, "--out", folder / out});
        if (c.trigger == Trigger::SideChain)
            arguments.insert(arguments.end(), {"--sidechain", kickPath});
        if (c.trigger == Trigger::Midi)
            arguments.insert(arguments.end(), {"--midi", notesPath});
        if (withSettings)
        {
            if (c.trigger == Trigger::SideChain)
                arguments.push_back("--aux-input");
            for (const Setting& s : settingsOf(c.trigger))
            {
                if (s.number < 0 && road != "inhouse")
                    continue;
                char value[32];
                std::snprintf(value, sizeof value, "%.9g", duckband::settingValue(road, s));
                arguments.insert(arguments.end(), {"--set", duckband::settingId(road, s) + "=" + value});
            }
        }
        if (!loadState.empty())
            arguments.insert(arguments.end(), {"--load-state", folder / loadState});
        if (!saveState.empty())
            arguments.insert(arguments.end(), {"--save-state", folder / saveState});
        const HostRun run = runHost(arguments);
        ASSERT_EQ(run.code, 0) << road << ": " << run.errors;
    }

    host::StereoAudio audio(const std::string& name) { return readAudio(folder / name); }

    // The effect (after a Transmitter on a track of its own in that mode) as a host plays it
    // from the song start, block by block, in memory.
    struct Session
    {
        std::unique_ptr<host::IHostedPlugin> effect;
        std::unique_ptr<host::IHostedPlugin> transmitter;
    };

    Session open(host::IPluginRoad& road)
    {
        Session session;
        std::string error;
        session.effect = road.create("YUF Duckband", &error);
        EXPECT_NE(session.effect, nullptr) << error;
        if (GetParam().trigger == Trigger::Transmitter)
        {
            session.transmitter = road.create("YUF Transmitter", &error);
            EXPECT_NE(session.transmitter, nullptr) << error;
        }
        return session;
    }

    void start(Session& session)
    {
        if (session.transmitter)
            session.transmitter->prepare(GetParam().rate, GetParam().block);
        session.effect->prepare(GetParam().rate, GetParam().block);
    }

    host::StereoAudio play(Session& session)
    {
        const ReloadCase& c = GetParam();
        const host::StereoAudio loop = audio("loop.wav"), kick = audio("kick.wav");
        std::vector<host::TimedMidiMessage> notes;
        std::string error;
        if (c.trigger == Trigger::Midi)
        {
            EXPECT_TRUE(host::readNoteList(notesPath, c.rate, 120.0, &notes, &error)) << error;
        }
        host::StereoAudio out;
        out.resize(loop.frames());
        std::vector<float> scratch[6];
        for (size_t at = 0; at < loop.frames(); at += size_t(c.block))
        {
            const int32_t n = int32_t(std::min(loop.frames() - at, size_t(c.block)));
            for (auto& channel : scratch)
                channel.assign(size_t(n), 0.0f);
            host::Transport transport;
            transport.samplePosition = double(at);
            transport.ppqPosition = double(at) * transport.tempo / 60.0 / c.rate;
            transport.sampleRate = c.rate;
            if (session.transmitter)
            {
                float* inputs[] = {const_cast<float*>(kick.left.data() + at),
                                   const_cast<float*>(kick.right.data() + at)};
                float* outputs[] = {scratch[4].data(), scratch[5].data()};
                session.transmitter->process(inputs, 1, outputs, n, transport, {});
            }
            std::vector<host::BlockMidiMessage> midi;
            for (const host::TimedMidiMessage& note : notes)
                if (note.samplePosition >= int64_t(at) && note.samplePosition < int64_t(at) + n)
                    midi.push_back({int32_t(note.samplePosition - int64_t(at)),
                                    {note.bytes[0], note.bytes[1], note.bytes[2]}});
            std::copy_n(loop.left.begin() + std::ptrdiff_t(at), n, scratch[0].begin());
            std::copy_n(loop.right.begin() + std::ptrdiff_t(at), n, scratch[1].begin());
            if (c.trigger == Trigger::SideChain)
            {
                std::copy_n(kick.left.begin() + std::ptrdiff_t(at), n, scratch[2].begin());
                std::copy_n(kick.right.begin() + std::ptrdiff_t(at), n, scratch[3].begin());
            }
            float* inputs[] = {scratch[0].data(), scratch[1].data(), scratch[2].data(), scratch[3].data()};
            float* outputs[] = {scratch[4].data(), scratch[5].data()};
            session.effect->process(inputs, 2, outputs, n, transport, midi);
            std::copy_n(scratch[4].begin(), n, out.left.begin() + std::ptrdiff_t(at));
            std::copy_n(scratch[5].begin(), n, out.right.begin() + std::ptrdiff_t(at));
        }
        return out;
    }

    TempFolder folder;
    std::string loopPath, kickPath, notesPath;
};

} // namespace

TEST_P(ProjectReload, EveryRoadReloadsWhatItSavedAndWhatTheOthersSaved)
{
    for (const std::string& road : kRoads)
    {
        SCOPED_TRACE(road);
        render(road, road + "-set.wav", true, "", road + "-1.state");
        render(road, road + "-loaded.wav", false, road + "-1.state", road + "-2.state");
        render(road, road + "-reloaded.wav", false, road + "-2.state");
        const host::StereoAudio loaded = audio(road + "-loaded.wav");
        ASSERT_GT(loaded.frames(), 0u);
        EXPECT_EQ(differences(audio(road + "-reloaded.wav"), loaded), 0u);
        // The session that made its settings live sounds like its reload. A Transmitter chosen
        // by name is connected at the effect's first block, after the Transmitter's first block
        // has passed, while a reload connects at once: that session differs in its first beat.
        if (GetParam().trigger != Trigger::Transmitter)
        {
            EXPECT_EQ(differences(audio(road + "-set.wav"), loaded), 0u);
        }
    }
    // States cross from every road to the in-house road and back.
    const host::StereoAudio inHouse = audio("inhouse-loaded.wav");
    for (const std::string& road : kRoads)
    {
        if (road == "inhouse")
            continue;
        SCOPED_TRACE(road);
        render("inhouse", "inhouse-from-" + road + ".wav", false, road + "-1.state");
        EXPECT_EQ(differences(audio("inhouse-from-" + road + ".wav"), audio(road + "-loaded.wav")), 0u);
        render(road, road + "-from-inhouse.wav", false, "inhouse-1.state");
        EXPECT_EQ(differences(audio(road + "-from-inhouse.wav"), inHouse), 0u);
    }
    // The state is heard: without it the effect sounds different.
    render("inhouse", "default.wav", false);
    EXPECT_GT(differences(audio("default.wav"), inHouse), inHouse.frames() / 4);
}

// The roads whose hosts reset an instance when they start it again (VST 2 turns it off and on,
// VST 3 activates it): a session made live, with glides and a lazily found Transmitter, and then
// started again plays what a new instance given its saved state plays.
TEST_P(ProjectReload, ARestartedSessionSoundsLikeItsReload)
{
    host::PluginModule module;
    std::string error;
    ASSERT_TRUE(module.open(modulePath(), &error)) << error;
    for (const std::string roadName : {"vst2", "vst3"})
    {
        SCOPED_TRACE(roadName);
        std::unique_ptr<host::IPluginRoad> road = host::openRoad(roadName, module, &error);
        ASSERT_NE(road, nullptr) << error;
        Session original = open(*road);
        ASSERT_NE(original.effect, nullptr);
        if (GetParam().trigger == Trigger::SideChain)
        {
            ASSERT_TRUE(original.effect->useSideChainTriggers(&error)) << error;
        }
        std::vector<Setting> settings = settingsOf(GetParam().trigger);
        settings.insert(settings.end(), kGlidingSettings.begin(), kGlidingSettings.end());
        for (const Setting& s : settings)
        {
            if (s.number < 0)
                continue;
            ASSERT_TRUE(original.effect->setParameter(duckband::settingId(roadName, s),
                                                      duckband::settingValue(roadName, s), &error))
                << error;
        }
        start(original);
        play(original);
        const std::vector<uint8_t> state = original.effect->saveState();
        ASSERT_FALSE(state.empty());
        start(original);
        const host::StereoAudio again = play(original);
        // The project is closed before it is opened again: its Transmitter's channel name is
        // free for the reloaded one.
        original = Session();

        Session reloaded = open(*road);
        ASSERT_NE(reloaded.effect, nullptr);
        ASSERT_TRUE(reloaded.effect->loadState(state, &error)) << error;
        start(reloaded);
        EXPECT_EQ(differences(play(reloaded), again), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(TriggerModes, ProjectReload,
                         testing::Values(ReloadCase{Trigger::HostSync, 44100.0, 512},
                                         ReloadCase{Trigger::HostSync, 48000.0, 256},
                                         ReloadCase{Trigger::Midi, 44100.0, 512},
                                         ReloadCase{Trigger::Midi, 48000.0, 256},
                                         ReloadCase{Trigger::SideChain, 44100.0, 512},
                                         ReloadCase{Trigger::SideChain, 48000.0, 256},
                                         ReloadCase{Trigger::Transmitter, 44100.0, 512},
                                         ReloadCase{Trigger::Transmitter, 48000.0, 256}),
                         nameOf);
