// The VST 3 component: life cycle, buses, the host-visible parameter list, processing set-up and
// the host services it offers its plug-in.

#include "ParameterLink.h"
#include "Vst3TestFixture.h"
#include "platform/vst3/Vst3ViewInterfaces.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{

std::vector<std::string> busNames(Tarsel_VST3* component, Vst3::MediaType type, Vst3::BusDirection dir)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < component->getBusCount(type, dir); ++i)
    {
        Vst3::BusInfo info{};
        EXPECT_EQ(component->getBusInfo(type, dir, i, info), Vst3::kResultOk);
        std::string name;
        for (const char16_t* c = info.name; *c; ++c)
            name += char(*c);
        name += info.busType == Vst3::kAux ? " (aux)" : "";
        name += " " + std::to_string(info.channelCount);
        names.push_back(name);
    }
    return names;
}

Vst3::ParameterInfo infoOf(Tarsel_VST3* component, Vst3::ParamID id)
{
    for (int32_t i = 0; i < component->getParameterCount(); ++i)
    {
        Vst3::ParameterInfo info{};
        component->getParameterInfo(i, info);
        if (info.id == id)
            return info;
    }
    ADD_FAILURE() << "no parameter " << id;
    return {};
}

} // namespace

TEST(TarselVST3Component, BusesFollowTheEntry)
{
    struct Case
    {
        PluginListEntry entry;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {effectEntry(), {"Stereo In 2", "Sidechain (aux) 2"}, {"YUF Duckband Stereo Out 1 2"}, {"Midi In 1"}},
        {transmitterEntry(), {"Stereo In 2"}, {"YUF Transmitter Stereo Out 1 2"}, {}},
        {keyrelayEntry(), {"Stereo In 2"}, {"YUF Keyrelay Stereo Out 1 2"}, {"Midi In 1"}},
    };
    for (const Case& c : cases)
    {
        Component component(c.entry);
        ASSERT_EQ(component.initialized, Vst3::kResultOk);
        EXPECT_EQ(busNames(component.object, Vst3::kAudio, Vst3::kInput), c.inputs) << c.entry.name;
        EXPECT_EQ(busNames(component.object, Vst3::kAudio, Vst3::kOutput), c.outputs) << c.entry.name;
        EXPECT_EQ(busNames(component.object, Vst3::kEvent, Vst3::kInput), c.events) << c.entry.name;
        Vst3::BusInfo info{};
        EXPECT_EQ(component->getBusInfo(Vst3::kAudio, Vst3::kInput, 5, info), Vst3::kInvalidArgument);
        EXPECT_EQ(component->getBusCount(Vst3::kEvent, Vst3::kOutput), 0);
    }
}

TEST(TarselVST3Component, ArrangementsAreTakenPerBus)
{
    Component component(effectEntry());
    Vst3::SpeakerArrangement inputs[] = {Vst3::SpeakerArr::kMono, Vst3::SpeakerArr::kStereo};
    Vst3::SpeakerArrangement outputs[] = {Vst3::SpeakerArr::kStereo};
    EXPECT_EQ(component->setBusArrangements(inputs, 2, outputs, 1), Vst3::kResultOk);
    Vst3::SpeakerArrangement arrangement = 0;
    EXPECT_EQ(component->getBusArrangement(Vst3::kInput, 0, arrangement), Vst3::kResultOk);
    EXPECT_EQ(arrangement, Vst3::SpeakerArr::kMono);
    Vst3::BusInfo info{};
    component->getBusInfo(Vst3::kAudio, Vst3::kInput, 0, info);
    EXPECT_EQ(info.channelCount, 1);
    Vst3::SpeakerArrangement tooMany[] = {3, 3, 3};
    EXPECT_EQ(component->setBusArrangements(tooMany, 3, outputs, 1), Vst3::kResultFalse);
    EXPECT_EQ(component->canProcessSampleSize(Vst3::kSample64), Vst3::kResultFalse);
    EXPECT_EQ(component->canProcessSampleSize(Vst3::kSample32), Vst3::kResultOk);
}

TEST(TarselVST3Component, ParameterListAndFlags)
{
    Component effect(effectEntry());
    // Gain, Mix, BYPASS, the program list and 16 x 130 controllers; no bypass of its own.
    EXPECT_EQ(effect->getParameterCount(), 3 + 1 + 2080);
    struct Case
    {
        Vst3::ParamID id;
        int32_t flags;
        int32_t stepCount;
        double defaultValue;
    };
    const Case cases[] = {
        {0, Vst3::kCanAutomate, 0, 0.5},
        {1, Vst3::kCanAutomate, 0, 1.0},
        {2, Vst3::kCanAutomate | Vst3::kIsBypass, 1, 0.0},
        {Tarsel_VST3::kProgramListId, 32776, 31, 0.0},
        {Tarsel_VST3::kFirstControllerId, 0, 0, 0.0},
        {Tarsel_VST3::kFirstControllerId + 2079, 0, 0, 0.0},
    };
    for (const Case& c : cases)
    {
        const Vst3::ParameterInfo info = infoOf(effect.object, c.id);
        EXPECT_EQ(info.flags, c.flags) << c.id;
        EXPECT_EQ(info.stepCount, c.stepCount) << c.id;
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, c.defaultValue) << c.id;
        EXPECT_EQ(info.unitId, 0) << c.id;
    }
    EXPECT_EQ(text16(infoOf(effect.object, 0).title), u"Gain");
    EXPECT_EQ(text16(infoOf(effect.object, Tarsel_VST3::kFirstControllerId + 7).title),
              u"kMidiCC7-Channel 0");
    EXPECT_EQ(text16(infoOf(effect.object, Tarsel_VST3::kFirstControllerId + 130 + 129).title),
              u"kMidiCC129-Channel 1");
    Vst3::ParameterInfo none{};
    EXPECT_EQ(effect->getParameterInfo(effect->getParameterCount(), none), Vst3::kResultFalse);

    // The Transmitter: no bypass of its own, so the list parameter; no MIDI controllers.
    Component transmitter(transmitterEntry());
    EXPECT_EQ(transmitter->getParameterCount(), 2 + 1 + 1);
    const Vst3::ParameterInfo bypass = infoOf(transmitter.object, Tarsel_VST3::kBypassId);
    EXPECT_EQ(bypass.flags, Vst3::kCanAutomate | Vst3::kIsBypass | Vst3::kIsList);
    EXPECT_EQ(bypass.stepCount, 1);
    EXPECT_EQ(text16(bypass.title), u"Bypass");
    Vst3::String128 shown;
    ASSERT_EQ(transmitter->getParamStringByValue(Tarsel_VST3::kBypassId, 1.0, shown), Vst3::kResultOk);
    EXPECT_EQ(text16(shown), u"On");
}

TEST(TarselVST3Component, BypassIsFoundAfterUpperCasing)
{
    const char* identifiers[] = {"kBypass", "bypass", "KBYPASS"};
    for (const char* identifier : identifiers)
    {
        FakePlugin::bypassIdentifier = identifier;
        Component effect(effectEntry());
        EXPECT_EQ(infoOf(effect.object, 2).flags & Vst3::kIsBypass, Vst3::kIsBypass) << identifier;
        EXPECT_EQ(effect->getParamNormalized(Tarsel_VST3::kBypassId), 0.0);
        Vst3::ParameterInfo info{};
        int bypassFlags = 0;
        for (int32_t i = 0; i < effect->getParameterCount(); ++i)
        {
            effect->getParameterInfo(i, info);
            bypassFlags += (info.flags & Vst3::kIsBypass) ? 1 : 0;
        }
        EXPECT_EQ(bypassFlags, 1) << identifier;
    }
    FakePlugin::bypassIdentifier = "BYPASS";
}

TEST(TarselVST3Component, LifeCycle)
{
    Component component(effectEntry(), false);
    EXPECT_EQ(FakePlugin::alive, 1) << "the plug-in exists before initialize";
    EXPECT_EQ(component->initialize(nullptr), Vst3::kResultOk);
    EXPECT_EQ(component->initialize(nullptr), Vst3::kResultFalse);
    const int32_t count = component->getParameterCount();
    component.plugin().parameter(0).setValue(80.0f);

    EXPECT_EQ(component->terminate(), Vst3::kResultOk);
    EXPECT_EQ(component->getPlugin(), nullptr);
    EXPECT_EQ(FakePlugin::alive, 0);
    EXPECT_EQ(component->getParameterCount(), 0);

    // A fresh plug-in in its initial state, everything registered once again.
    EXPECT_EQ(component->initialize(nullptr), Vst3::kResultOk);
    EXPECT_EQ(FakePlugin::alive, 1);
    EXPECT_EQ(component->getParameterCount(), count);
    EXPECT_FLOAT_EQ(component.plugin().parameter(0).getValue(), 50.0f);
    EXPECT_DOUBLE_EQ(component->getParamNormalized(0), 0.5);
}

TEST(TarselVST3Component, FailingPlugInCreationAnswersInternalError)
{
    PluginListEntry entry = effectEntry();
    entry.uniqueId = kFailingCode;
    Component component(entry, false);
    EXPECT_EQ(component->getPlugin(), nullptr);
    EXPECT_EQ(component->initialize(nullptr), Vst3::kInternalError);
    EXPECT_EQ(component->getParameterCount(), 0);
    Vst3::ProcessData data{};
    EXPECT_EQ(component->process(data), Vst3::kResultOk);
}

TEST(TarselVST3Component, ReleaseWithoutTerminateDeletesThePlugIn)
{
    auto* component = new Tarsel_VST3(0, effectEntry(), &createFakePlugin);
    component->initialize(nullptr);
    EXPECT_EQ(FakePlugin::alive, 1);
    component->release();
    EXPECT_EQ(FakePlugin::alive, 0);
    // A host that only creates and releases (a scan) leaves nothing behind either.
    (new Tarsel_VST3(0, effectEntry(), &createFakePlugin))->release();
    EXPECT_EQ(FakePlugin::alive, 0);
}

TEST(TarselVST3Component, ProcessingSetUpReachesThePlugIn)
{
    Component component(effectEntry());
    FakePlugin& plugin = component.plugin();
    EXPECT_TRUE(plugin.logged("rate 44100"));
    EXPECT_TRUE(plugin.logged("block 1024"));
    plugin.log.clear();

    Vst3::ProcessSetup setup{Vst3::kRealtime, Vst3::kSample32, 512, 48000.0};
    EXPECT_EQ(component->setupProcessing(setup), Vst3::kResultOk);
    EXPECT_EQ(plugin.log, (std::vector<std::string>{"rate 48000", "block 512"}));
    EXPECT_FLOAT_EQ(plugin.getSampleRate(), 48000.0f);
    EXPECT_EQ(component->getTailSamples(), 44100u);

    // The same set-up again tells the plug-in nothing.
    plugin.log.clear();
    EXPECT_EQ(component->setupProcessing(setup), Vst3::kResultOk);
    EXPECT_TRUE(plugin.log.empty());

    Vst3::ProcessSetup doubles{Vst3::kRealtime, Vst3::kSample64, 512, 48000.0};
    EXPECT_EQ(component->setupProcessing(doubles), Vst3::kResultFalse);

    plugin.log.clear();
    EXPECT_EQ(component->setActive(true), Vst3::kResultOk);
    EXPECT_EQ(component->setActive(false), Vst3::kResultOk);
    EXPECT_EQ(plugin.log, (std::vector<std::string>{"resume", "suspend", "resume", "suspend"}));
}

TEST(TarselVST3Component, QueryInterfaceAnswersEveryInterfaceOfTheObject)
{
    Component component(effectEntry());
    const Vst3::Uid known[] = {
        Vst3::FUnknown::iid,        Vst3::IPluginBase::iid,      Vst3::IComponent::iid,
        Vst3::IAudioProcessor::iid, Vst3::IEditController::iid,  Vst3::IEditController2::iid,
        Vst3::IUnitInfo::iid,       Vst3::IProgramListData::iid, Vst3::IMidiMapping::iid};
    for (const Vst3::Uid& iid : known)
    {
        void* answer = nullptr;
        ASSERT_EQ(component->queryInterface(iid.data(), &answer), Vst3::kResultOk);
        ASSERT_NE(answer, nullptr);
        static_cast<Vst3::FUnknown*>(answer)->release();
    }
    void* answer = &answer;
    EXPECT_EQ(component->queryInterface(Vst3::IPlugView::iid.data(), &answer), Vst3::kNoInterface);
    EXPECT_EQ(answer, nullptr);

    // The unit interface reaches the same object.
    auto units = Vst3::queryInterfaceOf<Vst3::IUnitInfo>(static_cast<Vst3::IComponent*>(component.object));
    ASSERT_TRUE(units);
    EXPECT_EQ(units->getUnitCount(), 1);
}

TEST(TarselVST3Component, HostServices)
{
    Component component(effectEntry());
    RecordingHandler handler;
    Tarsel::TarselOS& plugin = component.plugin();

    // Without a handler the services do nothing and say so.
    EXPECT_EQ(component->beginEdit(0), 0);
    EXPECT_EQ(component->ioChanged(), 1);

    component->setComponentHandler(&handler);
    EXPECT_EQ(handler.references, 2u);
    EXPECT_EQ(component->getHostFormat(), Tarsel::kHostFormatVst3);
    EXPECT_STREQ(plugin.getHostFormatName(), "VST3");
    // No process context yet: the tempo of a host that tells none.
    EXPECT_FLOAT_EQ(plugin.getHostTempo(), 120.0f);

    EXPECT_EQ(component->beginEdit(1), 1);
    component->automate(1, 0.25f);
    EXPECT_EQ(component->endEdit(1), 1);
    EXPECT_EQ(component->beginEdit(3), 0) << "the program list is not the plug-in's";
    // The buses stay and the host knows the latency: an I/O change has nothing to restart.
    component->ioChanged();
    component->parametersChanged("");
    component->programListChanged();
    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"begin 1", "perform 1 0.250", "end 1", "restart 20", "unit 0",
                                        "programs " + std::to_string(Tarsel_VST3::kProgramListId) + " -1"}));

    // The unit handler is optional.
    handler.calls.clear();
    handler.offersUnits = false;
    EXPECT_EQ(component->programListChanged(), 1);
    EXPECT_TRUE(handler.calls.empty());

    handler.calls.clear();
    EXPECT_EQ(plugin.setLatency(256), 1);
    component->ioChanged();
    EXPECT_EQ(handler.calls, std::vector<std::string>{"restart 8"}) << "a new latency is told once";
    EXPECT_EQ(component->getLatencySamples(), 256u);

    component->terminate();
    EXPECT_EQ(handler.references, 1u) << "terminate lets go of the handler";
}

TEST(TarselVST3Component, AnEditorGestureReachesTheHostOncePerChangeAndALinkedParameterGetsItsOwnEdit)
{
    // The editor's drag of Gain (0) in two steps: each step writes the value, then reports it.
    struct Case
    {
        bool linked; // Mix (1) follows Gain
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false, {"begin 0", "perform 0 0.250", "perform 0 0.500", "end 0"}},
        {true,
         {"begin 0", "begin 1", "perform 1 0.250", "perform 0 0.250", "perform 1 0.500", "perform 0 0.500",
          "end 0", "end 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.linked ? "linked" : "alone");
        RecordingHandler handler;
        Component component(effectEntry());
        component->setComponentHandler(&handler);
        FakePlugin& plugin = component.plugin();
        Tarsel::ParameterProperty& gain = *plugin.getParameter(0);
        std::unique_ptr<ParameterLink> link;
        if (c.linked)
            link = std::make_unique<ParameterLink>(gain, *plugin.getParameter(1));
        dragInSteps(plugin, gain, {0.25f, 0.5f});
        EXPECT_EQ(handler.calls, c.expected);
    }
}
