// The built module loaded with dlopen and driven through its in-house entry points, as the
// test host does from the command line.

#include "HostRun.h"
#include "WavFile.h"
#include "core/TempFolder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// n frames of silence with single-sample impulses at the given frames.
std::string writeImpulses(const TempFolder& folder, const std::string& name, size_t n,
                          const std::vector<size_t>& at, double rate = 44100.0)
{
    // Both channels get the same samples, and the file is written at the given rate.
    host::StereoAudio audio;
    audio.sampleRate = rate;
    audio.resize(n);
    // Every frame in at must be below n; the index is not checked.
    for (size_t frame : at)
        audio.left[frame] = audio.right[frame] = 1.0f;
    std::string error;
    const std::string path = folder / name;
    // An expectation, so the path is still returned and the run that reads it reports its own
    // failure.
    EXPECT_TRUE(host::writeWav(path, audio, &error)) << error;
    return path;
}

// Indices of frames where either channel is non-zero, in ascending order, so tests can compare
// them with the exact impulse frames.
std::vector<size_t> nonSilentFrames(const std::string& path)
{
    host::StereoAudio audio;
    std::string error;
    EXPECT_TRUE(host::readWav(path, &audio, &error)) << error;
    std::vector<size_t> frames;
    for (size_t i = 0; i < audio.frames(); ++i)
    {
        if (audio.left[i] != 0.0f || audio.right[i] != 0.0f)
            frames.push_back(i);
    }
    return frames;
}

} // namespace

TEST(HostSession, ListsTheModulesPlugins)
{
    // The report has one line per plug-in: name, four-character code, kind, and "side chain" when
    // it takes one.
    const HostRun run = runHost({"--list"});
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.report, "YUF Duckband (OKDL, effect, side chain)\n"
                          "YUF Transmitter (OHpw, effect)\n"
                          "YUF Keyrelay (Ognq, instrument)\n");
}

TEST(HostSession, ATransmitterDelaysByTwoBlocksUnlessCompensated)
{
    TempFolder folder;
    const std::string in = writeImpulses(folder, "in.wav", 4000, {100});
    HostRun run =
        runHost({"--block", "256", "--plugin", "YUF Transmitter", "--in", in, "--out", folder / "raw.wav"});
    ASSERT_EQ(run.code, 0) << run.errors;
    // At --block 256 the Transmitter reports 512 samples of latency, two blocks, so the impulse at
    // 100 comes out at 100 + 512 = 612.
    EXPECT_NE(run.report.find("latency 512 samples"), std::string::npos) << run.report;
    EXPECT_EQ(nonSilentFrames(folder / "raw.wav"), std::vector<size_t>{612});

    // OHpw is the Transmitter's code in the list above; with --compensate the output is shifted
    // back by the latency, and the impulse stays at frame 100.
    run = runHost(
        {"--block", "256", "--compensate", "--plugin", "OHpw", "--in", in, "--out", folder / "aligned.wav"});
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(nonSilentFrames(folder / "aligned.wav"), std::vector<size_t>{100});
}

TEST(HostSession, AKeyrelayPassesItsInputWhileItsNotesArePlayed)
{
    TempFolder folder;
    // The second impulse sits on the last frame (2999 of 3000), so the output must keep audio
    // right up to its end.
    const std::string in = writeImpulses(folder, "in.wav", 3000, {10, 2999});
    const std::string notes = folder.writeFile("notes.txt", "0 36 100 0.01\n");
    const HostRun run =
        runHost({"--plugin", "YUF Keyrelay", "--in", in, "--midi", notes, "--out", folder / "out.wav"});
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(nonSilentFrames(folder / "out.wav"), (std::vector<size_t>{10, 2999}));
}

TEST(HostSession, TracksRunOnTheirOwnThreadsInOneProcess)
{
    TempFolder folder;
    const std::string in = writeImpulses(folder, "in.wav", 20000, {0, 7000, 19000});
    // At block 128 the two-block latency is 256: impulses at 0, 7000 and 19000 come out at 256,
    // 7256 and 19256 on every track, whether or not it waits for "a".
    std::vector<std::string> arguments = {"--block", "128"};
    for (const char* name : {"a", "b", "c", "d"})
    {
        arguments.insert(arguments.end(), {"--track", name, "--plugin", "OHpw", "--in", in, "--out",
                                           folder / (std::string(name) + ".wav")});
        if (std::string(name) != "a")
            arguments.insert(arguments.end(), {"--after", "a"});
    }
    const HostRun run = runHost(arguments);
    ASSERT_EQ(run.code, 0) << run.errors;
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(nonSilentFrames(folder / (std::string(name) + ".wav")),
                  (std::vector<size_t>{256, 7256, 19256}))
            << name;
}

TEST(HostSession, StateSavedByOneRunIsRestoredByAnother)
{
    TempFolder folder;
    const std::string in = writeImpulses(folder, "in.wav", 100, {});
    // The second run loads the first run's state and saves it again; byte-equal files show the
    // state survives the round trip.
    HostRun run = runHost({"--plugin", "OHpw", "--in", in, "--save-state", folder / "state.bin"});
    ASSERT_EQ(run.code, 0) << run.errors;
    run = runHost({"--plugin", "OHpw", "--in", in, "--load-state", folder / "state.bin", "--save-state",
                   folder / "again.bin"});
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::string first = TempFolder::readFile(folder / "state.bin");
    // Checked so that two empty files cannot pass the equality test below.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, TempFolder::readFile(folder / "again.bin"));
}

TEST(HostSession, FailuresAreExplained)
{
    TempFolder folder;
    const std::string in = writeImpulses(folder, "in.wav", 100, {});
    const std::string in48 = writeImpulses(folder, "in48.wav", 100, {}, 48000.0);
    const std::string badNotes = folder.writeFile("bad.txt", "0 36\n");
    struct Case
    {
        std::vector<std::string> arguments;
        std::string expected;
    };
    // Each run must exit with 1, unlike the 2 runHost returns for a parse error. In the fifth case
    // no --sample-rate is given; the message expects a session at 44100 Hz, the rate of the first
    // track's input, so in48 is refused. The circle case has a waiting for b and b for a.
    const Case cases[] = {
        {{"--plugin", "Nothing"}, "offers no plug-in \"Nothing\"; it offers:\n  YUF Duckband"},
        {{"--plugin", "OHpw", "--in", folder / "missing.wav"}, "cannot read \"" + folder / "missing.wav"},
        {{"--plugin", "OHpw", "--in", in, "--sidechain", in}, "YUF Transmitter has no side-chain input"},
        {{"--sample-rate", "48000", "--plugin", "OHpw", "--in", in},
         "runs at 44100 Hz but the session at 48000"},
        {{"--track", "a", "--plugin", "OHpw", "--in", in, "--track", "b", "--plugin", "OHpw", "--in", in48},
         "runs at 48000 Hz but the session at 44100"},
        {{"--plugin", "OHpw", "--in", in, "--set", "GAIN=1"}, "YUF Transmitter has no parameter \"GAIN\""},
        {{"--plugin", "Ognq", "--length", "1", "--midi", badNotes}, "bad.txt\" line 1"},
        {{"--plugin", "Ognq", "--length", "1", "--midi", folder / "none.txt"}, "cannot read the note list"},
        {{"--plugin", "Ognq"}, "nothing to render"},
        {{"--plugin", "OHpw", "--in", in, "--out", folder / "no/such/folder/out.wav"}, "cannot write"},
        {{"--plugin", "OHpw", "--in", in, "--load-state", folder / "none.bin"}, "cannot read the state file"},
        {{"--track", "a", "--plugin", "OHpw", "--in", in, "--after", "b", "--track", "b", "--plugin", "OHpw",
          "--after", "a"},
         "go round in a circle"},
        {{"--road", "vst9", "--plugin", "OHpw"}, "unknown road \"vst9\""},
    };
    for (const Case& c : cases)
    {
        const HostRun run = runHost(c.arguments);
        // The expected text is streamed with the failure so the message names which case broke.
        EXPECT_EQ(run.code, 1) << c.expected;
        EXPECT_NE(run.errors.find(c.expected), std::string::npos)
            << "got \"" << run.errors << "\", expected \"" << c.expected << "\"";
    }
}

TEST(HostSession, AModuleThatCannotBeLoadedOrHasNoEntryPointsIsNamed)
{
    TempFolder folder;
    const std::string notAModule = folder.writeFile("fake.so", "not a shared library");
    Dl_info zlib{};
    // dladdr on zlibVersion finds the zlib shared library on disk: a file that loads as a library
    // but lacks the entry point the host looks for.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&zlibVersion), &zlib), 0);
    for (const auto& [module, expected] : std::vector<std::pair<std::string, std::string>>{
             {notAModule, "cannot load the module"},
             {folder / "missing.so", "cannot load the module"},
             {zlib.dli_fname, "does not export createTarselInstance"}})
    {
        const host::ParsedArguments parsed = host::parseArguments({"--module", module, "--list"});
        std::ostringstream report, errors;
        // Session failures here give 1, the same code as for bad arguments to a valid module.
        EXPECT_EQ(host::runSession(parsed.session, report, errors), 1);
        EXPECT_NE(errors.str().find(expected), std::string::npos) << errors.str();
    }
}

namespace
{

// Two seconds of a low and a high tone together, and clicks every half second.
struct DuckingFiles
{
    explicit DuckingFiles(const TempFolder& folder)
    {
        host::StereoAudio tones, clicks;
        tones.sampleRate = clicks.sampleRate = 44100.0;
        // 88200 frames is two seconds at 44100 Hz.
        tones.resize(88200);
        clicks.resize(88200);
        for (size_t i = 0; i < tones.frames(); ++i)
        {
            const double t = double(i) / 44100.0;
            // 6.2832 is about 2π, so these are 80 Hz and 3000 Hz sines at amplitudes 0.3 and 0.2,
            // summing to at most 0.5.
            tones.left[i] = tones.right[i] =
                float(0.3 * std::sin(6.2832 * 80.0 * t) + 0.2 * std::sin(6.2832 * 3000.0 * t));
        }
        // Clicks start at 11025, 33075, 55125 and 77175 (0.25 s, then every 0.5 s); each is a
        // 200-sample burst, and the last ends at 77375, inside the 88200 frames.
        for (size_t at = 11025; at < clicks.frames(); at += 22050)
            for (size_t i = 0; i < 200; ++i)
                clicks.left[at + i] = clicks.right[at + i] = float(0.9 * std::sin(0.05 * double(i)));
        std::string error;
        loop = folder / "tones.wav";
        kick = folder / "clicks.wav";
        EXPECT_TRUE(host::writeWav(loop, tones, &error)) << error;
        EXPECT_TRUE(host::writeWav(kick, clicks, &error)) << error;
    }
    std::string loop;
    std::string kick;
};

// The output's level over the 50 ms after the click at 1.25 s, against the input's, in dB.
double levelChangeAfterClick(const std::string& in, const std::string& out)
{
    host::StereoAudio dry, wet;
    std::string error;
    EXPECT_TRUE(host::readWav(in, &dry, &error)) << error;
    EXPECT_TRUE(host::readWav(out, &wet, &error)) << error;
    double dryEnergy = 0.0, wetEnergy = 0.0;
    // The window starts 600 samples after the click at 55125 (1.25 s) and is 2205 samples long, 50
    // ms; only the left channel is summed.
    for (size_t i = 55125 + 600; i < 55125 + 600 + 2205; ++i)
    {
        dryEnergy += double(dry.left[i]) * dry.left[i];
        wetEnergy += double(wet.left[i]) * wet.left[i];
    }
    // The 1e-20 floor keeps the logarithm finite when the output is silent. Example: output at a
    // tenth of the input's amplitude gives an energy ratio of 0.01, so -20 dB.
    return 10.0 * std::log10(std::max(wetEnergy, 1e-20) / dryEnergy);
}

} // namespace

TEST(HostSession, TheSideChainDucksTheEffectOnlyWhenChosenAsItsTrigger)
{
    TempFolder folder;
    const DuckingFiles files(folder);
    const std::vector<std::string> effect = {"--plugin",    "YUF Duckband", "--in",  files.loop,
                                             "--sidechain", files.kick,     "--set", "TRIGGERMODE=0"};
    std::vector<std::string> chosen = effect;
    // --aux-input is the only difference between the two runs: with it the side chain ducks the
    // tones by more than 10 dB, and without it the level stays within 1 dB.
    chosen.insert(chosen.end(), {"--aux-input", "--out", folder / "chosen.wav"});
    HostRun run = runHost(chosen);
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_LT(levelChangeAfterClick(files.loop, folder / "chosen.wav"), -10.0);

    std::vector<std::string> notChosen = effect;
    notChosen.insert(notChosen.end(), {"--out", folder / "not_chosen.wav"});
    run = runHost(notChosen);
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_GT(levelChangeAfterClick(files.loop, folder / "not_chosen.wav"), -1.0)
        << "without the choice the effect listens for a Transmitter, and there is none";
}

TEST(HostSession, ATransmitterOnAnotherTracksThreadTriggersTheEffect)
{
    TempFolder folder;
    const DuckingFiles files(folder);
    // No --sidechain file is given here; the trigger comes from the Transmitter on track "kick",
    // which "tones" waits for with --after.
    const HostRun run = runHost({"--track", "kick", "--plugin", "YUF Transmitter", "--in", files.kick,
                                 "--track", "tones", "--after", "kick", "--plugin", "YUF Duckband", "--in",
                                 files.loop, "--set", "TRIGGERMODE=0", "--out", folder / "ducked.wav"});
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_LT(levelChangeAfterClick(files.loop, folder / "ducked.wav"), -10.0);
}

TEST(HostSession, OnlyTheEffectTakesSideChainTriggers)
{
    TempFolder folder;
    const std::string in = writeImpulses(folder, "in.wav", 100, {});
    // The same --aux-input the Duckband accepts is refused for the Transmitter, with exit code 1.
    const HostRun run = runHost({"--plugin", "OHpw", "--in", in, "--aux-input"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.errors.find("YUF Transmitter takes no side-chain triggers"), std::string::npos)
        << run.errors;
}
