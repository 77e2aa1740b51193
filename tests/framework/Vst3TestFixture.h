/*
 * Provides test doubles for driving the VST 3 wrapper Tarsel_VST3. createFakePlugin builds a
 * FakePlugin for any code except kFailingCode, and the plug-in can carry an optional FakeEditor.
 * Component creates, initialises and tears down one wrapper, and two host objects record what the
 * wrapper tells them. The plug-in and editor keep what they observe in public members and static
 * counters, so a test reads them directly after driving the wrapper. RecordingHandler and
 * RunLoopFrame only adjust a counter in addRef and release and never delete themselves.
 * RunLoopFrame's loop advances only when a test calls turn.
 */
#pragma once
// A fake plug-in behind the VST 3 component, list entries shaped like the module's three, and a
// host's component handler that records what it is told.

#include "ModuleListEntries.h"

#include "framework/PluginEditor.h"
#include "framework/ProcessBlock.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "platform/vst3/Vst3HostObjects.h"
#include "platform/vst3/Vst3ViewInterfaces.h"

#include <poll.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vst3test
{

using moduleentries::effectEntry;
using moduleentries::kEffectCode;
using moduleentries::keyrelayEntry;
using moduleentries::kKeyrelayCode;
using moduleentries::kTransmitterCode;
using moduleentries::transmitterEntry;
constexpr int32_t kFailingCode = 0x4641494C; // 'FAIL': the factory makes nothing

// What one sub-block saw.
struct SubBlock
{
    // numSamples, the pair counts and transport are copied from the ProcessBlock. gain is
    // parameter 0's value when that process call began.
    int32_t numSamples;
    float gain;
    int32_t inputPairs;
    int32_t outputPairs;
    Tarsel::TransportState transport;
};

// An editor that records what it is asked; 640.7 x 480.2 pixels.
class FakeEditor : public Tarsel::IPluginEditor
{
public:
    // These statics are shared by every FakeEditor and are never reset here, so a test that reads
    // them should set them first. takesKeys decides what both key handlers answer.
    static inline int opens = 0;
    static inline int closes = 0;
    static inline void* lastParent = nullptr;
    static inline KeyStroke lastKey;
    static inline bool takesKeys = true;

    // Hands out the address of the member rectangle, so the pointer stays valid only while this
    // editor lives.
    bool getRect(CRectangle** rect) override
    {
        *rect = &area;
        return true;
    }
    bool open(void* parent) override
    {
        ++opens;
        lastParent = parent;
        openNow = true;
        return true;
    }
    void close() override
    {
        ++closes;
        openNow = false;
    }
    void idle() override {}
    bool onKeyDown(KeyStroke& key) override
    {
        lastKey = key;
        return takesKeys;
    }
    // Key-up goes through onKeyDown, so lastKey holds whichever stroke came last and cannot tell
    // down from up.
    bool onKeyUp(KeyStroke& key) override { return onKeyDown(key); }
    bool onWheel(float) override { return false; }
    bool isOpen() override { return openNow; }

private:
    CRectangle area{0.0, 0.0, 640.7, 480.2};
    bool openNow = false;
};

// Parameters: 0 "Gain" 0..100 (default 50), 1 "Mix" 0..1, and for the effect's code 2 "BYPASS".
// Renders output = input * gain / 100 on every pair, left and right; logs what it is asked.
class FakePlugin : public Tarsel::TarselOS
{
public:
    // Incremented in the constructor and decremented in the destructor, so it returns to its
    // earlier value once the wrapper has deleted every plug-in it made.
    static inline int alive = 0;
    // The bypass parameter's identifier for the effect's code.
    static inline const char* bypassIdentifier = "BYPASS";
    // Returned unchanged by getMaxSubBlockSize. It is static, so a value set by one test stays for
    // later plug-ins until it is reset.
    static inline int32_t maxSubBlock = -1;
    static inline bool withEditor = false;
    static constexpr uint8_t kRefusedChunkMark = 0xDD;

    // withEditor is read only here, so it must be set before the wrapper creates the plug-in.
    // addParameter numbers identifiers from 100: Gain is 100, Mix 101 and BYPASS 102.
    FakePlugin(Tarsel::TarselCallback* host, int32_t code) : TarselOS(host), code(code)
    {
        ++alive;
        if (withEditor)
            editor = new FakeEditor;
        addParameter("Gain", "Gain", 0.0f, 100.0f, 50.0f);
        addParameter("Mix", "Mix", 0.0f, 1.0f, 1.0f);
        // Only the effect's code gets the third parameter, so getPropertyCount answers 3 for it
        // and 2 for every other code.
        if (code == kEffectCode)
            addParameter(bypassIdentifier, "Bypass", 0.0f, 1.0f, 0.0f);
        // getChunk returns these five bytes until a setChunk call is accepted.
        chunk = {1, 2, 3, 4, 5};
        // Room enough that recording never allocates on the audio thread.
        subBlocks.reserve(256);
        midi.reserve(256);
    }
    ~FakePlugin() override { --alive; }

    int32_t getPropertyCount() override { return int32_t(parameters.size()); }
    Tarsel::ParameterProperty* getPropertyByIndex(int32_t index) override
    {
        // An index outside 0..count-1 answers nullptr rather than indexing past the vector.
        return index >= 0 && size_t(index) < parameters.size() ? parameters[size_t(index)].get() : nullptr;
    }

    void process(Tarsel::ProcessBlock* block) override
    {
        // Gain is read once per call, so a change made between calls applies from the next
        // sub-block. With gain 50, an input sample of 0.8 becomes 0.4.
        const float gain = parameters[0]->getValue();
        subBlocks.push_back(
            {block->numSamples, gain, block->numInputPairs, block->numOutputPairs, block->transport});
        for (int32_t pair = 0; pair < block->numOutputPairs; ++pair)
        {
            // An output pair with no matching input pair is computed from input pair 0. When there
            // are no input pairs at all, every output sample is written as zero.
            const Tarsel::StereoBuffer& in = block->inputs[pair < block->numInputPairs ? pair : 0];
            Tarsel::StereoBuffer& out = block->outputs[pair];
            for (int32_t i = 0; i < block->numSamples; ++i)
            {
                out.getLeft()[i] = (block->numInputPairs > 0 ? in.getLeft()[i] : 0.0f) * gain / 100.0f;
                out.getRight()[i] = (block->numInputPairs > 0 ? in.getRight()[i] : 0.0f) * gain / 100.0f;
            }
        }
        // Copies only when the test has set sideChainCopy and a second input pair exists. It keeps
        // pair 1's left and right channels and pair 0's right channel for the last such block.
        if (sideChainCopy && block->numInputPairs > 1)
        {
            sideChainLeft.assign(block->inputs[1].getLeft(), block->inputs[1].getLeft() + block->numSamples);
            sideChainRight.assign(block->inputs[1].getRight(),
                                  block->inputs[1].getRight() + block->numSamples);
            mainRight.assign(block->inputs[0].getRight(), block->inputs[0].getRight() + block->numSamples);
        }
    }
    void processMidiEvent(Tarsel::MidiEvent* event) override
    {
        // blocksBeforeLastMidi holds the number of sub-blocks recorded when the newest event
        // arrived. For example, 2 means the event came after two process calls.
        midi.push_back(*event);
        blocksBeforeLastMidi = subBlocks.size();
    }
    int32_t getMaxSubBlockSize() override { return maxSubBlock; }

    int32_t getChunk(void** data) override
    {
        *data = chunk.empty() ? nullptr : chunk.data();
        return int32_t(chunk.size());
    }
    // A chunk whose first byte is 0xDD is refused and changes nothing.
    bool setChunk(const void* data, int32_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // A refused chunk returns before the assignment and the log entry, so neither the bytes
        // nor the log change. A zero size clears the chunk and still logs "chunk 0".
        if (size > 0 && bytes[0] == kRefusedChunkMark)
            return false;
        chunk.assign(bytes, bytes + size);
        log.push_back("chunk " + std::to_string(size));
        return true;
    }
    void setProgram(int32_t program) override
    {
        TarselOS::setProgram(program);
        log.push_back("program " + std::to_string(program));
    }
    int32_t getProgramNameIndexed(int32_t index, char* out) override
    {
        // out must hold 256 characters. Every index yields "Program N" and answers 1.
        std::snprintf(out, 256, "Program %d", int(index));
        return 1;
    }
    void resume() override { log.push_back("resume"); }
    void suspend() override { log.push_back("suspend"); }
    void setSampleRate(float rate) override
    {
        TarselOS::setSampleRate(rate);
        // The rate is truncated to an integer in the text, so 44100.5 is logged as "rate 44100".
        log.push_back("rate " + std::to_string(int(rate)));
    }
    void setBlockSize(int32_t samples) override
    {
        TarselOS::setBlockSize(samples);
        log.push_back("block " + std::to_string(samples));
    }

    Tarsel::ParameterProperty& parameter(int32_t index) { return *parameters[size_t(index)]; }
    // Only an exact match of a whole entry counts, so "rate" alone never matches "rate 44100".
    bool logged(const std::string& entry) const
    {
        for (const std::string& line : log)
            if (line == entry)
                return true;
        return false;
    }

    int32_t code;
    std::vector<std::unique_ptr<Tarsel::ParameterProperty>> parameters;
    std::vector<uint8_t> chunk;
    std::vector<std::string> log;
    std::vector<Tarsel::MidiEvent> midi;
    std::vector<SubBlock> subBlocks;
    size_t blocksBeforeLastMidi = 0;
    bool sideChainCopy = false;
    std::vector<float> sideChainLeft, sideChainRight, mainRight;

private:
    // The default and the current value are both set to initial. The identifier is the index plus
    // 100, and the index is the position in parameters.
    void addParameter(const char* identifier, const char* name, float minimum, float maximum, float initial)
    {
        auto property = std::make_unique<Tarsel::ParameterProperty>();
        property->setIdentifier(identifier);
        property->setName(name);
        property->setShortName(name);
        property->setMax(maximum);
        property->setMin(minimum);
        property->setUnitKind(Tarsel::kUnitNumber);
        property->setDefault(initial);
        property->setValue(initial);
        property->setId(int32_t(parameters.size()) + 100);
        property->setIndex(int32_t(parameters.size()));
        parameters.push_back(std::move(property));
    }
};

inline Tarsel::TarselOS* createFakePlugin(Tarsel::TarselCallback* host, int32_t code)
{
    // The kFailingCode result lets a test see how the wrapper handles a factory that makes no
    // plug-in.
    return code == kFailingCode ? nullptr : new FakePlugin(host, code);
}

// The component of an entry, initialised without a host context; release it when done.
struct Component
{
    // The wrapper is built with createFakePlugin and initialised with a null host context. When
    // initialise is false, initialized keeps kResultFalse.
    explicit Component(const PluginListEntry& entry, bool initialise = true)
        : object(new Tarsel_VST3(0, entry, &createFakePlugin))
    {
        if (initialise)
            initialized = object->initialize(nullptr);
    }
    ~Component()
    {
        // terminate is called only when a plug-in exists, and release is called in every case.
        if (object->getPlugin())
            object->terminate();
        object->release();
    }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Tarsel_VST3* operator->() const { return object; }
    // Precondition: a plug-in exists, meaning initialisation succeeded with a code other than
    // kFailingCode. Otherwise the cast dereferences null.
    FakePlugin& plugin() const { return *static_cast<FakePlugin*>(object->getPlugin()); }

    Tarsel_VST3* object;
    Vst3::tresult initialized = Vst3::kResultFalse;
};

// A host's component handler with a unit handler, recording every call as text.
class RecordingHandler final : public Vst3::IComponentHandler, public Vst3::IUnitHandler
{
public:
    Vst3::tresult queryInterface(const Vst3::TUID iid, void** obj) override
    {
        // Every successful query adds a reference. IUnitHandler is offered only while offersUnits
        // is true, so a test can act as a host without one.
        if (Vst3::FUnknown::iid.matches(iid) || Vst3::IComponentHandler::iid.matches(iid))
        {
            *obj = static_cast<Vst3::IComponentHandler*>(this);
            addRef();
            return Vst3::kResultOk;
        }
        if (offersUnits && Vst3::IUnitHandler::iid.matches(iid))
        {
            *obj = static_cast<Vst3::IUnitHandler*>(this);
            addRef();
            return Vst3::kResultOk;
        }
        *obj = nullptr;
        return Vst3::kNoInterface;
    }
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }

    Vst3::tresult beginEdit(Vst3::ParamID id) override { return record("begin " + std::to_string(id)); }
    Vst3::tresult performEdit(Vst3::ParamID id, Vst3::ParamValue value) override
    {
        char text[64];
        // The value is printed with three decimals, so 0.5 on parameter 7 is recorded as "perform
        // 7 0.500".
        std::snprintf(text, sizeof text, "perform %u %.3f", id, value);
        return record(text);
    }
    Vst3::tresult endEdit(Vst3::ParamID id) override { return record("end " + std::to_string(id)); }
    Vst3::tresult restartComponent(int32_t flags) override
    {
        return record("restart " + std::to_string(flags));
    }
    Vst3::tresult notifyUnitSelection(Vst3::UnitID unit) override
    {
        return record("unit " + std::to_string(unit));
    }
    Vst3::tresult notifyProgramListChange(Vst3::ProgramListID list, int32_t program) override
    {
        return record("programs " + std::to_string(list) + " " + std::to_string(program));
    }

    std::vector<std::string> calls;
    bool offersUnits = true;
    uint32_t references = 1;

private:
    // Every recorded call answers kResultOk.
    Vst3::tresult record(const std::string& call)
    {
        calls.push_back(call);
        return Vst3::kResultOk;
    }
};

// A Linux host's frame around an editor view, offering its run loop: it records the timers and
// descriptor handlers a view registers (holding no references), and a test turns the loop by hand.
class RunLoopFrame final : public Vst3::IPlugFrame, public Vst3::Linux::IRunLoop
{
public:
    struct Handler
    {
        Vst3::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Vst3::Linux::ITimerHandler* handler;
        uint64_t interval;
    };

    Vst3::tresult queryInterface(const Vst3::TUID iid, void** obj) override
    {
        if (Vst3::FUnknown::iid.matches(iid) || Vst3::IPlugFrame::iid.matches(iid))
            *obj = static_cast<Vst3::IPlugFrame*>(this);
        else if (Vst3::Linux::IRunLoop::iid.matches(iid))
            *obj = static_cast<Vst3::Linux::IRunLoop*>(this);
        else
        {
            *obj = nullptr;
            return Vst3::kNoInterface;
        }
        addRef();
        return Vst3::kResultOk;
    }
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }
    Vst3::tresult resizeView(Vst3::IPlugView*, Vst3::ViewRect*) override { return Vst3::kResultOk; }
    // With offersEventHandlers false, registration answers kResultFalse and records nothing.
    Vst3::tresult registerEventHandler(Vst3::Linux::IEventHandler* handler, int fd) override
    {
        if (!offersEventHandlers)
            return Vst3::kResultFalse;
        handlers.push_back({handler, fd});
        return Vst3::kResultOk;
    }
    Vst3::tresult unregisterEventHandler(Vst3::Linux::IEventHandler* handler) override
    {
        // erase_if returns how many entries were removed. Every registration of that handler goes
        // at once, and none found answers kInvalidArgument.
        return std::erase_if(handlers, [&](const Handler& h) { return h.handler == handler; })
                   ? Vst3::kResultOk
                   : Vst3::kInvalidArgument;
    }
    Vst3::tresult registerTimer(Vst3::Linux::ITimerHandler* handler, uint64_t milliseconds) override
    {
        timers.push_back({handler, milliseconds});
        return Vst3::kResultOk;
    }
    Vst3::tresult unregisterTimer(Vst3::Linux::ITimerHandler* handler) override
    {
        return std::erase_if(timers, [&](const Timer& t) { return t.handler == handler; })
                   ? Vst3::kResultOk
                   : Vst3::kInvalidArgument;
    }

    // One turn of the loop: the handlers whose descriptors are readable, then (unless told
    // otherwise) every timer.
    void turn(bool withTimers = true)
    {
        // The loop runs over a copy, so a callback that registers or unregisters does not disturb
        // it. A handler removed during the turn can still be called later in that same turn.
        for (const Handler& h : std::vector<Handler>(handlers))
        {
            pollfd readable{h.fd, POLLIN, 0};
            // A zero timeout makes poll return at once, so a turn never blocks. Any positive
            // answer fires the handler.
            if (poll(&readable, 1, 0) > 0)
                h.handler->onFDIsSet(h.fd);
        }
        // Each timer fires once per turn whatever its interval, which is only recorded.
        if (withTimers)
            for (const Timer& t : std::vector<Timer>(timers))
                t.handler->onTimer();
    }

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    bool offersEventHandlers = true;
    uint32_t references = 1;
};

// Builds a std::u16string from a null-terminated UTF-16 literal, for comparing with text the
// wrapper returns.
inline std::u16string text16(const char16_t* value)
{
    return std::u16string(value);
}

} // namespace vst3test
