/*
 * Records what a module's AAX description calls hand the host, so the results can be inspected
 * afterwards. NewDescriptor hands out a Descriptor, and each Descriptor hands out Component
 * objects. A Component gathers fields, aux stems and process procedures into a working
 * AaxComponent, and AddComponent copies a snapshot of it into the descriptor's AaxEffect, together
 * with whatever its property maps hold at that moment. AddEffect then copies that effect, stamped
 * with its id, into the collection. Switches checked against call counters on the collection make
 * chosen descriptor calls return null or throw, withhold property maps, or set AddEffect's result.
 */
#include "AaxRecordingCollection.h"

#include <stdexcept>

namespace host
{

// Linear search that returns the first field with the index, so a second field added later with
// the same index is never found. The pointer is valid only until fields changes.
const AaxField* AaxComponent::field(AAX_CFieldIndex index) const
{
    for (const AaxField& candidate : fields)
        if (candidate.index == index)
            return &candidate;
    return nullptr;
}

// Only the first procedure's properties are searched, in the order they were added, and the first
// match is returned. With no procedures every property is absent.
std::optional<AAX_CPropertyValue> AaxComponent::property(AAX_EProperty property) const
{
    if (procedures.empty())
        return std::nullopt;
    for (const auto& [id, value] : procedures.front().properties)
        if (id == property)
            return value;
    return std::nullopt;
}

// A component whose first procedure lacks either stem property compares an empty optional against
// the stem, which is false, so that component is never chosen. The first match in AddComponent
// order wins.
const AaxComponent* AaxEffect::component(int32_t inputStem, int32_t outputStem) const
{
    for (const AaxComponent& candidate : components)
        if (candidate.property(AAX_eProperty_InputStemFormat) == inputStem &&
            candidate.property(AAX_eProperty_OutputStemFormat) == outputStem)
            return &candidate;
    return nullptr;
}

class AaxRecordingCollection::PropertyMap : public AAX_IPropertyMap
{
public:
    // Every addition is kept in call order, duplicates included, and property() later returns the
    // first of any duplicates.
    AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override
    {
        properties.emplace_back(property, value);
        return AAX_SUCCESS;
    }

    std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> properties;
};

class AaxRecordingCollection::Component : public AAX_IComponentDescriptor
{
public:
    explicit Component(const AaxRecordingCollection& owner) : owner(owner) {}

    // Resets the working configuration and forgets which maps belong to its procedures. The maps
    // themselves stay owned by maps, so pointers handed out earlier still point at live objects.
    AAX_Result Clear() override
    {
        current = AaxComponent();
        pendingMaps.clear();
        return AAX_SUCCESS;
    }
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override { return add(AaxFieldKind::AudioIn, field); }
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override { return add(AaxFieldKind::AudioOut, field); }
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override
    {
        return add(AaxFieldKind::AudioBufferLength, field);
    }
    AAX_Result AddSampleRate(AAX_CFieldIndex field) override { return add(AaxFieldKind::SampleRate, field); }
    AAX_Result AddSideChainIn(AAX_CFieldIndex field) override
    {
        return add(AaxFieldKind::SideChainIn, field);
    }
    AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, int32_t stemFormat, const char* name) override
    {
        // A null name is recorded as an empty string, since a std::string cannot be built from
        // null.
        current.auxOutputStems.push_back({field, stemFormat, name ? name : ""});
        return AAX_SUCCESS;
    }
    AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t size, uint32_t options) override
    {
        return add(AaxFieldKind::PrivateData, field, size, int32_t(options));
    }
    AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t size, AAX_EDataInPortType type) override
    {
        return add(AaxFieldKind::DataInPort, field, int32_t(size), int32_t(type));
    }
    AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                           uint32_t channelMask) override
    {
        // MIDI nodes carry no size. The node type goes in option, the same field that holds
        // private-data options and the port type.
        return add(AaxFieldKind::MidiNode, field, 0, int32_t(type), name ? name : "", channelMask);
    }
    AAX_IPropertyMap* NewPropertyMap() override
    {
        // After refusePropertyMaps(true) the module gets null and has to describe procedures
        // without a map.
        if (owner.noPropertyMaps)
            return nullptr;
        // The map is owned by this Component, so it stays valid while the module fills it after
        // this call.
        maps.push_back(std::make_unique<PropertyMap>());
        return maps.back().get();
    }
    AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                     AAX_CInstanceInitProc, AAX_CBackgroundProc,
                                     AAX_CSelector* procIdOut) override
    {
        current.procedures.push_back({proc, {}});
        // The map pointer is kept rather than a copy of its properties, because the module may add
        // properties after handing the map over. snapshot reads them only when AddComponent runs.
        // A null map is kept as well and leaves that procedure's properties empty.
        pendingMaps.push_back(static_cast<PropertyMap*>(properties));
        // The id handed back is the procedure's 1-based position: the first procedure gets 1, the
        // second gets 2.
        if (procIdOut)
            *procIdOut = AAX_CSelector(current.procedures.size());
        return AAX_SUCCESS;
    }

    // The configuration with each procedure's properties as they stand now.
    AaxComponent snapshot() const
    {
        AaxComponent copy = current;
        // AddProcessProc_Native pushes exactly one pendingMaps entry per procedure, so index i
        // lines up with procedure i.
        for (size_t i = 0; i < copy.procedures.size(); ++i)
            if (pendingMaps[i])
                copy.procedures[i].properties = pendingMaps[i]->properties;
        return copy;
    }

private:
    AAX_Result add(AaxFieldKind kind, AAX_CFieldIndex index, int32_t size = 0, int32_t option = 0,
                   const char* name = "", uint32_t channelMask = 0)
    {
        AaxField field;
        field.kind = kind;
        field.index = index;
        field.size = size;
        field.option = option;
        field.name = name;
        field.channelMask = channelMask;
        current.fields.push_back(field);
        return AAX_SUCCESS;
    }

    const AaxRecordingCollection& owner;
    AaxComponent current;
    std::vector<PropertyMap*> pendingMaps;
    std::vector<std::unique_ptr<PropertyMap>> maps;
};

class AaxRecordingCollection::Descriptor : public AAX_IEffectDescriptor
{
public:
    explicit Descriptor(AaxRecordingCollection& owner) : owner(owner) {}

    AAX_IComponentDescriptor* NewComponentDescriptor() override
    {
        // componentCalls is kept on the owner and counted across all descriptors. For example,
        // refuseComponentDescriptorAt(3) refuses the first component descriptor of the second
        // effect when the first effect asked for two. A count of 0 never matches after the
        // increment, so the switch is off by default.
        if (++owner.componentCalls == owner.refusedComponent)
            return nullptr;
        // The Component stays owned by this Descriptor after AddComponent, so the module may Clear
        // it, refill it and add it again.
        components.push_back(std::make_unique<Component>(owner));
        return components.back().get();
    }
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override
    {
        if (!component)
            return AAX_ERROR_NULL_OBJECT;
        // A snapshot is copied, so later changes to the Component, such as Clear or more fields,
        // do not alter configurations already added.
        effect.components.push_back(static_cast<Component*>(component)->snapshot());
        return AAX_SUCCESS;
    }
    AAX_Result AddName(const char* name) override
    {
        effect.names.emplace_back(name ? name : "");
        return AAX_SUCCESS;
    }
    AAX_Result AddCategory(uint32_t category) override
    {
        effect.categories.push_back(category);
        return AAX_SUCCESS;
    }
    AAX_Result AddProcPtr(void* proc, AAX_EProcPtrID id) override
    {
        // The map is keyed by id, so adding a second procedure with the same id replaces the
        // first.
        effect.procedures[id] = proc;
        return AAX_SUCCESS;
    }

    AaxEffect effect;

private:
    AaxRecordingCollection& owner;
    std::vector<std::unique_ptr<Component>> components;
};

class AaxRecordingCollection::Definition : public IACFPluginDefinition
{
public:
    // The definition answers no interface, not even its own; it is only ever handed out by the
    // collection's QueryInterface.
    ACFRESULT QueryInterface(const acfIID&, void** out) override
    {
        if (out)
            *out = nullptr;
        return ACF_E_NOINTERFACE;
    }
    // references starts at 1 and only counts; nothing is deleted when it reaches zero.
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }

    uint32_t references = 1;
};

AaxRecordingCollection::AaxRecordingCollection() : definition(std::make_unique<Definition>()) {}

AaxRecordingCollection::~AaxRecordingCollection() = default;

ACFRESULT AaxRecordingCollection::QueryInterface(const acfIID& iid, void** out)
{
    if (!out)
        return ACF_E_POINTER;
    *out = nullptr;
    // IID_IACFPluginDefinition is answered only after offerPluginDefinition(true). Otherwise the
    // query ends in ACF_E_NOINTERFACE with *out left null.
    if (iid == IID_IACFUnknown || iid == IID_IAAXCollection)
        *out = static_cast<AAX_ICollection*>(this);
    else if (iid == IID_IACFPluginDefinition && offersDefinition)
        *out = static_cast<IACFPluginDefinition*>(definition.get());
    else
        return ACF_E_NOINTERFACE;
    // AddRef goes through the interface that was found, so a query for the definition raises the
    // definition's count and any other query raises the collection's.
    static_cast<IACFUnknown*>(*out)->AddRef();
    return ACF_OK;
}

AAX_IEffectDescriptor* AaxRecordingCollection::NewDescriptor()
{
    // Every call is counted, refused and throwing ones included, so the switches' call numbers are
    // 1-based over the collection's whole life. If both switches name the same call, the throw
    // wins because it is checked first.
    ++descriptorCalls;
    if (descriptorCalls == throwingDescriptor)
        throw std::runtime_error("host refuses to describe");
    if (descriptorCalls == refusedDescriptor)
        return nullptr;
    // Descriptors stay owned by the collection until it is destroyed, so a module may keep using
    // one after AddEffect.
    descriptors.push_back(std::make_unique<Descriptor>(*this));
    return descriptors.back().get();
}

AAX_Result AaxRecordingCollection::AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor)
{
    if (!descriptor)
        return AAX_ERROR_NULL_OBJECT;
    // The effect is copied, so the record is fixed at the moment of AddEffect. A null effect id
    // becomes an empty id.
    AaxEffect effect = static_cast<Descriptor*>(descriptor)->effect;
    effect.id = effectId ? effectId : "";
    effects.push_back(std::move(effect));
    // The effect is recorded even when answerAddEffect set a failure result, so what was offered
    // stays visible after the refusal.
    return addEffectResult;
}

AAX_Result AaxRecordingCollection::SetManufacturerName(const char* name)
{
    manufacturerName = name ? name : "";
    return AAX_SUCCESS;
}

AAX_Result AaxRecordingCollection::AddPackageName(const char* name)
{
    packageNames.emplace_back(name ? name : "");
    return AAX_SUCCESS;
}

AAX_Result AaxRecordingCollection::SetPackageVersion(uint32_t version)
{
    packageVersion = version;
    return AAX_SUCCESS;
}

// Returns the first effect with the id. The pointer is valid only while effects is unchanged.
const AaxEffect* AaxRecordingCollection::findEffect(const std::string& id) const
{
    for (const AaxEffect& effect : effects)
        if (effect.id == id)
            return &effect;
    return nullptr;
}

} // namespace host
