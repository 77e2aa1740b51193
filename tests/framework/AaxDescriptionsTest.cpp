/*
 * Checks that the module's describe entry point, run through aaxtest::describe into a recording
 * collection, reports the plug-in list as AAX effects: identifiers, shortened names, categories,
 * stem configurations, fields, property maps and procedure pointers. SetUp restores the default
 * three-entry list, which yields the three effects in the order checked below. Some tests change
 * aaxtest::entries, or tell the collection to refuse a descriptor, before describing. The failure
 * tests check the status describe returns and how much had already been recorded when a step
 * failed.
 */
#include "AaxTestModule.h"

#include "framework/aax/TarselAAXContext.h"
#include "framework/aax/TarselAAXProcess.h"

#include <gtest/gtest.h>

using host::AaxComponent;
using host::AaxEffect;
using host::AaxFieldKind;
using host::AaxRecordingCollection;

namespace
{

class AaxDescriptions : public ::testing::Test
{
protected:
    // Resetting before each test restores the default entry list and procedure table, so a test
    // that edits aaxtest::entries cannot affect the next one.
    void SetUp() override { aaxtest::resetModule(); }
};

constexpr int32_t kMono = AAX_eStemFormat_Mono;
constexpr int32_t kStereo = AAX_eStemFormat_Stereo;

// Builds one (input, output) pair per component in component order. A missing stem property
// becomes -1, so a component without stems still adds a pair and fails the comparison instead of
// being skipped.
std::vector<std::pair<int32_t, int32_t>> stemsOf(const AaxEffect& effect)
{
    std::vector<std::pair<int32_t, int32_t>> stems;
    for (const AaxComponent& component : effect.components)
        stems.emplace_back(component.property(AAX_eProperty_InputStemFormat).value_or(-1),
                           component.property(AAX_eProperty_OutputStemFormat).value_or(-1));
    return stems;
}

TEST_F(AaxDescriptions, PackageAndEffectIdentifiers)
{
    AaxRecordingCollection collection;
    EXPECT_EQ(aaxtest::describe(collection), AAX_SUCCESS);
    // ASSERT rather than EXPECT, because the lines below index all three effects.
    ASSERT_EQ(collection.getEffects().size(), 3u);
    EXPECT_EQ(collection.getEffects()[0].id, "com.orlesta.yuf_duckband");
    EXPECT_EQ(collection.getEffects()[1].id, "com.orlesta.yuf_transmitter");
    EXPECT_EQ(collection.getEffects()[2].id, "com.orlesta.yuf_keyrelay");
    EXPECT_EQ(collection.getManufacturerName(), "dunmarrow Audio");
    EXPECT_EQ(collection.getPackageNames(), std::vector<std::string>{"YUF Duckband"});
    EXPECT_EQ(collection.getPackageVersion(), 1u);
}

TEST_F(AaxDescriptions, IdentifierIsLowerCaseWithUnderscores)
{
    PluginListEntry entry = aaxtest::effectEntry();
    entry.vendor = "Big Vendor";
    entry.name = "My  Fine FX";
    // The vendor and name are lower-cased and each space becomes one underscore, so the double
    // space in the name gives two underscores.
    EXPECT_EQ(tarselAAXEffectId(entry), "com.big_vendor.my__fine_fx");
}

TEST_F(AaxDescriptions, NamesAreShortenedStepByStep)
{
    AaxRecordingCollection collection;
    aaxtest::describe(collection);
    // Each effect gets six names. The first two are the full name. The third is 16 characters in
    // every row: "YUF Keyrelay (AAX)" only loses the space after YUF and one vowel, while
    // Transmitter must lose every vowel and the space before the suffix. The fourth drops the
    // remaining vowels and spaces, and the last two repeat it.
    const std::vector<std::vector<std::string>> expected = {
        {"YUF Duckband (AAX)", "YUF Duckband (AAX)", "YUFDckband (AAX)", "YUFDckbnd(AAX)", "YUFDckbnd(AAX)",
         "YUFDckbnd(AAX)"},
        {"YUF Transmitter (AAX)", "YUF Transmitter (AAX)", "YUFTrnsmttr(AAX)", "YUFTrnsmttr(AAX)",
         "YUFTrnsmttr(AAX)", "YUFTrnsmttr(AAX)"},
        {"YUF Keyrelay (AAX)", "YUF Keyrelay (AAX)", "YUFKyrelay (AAX)", "YUFKyrly(AAX)", "YUFKyrly(AAX)",
         "YUFKyrly(AAX)"},
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(collection.getEffects()[i].names, expected[i]) << i;
}

// Per kind: category, configurations, side-chain field, MIDI field.
TEST_F(AaxDescriptions, EachKindGetsItsConfigurationsAndFields)
{
    AaxRecordingCollection collection;
    aaxtest::describe(collection);
    // For each effect index, this holds the single expected category, the stems per component, the
    // field kinds recorded at the side-chain and MIDI-input slots, and whether the side-chain
    // support property is set.
    struct Case
    {
        uint32_t category;
        std::vector<std::pair<int32_t, int32_t>> stems;
        AaxFieldKind sideChainField;
        AaxFieldKind midiField;
        bool sideChainProperty;
    };
    // Only the first effect has a real side chain. The second fills both slots with private data,
    // so later field indices stay where they are. The third, in category 2048, has no mono-to-mono
    // configuration and keeps the MIDI node.
    const Case cases[] = {
        {0,
         {{kMono, kMono}, {kMono, kStereo}, {kStereo, kStereo}},
         AaxFieldKind::SideChainIn,
         AaxFieldKind::MidiNode,
         true},
        {0,
         {{kMono, kMono}, {kMono, kStereo}, {kStereo, kStereo}},
         AaxFieldKind::PrivateData,
         AaxFieldKind::PrivateData,
         false},
        {2048,
         {{kMono, kStereo}, {kStereo, kStereo}},
         AaxFieldKind::PrivateData,
         AaxFieldKind::MidiNode,
         false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const AaxEffect& effect = collection.getEffects()[i];
        EXPECT_EQ(effect.categories, std::vector<uint32_t>{cases[i].category}) << i;
        EXPECT_EQ(stemsOf(effect), cases[i].stems) << i;
        for (const AaxComponent& component : effect.components)
        {
            // Asserting here keeps the dereferences below off a null pointer. The MIDI field is
            // then read without its own null check.
            ASSERT_NE(component.field(kTarselAAXFieldSideChain), nullptr);
            EXPECT_EQ(component.field(kTarselAAXFieldSideChain)->kind, cases[i].sideChainField) << i;
            EXPECT_EQ(component.field(kTarselAAXFieldMidiInput)->kind, cases[i].midiField) << i;
            EXPECT_EQ(component.property(AAX_eProperty_SupportsSideChainInput).has_value(),
                      cases[i].sideChainProperty)
                << i;
        }
    }
    const host::AaxField* midi = collection.getEffects()[0].components[0].field(kTarselAAXFieldMidiInput);
    EXPECT_EQ(midi->name, "YUF DuckbandMidi In");
    EXPECT_EQ(midi->option, AAX_eMIDINodeType_LocalInput);
    // 65535 has all sixteen low bits set, one for each MIDI channel.
    EXPECT_EQ(midi->channelMask, 65535u);
    const host::AaxField* unused = collection.getEffects()[1].components[0].field(kTarselAAXFieldMidiInput);
    // The placeholder that replaces the MIDI node still takes 4 bytes in the context.
    EXPECT_EQ(unused->size, 4);
}

TEST_F(AaxDescriptions, ConfigurationFieldsInOrder)
{
    AaxRecordingCollection collection;
    aaxtest::describe(collection);
    // Component 2 is the stereo-to-stereo configuration of the first effect.
    const AaxComponent& component = collection.getEffects()[0].components[2];
    std::vector<std::pair<AaxFieldKind, AAX_CFieldIndex>> fields;
    for (const host::AaxField& field : component.fields)
        fields.emplace_back(field.kind, field.index);
    // Fields are recorded in the order they are added, not by index. Audio, side chain and both
    // MIDI nodes come first, then block length and sample rate, and last the bypass port at index
    // 0 and the wrapper at 8. The index is the context slot; the order is only the description
    // sequence.
    const std::vector<std::pair<AaxFieldKind, AAX_CFieldIndex>> expected = {
        {AaxFieldKind::AudioIn, 1},    {AaxFieldKind::AudioOut, 2},   {AaxFieldKind::SideChainIn, 3},
        {AaxFieldKind::MidiNode, 6},   {AaxFieldKind::MidiNode, 7},   {AaxFieldKind::AudioBufferLength, 4},
        {AaxFieldKind::SampleRate, 5}, {AaxFieldKind::DataInPort, 0}, {AaxFieldKind::PrivateData, 8},
    };
    EXPECT_EQ(fields, expected);
    const host::AaxField* transport = component.field(kTarselAAXFieldTransport);
    EXPECT_EQ(transport->name, "Transport");
    EXPECT_EQ(transport->option, AAX_eMIDINodeType_Transport);
    EXPECT_EQ(component.field(kTarselAAXFieldBypassPort)->size, 4);
    EXPECT_EQ(component.field(kTarselAAXFieldBypassPort)->option, AAX_eDataInPortType_Unbuffered);
    // The wrapper slot is 8 bytes, as it holds a pointer.
    EXPECT_EQ(component.field(kTarselAAXFieldWrapper)->size, 8);
}

TEST_F(AaxDescriptions, PropertiesProceduresAndNativeIdentifiers)
{
    AaxRecordingCollection collection;
    aaxtest::describe(collection);
    const AaxEffect& effect = collection.getEffects()[0];
    // Each configuration gets its own process procedure. Its native plug-in ID is the effect code
    // plus the component's position: 0, 1, 2.
    const std::pair<AAX_CProcessProc, int32_t> expected[] = {
        {tarselAAXProcessMonoToMono, aaxtest::kEffectCode},
        {tarselAAXProcessMonoToStereo, aaxtest::kEffectCode + 1},
        {tarselAAXProcessStereoToStereo, aaxtest::kEffectCode + 2},
    };
    for (size_t i = 0; i < 3; ++i)
    {
        const AaxComponent& component = effect.components[i];
        ASSERT_EQ(component.procedures.size(), 1u);
        EXPECT_EQ(component.procedures[0].proc, expected[i].first);
        const auto& properties = component.procedures[0].properties;
        // Asserting the size first keeps the index 6 used below in range.
        ASSERT_EQ(properties.size(), 7u);
        const std::vector<AAX_EProperty> order = {
            AAX_eProperty_ManufacturerID,  AAX_eProperty_ProductID,
            AAX_eProperty_CanBypass,       AAX_eProperty_SupportsSideChainInput,
            AAX_eProperty_InputStemFormat, AAX_eProperty_OutputStemFormat,
            AAX_eProperty_PlugInID_Native};
        for (size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(properties[k].first, order[k]) << i << " " << k;
        EXPECT_EQ(properties[0].second, int32_t(0x7A4E6F72)); // 'zNor'
        EXPECT_EQ(properties[1].second, aaxtest::kEffectCode);
        EXPECT_EQ(properties[2].second, 1);
        EXPECT_EQ(properties[6].second, expected[i].second);
    }
    // The second effect has no side chain, so its map lacks the side-chain support property and
    // holds 6 entries instead of 7.
    EXPECT_EQ(collection.getEffects()[1].components[0].procedures[0].properties.size(), 6u);
}

TEST_F(AaxDescriptions, CreateProceduresByListIndexUpToNine)
{
    // With twelve entries, each effect takes the create-parameters procedure at its list position,
    // and every position from 9 on reuses entry 9. All effects share one GUI procedure.
    aaxtest::entries.assign(12, aaxtest::transmitterEntry());
    AaxRecordingCollection collection;
    aaxtest::describe(collection);
    ASSERT_EQ(collection.getEffects().size(), 12u);
    for (size_t i = 0; i < 12; ++i)
    {
        const auto& procedures = collection.getEffects()[i].procedures;
        EXPECT_EQ(procedures.at(kAAX_ProcPtrID_Create_EffectParameters),
                  reinterpret_cast<void*>(aaxtest::procedures.createEffectParameters[std::min<size_t>(i, 9)]))
            << i;
        EXPECT_EQ(procedures.at(kAAX_ProcPtrID_Create_EffectGUI),
                  reinterpret_cast<void*>(aaxtest::procedures.createEffectGUI));
    }
}

TEST_F(AaxDescriptions, AuxiliaryOutputStemsOnlyInTheFirstConfiguration)
{
    // Three output pairs means one main output and two auxiliary stems, named Out2 and Out3 after
    // the plug-in. Only the first configuration of the first effect carries them.
    aaxtest::entries[0].numOutputPairs = 3;
    AaxRecordingCollection collection;
    aaxtest::describe(collection);
    const AaxEffect& effect = collection.getEffects()[0];
    ASSERT_EQ(effect.components[0].auxOutputStems.size(), 2u);
    EXPECT_EQ(effect.components[0].auxOutputStems[0].name, "YUF Duckband Out2");
    EXPECT_EQ(effect.components[0].auxOutputStems[1].name, "YUF Duckband Out3");
    EXPECT_EQ(effect.components[0].auxOutputStems[1].stemFormat, kStereo);
    EXPECT_TRUE(effect.components[1].auxOutputStems.empty());
    EXPECT_TRUE(effect.components[2].auxOutputStems.empty());
    EXPECT_TRUE(collection.getEffects()[1].components[0].auxOutputStems.empty());
}

TEST_F(AaxDescriptions, EmptyListDescribesThePackageOnly)
{
    aaxtest::entries.clear();
    AaxRecordingCollection collection;
    EXPECT_EQ(aaxtest::describe(collection), AAX_SUCCESS);
    EXPECT_TRUE(collection.getEffects().empty());
    // With no entries, no effect is added and the package gets a generic name.
    EXPECT_EQ(collection.getPackageNames(), std::vector<std::string>{"Tarsel_AAX"});
}

TEST_F(AaxDescriptions, MissingEffectDescriptorEndsTheDescriptions)
{
    AaxRecordingCollection collection;
    // A refused effect descriptor stops describing at that point. The effect added before it
    // stays, the third is never attempted, and the package name is still set.
    collection.refuseDescriptorAt(2);
    EXPECT_EQ(aaxtest::describe(collection), AAX_ERROR_NULL_OBJECT);
    ASSERT_EQ(collection.getEffects().size(), 1u);
    EXPECT_EQ(collection.getPackageNames(), std::vector<std::string>{"YUF Duckband"});
}

TEST_F(AaxDescriptions, MissingComponentDescriptorErrorIsKept)
{
    AaxRecordingCollection collection;
    // A refused component descriptor drops only the first effect. Describing goes on, so both
    // later effects are recorded, but the null-object error is still returned at the end.
    collection.refuseComponentDescriptorAt(1);
    EXPECT_EQ(aaxtest::describe(collection), AAX_ERROR_NULL_OBJECT);
    ASSERT_EQ(collection.getEffects().size(), 2u);
    EXPECT_EQ(collection.getEffects()[0].id, "com.orlesta.yuf_transmitter");
}

TEST_F(AaxDescriptions, AnswersTheLastAddEffect)
{
    AaxRecordingCollection collection;
    // The status that AddEffect answers is passed through as the result of describe.
    collection.answerAddEffect(-20099);
    EXPECT_EQ(aaxtest::describe(collection), -20099);
}

TEST_F(AaxDescriptions, WithoutPropertyMapsConfigurationsHaveNoProcedure)
{
    AaxRecordingCollection collection;
    // Without property maps, all nine fields are still described for each component, but no
    // process procedure is registered.
    collection.refusePropertyMaps(true);
    aaxtest::describe(collection);
    for (const AaxComponent& component : collection.getEffects()[0].components)
    {
        EXPECT_EQ(component.fields.size(), 9u);
        EXPECT_TRUE(component.procedures.empty());
    }
}

} // namespace
