#pragma once
// One track of the session: a plug-in with its input, side-chain, MIDI and output, rendered block
// by block on the track's own thread.

#include "HostArguments.h"
#include "HostedPlugin.h"
#include "WavFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host
{

class HostTrack
{
public:
    explicit HostTrack(const TrackSpec& spec) : spec(spec) {}

    // Creates the plug-in and reads the track's files; false with a message.
    bool load(IPluginRoad& road, std::string* error);
    // The rate of the first input file, 0 without one.
    double inputSampleRate() const;
    // Checks the files against the session's rate, reads the note list and applies the saved
    // state and the parameter settings (in that order); false with a message.
    bool configure(double sampleRate, double tempo, int64_t startSample, std::string* error);
    // Frames of the longest input (0 without inputs).
    size_t inputFrames() const;
    // Gives the plug-in the sample rate and block size; its latency is known afterwards.
    void preparePlugin(double sampleRate, int32_t blockSize);
    // renderFrames: what the session renders (its length plus the longest latency it makes up
    // for); the output keeps outputFrames.
    void prepareOutput(size_t renderFrames, size_t outputFrames);
    // Drops the first `latency` output frames (the plug-in's delay); called before finish.
    void compensateLatency(int32_t latency);

    // Renders frames [start, start + n) of the session. Called on the track's thread.
    void processBlock(int64_t start, int32_t n, const Transport& transport);

    // Writes the output and the saved state; false with a message.
    bool finish(std::string* error);
    std::string describe() const;

    const TrackSpec& getSpec() const { return spec; }
    IHostedPlugin& getPlugin() { return *plugin; }

private:
    void copyInput(const StereoAudio& source, int64_t start, int32_t n, float* left, float* right) const;

    TrackSpec spec;
    std::unique_ptr<IHostedPlugin> plugin;
    StereoAudio input;
    StereoAudio sidechain;
    StereoAudio output;
    size_t outputFrames = 0;
    bool hasInput = false;
    bool hasSidechain = false;
    std::vector<TimedMidiMessage> notes;
    size_t nextNote = 0;
    int64_t startSample = 0;
    std::vector<BlockMidiMessage> blockMidi;
    std::vector<float> scratch[6]; // input pair, side-chain pair, output pair
};

} // namespace host
