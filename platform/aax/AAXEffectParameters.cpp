/*
 * Implements the base effect-parameters object: every parameter query is answered from the
 * parameter manager. Value changes go from SetParameterNormalizedValue through the host's
 * automation delegate, or straight to UpdateParameterNormalizedValue, which marks the packet dirty
 * for GenerateCoefficients to dispatch. The single chunk 'elck' is built from the unfiltered
 * parameters in GetChunkSize and kept in controlsChunk_, so GetChunk writes something only after
 * GetChunkSize. SetChunk reads the same layout and replays each value through
 * SetParameterNormalizedValue.
 */
#include "platform/aax/AAXEffectParameters.h"

#include <algorithm>
#include <cstring>

AAX_CEffectParameters::AAX_CEffectParameters()
{
    // The dispatcher is bound to the parameter manager from construction, with no controller yet;
    // Initialize binds it again with the host's controller.
    dispatcher_.Initialize(nullptr, &parameters_);
}

AAX_CEffectParameters::~AAX_CEffectParameters() = default;

ACFRESULT AAX_CEffectParameters::QueryInterface(const acfIID& iid, void** out)
{
    return ACFAnswerInterface(iid, out, IID_IAAXEffectParameters, static_cast<AAX_IEffectParameters*>(this));
}

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller)
{
    if (!controller)
        return AAX_ERROR_NULL_OBJECT;
    controller_ = controller;
    // The transport may be null; Transport() passes that on unchanged.
    transport_ = controller->GetTransport();
    // The delegate is set before EffectInit, so any parameters the effect adds there find it
    // already in place.
    parameters_.SetAutomationDelegate(controller->GetAutomationDelegate());
    dispatcher_.Initialize(controller, &parameters_);
    // EffectInit's result becomes Initialize's result; the controller stays kept even when
    // EffectInit fails.
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* count) const
{
    if (!count)
        return AAX_ERROR_NULL_OBJECT;
    *count = parameters_.NumParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(AAX_IString* id) const
{
    if (!id)
        return AAX_ERROR_NULL_OBJECT;
    id->Set(kMasterBypassID);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, AAX_IString* id) const
{
    // A bad index is reported before a null id, so it wins when both are wrong; readParameter
    // keeps the same order for unknown ids.
    const AAX_IParameter* parameter = parameters_.GetParameter(index);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_INDEX;
    if (!id)
        return AAX_ERROR_NULL_OBJECT;
    id->Set(parameter->Identifier());
    return AAX_SUCCESS;
}

namespace
{

// Looks the parameter up and checks the out pointer; answers the error, or calls read.
template <typename Out, typename Read>
AAX_Result readParameter(const AAX_CParameterManager& parameters, AAX_CParamID id, Out* out, Read read)
{
    const AAX_IParameter* parameter = parameters.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!out)
        return AAX_ERROR_NULL_OBJECT;
    read(*parameter, out);
    return AAX_SUCCESS;
}

} // namespace

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID id, AAX_IString* name) const
{
    return readParameter(parameters_, id, name,
                         [](const AAX_IParameter& p, AAX_IString* out) { out->Set(p.Name()); });
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID id, AAX_IString* text) const
{
    return readParameter(parameters_, id, text,
                         [](const AAX_IParameter& p, AAX_IString* out) { p.GetValueString(out); });
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID id, double* normalized) const
{
    return readParameter(parameters_, id, normalized,
                         [](const AAX_IParameter& p, double* out) { *out = p.GetNormalizedValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID id,
                                                                     double* normalized) const
{
    return readParameter(parameters_, id, normalized,
                         [](const AAX_IParameter& p, double* out) { *out = p.GetNormalizedDefaultValue(); });
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const
{
    return readParameter(parameters_, id, steps,
                         [](const AAX_IParameter& p, int32_t* out) { *out = p.GetNumberOfSteps(); });
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID id, AAX_EParameterType* type) const
{
    return readParameter(parameters_, id, type,
                         [](const AAX_IParameter& p, AAX_EParameterType* out) { *out = p.GetType(); });
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID id, AAX_CBoolean* automatable) const
{
    return readParameter(parameters_, id, automatable,
                         [](const AAX_IParameter& p, AAX_CBoolean* out) { *out = p.Automatable() ? 1 : 0; });
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID id, double normalized)
{
    AAX_IParameter* parameter = parameters_.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // With a delegate, only SetNormalizedValue is called; on this path nothing is marked dirty or
    // counted, which happens only in UpdateParameterNormalizedValue.
    if (controller_ && controller_->GetAutomationDelegate())
    {
        parameter->SetNormalizedValue(normalized);
        return AAX_SUCCESS;
    }
    // Without a controller or a delegate, the value is settled at once.
    return UpdateParameterNormalizedValue(id, normalized, AAX_eUpdateSource_Unspecified);
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID id, double normalized,
                                                                 AAX_EUpdateSource)
{
    AAX_IParameter* parameter = parameters_.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->UpdateNormalizedValue(normalized);
    dispatcher_.SetDirty(id);
    // changes_ grows on every update and is never reset here; GetNumberOfChanges reports it as it
    // stands.
    ++changes_;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients()
{
    return dispatcher_.Dispatch();
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, uint32_t size) const
{
    if (!data)
        return AAX_ERROR_NULL_OBJECT;
    // The whole field is zeroed whatever its index; an effect that needs other initial data must
    // override this method.
    std::memset(data, 0, size);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const
{
    if (!count)
        return AAX_ERROR_NULL_OBJECT;
    *count = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const
{
    if (!id)
        return AAX_ERROR_NULL_OBJECT;
    // Any index other than 0 also clears *id, so the host never reads a stale identifier.
    if (index != 0)
    {
        *id = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }
    *id = AAX_kControlsChunkID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID id, uint32_t* size)
{
    if (!size)
        return AAX_ERROR_NULL_OBJECT;
    if (id != AAX_kControlsChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    // The snapshot taken here is exactly what GetChunk later writes, even if parameters change in
    // between; each call rebuilds it.
    const std::vector<uint8_t> data = AAX_BuildControlsChunk(controlValues());
    controlsChunk_.Set(data.data(), data.size());
    *size = uint32_t(data.size());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk)
{
    if (id != AAX_kControlsChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    // If GetChunkSize has not run, Write finds nothing built and answers
    // AAX_ERROR_INCORRECT_CHUNK_SIZE; for a null chunk it answers AAX_ERROR_NULL_OBJECT, and
    // fChunkID is not touched.
    const AAX_Result result = controlsChunk_.Write(chunk, "Controls");
    if (result == AAX_SUCCESS)
        chunk->fChunkID = AAX_kControlsChunkID; // what CompareActiveChunk recognises
    return result;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk)
{
    if (id != AAX_kControlsChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    if (!chunk)
        return AAX_ERROR_NULL_OBJECT;
    std::vector<AAX_ControlValue> values;
    // Any parse failure, including a wrong version, is reported as a size error; because the read
    // is all or nothing, no parameter changes.
    if (!AAX_ReadControlsChunk(chunk->fData, chunk->fSize, &values))
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // Unknown and filtered identifiers are skipped without error; with a delegate, each restored
    // value goes to the host as a request rather than being settled directly.
    for (const AAX_ControlValue& value : values)
        if (parameters_.GetParameterByID(value.id.c_str()) && !isFiltered(value.id.c_str()))
            SetParameterNormalizedValue(value.id.c_str(), value.normalized);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk* chunk,
                                                     AAX_CBoolean* isEqual) const
{
    if (!chunk || !isEqual)
        return AAX_ERROR_NULL_OBJECT;
    *isEqual = 0;
    // A record for any other chunk answers success with isEqual left at 0.
    if (chunk->fChunkID != AAX_kControlsChunkID)
        return AAX_SUCCESS;
    // The current bytes are rebuilt rather than taken from controlsChunk_, which may hold an older
    // snapshot.
    const std::vector<uint8_t> current = AAX_BuildControlsChunk(controlValues());
    *isEqual = chunk->fSize >= 0 && size_t(chunk->fSize) == current.size() &&
               std::memcmp(chunk->fData, current.data(), current.size()) == 0;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* count)
{
    if (!count)
        return AAX_ERROR_NULL_OBJECT;
    *count = changes_;
    return AAX_SUCCESS;
}

void AAX_CEffectParameters::FilterParameterIDOnSave(AAX_CParamID id)
{
    // A null id is ignored, and an id whose kept form is already listed is not added again.
    if (id && !isFiltered(id))
        filteredIds_.push_back(AAX_KeptParameterId(id));
}

AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID id)
{
    AAX_IParameter* parameter = parameters_.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->Touch();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID id)
{
    AAX_IParameter* parameter = parameters_.GetParameterByID(id);
    if (!parameter)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->Release();
    return AAX_SUCCESS;
}

std::vector<AAX_ControlValue> AAX_CEffectParameters::controlValues() const
{
    std::vector<AAX_ControlValue> values;
    for (int32_t i = 0; i < parameters_.NumParameters(); ++i)
    {
        const AAX_IParameter* parameter = parameters_.GetParameter(i);
        // Parameters are taken in manager index order, which fixes the order of records and so the
        // exact bytes that CompareActiveChunk compares.
        if (!isFiltered(parameter->Identifier()))
            values.push_back({parameter->Identifier(), parameter->GetNormalizedValue()});
    }
    return values;
}

bool AAX_CEffectParameters::isFiltered(const char* id) const
{
    // The id being looked up is reduced the same way as the stored ones, so matching works on the
    // same form the filter list holds.
    const std::string kept = AAX_KeptParameterId(id);
    return std::find(filteredIds_.begin(), filteredIds_.end(), kept) != filteredIds_.end();
}
