#pragma once
// What the host needs of a plug-in, whatever entry points reach it. Each road (the in-house, VST 2,
// VST 3 and AAX entry points) is one class in a file of its own.

#include "MidiNoteList.h"
#include "PluginModule.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tarsel
{
class IPluginEditor;
}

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

// A plug-in's editor as a host shows it, through its road's own editor requests. Everything runs
// on the thread that made it: the host's user-interface thread.
class IHostedEditor
{
public:
    virtual ~IHostedEditor() = default;

    // The editor's size in pixels as the road tells it; false when it does not.
    virtual bool getSize(int* width, int* height) = 0;
    // Opens the editor in the parent window (an X11 window id); false with a message.
    virtual bool open(void* parent, std::string* error) = 0;
    // One turn of the host's user-interface loop while the editor is open.
    virtual void idle() = 0;
    virtual void close() = 0;
    // The editor object behind the road. The host is built from the module's sources, so it can
    // read what the editor drew.
    virtual Tarsel::IPluginEditor* editorObject() = 0;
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
    // Takes a state as any road saves it (see vst3StreamOf); false with a message when the
    // plug-in's entry points refuse it.
    virtual bool loadState(const std::vector<uint8_t>& state, std::string* error) = 0;

    // The plug-in's editor; null with a message when it has none, or when the editor is to show
    // in a window (inWindow) and the road cannot drive a window's events.
    virtual std::unique_ptr<IHostedEditor> createEditor(bool inWindow, std::string* error) = 0;
};

class IPluginRoad
{
public:
    virtual ~IPluginRoad() = default;
    // "NAME (CODE, kind)" per plug-in, for --list and error messages.
    virtual std::vector<std::string> describePlugins() = 0;
    // By display name or four-character code; null with a message when there is none.
    virtual std::unique_ptr<IHostedPlugin> create(const std::string& nameOrCode, std::string* error) = 0;
    // The tempo the host answers, marked valid, to plug-ins created from now on, from before
    // their first block, as hosts answer their time queries at any moment. A road whose
    // interface has no such query outside processing (VST 3) tells it with the first block only.
    virtual void setSessionTempo(double bpm) = 0;
};

// A four-character code as text ('OKDL' as "OKDL").
std::string codeText(int32_t code);

// State files: the VST 3 road saves the component's state stream (the chunk's size and the
// program number, int32 little-endian each, then the chunk, and for a plug-in whose bypass is
// the adapter's own "MByp" and the bypass), the other roads the bare chunk. Every road reads
// both, so that a state saved on one road restores on any other.
bool isVst3StateStream(const std::vector<uint8_t>& state);
// The chunk inside a VST 3 state stream; any other state unchanged.
std::vector<uint8_t> bareChunkOf(const std::vector<uint8_t>& state);
// A bare chunk wrapped as a VST 3 state stream of program 0; a stream unchanged.
std::vector<uint8_t> vst3StreamOf(const std::vector<uint8_t>& state);

// The road of that name over the module; null with a message for an unknown road or a module
// without its entry points.
std::unique_ptr<IPluginRoad> openRoad(const std::string& road, const PluginModule& module,
                                      std::string* error);

} // namespace host
