/*
 * The scripted host and the plug-in factory each work through one static pointer: ScriptedHost
 * registers itself on construction, and AdapterFixture points pluginLog() at its own log. A test
 * makes a fixture, calls open() to build the effect through createTarselVSTEffect with the static
 * callback and makeFakePlugin, and drives it with dispatch(). It then reads host.calls and the
 * PluginLog, or reaches the adapter and plug-in through adapter() and plugin(). The fixture's
 * destructor closes the effect while the host and log still exist, and only then clears the log
 * pointer.
 */
#pragma once
// A scripted VST 2 host and a small plug-in for the adapter's tests. The host answers the
// callback from fields the test sets and records what the adapter asks; the plug-in records what
// reaches it and renders output = input × 0.5 on every pair.

#include "ModuleListEntries.h"
#include "framework/PluginEditor.h"
#include "framework/PluginList.h"
#include "framework/ProcessBlock.h"
#include "framework/TarselOS.h"
#include "framework/vst2/TarselVST.h"
#include "platform/vst2/Vst2Opcodes.h"
#include "platform/vst2/Vst2Structures.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vst2test
{

using moduleentries::effectEntry;
using moduleentries::keyrelayEntry;
using moduleentries::transmitterEntry;
// These test ids are aliases of the module entries' codes.
constexpr int32_t kEffectId = moduleentries::kEffectCode;
constexpr int32_t kTransmitterId = moduleentries::kTransmitterCode;
constexpr int32_t kKeyrelayId = moduleentries::kKeyrelayCode;

// Entries are appended by address in the order given.
inline Tarsel::PluginList listOf(std::initializer_list<PluginListEntry> entries)
{
    Tarsel::PluginList list;
    for (const PluginListEntry& entry : entries)
        list.append(&entry);
    return list;
}

// This list is the default that open() uses.
inline Tarsel::PluginList moduleList()
{
    return listOf({effectEntry(), transmitterEntry(), keyrelayEntry()});
}

// One recorded callback call. The pointer argument is not kept.
struct HostCall
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

// The host side of the callback. One host is current at a time (the callback has no context
// before the effect record exists).
struct ScriptedHost
{
    intptr_t version = 2400;
    int32_t currentId = 0;
    // This is returned only when canDo asks for "shellCategory". Any other canDo string gets 0.
    intptr_t shellCategory = 1;
    std::string product = "Testhost";
    intptr_t vendorVersion = 1000;
    // When this is false, audioMasterGetTime returns 0 instead of the address of time.
    bool suppliesTime = true;
    // The adapter is handed the address of this field, so a test can change it between blocks and
    // the next call sees the change.
    Vst2::TimeInfo time{};
    // Every callback call made while this host is current is recorded in order, including opcodes
    // the switch does not answer.
    std::vector<HostCall> calls;
    // Runs inside audioMasterAutomate (a host that answers with setParameter).
    std::function<void(int32_t index, float value)> onAutomate;

    ScriptedHost();
    ~ScriptedHost();

    int count(int32_t opcode) const
    {
        int n = 0;
        for (const HostCall& call : calls)
            n += call.opcode == opcode ? 1 : 0;
        return n;
    }
    std::vector<HostCall> callsOf(int32_t opcode) const
    {
        std::vector<HostCall> found;
        for (const HostCall& call : calls)
            if (call.opcode == opcode)
                found.push_back(call);
        return found;
    }

    // The effect pointer is ignored, and every call goes to the host registered in current().
    static intptr_t callback(Vst2::Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt);
    static ScriptedHost*& current()
    {
        static ScriptedHost* host = nullptr;
        return host;
    }
};

// Constructing a host replaces any earlier one as current. The time info starts at 44100 Hz and
// 120 BPM.
inline ScriptedHost::ScriptedHost()
{
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
    current() = this;
}

// Once cleared, the callback records nothing and answers 0.
inline ScriptedHost::~ScriptedHost()
{
    current() = nullptr;
}

inline intptr_t ScriptedHost::callback(Vst2::Effect*, int32_t opcode, int32_t index, intptr_t value,
                                       void* ptr, float opt)
{
    ScriptedHost* host = current();
    if (!host)
        return 0;
    host->calls.push_back({opcode, index, value, opt});
    switch (opcode)
    {
    case Vst2::audioMasterVersion:
        return host->version;
    case Vst2::audioMasterCurrentId:
        return host->currentId;
    case Vst2::audioMasterCanDo:
        // ptr must point to a terminated string here.
        return std::strcmp(static_cast<const char*>(ptr), "shellCategory") == 0 ? host->shellCategory : 0;
    case Vst2::audioMasterGetProductString:
        // The host's buffer must hold the whole product text and its terminator.
        std::strcpy(static_cast<char*>(ptr), host->product.c_str());
        return 1;
    case Vst2::audioMasterGetVendorString:
        std::strcpy(static_cast<char*>(ptr), "Test Vendor");
        return 1;
    case Vst2::audioMasterGetVendorVersion:
        return host->vendorVersion;
    case Vst2::audioMasterGetTime:
        return host->suppliesTime ? reinterpret_cast<intptr_t>(&host->time) : 0;
    case Vst2::audioMasterAutomate:
        // The hook runs inside the callback, so a setParameter made from it reaches the adapter
        // while the adapter is still in its automate call.
        if (host->onAutomate)
            host->onAutomate(index, opt);
        return 0;
    default:
        return 0;
    }
}

// Only onWheel has an effect: it stores the distance through lastWheel and returns true. lastWheel
// must stay alive as long as the editor.
struct WheelEditor : Tarsel::IPluginEditor
{
    float* lastWheel;
    explicit WheelEditor(float* lastWheel) : lastWheel(lastWheel) {}
    bool getRect(CRectangle**) override { return false; }
    bool open(void*) override { return false; }
    void close() override {}
    void idle() override {}
    bool onKeyDown(KeyStroke&) override { return false; }
    bool onKeyUp(KeyStroke&) override { return false; }
    bool onWheel(float distance) override
    {
        *lastWheel = distance;
        return true;
    }
    bool isOpen() override { return false; }
};

// What one sub-block looked like to the plug-in.
struct SubBlock
{
    int32_t numSamples;
    int32_t numInputPairs;
    int32_t numOutputPairs;
    Tarsel::TransportState transport;
    float firstLeft; // input pair 0
    float firstRight;
    float firstSideLeft; // input pair 1, 0 without one
    const float* inputLeft;  // where input pair 0 lies: the host's channel or the adapter's copy
    const float* outputLeft; // the same for output pair 0
};

// The log outlives the plug-in, so destroyed can still be read after the adapter deletes the
// plug-in.
struct PluginLog
{
    int32_t createdWith = -1;
    bool destroyed = false;
    int resets = 0;
    int suspends = 0;
    int resumes = 0;
    std::vector<int32_t> blockSizes;
    std::vector<float> sampleRates;
    std::vector<SubBlock> subBlocks;
    std::vector<Tarsel::MidiEvent> events;
    // Parallel to events, this holds how many sub-blocks had been processed when each event
    // arrived. A test can use it to place events between sub-blocks.
    std::vector<size_t> subBlocksBeforeEvent;
    std::string lastChunk;
    bool lastChunkWasBank = false;
    int32_t program = -1;
    std::string programName;
};

class FakePlugin : public Tarsel::TarselOS
{
public:
    static constexpr int32_t kParameterCount = 4;

    // The four parameters get ids 100–103 and indices 0–3. Parameter 0 is in decibels from -24 to
    // 24, parameter 2 in hertz from 20 to 20000, and parameter 3 is not automatable. The reported
    // latency is 64 samples.
    FakePlugin(Tarsel::TarselCallback* host, PluginLog& log) : TarselOS(host), log(log)
    {
        const char* names[kParameterCount] = {
            "Gain", "A parameter with a name far longer than any host field", "Frequency", "Hidden"};
        for (int32_t i = 0; i < kParameterCount; ++i)
        {
            auto parameter = std::make_unique<Tarsel::ParameterProperty>();
            parameter->setName(names[i]);
            parameter->setShortName(names[i]);
            parameter->setId(100 + i);
            parameter->setIndex(i);
            parameters.push_back(std::move(parameter));
        }
        parameters[0]->setUnitKind(Tarsel::kUnitDecibels);
        parameters[0]->setMax(24.0f);
        parameters[0]->setMin(-24.0f);
        parameters[2]->setUnitKind(Tarsel::kUnitHertz);
        parameters[2]->setMax(20000.0f);
        parameters[2]->setMin(20.0f);
        parameters[3]->setAutomatable(false);
        latency = 64;
    }
    ~FakePlugin() override { log.destroyed = true; }

    Tarsel::ParameterProperty* getPropertyByIndex(int32_t index) override
    {
        // An index outside 0–3 yields nullptr.
        return index >= 0 && index < kParameterCount ? parameters[size_t(index)].get() : nullptr;
    }
    int32_t getPropertyCount() override { return kParameterCount; }

    // The order is hook, then log, then render, then the optional throw. A failing render has
    // therefore already been logged and has written its output.
    void process(Tarsel::ProcessBlock* block) override
    {
        if (onProcess)
            onProcess();
        // The first sample of each present pair is read, so every pair must carry at least one
        // sample.
        SubBlock seen{block->numSamples,
                      block->numInputPairs,
                      block->numOutputPairs,
                      block->transport,
                      block->numInputPairs > 0 ? block->inputs[0].getLeft()[0] : 0.0f,
                      block->numInputPairs > 0 ? block->inputs[0].getRight()[0] : 0.0f,
                      block->numInputPairs > 1 ? block->inputs[1].getLeft()[0] : 0.0f,
                      block->numInputPairs > 0 ? block->inputs[0].getLeft() : nullptr,
                      block->numOutputPairs > 0 ? block->outputs[0].getLeft() : nullptr};
        log.subBlocks.push_back(seen);
        // Only pairs present on both sides are rendered. With two input pairs and one output pair,
        // only pair 0 is written, and output pairs beyond the input count keep whatever they held.
        const int32_t pairs = std::min(block->numInputPairs, block->numOutputPairs);
        for (int32_t p = 0; p < pairs; ++p)
            for (int32_t i = 0; i < block->numSamples; ++i)
            {
                block->outputs[p].getLeft()[i] = 0.5f * block->inputs[p].getLeft()[i];
                block->outputs[p].getRight()[i] = 0.5f * block->inputs[p].getRight()[i];
            }
        if (throwInProcess)
            throw std::runtime_error("render failed");
    }
    void processMidiEvent(Tarsel::MidiEvent* event) override
    {
        log.events.push_back(*event);
        log.subBlocksBeforeEvent.push_back(log.subBlocks.size());
    }
    void setSampleRate(float rate) override
    {
        log.sampleRates.push_back(rate);
        TarselOS::setSampleRate(rate);
    }
    void setBlockSize(int32_t samples) override
    {
        log.blockSizes.push_back(samples);
        TarselOS::setBlockSize(samples);
    }
    // std::to_string writes six decimals, so a value of 0.5 gives "program:0.500000". The returned
    // pointer points into chunk and stays valid until the next chunk request.
    int32_t getChunk(void** data) override
    {
        chunk = "program:" + std::to_string(parameters[0]->getNormalizedValue());
        *data = chunk.data();
        return int32_t(chunk.size());
    }
    int32_t getBankChunk(void** data) override
    {
        chunk = "bank";
        *data = chunk.data();
        return int32_t(chunk.size());
    }
    // A chunk starting with "damaged" is refused and changes nothing.
    bool setChunk(const void* data, int32_t size) override
    {
        if (throwInSetChunk)
            throw std::runtime_error("damaged chunk");
        if (isDamaged(data, size))
            return false;
        log.lastChunk.assign(static_cast<const char*>(data), size_t(size));
        log.lastChunkWasBank = false;
        return true;
    }
    bool setBankChunk(const void* data, int32_t size) override
    {
        if (isDamaged(data, size))
            return false;
        log.lastChunk.assign(static_cast<const char*>(data), size_t(size));
        log.lastChunkWasBank = true;
        return true;
    }
    static bool isDamaged(const void* data, int32_t size)
    {
        // rfind with a start of 0 matches only at the front. "damaged…" is refused, "x damaged" is
        // accepted, and anything shorter than seven bytes is accepted.
        return std::string_view(static_cast<const char*>(data), size_t(size)).rfind("damaged", 0) == 0;
    }
    void setProgram(int32_t program) override { log.program = program; }
    void setProgramName(const char* name) override { log.programName = name; }
    int32_t getProgramName(char* out) override
    {
        // The text is 40 characters plus a terminator, so out must hold 41 bytes.
        std::strcpy(out, "A program name of forty characters here!");
        return 1;
    }
    int32_t getProgramNameIndexed(int32_t index, char* out) override
    {
        // Index 3 gives "Program 3".
        std::strcpy(out, ("Program " + std::to_string(index)).c_str());
        return 1;
    }
    void reset() override
    {
        ++log.resets;
        TarselOS::reset();
    }
    // These calls are only counted and are not passed on to TarselOS.
    void suspend() override { ++log.suspends; }
    void resume() override { ++log.resumes; }
    // The default of -1 is returned as it stands.
    int32_t getMaxSubBlockSize() override { return maxSubBlock; }

    void giveEditor(float* lastWheel) { editor = new WheelEditor(lastWheel); }

    std::vector<std::unique_ptr<Tarsel::ParameterProperty>> parameters;
    int32_t maxSubBlock = -1;
    bool throwInProcess = false;
    bool throwInSetChunk = false;
    std::function<void()> onProcess;
    // Runs when a host is about to read a text.
    std::function<void()> onPrepareTexts;
    void prepareParameterTexts() override
    {
        if (onPrepareTexts)
            onPrepareTexts();
    }

private:
    PluginLog& log;
    std::string chunk;
};

// The factory the adapter calls; the plug-ins it makes write into pluginLog().
inline PluginLog*& pluginLog()
{
    static PluginLog* log = nullptr;
    return log;
}

inline Tarsel::TarselOS* makeFakePlugin(Tarsel::TarselCallback* host, int32_t uniqueId)
{
    // The id is recorded before construction, so it is logged even if the constructor throws.
    pluginLog()->createdWith = uniqueId;
    return new FakePlugin(host, *pluginLog());
}

// One adapter over a scripted host, closed at the end of the test.
struct AdapterFixture
{
    ScriptedHost host;
    PluginLog log;
    Vst2::Effect* effect = nullptr;

    AdapterFixture() { pluginLog() = &log; }
    // Closing first means the host is still current during effClose, and the plug-in's destructor
    // writes destroyed into a log that still exists.
    ~AdapterFixture()
    {
        close();
        pluginLog() = nullptr;
    }
    Vst2::Effect* open(const Tarsel::PluginList& list = moduleList(),
                       TarselVST::InstanceFactory factory = &makeFakePlugin)
    {
        // A second open overwrites effect without closing the first one.
        effect = createTarselVSTEffect(&ScriptedHost::callback, list, factory);
        return effect;
    }
    // Calling close more than once is harmless, because effect is null after the first call.
    void close()
    {
        if (effect)
            effect->dispatcher(effect, Vst2::effClose, 0, 0, nullptr, 0.0f);
        effect = nullptr;
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        // open() must have returned an effect first.
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    TarselVST* adapter() { return static_cast<TarselVST*>(Vst2::EffectInstance::fromEffect(effect)); }
    FakePlugin* plugin() { return static_cast<FakePlugin*>(adapter()->getPlugin()); }
    // The buffer is filled with 'x' and ends in a terminator. If the adapter writes nothing, the
    // result is size − 1 letters 'x', which is 255 by default. Otherwise the result stops at the
    // first zero byte.
    std::string text(int32_t opcode, int32_t index = 0, size_t size = 256)
    {
        std::vector<char> buffer(size, 'x');
        buffer.back() = 0;
        dispatch(opcode, index, 0, buffer.data());
        return std::string(buffer.data());
    }
};

} // namespace vst2test
