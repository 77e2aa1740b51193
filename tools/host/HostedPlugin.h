#pragma once
// What the host needs of a plug-in, whatever entry points reach it. Each road (the in-house
// entry points now; VST 2, VST 3 and AAX later) is one class in a file of its own.

#include "MidiNoteList.h"
#include "PluginModule.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host
{

struct Transport
{
    double samplePosition = 0.0; // of the block's first sample
    double ppqPosition = 0.0;    // the same in quarter notes
    double tempo = 120.0;
    double sampleRate = 44100.0;
    bool playing = true;
};

// A raw message inside the coming block.
struct BlockMidiMessage
{
    int32_t sampleOffset = 0;
    uint8_t bytes[3] = {};
};

struct PluginParameterInfo
{
    std::string identifier;
    std::string name;
    double minimum = 0.0;
    double maximum = 1.0;
    double value = 0.0;
    std::string valueText;
};

class IHostedPlugin
{
public:
    virtual ~IHostedPlugin() = default;

    virtual std::string getName() const = 0;
    // Sample rate and the largest block, before processing.
    virtual void prepare(double sampleRate, int32_t maxBlockSize) = 0;
    // Stereo input pairs the plug-in takes: 1, or 2 with a side chain.
    virtual int32_t getInputPairs() = 0;
    virtual int32_t getLatency() = 0;

    virtual std::vector<PluginParameterInfo> getParameters() = 0;
    // False with a message when no parameter has the identifier.
    virtual bool setParameter(const std::string& identifier, double value, std::string* error) = 0;
    virtual bool setParameterText(const std::string& identifier, const std::string& text,
                                  std::string* error) = 0;

    // Renders n samples: inputs[2i], inputs[2i + 1] is input pair i; one output pair.
    // Called on the track's thread.
    virtual void process(float* const* inputs, int32_t inputPairs, float* const* outputs, int32_t n,
                         const Transport& transport, const std::vector<BlockMidiMessage>& midi) = 0;

    // Audio triggers from the side-chain input instead of a Transmitter, as choosing the side
    // chain in the effect's editor does. False with a message for other plug-ins.
    virtual bool useSideChainTriggers(std::string* error) = 0;

    virtual std::vector<uint8_t> saveState() = 0;
    virtual void loadState(const std::vector<uint8_t>& state) = 0;
};

class IPluginRoad
{
public:
    virtual ~IPluginRoad() = default;
    // "NAME (CODE, kind)" per plug-in, for --list and error messages.
    virtual std::vector<std::string> describePlugins() = 0;
    // By display name or four-character code; null with a message when there is none.
    virtual std::unique_ptr<IHostedPlugin> create(const std::string& nameOrCode, std::string* error) = 0;
};

// A four-character code as text ('OKDL' as "OKDL").
std::string codeText(int32_t code);

// The road of that name over the module; null with a message for an unknown road or a module
// without its entry points.
std::unique_ptr<IPluginRoad> openRoad(const std::string& road, const PluginModule& module,
                                      std::string* error);

} // namespace host
