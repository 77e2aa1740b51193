// The test host's VST 3 road over the built bundle: the same sessions render the same audio,
// sample for sample, as through the in-house entry points.

#include "HostRun.h"
#include "Vst3Bundle.h"
#include "WavFile.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

std::string bundleModule()
{
    return vst3bundle::bundleBinary();
}

// Writes a stereo WAV at a fixed 44100 Hz and returns its path; a failed write is recorded as a
// test failure, but the path is still returned and the test goes on.
std::string writeAudio(const TempFolder& folder, const std::string& name, const std::vector<float>& left,
                       const std::vector<float>& right)
{
    host::StereoAudio audio;
    audio.sampleRate = 44100.0;
    audio.left = left;
    audio.right = right;
    std::string error;
    EXPECT_TRUE(host::writeWav(folder / name, audio, &error)) << error;
    return folder / name;
}

// A failed read records a failure rather than stopping the test, and the audio is still returned
// to the caller.
host::StereoAudio readAudio(const std::string& path)
{
    host::StereoAudio audio;
    std::string error;
    EXPECT_TRUE(host::readWav(path, &audio, &error)) << error;
    return audio;
}

// Tones on the main input, clicks every quarter second on the side chain; 1.5 s.
struct Inputs
{
    explicit Inputs(const TempFolder& folder)
    {
        // 66150 frames at the 44100 Hz that writeAudio uses is the 1.5 s of the comment above.
        const size_t n = 66150;
        std::vector<float> left = vst3bundle::tones(n), right(n), clicks(n, 0.0f);
        // The right channel is 0.7 of the left plus a slow sine, so the two channels differ and a
        // swapped or merged channel would change the output.
        for (size_t i = 0; i < n; ++i)
            right[i] = 0.7f * left[i] + 0.05f * float(std::sin(0.001 * double(i)));
        // Bursts start at frame 5000 and then every 11025 frames (a quarter second), giving six of
        // them: 5000, 16025, 27050, 38075, 49100 and 60125. The at + 200 < n test keeps each
        // 200-frame burst inside the buffer.
        for (size_t at = 5000; at + 200 < n; at += 11025)
            for (size_t i = 0; i < 200; ++i)
                clicks[at + i] = float(0.9 * std::sin(0.05 * double(i)));
        tones = writeAudio(folder, "tones.wav", left, right);
        // The side-chain file carries the same bursts on both of its channels.
        kick = writeAudio(folder, "kick.wav", clicks, clicks);
        // Three plain-text note lines, passed to the host through --midi.
        notes = folder.writeFile("notes.txt", "0.5 36 100 0.25\n1.0 38 64 0.5\n2.25 36 127 0.1\n");
    }
    std::string tones;
    std::string kick;
    std::string notes;
};

// Runs the arguments once per road, each writing out.wav, and answers both outputs.
std::pair<host::StereoAudio, host::StereoAudio> renderBothRoads(const TempFolder& folder,
                                                                std::vector<std::string> arguments)
{
    std::vector<host::StereoAudio> outputs;
    // The in-house road always renders first and the VST 3 road second, so the first member of the
    // returned pair is the in-house output and the second is the VST 3 output.
    for (const char* road : {"inhouse", "vst3"})
    {
        std::vector<std::string> run = {"--road", road};
        run.insert(run.end(), arguments.begin(), arguments.end());
        // Each road writes to its own file, named after the road, so the second render cannot
        // overwrite or stand in for the first.
        const std::string out = folder / (std::string(road) + ".wav");
        run.insert(run.end(), {"--out", out});
        const HostRun result = runHost(run, bundleModule());
        // EXPECT rather than ASSERT: a failing road still lets the loop render the other one, and
        // the message names the road.
        EXPECT_EQ(result.code, 0) << road << ": " << result.errors;
        outputs.push_back(readAudio(out));
    }
    return {outputs[0], outputs[1]};
}

size_t firstDifference(const host::StereoAudio& a, const host::StereoAudio& b)
{
    // Differing lengths count as a difference at frame 0. SIZE_MAX means the same length and every
    // sample equal on both channels. Two empty buffers also give SIZE_MAX.
    if (a.frames() != b.frames())
        return 0;
    for (size_t i = 0; i < a.frames(); ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            return i;
    return SIZE_MAX;
}

// Sum of squares, accumulated in double. Callers only compare it with zero or with another sum.
double energy(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return sum;
}

} // namespace

TEST(Vst3Road, ListsTheBundlesClasses)
{
    const HostRun run = runHost({"--road", "vst3", "--list"}, bundleModule());
    ASSERT_EQ(run.code, 0) << run.errors;
    // The report must match exactly, including the order of the lines and the final newline, so
    // any change in the listed text fails here.
    EXPECT_EQ(run.report, "YUF Duckband (OKDL, effect, Fx|Orlesta)\n"
                          "YUF Transmitter (OHpw, effect, Fx|Orlesta)\n"
                          "YUF Keyrelay (Ognq, instrument, Instrument)\n");
}

TEST(Vst3Road, SameAudioAsTheInHouseRoad)
{
    TempFolder folder;
    const Inputs inputs(folder);
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
    };
    // The cases cover block sizes 256, 300, 128 and the default; plug-ins chosen by code or by
    // name; and side-chain, MIDI and two-track sessions. Each kind of input therefore goes through
    // both roads.
    const Case cases[] = {
        {"tempo triggers",
         {"--block", "256", "--plugin", "OKDL", "--in", inputs.tones, "--set", "TRIGGERMODE=2"}},
        {"side-chain triggers",
         {"--plugin", "YUF Duckband", "--in", inputs.tones, "--sidechain", inputs.kick, "--aux-input",
          "--set", "TRIGGERMODE=0", "--set", "STRENGTH=0.5", "--set", "FILTERTYPE=1"}},
        {"MIDI triggers",
         {"--block", "300", "--plugin", "OKDL", "--in", inputs.tones, "--midi", inputs.notes, "--set",
          "TRIGGERMODE=1", "--set", "LISTENTO=1"}},
        {"a Transmitter on another track",
         {"--track", "kick", "--plugin", "OHpw", "--in", inputs.kick, "--track", "tones", "--after", "kick",
          "--plugin", "OKDL", "--in", inputs.tones, "--set", "TRIGGERMODE=0"}},
        {"a Keyrelay with notes", {"--plugin", "Ognq", "--in", inputs.tones, "--midi", inputs.notes}},
        {"a Transmitter", {"--block", "128", "--plugin", "OHpw", "--in", inputs.tones}},
    };
    for (const Case& c : cases)
    {
        const auto [inHouse, vst3] = renderBothRoads(folder, c.arguments);
        // Two empty renders would compare equal, so a nonzero length is required first.
        ASSERT_GT(inHouse.frames(), 0u) << c.what;
        // Exact float equality, with no tolerance.
        EXPECT_EQ(firstDifference(inHouse, vst3), SIZE_MAX) << c.what;
        // Rules out both roads agreeing on silence.
        EXPECT_GT(energy(vst3.left), 0.0) << c.what;
    }
}

TEST(Vst3Road, SideChainDucksThroughTheVst3Road)
{
    TempFolder folder;
    const Inputs inputs(folder);
    // Both runs share these arguments and differ only in --aux-input, so the comparison isolates
    // that one option.
    const std::vector<std::string> effect = {"--road", "vst3",         "--plugin",    "OKDL",
                                             "--in",   inputs.tones,   "--sidechain", inputs.kick,
                                             "--set",  "TRIGGERMODE=0"};
    std::vector<std::string> chosen = effect;
    chosen.insert(chosen.end(), {"--aux-input", "--out", folder / "chosen.wav"});
    std::vector<std::string> notChosen = effect;
    notChosen.insert(notChosen.end(), {"--out", folder / "not_chosen.wav"});
    ASSERT_EQ(runHost(chosen, bundleModule()).code, 0);
    ASSERT_EQ(runHost(notChosen, bundleModule()).code, 0);
    const host::StereoAudio ducked = readAudio(folder / "chosen.wav");
    const host::StereoAudio plain = readAudio(folder / "not_chosen.wav");
    // 50 ms after the second click.
    std::vector<float> duckedPart(ducked.left.begin() + 16600, ducked.left.begin() + 18800);
    std::vector<float> plainPart(plain.left.begin() + 16600, plain.left.begin() + 18800);
    // Ducking must remove more than 90% of the energy in that window, compared with the run
    // without --aux-input.
    EXPECT_LT(energy(duckedPart), 0.1 * energy(plainPart));
}

TEST(Vst3Road, StateSavedThroughVst3IsRestoredThroughVst3)
{
    TempFolder folder;
    const Inputs inputs(folder);
    // Saves the state, loads it into a fresh run and saves again; the two files must match byte
    // for byte.
    HostRun run = runHost(
        {"--road", "vst3", "--plugin", "OHpw", "--in", inputs.tones, "--save-state", folder / "state.bin"},
        bundleModule());
    ASSERT_EQ(run.code, 0) << run.errors;
    run = runHost({"--road", "vst3", "--plugin", "OHpw", "--in", inputs.tones, "--load-state",
                   folder / "state.bin", "--save-state", folder / "again.bin"},
                  bundleModule());
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::string first = TempFolder::readFile(folder / "state.bin");
    // The VST 3 state begins with an 8-byte header (see the next test), so this check requires
    // some chunk after that header.
    ASSERT_GT(first.size(), 8u);
    EXPECT_EQ(first, TempFolder::readFile(folder / "again.bin"));
}

TEST(Vst3Road, TheVst3StateWrapsTheSameChunk)
{
    TempFolder folder;
    const Inputs inputs(folder);
    // Both roads get identical settings, so their saved chunks can be compared.
    const std::vector<std::string> settings = {"--plugin", "OKDL",          "--in",  inputs.tones,
                                               "--set",    "TRIGGERMODE=1", "--set", "STRENGTH=0.5"};
    std::vector<std::string> inHouse = {"--road", "inhouse"};
    inHouse.insert(inHouse.end(), settings.begin(), settings.end());
    inHouse.insert(inHouse.end(), {"--save-state", folder / "chunk.bin"});
    std::vector<std::string> vst3 = {"--road", "vst3"};
    vst3.insert(vst3.end(), settings.begin(), settings.end());
    vst3.insert(vst3.end(), {"--save-state", folder / "state.bin"});
    ASSERT_EQ(runHost(inHouse, bundleModule()).code, 0);
    ASSERT_EQ(runHost(vst3, bundleModule()).code, 0);
    const std::string chunk = TempFolder::readFile(folder / "chunk.bin");
    const std::string state = TempFolder::readFile(folder / "state.bin");
    ASSERT_GT(chunk.size(), 0u);
    // The VST 3 state is exactly the in-house chunk with 8 bytes in front of it.
    ASSERT_EQ(state.size(), chunk.size() + 8);
    EXPECT_EQ(state.substr(8), chunk) << "size and program number, then the plug-in's own chunk";

    // Restored through the VST 3 road, the settings are back.
    const HostRun restored = runHost({"--road", "vst3", "--plugin", "OKDL", "--in", inputs.tones,
                                      "--load-state", folder / "state.bin", "--params"},
                                     bundleModule());
    ASSERT_EQ(restored.code, 0) << restored.errors;
    // TRIGGERMODE=1 and STRENGTH=0.5 were saved, and the parameter report shows them as "now MIDI"
    // and "now 50.00%".
    for (const char* expected : {"now MIDI", "now 50.00%"})
        EXPECT_NE(restored.report.find(expected), std::string::npos) << expected << "\n" << restored.report;
}

TEST(Vst3Road, ParametersByTitleNumberOrIdentifier)
{
    TempFolder folder;
    const Inputs inputs(folder);
    // One parameter is set by title, one by number and one by identifier; --length 0.1 keeps the
    // render short.
    const HostRun run =
        runHost({"--road", "vst3", "--plugin", "OKDL", "--in", inputs.tones, "--length", "0.1", "--set",
                 "Output Gain=0.5", "--set", "25=1", "--set", "STRENGTH=0.25", "--params"},
                bundleModule());
    ASSERT_EQ(run.code, 0) << run.errors;
    // "now MIDI" is the text that TRIGGERMODE=1 gives in the previous test, and "now 25.00%" comes
    // from STRENGTH=0.25.
    for (const char* expected : {"Output Gain", "now MIDI", "Low Band Strength", "now 25.00%"})
        EXPECT_NE(run.report.find(expected), std::string::npos) << expected << "\n" << run.report;
    const HostRun bad = runHost(
        {"--road", "vst3", "--plugin", "OKDL", "--in", inputs.tones, "--set", "Loudness=1"}, bundleModule());
    // An unknown title makes the host exit with code 1 and name the parameter in its errors.
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.errors.find("has no parameter \"Loudness\""), std::string::npos) << bad.errors;
}
