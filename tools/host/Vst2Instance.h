#pragma once
// The host side of one VST 2 effect: calls the module's entry point as a host does, answers the
// effect's callback (version, time info, host texts and version, the current id for shell
// members, automation and edit gestures) and drives it through its dispatcher, parameter
// functions and processReplacing.

#include "HostedPlugin.h"

#include "framework/TarselCallback.h"
#include "platform/vst2/Vst2Effect.h"
#include "platform/vst2/Vst2Opcodes.h"
#include "platform/vst2/Vst2Structures.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host
{

// A host text into the plug-in's buffer, cut to the interface's 64 bytes; false for no buffer.
bool copyHostText(void* ptr, const std::string& text);

// What the host says about itself.
struct Vst2HostIdentity
{
    std::string vendor = "Orlesta";
    std::string product = "YUF Test Host";
    int32_t vendorVersion = 1;
    bool supportsShells = true;
    // The session's tempo, which the time info tells, marked valid, from before the first block.
    double tempo = Tarsel::kDefaultHostTempo;
};

class Vst2Instance
{
public:
    // A callback the effect made besides the ones answered from state (version, time, texts).
    struct Notice
    {
        int32_t opcode;
        int32_t index;
        float value;
    };

    // Calls the entry point for one instance, currentId naming the shell member (0 to scan);
    // null with a message when the module refuses or answers no effect record.
    static std::unique_ptr<Vst2Instance> open(Vst2::EntryPoint entry, int32_t currentId,
                                              const Vst2HostIdentity& identity, std::string* error);
    // Stops processing when it runs, then closes the effect.
    ~Vst2Instance();
    Vst2Instance(const Vst2Instance&) = delete;
    Vst2Instance& operator=(const Vst2Instance&) = delete;

    Vst2::Effect* getEffect() const { return effect; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    // A text request into a generous buffer (some hosts give less; the effect bounds its texts).
    std::string text(int32_t opcode, int32_t index = 0);
    std::string parameterName(int32_t index);
    void setParameter(int32_t index, float normalized);
    float getParameter(int32_t index);

    // Sample rate and block size, then resume and start processing.
    void start(double sampleRate, int32_t maxBlockSize);
    void stop();
    // Renders n samples: the effect's declared inputs take inputs[0 .. 2 * inputPairs - 1] and
    // silence beyond; its first two outputs go to outputs[0] and outputs[1].
    void process(float* const* inputs, int32_t inputPairs, float* const* outputs, int32_t n,
                 const Transport& transport, const std::vector<BlockMidiMessage>& midi);

    // The program (or bank) chunk; empty when the effect gives none.
    std::vector<uint8_t> getChunk(bool program);
    intptr_t setChunk(const std::vector<uint8_t>& chunk, bool program);

    // Automation, gestures and I/O changes the effect reported, in order.
    // Effects call back from the audio thread and the user-interface thread alike: read the
    // notices while neither runs.
    const std::vector<Notice>& getNotices() const { return notices; }
    void clearNotices()
    {
        std::lock_guard<std::mutex> hold(noticeLock);
        notices.clear();
    }
    // How often the effect asked for each opcode.
    int countCalls(int32_t opcode) const;
    // What audioMasterGetTime answers; suppliesTime false answers no time info.
    Vst2::TimeInfo time{};
    bool suppliesTime = true;
    // Runs inside audioMasterAutomate, as a host that answers automation with setParameter.
    void (*onAutomate)(Vst2Instance* instance, int32_t index, float value) = nullptr;

private:
    static constexpr int32_t kCountedOpcodes = 64;

    Vst2Instance(int32_t currentId, const Vst2HostIdentity& identity);
    void record(const Notice& notice);
    static intptr_t callback(Vst2::Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt);
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void prepareBuffers(int32_t maxBlockSize);

    Vst2::Effect* effect = nullptr;
    int32_t currentId;
    Vst2HostIdentity identity;
    double sampleRate = 44100.0;
    int32_t blockSize = 0;
    bool running = false;
    std::mutex noticeLock;
    std::vector<Notice> notices;
    std::unique_ptr<std::atomic<int32_t>[]> callCounts;
    // Processing scratch: silent inputs, discarded outputs, the channel tables and the events.
    std::vector<float> silence;
    std::vector<std::vector<float>> extraOutputs;
    std::vector<float*> inputTable;
    std::vector<float*> outputTable;
    std::vector<Vst2::MidiEvent> midiEvents;
    std::vector<unsigned char> eventList;
};

} // namespace host
