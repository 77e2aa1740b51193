/*
 * Checks host::parseArguments, which turns a command line into either a session description or an
 * error message. Each test passes the arguments as strings. It then either asserts an empty error
 * and reads fields of parsed.session, or looks for a fragment of the error text. Session-wide
 * options (--module, --block, --tempo, --compensate) sit beside options that land on the latest
 * --track (--plugin, --in, --sidechain, --out, --after, --set, --set-text, --midi).
 */
#include "HostArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::parseArguments;

TEST(HostArguments, ASessionOfTwoTracks)
{
    // Every option after the second --track lands on "bass"; only the track count says anything
    // about "kick".
    const auto parsed = parseArguments({"--module",
                                        "m.so",
                                        "--block",
                                        "256",
                                        "--tempo",
                                        "98.5",
                                        "--compensate",
                                        "--track",
                                        "kick",
                                        "--plugin",
                                        "YUF Transmitter",
                                        "--in",
                                        "kick.wav",
                                        "--track",
                                        "bass",
                                        "--plugin",
                                        "OKDL",
                                        "--in",
                                        "bass.wav",
                                        "--sidechain",
                                        "sc.wav",
                                        "--out",
                                        "out.wav",
                                        "--after",
                                        "kick",
                                        "--set",
                                        "SPLIT_FREQ=150",
                                        "--set-text",
                                        "INPUTGAIN=-6 dB",
                                        "--midi",
                                        "notes.txt"});
    // An assertion rather than an expectation, so a failed parse stops the test before tracks[1]
    // is read.
    ASSERT_EQ(parsed.error, "");
    const host::SessionSpec& session = parsed.session;
    EXPECT_EQ(session.module, "m.so");
    EXPECT_EQ(session.blockSize, 256);
    EXPECT_DOUBLE_EQ(session.tempo, 98.5);
    EXPECT_TRUE(session.compensate);
    ASSERT_EQ(session.tracks.size(), 2u);
    // Tracks keep command-line order, so index 1 is the second --track.
    const host::TrackSpec& bass = session.tracks[1];
    EXPECT_EQ(bass.name, "bass");
    EXPECT_EQ(bass.plugin, "OKDL");
    EXPECT_EQ(bass.sidechain, "sc.wav");
    EXPECT_EQ(bass.after, std::vector<std::string>{"kick"});
    // --set splits at '=' into a name and a number: "SPLIT_FREQ=150" becomes ("SPLIT_FREQ",
    // 150.0).
    ASSERT_EQ(bass.values.size(), 1u);
    EXPECT_EQ(bass.values[0].first, "SPLIT_FREQ");
    EXPECT_DOUBLE_EQ(bass.values[0].second, 150.0);
    // --set-text keeps everything after '=' as text, sign and space included, so "INPUTGAIN=-6 dB"
    // stores "-6 dB".
    ASSERT_EQ(bass.texts.size(), 1u);
    EXPECT_EQ(bass.texts[0].second, "-6 dB");
    EXPECT_EQ(bass.midi, "notes.txt");
}

TEST(HostArguments, APluginWithoutATrackMakesOne)
{
    // With no --track, --plugin starts a track, and the --in after it lands there; without a
    // --plugin first, --in is refused (see "--in belongs to a track" below).
    const auto parsed = parseArguments({"--module", "m.so", "--plugin", "OHpw", "--in", "a.wav"});
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.session.tracks.size(), 1u);
    EXPECT_EQ(parsed.session.tracks[0].input, "a.wav");
}

TEST(HostArguments, MistakesAreNamed)
{
    struct Case
    {
        std::vector<std::string> arguments;
        // Only a fragment is matched, so a message may say more around it.
        std::string expected; // a part of the message
    };
    // Each case breaks one rule: no module; a module with nothing to run; an option missing its
    // value; --block out of 1..65536 or not whole; a tempo that is not a number; a track option
    // with no track; a track without a plug-in; a duplicate track name; --after naming no track;
    // --set without '=' or with a value that is not a number; an unknown option.
    const Case cases[] = {
        {{"--plugin", "OKDL"}, "no module"},
        {{"--module", "m.so"}, "nothing to run"},
        {{"--module", "m.so", "--plugin"}, "--plugin needs a value"},
        {{"--module", "m.so", "--block", "0", "--plugin", "x"}, "--block takes a number from 1 to 65536"},
        {{"--module", "m.so", "--tempo", "fast", "--plugin", "x"}, "not \"fast\""},
        {{"--module", "m.so", "--block", "100.5", "--plugin", "x"}, "--block takes a whole number"},
        {{"--module", "m.so", "--in", "a.wav"}, "--in belongs to a track"},
        {{"--module", "m.so", "--track", "a"}, "track \"a\" has no --plugin"},
        {{"--module", "m.so", "--track", "a", "--plugin", "x", "--track", "a", "--plugin", "y"},
         "two tracks are named \"a\""},
        {{"--module", "m.so", "--plugin", "x", "--after", "ghost"}, "\"ghost\", which does not exist"},
        {{"--module", "m.so", "--plugin", "x", "--set", "GAIN"}, "IDENTIFIER=VALUE"},
        {{"--module", "m.so", "--plugin", "x", "--set", "GAIN=loud"}, "use --set-text"},
        {{"--module", "m.so", "--frobnicate"}, "unknown option \"--frobnicate\""},
    };
    // Expectations, not assertions, so every failing case is reported, not just the first.
    for (const Case& c : cases)
    {
        const auto parsed = parseArguments(c.arguments);
        EXPECT_NE(parsed.error.find(c.expected), std::string::npos)
            << "got \"" << parsed.error << "\", expected \"" << c.expected << "\"";
    }
}

TEST(HostArguments, HelpAndListNeedNoTracks)
{
    // --help is accepted without --module; --list with a module passes where --module alone gives
    // "nothing to run".
    EXPECT_TRUE(parseArguments({"--help"}).showHelp);
    const auto parsed = parseArguments({"--module", "m.so", "--list"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.session.listPlugins);
}
