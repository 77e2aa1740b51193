#pragma once
// A VST 2 host double that gives exactly the time info a test sets, block by block (or none), and
// that can behave as Audacity 3.2 does: its callback reaches its own object only through the
// record's host field, which it sets after the entry point has returned, so any question that
// needs the object before then would crash it. Here such a question is recorded as a fault.

#include "BeatGrid.h"
#include "PluginModule.h"
#include "Vst2Instance.h"

#include "framework/vst2/TarselVST.h"

#include "platform/vst2/Vst2Constants.h"
#include "platform/vst2/Vst2Effect.h"
#include "platform/vst2/Vst2Opcodes.h"
#include "platform/vst2/Vst2Structures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vst2host
{

// The built module, loaded once for a test, and its VST 2 entry point.
struct LoadedModule
{
    host::PluginModule module;
    Vst2::EntryPoint entry = nullptr;

    explicit LoadedModule(const std::string& path)
    {
        std::string error;
        EXPECT_TRUE(module.open(path, &error)) << error;
        entry = reinterpret_cast<Vst2::EntryPoint>(module.symbol("VSTPluginMain"));
        EXPECT_NE(entry, nullptr);
    }
};

class TimelineHost
{
public:
    struct Identity : host::Vst2HostIdentity
    {
        int32_t currentId = 0;
        // As Audacity: its object is reachable only after the entry point returned; until then
        // it answers only its identity and capabilities (anything else would crash it).
        bool objectOnlyAfterLoad = false;
        // As Qtractor: while the entry point runs, its time info gives this tempo (marked valid)
        // instead of the session's; zero for the session's.
        double tempoWhileLoading = 0.0;
    };

    explicit TimelineHost(Identity identity) : identity(std::move(identity)) {}
    ~TimelineHost()
    {
        if (effect)
        {
            dispatch(Vst2::effStopProcess);
            dispatch(Vst2::effMainsChanged, 0, 0);
            dispatch(Vst2::effClose);
        }
    }
    TimelineHost(const TimelineHost&) = delete;
    TimelineHost& operator=(const TimelineHost&) = delete;

    // Calls the entry point, then keeps itself in the record's host field, as Audacity does.
    bool load(Vst2::EntryPoint entry)
    {
        loading() = this;
        effect = entry(&TimelineHost::callback);
        loading() = nullptr;
        if (!effect)
            return false;
        effect->user = this;
        return true;
    }

    void start(double rate, int32_t maxBlock)
    {
        sampleRate = rate;
        dispatch(Vst2::effOpen);
        dispatch(Vst2::effSetSampleRate, 0, 0, nullptr, float(rate));
        dispatch(Vst2::effSetBlockSize, 0, maxBlock);
        dispatch(Vst2::effMainsChanged, 0, 1);
        dispatch(Vst2::effStartProcess);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        RequestScope inside(opcode);
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // The host's own change of a parameter, as its automation or its generic editor makes it, on
    // the calling thread.
    void setParameter(int32_t index, float normalized)
    {
        RequestScope inside(kSetParameterRequest);
        effect->setParameter(effect, index, normalized);
    }

    float parameter(int32_t index) { return effect->getParameter(effect, index); }

    // The program's (or the bank's) state as effGetChunk gives it; empty when none.
    std::vector<uint8_t> chunk(bool program)
    {
        void* data = nullptr;
        const intptr_t size = dispatch(Vst2::effGetChunk, program ? 1 : 0, 0, &data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
    }

    // effSetChunk with the state; whether the plug-in took all of it.
    bool loadChunk(std::vector<uint8_t>& state, bool program)
    {
        return dispatch(Vst2::effSetChunk, program ? 1 : 0, intptr_t(state.size()), state.data()) ==
               intptr_t(state.size());
    }

    // The parameter's text as effGetParamDisplay gives it.
    std::string display(int32_t index)
    {
        char text[256] = {};
        dispatch(Vst2::effGetParamDisplay, index, 0, text);
        return text;
    }

    // One block over every input the record declares (the same signal on each) into two outputs.
    // With givesTime false the host answers audioMasterGetTime with null.
    void process(const float* input, float* left, float* right, int32_t n)
    {
        inputs.assign(size_t(std::max(effect->numInputs, 0)), std::vector<float>(input, input + n));
        std::vector<float*> inputTable;
        for (auto& channel : inputs)
            inputTable.push_back(channel.data());
        extraOutputs.assign(size_t(std::max(effect->numOutputs - 2, 0)), std::vector<float>(size_t(n)));
        std::vector<float*> outputTable = {left, right};
        for (auto& channel : extraOutputs)
            outputTable.push_back(channel.data());
        rendering() = true;
        effect->processReplacing(effect, inputTable.data(), outputTable.data(), n);
        rendering() = false;
    }

    Vst2::Effect* effect = nullptr;
    Vst2::TimeInfo time{};
    bool givesTime = true;
    // Questions asked that need the host's object before the entry point returned.
    std::vector<int32_t> askedTooEarly;

    // What request of the host's a call came from inside: a dispatcher opcode, this for the
    // host's setParameter, or none.
    static constexpr int32_t kSetParameterRequest = -2;
    static constexpr int32_t kNoRequest = -1;
    // Every call of the plug-in's, in order, with where it came from.
    struct Call
    {
        int32_t opcode;
        int32_t index;
        float opt;
        bool fromAudio; // inside a block the host renders
        int32_t insideRequest;

        bool insideTextRequest() const
        {
            return insideRequest == Vst2::effGetParamDisplay || insideRequest == Vst2::effGetParamLabel ||
                   insideRequest == Vst2::effGetParamName;
        }
    };
    // Written under the record's lock by whichever thread the plug-in calls from; read it once
    // those threads have finished.
    std::vector<Call> calls;
    // What the host does inside the plug-in's audioMasterAutomate, after recording it, on the
    // thread that called: real hosts add undo steps and automation points there, or answer with
    // setParameter.
    std::function<void(const Call&)> onAutomate;
    // What the host does inside the plug-in's audioMasterUpdateDisplay, the same way: hosts read
    // values and texts again there.
    std::function<void(const Call&)> onUpdateDisplay;

    // The calls with the opcode, from the call numbered from on.
    std::vector<Call> callsOf(int32_t opcode, size_t from = 0) const
    {
        std::vector<Call> found;
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].opcode == opcode)
                found.push_back(calls[i]);
        return found;
    }

    // The built module's adapter behind the record. Not fromEffect: that knows only the records
    // of this binary's own copy of the adapter, and the module is a copy of its own.
    TarselVST* adapter() const
    {
        return static_cast<TarselVST*>(static_cast<Vst2::EffectInstance*>(effect->object));
    }

private:
    static bool answerableWithoutObject(int32_t opcode)
    {
        return opcode == Vst2::audioMasterVersion || opcode == Vst2::audioMasterGetProductString ||
               opcode == Vst2::audioMasterGetVendorString || opcode == Vst2::audioMasterGetVendorVersion ||
               opcode == Vst2::audioMasterCanDo;
    }

    static intptr_t callback(Vst2::Effect* effect, int32_t opcode, int32_t index, intptr_t, void* ptr,
                             float opt)
    {
        if (opcode == Vst2::audioMasterVersion)
            return Vst2::kInterfaceVersion;
        // Only the entry point's own call can come without a record: the test runs one load
        // at a time on this thread.
        TimelineHost* host = effect && effect->user ? static_cast<TimelineHost*>(effect->user) : loading();
        if (!host)
            return 0;
        Call call{opcode, index, opt, rendering(), currentRequest()};
        {
            std::lock_guard<std::mutex> hold(host->recordLock);
            host->calls.push_back(call);
            if (host->identity.objectOnlyAfterLoad && !(effect && effect->user) &&
                !answerableWithoutObject(opcode))
            {
                host->askedTooEarly.push_back(opcode);
                return 0;
            }
        }
        if (opcode == Vst2::audioMasterAutomate && host->onAutomate)
            host->onAutomate(call);
        if (opcode == Vst2::audioMasterUpdateDisplay && host->onUpdateDisplay)
            host->onUpdateDisplay(call);
        return host->answer(opcode, ptr);
    }

    // Whether the calling thread is inside a block the host renders.
    static bool& rendering()
    {
        thread_local bool inside = false;
        return inside;
    }

    // The host's request the calling thread is inside; each thread has its own.
    static int32_t& currentRequest()
    {
        thread_local int32_t request = kNoRequest;
        return request;
    }

    struct RequestScope
    {
        explicit RequestScope(int32_t request) : outer(currentRequest()) { currentRequest() = request; }
        ~RequestScope() { currentRequest() = outer; }
        RequestScope(const RequestScope&) = delete;
        RequestScope& operator=(const RequestScope&) = delete;
        const int32_t outer;
    };

    intptr_t answer(int32_t opcode, void* ptr)
    {
        switch (opcode)
        {
        case Vst2::audioMasterCurrentId:
            return identity.currentId;
        case Vst2::audioMasterGetProductString:
            return host::copyHostText(ptr, identity.product) ? 1 : 0;
        case Vst2::audioMasterGetVendorString:
            return host::copyHostText(ptr, identity.vendor) ? 1 : 0;
        case Vst2::audioMasterGetVendorVersion:
            return identity.vendorVersion;
        case Vst2::audioMasterCanDo:
        {
            const std::string query = ptr ? static_cast<const char*>(ptr) : "";
            if (query == Vst2::HostCanDo::kShellCategory)
                return identity.supportsShells ? 1 : 0;
            return query == Vst2::HostCanDo::kSendVstTimeInfo ? 1 : 0;
        }
        case Vst2::audioMasterGetTime:
            if (identity.tempoWhileLoading > 0.0 && loading() == this)
            {
                loadingTime.tempo = identity.tempoWhileLoading;
                loadingTime.flags = Vst2::kTempoValid;
                return reinterpret_cast<intptr_t>(&loadingTime);
            }
            return givesTime ? reinterpret_cast<intptr_t>(&time) : 0;
        case Vst2::audioMasterGetSampleRate:
            return intptr_t(sampleRate);
        default:
            return 0;
        }
    }

    // The host whose entry-point call is running on this thread.
    static TimelineHost*& loading()
    {
        thread_local TimelineHost* current = nullptr;
        return current;
    }

    Identity identity;
    Vst2::TimeInfo loadingTime{};
    std::mutex recordLock;
    double sampleRate = 44100.0;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> extraOutputs;
};

// Renders the steady test level through the host's effect, block by block, the time info of each
// block set by fillTime(host, block) first; the left output.
template <typename FillTime>
std::vector<float> renderLevel(TimelineHost& host, const std::vector<beatgrid::HostBlock>& blocks,
                               FillTime fillTime)
{
    int32_t longest = 0;
    for (const beatgrid::HostBlock& block : blocks)
        longest = std::max(longest, block.n);
    const std::vector<float> input(static_cast<size_t>(longest), beatgrid::kLevel);
    std::vector<float> right(static_cast<size_t>(longest));
    std::vector<float> output;
    for (const beatgrid::HostBlock& block : blocks)
    {
        fillTime(host, block);
        output.resize(output.size() + size_t(block.n));
        host.process(input.data(), output.data() + block.streamStart, right.data(), block.n);
    }
    return output;
}

} // namespace vst2host
