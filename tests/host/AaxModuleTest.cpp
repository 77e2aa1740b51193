// The built module loaded with dlopen and driven through its ACF exports: the effect
// descriptions, instances created by their create procedures, parameters, chunks and audio
// through each process procedure, which must equal the in-house road sample for sample.

#include "AaxHostEditor.h"
#include "AaxHostInstance.h"
#include "AaxRecordingCollection.h"
#include "HeadlessEditorInput.h"
#include "HiddenDisplay.h"
#include "HostArguments.h"
#include "HostEditCalls.h"
#include "HostSession.h"
#include "PluginModule.h"
#include "WavFile.h"
#include "core/TempFolder.h"

#include "editor/YUF_GQO_Editor.h"
#include "effect/SamplerEffect.h"
#include "effect/YUF_GQO.h"
#include "framework/ParameterQueue.h"
#include "framework/PluginList.h"
#include "framework/ProcessBlock.h"
#include "framework/SubBlocks.h"
#include "framework/TarselOS.h"
#include "framework/aax/TarselAAXContext.h"
#include "framework/aax/TarselAAXWrapper.h"
#include "gui/controls/VeskAnimKnob.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using host::AaxEffect;
using host::AaxHostInstance;
using host::AaxRecordingCollection;

namespace
{

using RegisterPlugin = ACFRESULT (*)(IACFUnknown*, IACFPluginDefinition**);
using RegisterComponent = ACFRESULT (*)(IACFUnknown*, uint32_t, IACFComponentDefinition**);
using GetClassFactory = ACFRESULT (*)(IACFUnknown*, const acfCLSID&, const acfIID&, void**);
using ModuleCall = ACFRESULT (*)(IACFUnknown*);
using GetSDKVersion = ACFRESULT (*)(uint64_t*);
using CreateInstance = Tarsel::TarselOS* (*)(Tarsel::TarselCallback*, int32_t);
using GetSamplerInterface = ISamplerEffect* (*)(Tarsel::TarselOS*);

// Stem formats, used to pick a component by its input and output stems and to configure an
// instance.
constexpr int32_t kMono = AAX_eStemFormat_Mono;
constexpr int32_t kStereo = AAX_eStemFormat_Stereo;
// Chunk IDs for getChunk and setChunk. kState carries the plug-in's state, and kControls is used
// for the bypass round trip.
constexpr AAX_CTypeID kState = AAX_TypeID("zNOR");
constexpr AAX_CTypeID kControls = AAX_TypeID("elck");
// The code handed to createTarselInstance for the in-house render.
constexpr int32_t kEffectCode = 0x4F4B444C;

// Each test opens the built module at YUF_MODULE_PATH and resolves ACFRegisterPlugin. If either
// step fails, the test stops in SetUp.
class AaxModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(module.open(YUF_MODULE_PATH, &error)) << error;
        registerPlugin = reinterpret_cast<RegisterPlugin>(module.symbol("ACFRegisterPlugin"));
        ASSERT_NE(registerPlugin, nullptr);
    }

    // A missing export is reported with EXPECT rather than ASSERT, so the test goes on and the
    // null pointer is still returned to the caller.
    template <typename F> F symbol(const char* name)
    {
        auto function = reinterpret_cast<F>(module.symbol(name));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    // Registers into the collection; the effects, in list order.
    const std::vector<AaxEffect>& registerEffects()
    {
        // The definition out-pointer is ignored. The returned reference is to the collection's own
        // vector, so it stays valid as long as the fixture.
        IACFPluginDefinition* definition = nullptr;
        EXPECT_EQ(registerPlugin(&collection, &definition), ACF_OK);
        return collection.getEffects();
    }

    host::PluginModule module;
    RegisterPlugin registerPlugin = nullptr;
    AaxRecordingCollection collection;
};

TEST_F(AaxModule, DescribesTheThreePlugins)
{
    // Here the collection offers a plug-in definition, and registration must then fill the
    // out-pointer.
    collection.offerPluginDefinition(true);
    IACFPluginDefinition* definition = nullptr;
    ASSERT_EQ(registerPlugin(&collection, &definition), ACF_OK);
    EXPECT_NE(definition, nullptr);
    // A count of 1 after registration means every reference the module took on the collection was
    // released again.
    EXPECT_EQ(collection.getReferences(), 1u); // the collection's reference went back
    EXPECT_EQ(collection.getManufacturerName(), "dunmarrow Audio");
    EXPECT_EQ(collection.getPackageNames(), std::vector<std::string>{"YUF Duckband"});
    EXPECT_EQ(collection.getPackageVersion(), 1u);

    struct Expected
    {
        const char* id;
        const char* firstName;
        AAX_CTypeID code;
        uint32_t category;
        size_t configurations;
        bool sideChain;
        bool midi;
    };
    // One row per effect, in list order: ID, first name, product code, category, number of
    // configurations, and whether a side-chain input and a MIDI node are expected.
    const Expected expected[] = {
        {"com.orlesta.yuf_duckband", "YUF Duckband (AAX)", AAX_TypeID("OKDL"), 0, 3, true, true},
        {"com.orlesta.yuf_transmitter", "YUF Transmitter (AAX)", AAX_TypeID("OHpw"), 0, 3, false, false},
        {"com.orlesta.yuf_keyrelay", "YUF Keyrelay (AAX)", AAX_TypeID("Ognq"), 2048, 2, false, true},
    };
    const std::vector<AaxEffect>& effects = collection.getEffects();
    ASSERT_EQ(effects.size(), 3u);
    std::vector<void*> createProcedures;
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(expected[i].id);
        const AaxEffect& effect = effects[i];
        EXPECT_EQ(effect.id, expected[i].id);
        // Six names each: the first two are the full name, and the third fits in 16 characters.
        ASSERT_EQ(effect.names.size(), 6u);
        EXPECT_EQ(effect.names[0], expected[i].firstName);
        EXPECT_EQ(effect.names[1], expected[i].firstName);
        EXPECT_LE(effect.names[2].size(), 16u);
        EXPECT_EQ(effect.categories, std::vector<uint32_t>{expected[i].category});
        ASSERT_EQ(effect.components.size(), expected[i].configurations);
        const int32_t code = int32_t(expected[i].code);
        for (const host::AaxComponent& component : effect.components)
        {
            // Each configuration is one component with exactly one process procedure.
            ASSERT_EQ(component.procedures.size(), 1u);
            EXPECT_EQ(component.property(AAX_eProperty_ManufacturerID), int32_t(AAX_TypeID("zNor")));
            EXPECT_EQ(component.property(AAX_eProperty_ProductID), code);
            EXPECT_EQ(component.property(AAX_eProperty_CanBypass), 1);
            EXPECT_EQ(component.property(AAX_eProperty_SupportsSideChainInput).has_value(),
                      expected[i].sideChain);
            // The side-chain and MIDI fields must exist on every component, and their kinds must
            // match the row's flags.
            EXPECT_EQ(component.field(kTarselAAXFieldSideChain)->kind == host::AaxFieldKind::SideChainIn,
                      expected[i].sideChain);
            EXPECT_EQ(component.field(kTarselAAXFieldMidiInput)->kind == host::AaxFieldKind::MidiNode,
                      expected[i].midi);
        }
        const host::AaxComponent* stereo = effect.component(kStereo, kStereo);
        ASSERT_NE(stereo, nullptr);
        // Native IDs count up from the product code: mono to stereo is code + 1, stereo to stereo
        // is code + 2. Mono to mono exists only for the effects with three configurations, so the
        // one with two has none.
        EXPECT_EQ(stereo->property(AAX_eProperty_PlugInID_Native), code + 2);
        EXPECT_EQ(effect.component(kMono, kStereo)->property(AAX_eProperty_PlugInID_Native), code + 1);
        EXPECT_EQ(effect.component(kMono, kMono) != nullptr, expected[i].configurations == 3);
        // Each configuration has a process procedure of its own.
        EXPECT_NE(stereo->procedures[0].proc, effect.component(kMono, kStereo)->procedures[0].proc);
        ASSERT_EQ(effect.procedures.count(kAAX_ProcPtrID_Create_EffectParameters), 1u);
        ASSERT_EQ(effect.procedures.count(kAAX_ProcPtrID_Create_EffectGUI), 1u);
        EXPECT_NE(effect.procedures.at(kAAX_ProcPtrID_Create_EffectGUI), nullptr);
        createProcedures.push_back(effect.procedures.at(kAAX_ProcPtrID_Create_EffectParameters));
    }
    // Only neighbours are compared, so effects 0 and 2 may share a create procedure without
    // failing this test.
    EXPECT_NE(createProcedures[0], createProcedures[1]);
    EXPECT_NE(createProcedures[1], createProcedures[2]);
}

TEST_F(AaxModule, NoExceptionLeavesAnEntryPoint)
{
    // The collection throws while descriptor 2 is being handled. The export must not let the
    // exception out, and answers ACF_E_UNEXPECTED instead.
    collection.throwOnDescriptorAt(2);
    IACFPluginDefinition* definition = nullptr;
    EXPECT_EQ(registerPlugin(&collection, &definition), ACF_E_UNEXPECTED);
    // Pins the numeric value of the constant the host sees.
    EXPECT_EQ(uint32_t(ACF_E_UNEXPECTED), 0x8000FFFFu);
}

TEST_F(AaxModule, RegistrationErrorsAreAnswered)
{
    // When component descriptor 1 is refused, registration returns AAX_ERROR_NULL_OBJECT and only
    // two effects end up recorded.
    collection.refuseComponentDescriptorAt(1);
    IACFPluginDefinition* definition = nullptr;
    EXPECT_EQ(registerPlugin(&collection, &definition), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(collection.getEffects().size(), 2u);
}

TEST_F(AaxModule, TheOtherExports)
{
    uint64_t version = 0;
    // The SDK version comes back through the out-pointer and must be non-zero.
    EXPECT_EQ(symbol<GetSDKVersion>("ACFGetSDKVersion")(&version), ACF_OK);
    EXPECT_NE(version, 0u);
    EXPECT_EQ(symbol<ModuleCall>("ACFStartup")(&collection), ACF_OK);
    EXPECT_EQ(symbol<ModuleCall>("ACFShutdown")(&collection), ACF_OK);
    void* factory = nullptr;
    // No class factory is offered for these IDs, and ACFRegisterComponent answers ACF_E_NOTIMPL.
    EXPECT_EQ(symbol<GetClassFactory>("ACFGetClassFactory")(&collection, IID_IACFUnknown, IID_IACFUnknown,
                                                            &factory),
              ACF_E_CLASSNOTREG);
    IACFComponentDefinition* component = nullptr;
    EXPECT_EQ(symbol<RegisterComponent>("ACFRegisterComponent")(&collection, 0, &component), ACF_E_NOTIMPL);

    // ACFCanUnloadNow answers ACF_OK while no instance exists and ACF_FALSE while one lives. The
    // inner scope destroys the instance before the last check.
    auto canUnload = symbol<ModuleCall>("ACFCanUnloadNow");
    EXPECT_EQ(canUnload(&collection), ACF_OK);
    const std::vector<AaxEffect>& effects = registerEffects();
    {
        AaxHostInstance instance(effects[1]);
        EXPECT_EQ(canUnload(&collection), ACF_FALSE);
    }
    EXPECT_EQ(canUnload(&collection), ACF_OK);
}

TEST_F(AaxModule, OneParameterPerFrameworkParameterAndTheMasterBypass)
{
    const std::vector<AaxEffect>& effects = registerEffects();
    auto create = symbol<CreateInstance>("createTarselInstance");
    for (const AaxEffect& effect : effects)
    {
        SCOPED_TRACE(effect.id);
        AaxHostInstance instance(effect);
        ASSERT_EQ(instance.initialize(), AAX_SUCCESS);
        // The product code comes from the first component, or 0 if absent. It is used to create a
        // reference plug-in with no callback, whose parameters are the expected ones.
        const int32_t code = effect.components[0].property(AAX_eProperty_ProductID).value_or(0);
        std::unique_ptr<Tarsel::TarselOS> reference(create(nullptr, code));
        int32_t count = 0;
        instance.parameters().GetNumberOfParameters(&count);
        // One AAX parameter for each framework parameter, plus the master bypass at the last
        // index.
        ASSERT_EQ(count, reference->getParameterCount() + 1);
        for (int32_t i = 0; i < count - 1; ++i)
        {
            AAX_CString id;
            instance.parameters().GetParameterIDFromIndex(i, &id);
            const Tarsel::ParameterProperty* parameter = reference->getParameter(i);
            EXPECT_STREQ(id.Get(), parameter->getIdentifier());
            double defaultValue = -1.0;
            instance.parameters().GetParameterDefaultNormalizedValue(id.Get(), &defaultValue);
            // A fresh instance's default must equal the reference plug-in's current normalised
            // value.
            EXPECT_NEAR(defaultValue, parameter->getNormalizedValue(), 1e-6) << id.Get();
        }
        AAX_CString last, bypass;
        instance.parameters().GetParameterIDFromIndex(count - 1, &last);
        instance.parameters().GetMasterBypassParameter(&bypass);
        EXPECT_STREQ(last.Get(), "MasterBypassID");
        EXPECT_STREQ(bypass.Get(), "MasterBypassID");
    }
}

// One instance's state restored into another (the companions' state is their channel name, which
// differs between two instances; the effect's follows its parameters).
TEST_F(AaxModule, StateChunkRoundTrip)
{
    const std::vector<AaxEffect>& effects = registerEffects();
    int32_t roundTrips = 0;
    for (const AaxEffect& effect : effects)
    {
        SCOPED_TRACE(effect.id);
        // The first instance is left untouched, while the second has parameter 0 moved to 0.125.
        // This makes the two chunks differ before the restore.
        AaxHostInstance first(effect), second(effect);
        first.initialize();
        second.initialize();
        AAX_CString id;
        second.parameters().GetParameterIDFromIndex(0, &id);
        second.parameters().UpdateParameterNormalizedValue(id.Get(), 0.125, AAX_eUpdateSource_Parameter);
        AAX_Result result = AAX_SUCCESS;
        const std::vector<uint8_t> saved = first.getChunk(kState, &result);
        // Effects that store nothing are skipped. roundTrips counts the rest, and at least two of
        // them must survive the round trip.
        if (saved.empty())
        {
            // A plug-in with nothing to store: the host is told the chunk is empty.
            EXPECT_EQ(result, AAX_ERROR_INCORRECT_CHUNK_SIZE);
            continue;
        }
        ++roundTrips;
        // This guards the test: if the chunks were already equal, a restore that did nothing would
        // still pass.
        ASSERT_NE(second.getChunk(kState), saved);
        ASSERT_EQ(second.setChunk(kState, saved), AAX_SUCCESS);
        EXPECT_EQ(second.getChunk(kState), saved);
    }
    EXPECT_GE(roundTrips, 2);
}

TEST_F(AaxModule, ControlsChunkRoundTrip)
{
    AaxHostInstance instance(registerEffects()[0]);
    instance.initialize();
    // Bypass on is saved, switched off, then restored from the chunk, which must bring back 1.0
    // and reproduce the same bytes.
    instance.parameters().UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Parameter);
    const std::vector<uint8_t> saved = instance.getChunk(kControls);
    ASSERT_FALSE(saved.empty());
    instance.parameters().UpdateParameterNormalizedValue("MasterBypassID", 0.0, AAX_eUpdateSource_Parameter);
    ASSERT_EQ(instance.setChunk(kControls, saved), AAX_SUCCESS);
    double value = 0.0;
    instance.parameters().GetParameterNormalizedValue("MasterBypassID", &value);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(instance.getChunk(kControls), saved);
}

// Audio: the same signals, MIDI and transport through AAX and through the in-house road.

constexpr float kRate = 48000.0f;
// 480 samples at 48 kHz are 10 ms, and 40 blocks make 19200 samples, or 0.4 s. The song position
// starts at 96000 samples, i.e. 2 s in.
constexpr int32_t kBlock = 480;
constexpr int32_t kBlocks = 40;
constexpr int64_t kStartSample = 96000;

struct Signals
{
    Signals()
    {
        const size_t n = size_t(kBlock) * kBlocks;
        left.resize(n);
        right.resize(n);
        side.resize(n);
        // A 32-bit linear congruential generator, wrapping modulo 2^32. noise >> 9 keeps 23 bits,
        // and dividing by 2^23 gives [0, 1). After subtracting 0.5 and scaling by 0.1, the noise
        // stays within ±0.05.
        uint32_t noise = 12345;
        for (size_t i = 0; i < n; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            left[i] = 0.4f * std::sin(float(i) * 0.031f) + 0.1f * (float(noise >> 9) / float(1 << 23) - 0.5f);
            right[i] = 0.3f * std::sin(float(i) * 0.017f + 1.0f);
            // A kick every 6000 samples.
            const size_t phase = i % 6000;
            // The first 600 samples of every 6000 are a sine fading linearly to zero; at phase
            // 300, for example, the value is 0.9 * sin(6) * 0.5.
            side[i] =
                phase < 600 ? 0.9f * std::sin(float(phase) * 0.02f) * float(600 - phase) / 600.0f : 0.0f;
        }
    }
    std::vector<float> left, right, side;
};

// Notes in some blocks: (block, offset, status, key, velocity).
const std::vector<std::array<int32_t, 5>> kNotes = {
    {3, 100, 0x90, 48, 100}, {5, 7, 0x80, 48, 0},     {11, 0, 0x91, 60, 90},
    {11, 479, 0x81, 60, 0},  {23, 250, 0x90, 50, 80},
};

// Both channels hold the full 19200-sample length.
struct Render
{
    std::vector<float> left, right;
};

struct RenderCase
{
    const char* name;
    int32_t inputStem;
    int32_t outputStem;
    double triggerMode; // normalised: 0 audio, 0.5 MIDI, 1 host tempo
};

// Its tempo of 120 matches the transport the AAX render gives each block.
class InHouseHost : public Tarsel::TarselCallback
{
public:
    float getTempo() override { return 120.0f; }
};

class AaxAudio : public AaxModule, public ::testing::WithParamInterface<RenderCase>
{
protected:
    // Through the configuration's process procedure.
    Render renderAax(const Signals& signals)
    {
        const RenderCase& c = GetParam();
        // Effect 0 is configured with the case's stems. TRIGGERMODE is set before any block is
        // processed.
        AaxHostInstance instance(registerEffects()[0]);
        instance.setSampleRate(kRate);
        EXPECT_EQ(instance.initialize(), AAX_SUCCESS);
        EXPECT_TRUE(instance.configure(c.inputStem, c.outputStem));
        instance.parameters().UpdateParameterNormalizedValue("TRIGGERMODE", c.triggerMode,
                                                             AAX_eUpdateSource_Parameter);
        // The editor's choice of the side chain as trigger source, reached as the test host does.
        auto slot = static_cast<Tarsel_AAX_Wrapper* const*>(instance.context()[kTarselAAXFieldWrapper]);
        // The side chain is chosen before the first block, as in the in-house render, so both
        // renders start alike.
        chooseSideChain((*slot)->getPlugin());

        const bool stereoIn = c.inputStem == kStereo;
        Render out{std::vector<float>(signals.left.size()), std::vector<float>(signals.left.size())};
        // The side chain follows the main inputs: channel 2 after a stereo pair, channel 1 after a
        // mono input.
        instance.setSideChainIndex(stereoIn ? 2 : 1);
        for (int32_t b = 0; b < kBlocks; ++b)
        {
            const size_t at = size_t(b) * kBlock;
            // Each block sees 120 bpm, 4/4, playing, at a position that advances by 480; block 3,
            // for example, starts at 97440.
            instance.transport() = {120.0, 4, 4, true, kStartSample + int64_t(at)};
            std::vector<AAX_CMidiPacket> packets;
            for (const auto& note : kNotes)
                if (note[0] == b)
                    packets.push_back(
                        {uint32_t(note[1]), 3, {uint8_t(note[2]), uint8_t(note[3]), uint8_t(note[4]), 0}, 0});
            instance.setMidi(packets);
            // process takes non-const channel pointers, so the const signals are cast.
            float* left = const_cast<float*>(signals.left.data()) + at;
            float* right = const_cast<float*>(signals.right.data()) + at;
            float* side = const_cast<float*>(signals.side.data()) + at;
            // For a stereo input the channels are left, right, side. For a mono input the side
            // chain is already at index 1.
            float* inputs[3] = {left, stereoIn ? right : side, side};
            float* outputs[2] = {out.left.data() + at, out.right.data() + at};
            instance.process(inputs, outputs, kBlock);
        }
        // A mono output fills only the left buffer, so it is copied to the right for the
        // comparison.
        if (c.outputStem == kMono)
            out.right = out.left;
        return out;
    }

    // The plug-in's own operations with the pairs and transport an AAX configuration gives.
    Render renderInHouse(const Signals& signals)
    {
        const RenderCase& c = GetParam();
        InHouseHost host;
        std::unique_ptr<Tarsel::TarselOS> plugin(
            symbol<CreateInstance>("createTarselInstance")(&host, kEffectCode));
        // The block size of 1024 covers the 480-sample blocks.
        plugin->setSampleRate(kRate);
        plugin->setBlockSize(1024);
        plugin->getPropertyByName("TRIGGERMODE")->setNormalizedValue(float(c.triggerMode));
        chooseSideChain(plugin.get());

        const bool stereoIn = c.inputStem == kStereo;
        Render out{std::vector<float>(signals.left.size()), std::vector<float>(signals.left.size())};
        std::vector<float> scratch(kBlock);
        std::vector<Tarsel::MidiEvent> events;
        for (int32_t b = 0; b < kBlocks; ++b)
        {
            const size_t at = size_t(b) * kBlock;
            events.clear();
            for (const auto& note : kNotes)
                if (note[0] == b)
                {
                    Tarsel::MidiEvent event;
                    event.sampleOffset = note[1];
                    event.bytes[0] = uint8_t(note[2]);
                    event.bytes[1] = uint8_t(note[3]);
                    event.bytes[2] = uint8_t(note[4]);
                    events.push_back(event);
                }
            if (!events.empty())
                plugin->processMidiEvents(events);
            float* left = const_cast<float*>(signals.left.data()) + at;
            // With a mono input, the left channel also serves as the right one.
            float* right = stereoIn ? const_cast<float*>(signals.right.data()) + at : left;
            float* side = const_cast<float*>(signals.side.data()) + at;
            // The main pair first, then the side signal on both channels of the second pair.
            float* inputs[4] = {left, right, side, side};
            // A mono output is both sides of the pair; the right side is written last.
            float* outLeft = c.outputStem == kStereo ? out.left.data() + at : scratch.data();
            float* outputs[2] = {outLeft, out.right.data() + at};
            Tarsel::ProcessBlock block;
            Tarsel::buildProcessBlock(&block, inputs, 2, outputs, 1, kBlock);
            const double position = double(kStartSample + int64_t(at));
            block.transport.samplePosition = position;
            // One beat at 120 bpm is 60 / 120 * 48000 = 24000 samples, so 96000 samples is ppq 4.0
            // and 96480 is ppq 4.02.
            block.transport.ppqPosition = position / (60.0 / 120.0 * kRate);
            block.transport.tempo = 120.0f;
            block.transport.samplesToNextBeat =
                Tarsel::samplesToNextBeat(120.0, block.transport.ppqPosition, kRate);
            block.transport.playing = 1;
            block.transport.timeSigNumerator = 4;
            block.transport.timeSigDenominator = 4;
            // The block is split into sub-blocks no longer than the plug-in's maximum.
            Tarsel::processSubBlocks(*plugin, block, plugin->getMaxSubBlockSize(), false, kRate);
        }
        // In mono, the right side is written last and holds the result, so it is copied to the
        // left.
        if (c.outputStem == kMono)
            out.left = out.right;
        return out;
    }

    void chooseSideChain(Tarsel::TarselOS* plugin)
    {
        // The interface returned by the export is cast to the effect's class to reach setAuxInput.
        ISamplerEffect* effect = symbol<GetSamplerInterface>("getSamplerInterface")(plugin);
        ASSERT_NE(effect, nullptr);
        static_cast<CYUF_GQO*>(effect)->setAuxInput(true);
    }
};

TEST_P(AaxAudio, EqualsTheInHouseRoadSampleForSample)
{
    const Signals signals;
    const Render aax = renderAax(signals);
    const Render reference = renderInHouse(signals);
    // The effect must have done something for the comparison to mean anything.
    EXPECT_NE(reference.left, signals.left);
    size_t differing = 0;
    for (size_t i = 0; i < reference.left.size(); ++i)
        differing += (aax.left[i] != reference.left[i]) + (aax.right[i] != reference.right[i]);
    EXPECT_EQ(differing, 0u);
}

// A tempo changes only the texts of the times: the host is asked for no automation, neither by
// the blocks that bring one nor by its own value-text request while it runs none.
TEST_F(AaxModule, ATempoAsksTheHostForNoAutomation)
{
    AaxHostInstance instance(registerEffects()[0]);
    instance.setSampleRate(kRate);
    ASSERT_EQ(instance.initialize(), AAX_SUCCESS);
    ASSERT_TRUE(instance.configure(kStereo, kStereo));
    std::vector<float> silence(size_t(kBlock), 0.0f), left(silence.size()), right(silence.size());
    float* inputs[3] = {silence.data(), silence.data(), silence.data()};
    float* outputs[2] = {left.data(), right.data()};
    int64_t position = 0;
    // Four blocks at 150 bpm, then four at 90, with the position continuing from block to block.
    for (const double tempo : {150.0, 90.0})
    {
        for (int block = 0; block < 4; ++block, position += kBlock)
        {
            instance.transport() = {tempo, 4, 4, true, position};
            instance.process(inputs, outputs, kBlock);
        }
    }
    // The transport is stopped at 75 bpm, and no block is processed after this.
    instance.transport() = {75.0, 4, 4, false, position};
    // Waits longer than kBlocksQuietMs, so the value-text request comes after processing has been
    // quiet for that long.
    std::this_thread::sleep_for(std::chrono::milliseconds(CYUF_GQO::kBlocksQuietMs + 200));
    AAX_CString text;
    ASSERT_EQ(instance.parameters().GetParameterValueString("RELEASTIME", &text), AAX_SUCCESS);
    // The tempo was taken, and its times told.
    auto slot = static_cast<Tarsel_AAX_Wrapper* const*>(instance.context()[kTarselAAXFieldWrapper]);
    // No block ran after the 75 bpm transport was set, so TEMPO reading 75 shows that the
    // value-text request took the tempo.
    EXPECT_EQ((*slot)->getPlugin()->getPropertyByName("TEMPO")->getValue(), 75.0f);
    EXPECT_TRUE(instance.getRequests().empty());
}

// The effect behind an instance's wrapper (same sources as the module); the instance configured.
Tarsel::TarselOS* effectOf(AaxHostInstance& instance)
{
    // The wrapper's pointer is stored in the context's wrapper field.
    return (*static_cast<Tarsel_AAX_Wrapper* const*>(instance.context()[kTarselAAXFieldWrapper]))
        ->getPlugin();
}

// The host holds what the effect holds, every parameter.
void expectTheHostHoldsTheEffectsValues(AaxHostInstance& instance, Tarsel::TarselOS* plugin)
{
    for (int32_t i = 0; i < plugin->getParameterCount(); ++i)
    {
        const Tarsel::ParameterProperty* parameter = plugin->getParameter(i);
        double held = -1.0;
        // Each parameter is looked up by its identifier in the host's parameter manager.
        ASSERT_EQ(instance.parameters().GetParameterNormalizedValue(parameter->getIdentifier(), &held),
                  AAX_SUCCESS);
        EXPECT_NEAR(held, parameter->getNormalizedValue(), 1e-6) << parameter->getIdentifier();
    }
}

// What the host holds of the effect's parameters: every value the effect changes that is not the
// host's own update reaches the host as a set-value request (no touch, no release), once, with its
// final value, and none for a value the host already holds. The host's own update moves its
// parameter alone.
struct HeldCase
{
    const char* what;
    std::function<void(AaxHostInstance& instance, const std::vector<uint8_t>& other)> act;
    std::set<std::string> requested;
};

TEST_F(AaxModule, TheHostIsAskedToTakeEveryValueTheEffectChangesOnceWithItsFinalValue)
{
    const AaxEffect& effect = registerEffects()[0];
    // Another instance's state: a longer low hold (the host's update, which left the release as it
    // was) and a longer look-ahead.
    std::vector<uint8_t> other;
    {
        AaxHostInstance source(effect);
        ASSERT_EQ(source.initialize(), AAX_SUCCESS);
        // The source state differs from a fresh one in HOLDTIME (0.6) and CLICKFILTER (0.9).
        source.parameters().UpdateParameterNormalizedValue("HOLDTIME", 0.6, AAX_eUpdateSource_Parameter);
        source.parameters().UpdateParameterNormalizedValue("CLICKFILTER", 0.9, AAX_eUpdateSource_Parameter);
        other = source.getChunk(kState);
        ASSERT_FALSE(other.empty());
    }
    // The host's own update asks nothing. Loading the other state asks exactly the two values that
    // differ. Reloading the held state asks nothing, since the host holds every value already.
    const std::vector<HeldCase> cases = {
        {"the host updates the low attack",
         [](AaxHostInstance& instance, const std::vector<uint8_t>&) {
             instance.parameters().UpdateParameterNormalizedValue("ATTACKTIME", 0.1,
                                                                  AAX_eUpdateSource_Parameter);
         },
         {}},
        {"another instance's state is loaded",
         [](AaxHostInstance& instance, const std::vector<uint8_t>& state)
         { ASSERT_EQ(instance.setChunk(kState, state), AAX_SUCCESS); },
         {"HOLDTIME", "CLICKFILTER"}},
        {"the state it holds is loaded",
         [](AaxHostInstance& instance, const std::vector<uint8_t>&)
         { ASSERT_EQ(instance.setChunk(kState, instance.getChunk(kState)), AAX_SUCCESS); },
         {}},
    };
    for (const HeldCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        AaxHostInstance instance(effect);
        instance.setSampleRate(kRate);
        ASSERT_EQ(instance.initialize(), AAX_SUCCESS);
        ASSERT_TRUE(instance.configure(kStereo, kStereo));
        Tarsel::TarselOS* plugin = effectOf(instance);
        // Taken before the action, to show that no case moves the release.
        const float releaseBefore = plugin->getPropertyByName("RELEASTIME")->getValue();
        c.act(instance, other);

        std::set<std::string> requested;
        for (const host::AaxAutomationRequest& request : instance.getRequests())
        {
            EXPECT_EQ(request.kind, host::AaxAutomationRequest::SetValue) << request.id;
            // insert returns false for an ID already seen, which marks a second request for the
            // same parameter.
            EXPECT_TRUE(requested.insert(request.id).second) << request.id << " asked twice";
            const Tarsel::ParameterProperty* parameter = plugin->getPropertyByName(request.id.c_str());
            ASSERT_NE(parameter, nullptr) << request.id;
            // A request's value must be the effect's final value, not an intermediate one.
            EXPECT_NEAR(request.value, parameter->getNormalizedValue(), 1e-6) << request.id;
        }
        EXPECT_EQ(requested, c.requested);
        EXPECT_EQ(plugin->getPropertyByName("RELEASTIME")->getValue(), releaseBefore)
            << "no case here moves the release";
        expectTheHostHoldsTheEffectsValues(instance, plugin);
    }
}

// The low attack with the effect's editor open in the host's window (headless): an edit of the
// editor's moves the hold and release with it, by the times' link counted from where the gesture
// began, and the host is asked to take each of the three inside a touch and release of its own.
// An update the host sends of the attack the editor holds is the editor's edit handed back; any
// other moves the attack alone and asks nothing, also once a gesture has ended.
struct AttackCase
{
    const char* what;
    std::function<void(AaxHostInstance& instance, host::HeadlessEditorInput& hand, Vesk::Vesk_AnimKnob* knob)>
        act;
    bool edited;                 // attack, hold and release reach the host in edits of their own
    float attack, hold, release; // ms
};

TEST_F(AaxModule, OnlyTheEditorsEditsOfTheAttackMoveItsPartnersAndTheHostIsAskedToTakeThemInEdits)
{
    const AaxEffect& effect = registerEffects()[0];
    // The host's update of the low attack to a time, on the calling thread.
    auto update = [](AaxHostInstance& instance, float ms)
    {
        const Tarsel::ParameterProperty* attack = effectOf(instance)->getPropertyByName("ATTACKTIME");
        instance.parameters().UpdateParameterNormalizedValue("ATTACKTIME", attack->toNormalized(ms),
                                                             AAX_eUpdateSource_Parameter);
    };
    // From attack 0, hold 20 (1..200) and release 450 ms; 200 pixels span the knob's range.
    const std::vector<AttackCase> cases = {
        {"the host updates the attack",
         [&update](AaxHostInstance& instance, host::HeadlessEditorInput&, Vesk::Vesk_AnimKnob*)
         { update(instance, 30.0f); },
         false, 30, 20, 450},
        {"the user drags the attack's knob to 15, 30, then 45 ms",
         [](AaxHostInstance&, host::HeadlessEditorInput& hand, Vesk::Vesk_AnimKnob* knob) {
             // The drag reaches 10, 20 and 30 pixels, i.e. 15, 30 and 45 ms. The hold falls from
             // 20 to 1 and the release by the same 19 ms, from 450 to 431.
             hand.drag(knob, {10, 20, 30});
         },
         true, 45, 1, 431},
        {"the host hands back 30 ms of the attack the user holds at 15",
         [&update](AaxHostInstance& instance, host::HeadlessEditorInput& hand, Vesk::Vesk_AnimKnob* knob)
         {
             // Mid-gesture at 15 ms, the host sends 30 ms. It is taken as the editor's edit, so
             // the partners end where the full drag left them, 1 and 431.
             hand.press(knob);
             hand.moveTo(10);
             update(instance, 30.0f);
             hand.release();
         },
         true, 30, 1, 431},
    };
    for (const AttackCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets its own hidden display, instance and editor, so no gesture carries over
        // between cases.
        host::HiddenDisplay hidden;
        AaxHostInstance instance(effect);
        instance.setSampleRate(kRate);
        ASSERT_EQ(instance.initialize(), AAX_SUCCESS);
        ASSERT_TRUE(instance.configure(kStereo, kStereo));
        Tarsel::TarselOS* plugin = effectOf(instance);
        host::AaxHostEditor gui(instance);
        gui.attach(host::kHeadlessParent);
        auto* editor = static_cast<YUF_GQO_Editor*>(plugin->getEditor());
        ASSERT_TRUE(editor && editor->getFrame()) << "no editor opened in the host's window";
        // The first time knob kept by the editor is the one driven here as the attack.
        Vesk::Vesk_AnimKnob* knob = editor->getKeptViews().timeKnobs[0];
        ASSERT_NE(knob, nullptr);
        host::HeadlessEditorInput hand(editor->getFrame());
        c.act(instance, hand, knob);

        using Call = host::EditCall<std::string>;
        std::vector<Call> calls;
        for (const host::AaxAutomationRequest& request : instance.getRequests())
        {
            // Touch maps to Begin and Release to End; any other request is a performed value.
            const Call::Kind kind = request.kind == host::AaxAutomationRequest::Touch     ? Call::Begin
                                    : request.kind == host::AaxAutomationRequest::Release ? Call::End
                                                                                          : Call::Perform;
            calls.push_back({kind, request.id, request.value});
        }
        // Gives, for each ID, the values performed between its Begin and End.
        const std::map<std::string, std::vector<double>> edits = host::valuesInsideEdits(calls);
        std::set<std::string> edited;
        for (const auto& [id, values] : edits)
        {
            edited.insert(id);
            EXPECT_FALSE(values.empty()) << id;
        }
        const std::set<std::string> times = {"ATTACKTIME", "HOLDTIME", "RELEASTIME"};
        EXPECT_EQ(edited, c.edited ? times : std::set<std::string>{});
        // The partners' last values are the effect's (an attack handed back the host holds already,
        // which the next check shows).
        for (const char* partner : {"HOLDTIME", "RELEASTIME"})
        {
            if (edits.contains(partner) && !edits.at(partner).empty())
            {
                EXPECT_NEAR(edits.at(partner).back(),
                            plugin->getPropertyByName(partner)->getNormalizedValue(), 1e-6)
                    << partner;
            }
        }
        auto expectTimes = [plugin](float attack, float hold, float release)
        {
            EXPECT_NEAR(plugin->getPropertyByName("ATTACKTIME")->getValue(), attack, 1e-3f);
            EXPECT_NEAR(plugin->getPropertyByName("HOLDTIME")->getValue(), hold, 1e-3f);
            EXPECT_NEAR(plugin->getPropertyByName("RELEASTIME")->getValue(), release, 1e-3f);
        };
        expectTimes(c.attack, c.hold, c.release);
        expectTheHostHoldsTheEffectsValues(instance, plugin);

        // Once the gesture has ended, the host's update moves the attack alone and asks nothing: a
        // shorter attack, which a link would give to the hold.
        const size_t asked = instance.getRequests().size();
        // After the gesture, 5 ms must leave hold and release as the case left them and add no
        // request.
        update(instance, 5.0f);
        EXPECT_EQ(instance.getRequests().size(), asked);
        expectTimes(5.0f, c.hold, c.release);
    }
}

// SetSignalLatency only for a latency the host has not been told.
TEST_F(AaxModule, AStateLoadTellsTheHostTheLatencyOnlyWhenItChanged)
{
    const AaxEffect& effect = registerEffects()[0];
    // Builds a state chunk from a fresh instance with the given hold and click-filter values.
    auto stateWith = [&effect](double hold, double clickFilter)
    {
        AaxHostInstance source(effect);
        source.setSampleRate(kRate);
        EXPECT_EQ(source.initialize(), AAX_SUCCESS);
        source.parameters().UpdateParameterNormalizedValue("HOLDTIME", hold, AAX_eUpdateSource_Parameter);
        source.parameters().UpdateParameterNormalizedValue("CLICKFILTER", clickFilter,
                                                           AAX_eUpdateSource_Parameter);
        return source.getChunk(kState);
    };
    struct LatencyCase
    {
        const char* what;
        std::vector<uint8_t> state; // empty: the one the effect holds
        int32_t calls;
    };
    // Only the case that changes CLICKFILTER must tell the host a new latency; changing the hold
    // alone must not.
    const std::vector<LatencyCase> cases = {
        {"the state it holds", {}, 0},
        {"another hold, the same CLICKFILTER", stateWith(0.6, 0.25), 0},
        {"another hold and CLICKFILTER", stateWith(0.6, 0.9), 1},
    };
    for (const LatencyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        AaxHostInstance instance(effect);
        instance.setSampleRate(kRate);
        ASSERT_EQ(instance.initialize(), AAX_SUCCESS);
        ASSERT_GE(instance.getLatencyCalls(), 1) << "the first latency is always told";
        // Counted from after initialize, so only calls made by the state load are compared.
        const int32_t before = instance.getLatencyCalls();
        const int32_t latency = instance.getLatency();
        ASSERT_EQ(instance.setChunk(kState, c.state.empty() ? instance.getChunk(kState) : c.state),
                  AAX_SUCCESS);
        EXPECT_EQ(instance.getLatencyCalls() - before, c.calls);
        // The latency the host holds changes exactly when a call was made.
        EXPECT_EQ(instance.getLatency() != latency, c.calls > 0);
    }
}

// Seven cases across the three configurations and the trigger modes 0, 0.5 and 1. Each case is
// named by its name field.
INSTANTIATE_TEST_SUITE_P(EveryProcedureAndTrigger, AaxAudio,
                         ::testing::Values(RenderCase{"StereoAudio", kStereo, kStereo, 0.0},
                                           RenderCase{"StereoMidi", kStereo, kStereo, 0.5},
                                           RenderCase{"StereoTempo", kStereo, kStereo, 1.0},
                                           RenderCase{"MonoToStereoAudio", kMono, kStereo, 0.0},
                                           RenderCase{"MonoToStereoMidi", kMono, kStereo, 0.5},
                                           RenderCase{"MonoToMonoAudio", kMono, kMono, 0.0},
                                           RenderCase{"MonoToMonoTempo", kMono, kMono, 1.0}),
                         [](const ::testing::TestParamInfo<RenderCase>& info)
                         { return std::string(info.param.name); });

// The host's AAX roads from the command line: the stereo road renders what the in-house road
// renders, the mono road a mono result, and a state saved through AAX restores through AAX.
namespace aaxroad
{

std::string render(const TempFolder& folder, const std::string& road, const std::string& name,
                   const std::vector<std::string>& extra = {})
{
    // Audio triggers: 0 is the same value plain and normalised.
    std::vector<std::string> arguments = {"--module", YUF_MODULE_PATH, "--road", road, "--tempo", "120"};
    for (const char* option : {"--plugin", "YUF Duckband", "--aux-input", "--set", "TRIGGERMODE=0"})
        arguments.emplace_back(option);
    for (const char* option : {"--in", "--sidechain", "--out"})
        arguments.emplace_back(option);
    // After the loops, the arguments end with "--in", "--sidechain", "--out". Inserting at end - 2
    // places in.wav after --in, inserting at end - 1 places side.wav after --sidechain, and the
    // output file follows --out. Any extra options come last.
    arguments.insert(arguments.end() - 2, folder / "in.wav");
    arguments.insert(arguments.end() - 1, folder / "side.wav");
    arguments.push_back(folder / name);
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const host::ParsedArguments parsed = host::parseArguments(arguments);
    EXPECT_TRUE(parsed.error.empty()) << parsed.error;
    std::ostringstream report, errors;
    // A session that returns non-zero fails the test, with its error stream shown.
    EXPECT_EQ(host::runSession(parsed.session, report, errors), 0) << errors.str();
    return folder / name;
}

host::StereoAudio read(const std::string& path)
{
    host::StereoAudio audio;
    std::string error;
    EXPECT_TRUE(host::readWav(path, &audio, &error)) << error;
    return audio;
}

// The side file carries the kick on both channels. The AAX render must equal the in-house one
// exactly and differ from the input, and the mono road loads the state the stereo road saved.
TEST(AaxRoad, RendersLikeTheInHouseRoad)
{
    TempFolder folder;
    const Signals signals;
    host::StereoAudio input, side;
    input.sampleRate = side.sampleRate = kRate;
    input.left = signals.left;
    input.right = signals.right;
    side.left = side.right = signals.side;
    std::string error;
    ASSERT_TRUE(host::writeWav(folder / "in.wav", input, &error)) << error;
    ASSERT_TRUE(host::writeWav(folder / "side.wav", side, &error)) << error;

    const host::StereoAudio inHouse = read(render(folder, "inhouse", "inhouse.wav"));
    const host::StereoAudio aax = read(render(folder, "aax", "aax.wav", {"--save-state", folder / "state"}));
    EXPECT_EQ(aax.left, inHouse.left);
    EXPECT_EQ(aax.right, inHouse.right);
    EXPECT_NE(aax.left, input.left);

    const host::StereoAudio mono =
        read(render(folder, "aax-mono", "mono.wav", {"--load-state", folder / "state"}));
    // A mono result has identical channels and the same length as the in-house render.
    EXPECT_EQ(mono.left, mono.right);
    EXPECT_EQ(mono.left.size(), inHouse.left.size());
}

} // namespace aaxroad

} // namespace
