#pragma once
// The built VST 3 bundle loaded as a Linux host loads it (ModuleEntry, then GetPluginFactory),
// and one plug-in of it driven through its VST 3 interfaces with a block helper.

#include "framework/TarselCallback.h"
#include "framework/TarselOS.h"
#include "platform/vst3/Vst3ControllerInterfaces.h"
#include "platform/vst3/Vst3FactoryInterfaces.h"
#include "platform/vst3/Vst3HostObjects.h"
#include "platform/vst3/Vst3ProcessorInterfaces.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vst3bundle
{

inline std::string bundlePath()
{
    return YUF_VST3_BUNDLE;
}
inline std::string bundleBinary()
{
    return bundlePath() + "/Contents/x86_64-linux/YUF_Duckband.so";
}

class Module
{
public:
    Module()
    {
        handle = dlopen(bundleBinary().c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
        auto entry = reinterpret_cast<Vst3::ModuleEntryProc>(dlsym(handle, "ModuleEntry"));
        exitProc = reinterpret_cast<Vst3::ModuleExitProc>(dlsym(handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<Vst3::GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
        EXPECT_TRUE(entry && exitProc && getFactory);
        EXPECT_TRUE(entry(handle));
        factory = getFactory();
        EXPECT_NE(factory, nullptr);
    }
    ~Module()
    {
        if (factory)
            factory->release();
        exitProc();
        dlclose(handle);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void* symbol(const char* name) const { return dlsym(handle, name); }

    void* handle = nullptr;
    Vst3::IPluginFactory* factory = nullptr;
    Vst3::ModuleExitProc exitProc = nullptr;
};

// The class identifier of a four-character code.
inline std::string classId(const char* code)
{
    return std::string("roNzQRLPWRPR") + code;
}

// One plug-in, initialised, with stereo buses active, set up for processing and active.
class Plugin
{
public:
    Plugin(Module& module, const char* code, double sampleRate = 44100.0, int32_t maxBlock = 512)
    {
        void* object = nullptr;
        const std::string cid = classId(code);
        EXPECT_EQ(module.factory->createInstance(cid.data(), Vst3::IComponent::iid.data(), &object),
                  Vst3::kResultOk);
        component = static_cast<Vst3::IComponent*>(object);
        EXPECT_EQ(component->initialize(nullptr), Vst3::kResultOk);
        processor = Vst3::queryInterfaceOf<Vst3::IAudioProcessor>(component);
        controller = Vst3::queryInterfaceOf<Vst3::IEditController>(component);
        units = Vst3::queryInterfaceOf<Vst3::IUnitInfo>(component);
        mapping = Vst3::queryInterfaceOf<Vst3::IMidiMapping>(component);
        EXPECT_TRUE(processor && controller && units && mapping);
        inputBuses = component->getBusCount(Vst3::kAudio, Vst3::kInput);
        for (int32_t i = 0; i < inputBuses; ++i)
            component->activateBus(Vst3::kAudio, Vst3::kInput, i, true);
        component->activateBus(Vst3::kAudio, Vst3::kOutput, 0, true);
        Vst3::ProcessSetup setup{Vst3::kRealtime, Vst3::kSample32, maxBlock, sampleRate};
        EXPECT_EQ(processor->setupProcessing(setup), Vst3::kResultOk);
        EXPECT_EQ(component->setActive(true), Vst3::kResultOk);
        context.sampleRate = sampleRate;
        context.tempo = 120.0;
        context.state = Vst3::ProcessContext::kPlaying | Vst3::ProcessContext::kTempoValid;
    }
    ~Plugin()
    {
        component->setActive(false);
        mapping.reset();
        units.reset();
        controller.reset();
        processor.reset();
        component->terminate();
        EXPECT_EQ(component->release(), 0u);
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Renders n frames: input pair 0 from main, pair 1 (side chain) from side when given; the
    // transport moves on afterwards.
    void process(const float* mainLeft, const float* mainRight, float* outLeft, float* outRight, int32_t n,
                 const float* sideLeft = nullptr, const float* sideRight = nullptr)
    {
        float* main[2] = {const_cast<float*>(mainLeft), const_cast<float*>(mainRight)};
        std::vector<float> silence(size_t(n), 0.0f);
        float* side[2] = {sideLeft ? const_cast<float*>(sideLeft) : silence.data(),
                          sideRight ? const_cast<float*>(sideRight) : silence.data()};
        float* out[2] = {outLeft, outRight};
        Vst3::AudioBusBuffers ins[2] = {{2, 0, {main}}, {2, 0, {side}}};
        Vst3::AudioBusBuffers outs[1] = {{2, 0, {out}}};
        Vst3::ProcessData data{};
        data.symbolicSampleSize = Vst3::kSample32;
        data.numSamples = n;
        data.numInputs = inputBuses;
        data.numOutputs = 1;
        data.inputs = ins;
        data.outputs = outs;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = outputChanges;
        data.inputEvents = &events;
        data.processContext = givesContext ? &context : nullptr;
        EXPECT_EQ(processor->process(data), Vst3::kResultOk);
        changes.clear();
        events.clear();
        context.projectTimeSamples += n;
        context.projectTimeMusic += n * context.tempo / 60.0 / context.sampleRate;
    }

    // The component's state as getState writes it.
    std::vector<uint8_t> saveState()
    {
        Vst3::MemoryStream saved;
        EXPECT_EQ(component->getState(&saved), Vst3::kResultOk);
        return saved.bytes();
    }
    // The component takes a state back, as a host does from its project; false when refused.
    bool loadState(const std::vector<uint8_t>& state)
    {
        Vst3::MemoryStream stream(state);
        return component->setState(&stream) == Vst3::kResultOk;
    }

    // Parameter changes in the next block; a flush of zero samples delivers them at once.
    void flush()
    {
        Vst3::ProcessData data{};
        data.symbolicSampleSize = Vst3::kSample32;
        data.inputParameterChanges = &changes;
        data.processContext = &context;
        float* none[2] = {nullptr, nullptr};
        Vst3::AudioBusBuffers ins[2] = {{2, 0, {none}}, {2, 0, {none}}};
        Vst3::AudioBusBuffers outs[1] = {{2, 0, {none}}};
        data.numInputs = inputBuses;
        data.numOutputs = 1;
        data.inputs = ins;
        data.outputs = outs;
        data.outputParameterChanges = outputChanges;
        EXPECT_EQ(processor->process(data), Vst3::kResultOk);
        changes.clear();
    }

    Vst3::IComponent* component = nullptr;
    Vst3::RefPtr<Vst3::IAudioProcessor> processor;
    Vst3::RefPtr<Vst3::IEditController> controller;
    Vst3::RefPtr<Vst3::IUnitInfo> units;
    Vst3::RefPtr<Vst3::IMidiMapping> mapping;
    int32_t inputBuses = 0;
    Vst3::ParameterChanges changes;
    // Where the plug-in's own changes go, when the host offers a place.
    Vst3::IParameterChanges* outputChanges = nullptr;
    Vst3::EventList events;
    Vst3::ProcessContext context{};
    // False: blocks come without a process context, as from a host that gives none.
    bool givesContext = true;
};

// The parameters a host automates: those that can be, neither read-only nor the program selector.
inline std::vector<Vst3::ParamID> automatableParameters(Vst3::IEditController* controller)
{
    std::vector<Vst3::ParamID> automatable;
    Vst3::ParameterInfo info{};
    for (int32_t i = 0; i < controller->getParameterCount(); ++i)
    {
        if (controller->getParameterInfo(i, info) == Vst3::kResultOk &&
            (info.flags & Vst3::kCanAutomate) != 0 &&
            (info.flags & (Vst3::kIsReadOnly | Vst3::kIsProgramChange)) == 0)
            automatable.push_back(info.id);
    }
    return automatable;
}

// The program selector, when the controller has one.
inline std::optional<Vst3::ParamID> programChangeParameter(Vst3::IEditController* controller)
{
    std::optional<Vst3::ParamID> found;
    Vst3::ParameterInfo info{};
    for (int32_t i = 0; i < controller->getParameterCount(); ++i)
    {
        if (controller->getParameterInfo(i, info) == Vst3::kResultOk &&
            (info.flags & Vst3::kIsProgramChange) != 0)
            found = info.id;
    }
    return found;
}

// The identifier of the controller's parameter with that title; -1 for none.
inline int64_t parameterIdOf(Vst3::IEditController* controller, const std::u16string& title)
{
    for (int32_t i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst3::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == Vst3::kResultOk && std::u16string(info.title) == title)
            return int64_t(info.id);
    }
    return -1;
}

// The same plug-in through the module's in-house entry point, for reference renders.
class InHousePlugin : public Tarsel::TarselCallback
{
public:
    InHousePlugin(Module& module, int32_t code, double sampleRate = 44100.0, int32_t maxBlock = 512)
    {
        using Create = Tarsel::TarselOS* (*)(Tarsel::TarselCallback*, int32_t);
        auto create = reinterpret_cast<Create>(module.symbol("createTarselInstance"));
        EXPECT_NE(create, nullptr);
        plugin = create(this, code);
        plugin->setSampleRate(float(sampleRate));
        plugin->setBlockSize(maxBlock);
        plugin->resume();
        plugin->reset();
        rate = sampleRate;
    }
    ~InHousePlugin() override { delete plugin; }
    InHousePlugin(const InHousePlugin&) = delete;
    InHousePlugin& operator=(const InHousePlugin&) = delete;

    int32_t getHostFormat() override { return Tarsel::kHostFormatVst3; }
    float getTempo() override { return 120.0f; }

    Tarsel::TarselOS* plugin = nullptr;
    double rate = 44100.0;
    double samplePosition = 0.0;
};

// A test signal: a low and a high tone.
inline std::vector<float> tones(size_t n, double sampleRate = 44100.0)
{
    std::vector<float> samples(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / sampleRate;
        samples[i] = float(0.3 * std::sin(6.2832 * 80.0 * t) + 0.2 * std::sin(6.2832 * 3000.0 * t));
    }
    return samples;
}

inline std::u16string u16(const char16_t* text)
{
    return std::u16string(text);
}

} // namespace vst3bundle
