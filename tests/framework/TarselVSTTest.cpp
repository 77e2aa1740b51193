// The VST 2 adapter's construction, shell, description, capabilities and neutral answers, driven
// through the effect record as a host drives it.

#include "Vst2Fixtures.h"

#include <gtest/gtest.h>

using namespace vst2test;

namespace
{

TEST(TarselVST, AHostAnsweringVersionZeroGetsNoEffect)
{
    AdapterFixture fixture;
    fixture.host.version = 0;
    EXPECT_EQ(fixture.open(), nullptr);
    EXPECT_EQ(fixture.log.createdWith, -1);
    EXPECT_EQ(createTarselVSTEffect(nullptr, moduleList(), &makeFakePlugin), nullptr);
}

TEST(TarselVST, AScanningHostSeesAShellThatListsEveryMember)
{
    AdapterFixture fixture;
    fixture.host.currentId = 0;
    Vst2::Effect* effect = fixture.open();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, Vst2::kEffectMagic);
    EXPECT_EQ(effect->uniqueId, 0);
    EXPECT_EQ(fixture.dispatch(Vst2::effGetPlugCategory), Vst2::kPlugCategShell);
    EXPECT_EQ(effect->numInputs, 1);
    EXPECT_EQ(effect->numOutputs, 2);

    struct Member
    {
        int32_t id;
        const char* name;
    };
    const Member expected[] = {{kEffectId, "YUF Duckband"},
                               {kTransmitterId, "YUF Transmitter"},
                               {kKeyrelayId, "YUF Keyrelay"},
                               {0, ""},
                               {kEffectId, "YUF Duckband"}};
    for (const Member& member : expected)
    {
        char name[64];
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(fixture.dispatch(Vst2::effShellGetNextPlugin, 0, 0, name), member.id);
        EXPECT_STREQ(name, member.name);
    }
}

TEST(TarselVST, AShellHostGetsTheMemberOfItsCurrentId)
{
    AdapterFixture fixture;
    fixture.host.currentId = kTransmitterId;
    Vst2::Effect* effect = fixture.open();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(fixture.log.createdWith, kTransmitterId);
    EXPECT_EQ(effect->uniqueId, kTransmitterId);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, FakePlugin::kParameterCount);
    EXPECT_EQ(effect->initialDelay, 64);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->flags, Vst2::effFlagsCanReplacing | Vst2::effFlagsProgramChunks);
    EXPECT_EQ(fixture.dispatch(Vst2::effGetPlugCategory), Vst2::kPlugCategUnknown);
    EXPECT_EQ(fixture.text(Vst2::effGetEffectName), "YUF Transmitter");
    // The plug-in starts at the interface's default rate and block size.
    EXPECT_EQ(fixture.log.sampleRates, std::vector<float>{44100.0f});
    EXPECT_EQ(fixture.log.blockSizes, std::vector<int32_t>{1024});
}

TEST(TarselVST, AHostWithoutShellsAlwaysGetsTheEffect)
{
    AdapterFixture fixture;
    fixture.host.shellCategory = 0;
    fixture.host.currentId = kTransmitterId;
    Vst2::Effect* effect = fixture.open();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(fixture.log.createdWith, kEffectId);
    EXPECT_EQ(effect->uniqueId, kEffectId);
    EXPECT_EQ(effect->numPrograms, 32);
    EXPECT_EQ(effect->numInputs, 4);
}

TEST(TarselVST, CubaseBeforeVersion7GetsNoSideChain)
{
    struct Case
    {
        const char* product;
        intptr_t vendorVersion;
        int32_t inputs;
    };
    const Case cases[] = {
        {"CUBASE", 6500, 2}, {"Cubase", 7000, 4},     {"cubase", 6999, 2},
        {"Reaper", 6500, 4}, {"Cubase Pro", 6500, 4}, {"", 6500, 4},
    };
    for (const Case& c : cases)
    {
        AdapterFixture fixture;
        fixture.host.currentId = kEffectId;
        fixture.host.product = c.product;
        fixture.host.vendorVersion = c.vendorVersion;
        Vst2::Effect* effect = fixture.open();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->numInputs, c.inputs) << c.product << " " << c.vendorVersion;
        EXPECT_EQ(effect->numOutputs, 2);
    }
}

TEST(TarselVST, TheInstrumentIsASynthOnlyOutsideAShell)
{
    {
        AdapterFixture fixture;
        fixture.host.currentId = kKeyrelayId;
        Vst2::Effect* effect = fixture.open();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->flags & Vst2::effFlagsIsSynth, 0);
        EXPECT_EQ(fixture.dispatch(Vst2::effGetPlugCategory), Vst2::kPlugCategUnknown);
    }
    {
        AdapterFixture fixture;
        Vst2::Effect* effect = fixture.open(listOf({keyrelayEntry()}));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(fixture.log.createdWith, kKeyrelayId);
        EXPECT_EQ(effect->uniqueId, kKeyrelayId);
        EXPECT_NE(effect->flags & Vst2::effFlagsIsSynth, 0);
        EXPECT_EQ(fixture.dispatch(Vst2::effGetPlugCategory), Vst2::kPlugCategSynth);
        // A single-entry list is no shell: the current id is not even asked for a choice.
        EXPECT_EQ(fixture.host.count(Vst2::audioMasterCanDo), 0);
    }
}

TEST(TarselVST, CapabilitiesFollowThePluginKind)
{
    struct Case
    {
        int32_t id;
        const char* query;
        intptr_t answer;
    };
    const Case cases[] = {
        {kEffectId, "receiveVstMidiEvent", 1},
        {kEffectId, "sendVstMidiEvent", 1},
        {kEffectId, "receiveVstEvents", 1},
        {kEffectId, "receiveVstTimeInfo", 1},
        {kEffectId, "bypass", 1},
        {kEffectId, "offline", 0},
        {kEffectId, "Bypass", 0},
        {kTransmitterId, "receiveVstMidiEvent", 0},
        {kTransmitterId, "sendVstMidiEvent", 0},
        {kTransmitterId, "receiveVstEvents", 0},
        {kTransmitterId, "receiveVstTimeInfo", 1},
        {kTransmitterId, "bypass", 1},
        {kKeyrelayId, "receiveVstMidiEvent", 1},
        {kKeyrelayId, "bypass", 1},
        {kKeyrelayId, "midiProgramNames", 0},
    };
    for (const Case& c : cases)
    {
        AdapterFixture fixture;
        fixture.host.currentId = c.id;
        ASSERT_NE(fixture.open(), nullptr);
        char query[64];
        std::strcpy(query, c.query);
        EXPECT_EQ(fixture.dispatch(Vst2::effCanDo, 0, 0, query), c.answer) << c.id << " " << c.query;
    }
}

TEST(TarselVST, DescriptionOfEachMember)
{
    struct Case
    {
        int32_t id;
        const char* name;
        intptr_t midiChannels;
    };
    const Case cases[] = {{kEffectId, "YUF Duckband", 1},
                          {kTransmitterId, "YUF Transmitter", 0},
                          {kKeyrelayId, "YUF Keyrelay", 1}};
    for (const Case& c : cases)
    {
        AdapterFixture fixture;
        fixture.host.currentId = c.id;
        ASSERT_NE(fixture.open(), nullptr);
        EXPECT_EQ(fixture.text(Vst2::effGetEffectName), c.name);
        EXPECT_EQ(fixture.text(Vst2::effGetVendorString), "Orlesta");
        EXPECT_EQ(fixture.text(Vst2::effGetProductString), "Orlesta YUF");
        EXPECT_EQ(fixture.dispatch(Vst2::effGetEffectName, 0, 0, std::vector<char>(32).data()), 1);
        EXPECT_EQ(fixture.dispatch(Vst2::effGetVendorVersion), 0x30005);
        EXPECT_EQ(fixture.dispatch(Vst2::effGetVstVersion), 2400);
        EXPECT_EQ(fixture.dispatch(Vst2::effGetNumMidiInputChannels), c.midiChannels);
        EXPECT_EQ(fixture.dispatch(Vst2::effGetNumMidiOutputChannels), c.midiChannels);
    }
}

TEST(TarselVST, PinsDescribeOneStereoPairEachWay)
{
    AdapterFixture fixture;
    fixture.host.currentId = kEffectId;
    ASSERT_NE(fixture.open(), nullptr);
    for (int32_t pin = 0; pin < 3; ++pin)
    {
        Vst2::PinProperties input{};
        Vst2::PinProperties output{};
        const intptr_t expected = pin < 2 ? 1 : 0;
        EXPECT_EQ(fixture.dispatch(Vst2::effGetInputProperties, pin, 0, &input), expected) << pin;
        EXPECT_EQ(fixture.dispatch(Vst2::effGetOutputProperties, pin, 0, &output), expected) << pin;
        if (expected)
        {
            EXPECT_EQ(input.flags, Vst2::kPinIsActive | Vst2::kPinIsStereo);
            EXPECT_EQ(input.arrangementType, Vst2::kSpeakerArrStereo);
            EXPECT_STREQ(input.label, "");
            EXPECT_STREQ(output.label, "YUF Duckband");
            EXPECT_EQ(output.flags, 3);
        }
    }
    EXPECT_EQ(fixture.dispatch(Vst2::effGetInputProperties, -1, 0, nullptr), 0);
    EXPECT_EQ(fixture.dispatch(Vst2::effGetOutputProperties, 0, 0, nullptr), 0);
}

TEST(TarselVST, RequestsLeftToTheInterfaceGetItsNeutralAnswers)
{
    AdapterFixture fixture;
    fixture.host.currentId = kEffectId;
    ASSERT_NE(fixture.open(), nullptr);
    struct Case
    {
        int32_t opcode;
        intptr_t value;
        intptr_t answer;
    };
    const Case cases[] = {
        {Vst2::effOpen, 0, 0},
        {Vst2::effEditIdle, 0, 0},
        {Vst2::effEditGetRect, 0, 0},
        {Vst2::effEditOpen, 0, 0},
        {Vst2::effStartProcess, 0, 0},
        {Vst2::effStopProcess, 0, 0},
        {Vst2::effGetTailSize, 0, 0},
        {Vst2::effSetProcessPrecision, Vst2::kProcessPrecision64, 0},
        {Vst2::effBeginSetProgram, 0, 0},
        {Vst2::effEndSetProgram, 0, 0},
        {Vst2::effString2Parameter, 0, 0},
        {Vst2::effGetSpeakerArrangement, 0, 0},
        {Vst2::effIdentify, 0, Vst2::kIdentifyAnswer},
        {Vst2::effSetTotalSampleToProcess, 4096, 4096},
        {Vst2::effGetVu, 0, 0},
        {Vst2::effKeysRequired, 0, 0},
        {Vst2::effGetMidiProgramName, 0, 0},
        {Vst2::effGetCurrentMidiProgram, 0, -1},
        {Vst2::effHasMidiProgramsChanged, 0, 0},
        {200, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fixture.dispatch(c.opcode, 0, c.value), c.answer) << "opcode " << c.opcode;
    // No editor is claimed until the editor window exists.
    EXPECT_EQ(fixture.effect->flags & Vst2::effFlagsHasEditor, 0);
}

TEST(TarselVST, VendorSpecificWheelAndReset)
{
    AdapterFixture fixture;
    fixture.host.currentId = kEffectId;
    ASSERT_NE(fixture.open(), nullptr);
    const int32_t wheel = Vst2::fourCharCode('W', 'h', 'e', 'e');
    const int32_t reset = Vst2::fourCharCode('k', 'R', 'S', 'T');

    EXPECT_EQ(fixture.dispatch(Vst2::effVendorSpecific, Vst2::fourCharCode('s', 't', 'C', 'A'), wheel,
                               nullptr, 2.0f),
              0); // no editor object
    float lastWheel = 0.0f;
    fixture.plugin()->giveEditor(&lastWheel);
    EXPECT_EQ(fixture.dispatch(Vst2::effVendorSpecific, Vst2::fourCharCode('s', 't', 'C', 'A'), wheel,
                               nullptr, 2.0f),
              1);
    EXPECT_EQ(lastWheel, 2.0f);
    EXPECT_EQ(fixture.dispatch(Vst2::effVendorSpecific, Vst2::fourCharCode('s', 't', 'C', 'a'), wheel,
                               nullptr, -1.5f),
              1);
    EXPECT_EQ(lastWheel, -1.5f);
    EXPECT_EQ(fixture.dispatch(Vst2::effVendorSpecific, Vst2::fourCharCode('S', 't', 'C', 'A'), wheel,
                               nullptr, 3.0f),
              0);

    const int resetsBefore = fixture.log.resets;
    EXPECT_EQ(fixture.dispatch(Vst2::effVendorSpecific, Vst2::fourCharCode('z', 'N', 'o', 'r'), reset), 1);
    EXPECT_EQ(fixture.log.resets, resetsBefore + 1);
    EXPECT_EQ(fixture.dispatch(Vst2::effVendorSpecific, Vst2::fourCharCode('z', 'N', 'o', 'R'), reset), 0);
    EXPECT_EQ(fixture.log.resets, resetsBefore + 1);
}

TEST(TarselVST, ResumeAsksForMidiOnlyForPluginsThatTakeIt)
{
    struct Case
    {
        int32_t id;
        int wantMidi;
    };
    for (const Case& c : {Case{kEffectId, 1}, Case{kTransmitterId, 0}, Case{kKeyrelayId, 1}})
    {
        AdapterFixture fixture;
        fixture.host.currentId = c.id;
        ASSERT_NE(fixture.open(), nullptr);
        fixture.dispatch(Vst2::effMainsChanged, 0, 0);
        EXPECT_EQ(fixture.log.resets, 1);
        EXPECT_EQ(fixture.host.count(Vst2::audioMasterWantMidi), 0);
        fixture.dispatch(Vst2::effMainsChanged, 0, 1);
        EXPECT_EQ(fixture.log.resets, 2);
        EXPECT_EQ(fixture.host.count(Vst2::audioMasterWantMidi), c.wantMidi) << c.id;
    }
}

TEST(TarselVST, BypassResetsAndSuspendsThePlugin)
{
    AdapterFixture fixture;
    fixture.host.currentId = kEffectId;
    ASSERT_NE(fixture.open(), nullptr);
    EXPECT_EQ(fixture.dispatch(Vst2::effSetBypass, 0, 1), 1);
    EXPECT_TRUE(fixture.plugin()->getBypass());
    EXPECT_EQ(fixture.log.resets, 1);
    EXPECT_EQ(fixture.log.suspends, 2); // the reset's, then the bypass's
    EXPECT_EQ(fixture.dispatch(Vst2::effSetBypass, 0, 0), 1);
    EXPECT_FALSE(fixture.plugin()->getBypass());
    EXPECT_EQ(fixture.log.resumes, 3);
}

TEST(TarselVST, HostServicesForThePlugin)
{
    AdapterFixture fixture;
    fixture.host.currentId = kEffectId;
    ASSERT_NE(fixture.open(), nullptr);
    Tarsel::TarselCallback* services = fixture.adapter();

    EXPECT_EQ(services->getHostFormat(), Tarsel::kHostFormatVst2);
    EXPECT_STREQ(fixture.plugin()->getHostFormatName(), "VST2");
    fixture.host.time.tempo = 93.5;
    fixture.host.time.flags = Vst2::kTempoValid;
    EXPECT_EQ(services->getTempo(), 93.5f);
    EXPECT_EQ(fixture.host.callsOf(Vst2::audioMasterGetTime).back().value, Vst2::kTempoValid);
    // A tempo the host does not mark valid is not read: the last one processed, else 120 BPM.
    fixture.host.time.flags = 0;
    EXPECT_EQ(services->getTempo(), 120.0f);
    fixture.host.suppliesTime = false;
    EXPECT_EQ(services->getTempo(), 120.0f);

    // A host writing past the interface's 64 bytes does not reach past the plug-in's buffer.
    fixture.host.product = std::string(100, 'p');
    char product[Tarsel::kHostStringSize + 8];
    std::memset(product, 'x', sizeof product);
    EXPECT_TRUE(services->getHostProductString(product));
    EXPECT_EQ(std::strlen(product), size_t(Tarsel::kHostStringSize - 1));
    EXPECT_EQ(product[Tarsel::kHostStringSize], 'x');
    char vendor[Tarsel::kHostStringSize];
    EXPECT_TRUE(services->getHostVendorString(vendor));
    EXPECT_STREQ(vendor, "Test Vendor");
    EXPECT_EQ(services->getHostVendorVersion(), 1000);

    fixture.host.calls.clear();
    fixture.plugin()->setLatency(128);
    EXPECT_EQ(fixture.effect->initialDelay, 128);
    fixture.plugin()->setNumOutputPairs(2);
    EXPECT_EQ(fixture.effect->numOutputs, 4);
    EXPECT_EQ(services->setNumInputs(1000), 0);
    EXPECT_EQ(fixture.effect->numInputs, TarselVST::kMaxChannels);
    EXPECT_EQ(fixture.host.count(Vst2::audioMasterIOChanged), 3);

    fixture.host.calls.clear();
    fixture.plugin()->beginEdit(fixture.plugin()->parameters[2].get());
    fixture.plugin()->endEdit(fixture.plugin()->parameters[2].get());
    EXPECT_EQ(services->beginEdit(-1), 1);
    fixture.plugin()->beginEdit(fixture.plugin()->parameters[3].get()); // not automatable
    ASSERT_EQ(fixture.host.calls.size(), 2u);
    EXPECT_EQ(fixture.host.calls[0].opcode, Vst2::audioMasterBeginEdit);
    EXPECT_EQ(fixture.host.calls[0].index, 2);
    EXPECT_EQ(fixture.host.calls[1].opcode, Vst2::audioMasterEndEdit);

    fixture.host.calls.clear();
    services->parametersChanged("");
    services->programListChanged();
    services->idle();
    EXPECT_EQ(fixture.host.count(Vst2::audioMasterUpdateDisplay), 2);
    EXPECT_EQ(fixture.host.count(Vst2::audioMasterIOChanged), 0) << "latency and channels stayed";
    EXPECT_EQ(fixture.host.count(Vst2::audioMasterIdle), 1);

    // An I/O change only where the host's view of latency or channels is out of date.
    fixture.host.calls.clear();
    fixture.plugin()->setLatency(128);
    EXPECT_EQ(services->setNumInputs(1000), 1);
    EXPECT_EQ(fixture.host.count(Vst2::audioMasterIOChanged), 0);
    fixture.plugin()->setLatency(64);
    EXPECT_EQ(fixture.host.count(Vst2::audioMasterIOChanged), 1);
}

TEST(TarselVST, CloseDeletesThePluginAndNoFailureLeavesTheDispatcher)
{
    AdapterFixture fixture;
    fixture.host.currentId = kEffectId;
    ASSERT_NE(fixture.open(), nullptr);
    fixture.plugin()->throwInSetChunk = true;
    char chunk[] = "abc";
    EXPECT_EQ(fixture.dispatch(Vst2::effSetChunk, 1, 3, chunk), 0);
    fixture.close();
    EXPECT_TRUE(fixture.log.destroyed);
}

} // namespace
