#pragma once
// The effect-parameters object of one effect instance: what the host calls outside the process
// procedures (initialisation, parameters, the instance context's private data, chunks), and
// AAX_CEffectParameters, the base that module effects derive from. The base owns the parameter
// manager and the packet dispatcher, keeps the controls chunk 'elck' of every parameter not
// filtered out of it, and reaches the host through the controller given to Initialize.

#include "platform/aax/AAXChunk.h"
#include "platform/aax/AAXChunkData.h"
#include "platform/aax/AAXHostServices.h"
#include "platform/aax/AAXPacketDispatcher.h"
#include "platform/aax/AAXParameterManager.h"
#include "platform/aax/AAXString.h"
#include "platform/aax/ACFUnknown.h"

#include <cstdint>
#include <string>
#include <vector>

class AAX_IEffectParameters : public IACFUnknown
{
public:
    // Keeps the controller (the host's, outliving the object) and calls the effect's EffectInit.
    virtual AAX_Result Initialize(AAX_IController* controller) = 0;

    virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
    virtual AAX_Result GetMasterBypassParameter(AAX_IString* id) const = 0;
    virtual AAX_Result GetParameterIDFromIndex(int32_t index, AAX_IString* id) const = 0;
    virtual AAX_Result GetParameterName(AAX_CParamID id, AAX_IString* name) const = 0;
    virtual AAX_Result GetParameterValueString(AAX_CParamID id, AAX_IString* text) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* normalized) const = 0;
    virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* normalized) const = 0;
    virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const = 0;
    virtual AAX_Result GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const = 0;
    virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID id, AAX_CBoolean* automatable) const = 0;
    // Asks the host for a new value (through its automation delegate).
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double normalized) = 0;
    // The host settles a parameter on a value.
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalized,
                                                      AAX_EUpdateSource source) = 0;
    // Sends the changed parameters' packets to their ports.
    virtual AAX_Result GenerateCoefficients() = 0;

    // Fills a private-data field of a new instance context (size bytes at data).
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const = 0;

    virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const = 0;
    virtual AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) = 0;
    virtual AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) = 0;
    virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual) const = 0;
    virtual AAX_Result GetNumberOfChanges(int32_t* count) = 0;

protected:
    ~AAX_IEffectParameters() = default;
};

class AAX_CEffectParameters : public AAX_IEffectParameters, public CACFUnknown
{
public:
    // The identifier of the master-bypass parameter an effect adds when it has none of its own.
    static constexpr const char* kMasterBypassID = "MasterBypassID";

    AAX_CEffectParameters();
    ~AAX_CEffectParameters() override;

    ACFRESULT QueryInterface(const acfIID& iid, void** out) override;
    uint32_t AddRef() override { return InternalAddRef(); }
    uint32_t Release() override { return InternalRelease(); }

    AAX_Result Initialize(AAX_IController* controller) override;

    AAX_Result GetNumberOfParameters(int32_t* count) const override;
    // kMasterBypassID.
    AAX_Result GetMasterBypassParameter(AAX_IString* id) const override;
    AAX_Result GetParameterIDFromIndex(int32_t index, AAX_IString* id) const override;
    AAX_Result GetParameterName(AAX_CParamID id, AAX_IString* name) const override;
    AAX_Result GetParameterValueString(AAX_CParamID id, AAX_IString* text) const override;
    AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* normalized) const override;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* normalized) const override;
    AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const override;
    AAX_Result GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const override;
    AAX_Result GetParameterIsAutomatable(AAX_CParamID id, AAX_CBoolean* automatable) const override;
    // With an automation delegate the host is asked; without one the value is settled at once
    // through UpdateParameterNormalizedValue (source unspecified).
    AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double normalized) override;
    // Stores the value, marks its packet dirty and counts a change.
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalized,
                                              AAX_EUpdateSource source) override;
    AAX_Result GenerateCoefficients() override;

    // Zero-fills the field.
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const override;

    // One chunk, the controls chunk 'elck'.
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
    AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) override;
    // Restores each known, unfiltered parameter through SetParameterNormalizedValue.
    AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
    // For 'elck': whether the record holds the current values; other chunks compare unequal.
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* isEqual) const override;
    AAX_Result GetNumberOfChanges(int32_t* count) override;

protected:
    // Called by Initialize once the controller is known.
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    AAX_IController* Controller() const { return controller_; }
    // Null before Initialize or when the host offers none.
    AAX_ITransport* Transport() const { return transport_; }
    AAX_CParameterManager& ParameterManager() { return parameters_; }
    const AAX_CParameterManager& ParameterManager() const { return parameters_; }
    AAX_CPacketDispatcher& PacketDispatcher() { return dispatcher_; }
    // Keeps the parameter's value out of the controls chunk.
    void FilterParameterIDOnSave(AAX_CParamID id);
    // Edit gestures, told to the host.
    AAX_Result TouchParameter(AAX_CParamID id);
    AAX_Result ReleaseParameter(AAX_CParamID id);

private:
    std::vector<AAX_ControlValue> controlValues() const;
    bool isFiltered(const char* id) const;

    AAX_IController* controller_ = nullptr;
    AAX_ITransport* transport_ = nullptr;
    AAX_CParameterManager parameters_;
    AAX_CPacketDispatcher dispatcher_;
    std::vector<std::string> filteredIds_;
    AAX_CBuiltChunk controlsChunk_;
    int32_t changes_ = 0;
};
