#pragma once
// The command line of the test host: one session of tracks, each with one plug-in, its audio and
// MIDI files and its parameter settings.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host
{

struct TrackSpec
{
    std::string name;
    std::string plugin; // a plug-in name or its four-character code
    std::string input;  // main input WAV
    std::string sidechain;
    std::string output;
    std::string midi;                                       // note list
    std::vector<std::pair<std::string, double>> values;     // --set IDENTIFIER=VALUE
    std::vector<std::pair<std::string, std::string>> texts; // --set-text IDENTIFIER=TEXT
    std::vector<std::string> after;                         // tracks processed first each cycle
    std::string loadState;
    std::string saveState;
    std::string editorPicture; // PNG of the plug-in's editor, after the audio
    bool listParameters = false;
    bool auxInput = false; // the effect triggers from its side chain
};

struct SessionSpec
{
    std::string module;
    std::string road = "inhouse";
    double sampleRate = 0.0; // 0: the rate of the first input file, else 44100
    int32_t blockSize = 512;
    double tempo = 120.0;
    bool playing = true;
    double startBeat = 0.0;
    double lengthSeconds = -1.0; // < 0: the longest input
    double tailSeconds = 0.0;
    bool compensate = false; // outputs shifted by each plug-in's latency, as hosts do
    bool listPlugins = false;
    bool editorInWindow = false; // editors open in a window on $DISPLAY, not headless
    std::vector<TrackSpec> tracks;
};

// What parsing found: a usage text to print (help), an error, or a session.
struct ParsedArguments
{
    SessionSpec session;
    bool showHelp = false;
    std::string error;
};

ParsedArguments parseArguments(const std::vector<std::string>& arguments);
const char* usageText();

} // namespace host
