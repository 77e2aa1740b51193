/*
 * Owns the effect's parameters, hands the manager's automation delegate to each one, and finds
 * them by a linear search over kept identifiers.
 */
#include "platform/aax/AAXParameterManager.h"

void AAX_CParameterManager::SetAutomationDelegate(AAX_IAutomationDelegate* delegate)
{
    delegate_ = delegate;
    for (const auto& parameter : parameters_)
        parameter->SetAutomationDelegate(delegate);
}

AAX_Result AAX_CParameterManager::AddParameter(AAX_IParameter* parameter)
{
    // Owned before any check, so a null or refused parameter is deleted on return.
    std::unique_ptr<AAX_IParameter> owned(parameter);
    if (!owned)
        return AAX_ERROR_NULL_OBJECT;
    if (GetParameterIndex(owned->Identifier()) >= 0)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    owned->SetAutomationDelegate(delegate_);
    parameters_.push_back(std::move(owned));
    return AAX_SUCCESS;
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t index) const
{
    if (index < 0 || index >= NumParameters())
        return nullptr;
    return parameters_[size_t(index)].get();
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID id) const
{
    // An unknown identifier gives -1, which GetParameter answers with null.
    return GetParameter(GetParameterIndex(id));
}

int32_t AAX_CParameterManager::GetParameterIndex(AAX_CParamID id) const
{
    if (!id)
        return -1;
    // Trimmed like the stored identifiers, so a 40-character query finds the parameter kept under
    // its first 31 characters.
    const std::string kept = AAX_KeptParameterId(id);
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (kept == parameters_[i]->Identifier())
            return int32_t(i);
    return -1;
}
