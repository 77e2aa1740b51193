#pragma once
// What a host gives a module to describe its effects: the collection, one effect descriptor per
// effect, component descriptors for the processing configurations (the fields of an instance
// context, in the order added) and property maps. The host implements and owns every one of
// them; the module only calls them during registration. The collection is an ACF object that
// the host's unknown answers for IID_IAAXCollection.

#include "platform/aax/AAXTypes.h"
#include "platform/aax/ACFUnknown.h"

class AAX_IPropertyMap
{
public:
    virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;

protected:
    ~AAX_IPropertyMap() = default;
};

class AAX_IComponentDescriptor
{
public:
    // Forgets every field, property map and procedure added so far.
    virtual AAX_Result Clear() = 0;
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSampleRate(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
    virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, int32_t stemFormat, const char* name) = 0;
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t size, uint32_t options) = 0;
    virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t size, AAX_EDataInPortType type) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                   uint32_t channelMask) = 0;
    // A new map owned by the host; null when none can be made.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties,
                                             AAX_CInstanceInitProc instanceInit,
                                             AAX_CBackgroundProc background, AAX_CSelector* procIdOut) = 0;

protected:
    ~AAX_IComponentDescriptor() = default;
};

class AAX_IEffectDescriptor
{
public:
    // A new descriptor owned by the host; null when none can be made.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    // Takes a copy of the configuration as described so far.
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(uint32_t category) = 0;
    virtual AAX_Result AddProcPtr(void* proc, AAX_EProcPtrID id) = 0;

protected:
    ~AAX_IEffectDescriptor() = default;
};

class AAX_ICollection : public IACFUnknown
{
public:
    // A new descriptor owned by the host; null when none can be made.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    virtual AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t version) = 0;

protected:
    ~AAX_ICollection() = default;
};
