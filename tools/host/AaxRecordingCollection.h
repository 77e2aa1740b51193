#pragma once
// The host's side of AAX registration: a collection that records every effect description a
// module gives it (names, categories, configurations with their fields, properties and process
// procedures, create procedures), with switches that make it refuse descriptors or throw, to
// show how a module copes.

#include "platform/aax/AAXDescriptions.h"
#include "platform/aax/ACFUnknown.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host
{

enum class AaxFieldKind
{
    AudioIn,
    AudioOut,
    AudioBufferLength,
    SampleRate,
    SideChainIn,
    PrivateData,
    DataInPort,
    MidiNode,
};

struct AaxField
{
    AaxFieldKind kind = AaxFieldKind::PrivateData;
    AAX_CFieldIndex index = 0;
    int32_t size = 0;   // private data and data-in ports
    int32_t option = 0; // private-data options, the port type or the MIDI node type
    std::string name;   // MIDI nodes
    uint32_t channelMask = 0;
};

struct AaxAuxOutputStem
{
    AAX_CFieldIndex index;
    int32_t stemFormat;
    std::string name;
};

struct AaxProcessProcedure
{
    AAX_CProcessProc proc;
    // The properties as added to the map handed with the procedure, in order.
    std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> properties;
};

// One processing configuration as AddComponent received it.
struct AaxComponent
{
    std::vector<AaxField> fields;
    std::vector<AaxAuxOutputStem> auxOutputStems;
    std::vector<AaxProcessProcedure> procedures;

    const AaxField* field(AAX_CFieldIndex index) const;
    // The value of a property of the first procedure; empty when absent.
    std::optional<AAX_CPropertyValue> property(AAX_EProperty property) const;
};

struct AaxEffect
{
    std::string id;
    std::vector<std::string> names;
    std::vector<uint32_t> categories;
    std::vector<AaxComponent> components;
    std::map<AAX_EProcPtrID, void*> procedures;

    // The configuration with the stems; null when none.
    const AaxComponent* component(int32_t inputStem, int32_t outputStem) const;
};

class AaxRecordingCollection : public AAX_ICollection
{
public:
    AaxRecordingCollection();
    ~AaxRecordingCollection();
    AaxRecordingCollection(const AaxRecordingCollection&) = delete;
    AaxRecordingCollection& operator=(const AaxRecordingCollection&) = delete;

    // Answers IID_IACFUnknown and IID_IAAXCollection with itself and, when offered,
    // IID_IACFPluginDefinition with the definition.
    ACFRESULT QueryInterface(const acfIID& iid, void** out) override;
    // The collection lives as long as its owner; the count only shows balance.
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(uint32_t version) override;

    // Switches. Calls are counted from 1.
    void refuseDescriptorAt(int32_t call) { refusedDescriptor = call; }
    void refuseComponentDescriptorAt(int32_t call) { refusedComponent = call; }
    void refusePropertyMaps(bool refuse) { noPropertyMaps = refuse; }
    void throwOnDescriptorAt(int32_t call) { throwingDescriptor = call; }
    void answerAddEffect(AAX_Result result) { addEffectResult = result; }
    void offerPluginDefinition(bool offer) { offersDefinition = offer; }

    const std::vector<AaxEffect>& getEffects() const { return effects; }
    const AaxEffect* findEffect(const std::string& id) const;
    const std::string& getManufacturerName() const { return manufacturerName; }
    const std::vector<std::string>& getPackageNames() const { return packageNames; }
    uint32_t getPackageVersion() const { return packageVersion; }
    uint32_t getReferences() const { return references; }

private:
    class Descriptor;
    class Component;
    class PropertyMap;
    class Definition;

    std::vector<std::unique_ptr<Descriptor>> descriptors;
    std::vector<AaxEffect> effects;
    std::string manufacturerName;
    std::vector<std::string> packageNames;
    uint32_t packageVersion = 0;
    uint32_t references = 1;
    int32_t descriptorCalls = 0;
    int32_t componentCalls = 0;
    int32_t refusedDescriptor = 0;
    int32_t refusedComponent = 0;
    int32_t throwingDescriptor = 0;
    bool noPropertyMaps = false;
    AAX_Result addEffectResult = AAX_SUCCESS;
    bool offersDefinition = false;
    std::unique_ptr<Definition> definition;
};

} // namespace host
