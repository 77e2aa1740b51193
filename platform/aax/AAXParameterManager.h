#pragma once
// The parameters of one effect instance, in the order added, found by index or identifier.

#include "platform/aax/AAXParameter.h"

#include <cstdint>
#include <memory>
#include <vector>

class AAX_CParameterManager
{
public:
    // Given to every parameter, present and later added; may be null.
    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate);

    // Takes ownership. A parameter whose identifier is already present is refused (deleted) and
    // AAX_ERROR_INVALID_PARAMETER_ID answered.
    AAX_Result AddParameter(AAX_IParameter* parameter);
    void RemoveAll() { parameters_.clear(); }

    int32_t NumParameters() const { return int32_t(parameters_.size()); }
    // Null out of range.
    AAX_IParameter* GetParameter(int32_t index) const;
    // Identifiers compare as the parameters keep them (their first 31 characters); null when none.
    AAX_IParameter* GetParameterByID(AAX_CParamID id) const;
    // -1 when none.
    int32_t GetParameterIndex(AAX_CParamID id) const;

private:
    std::vector<std::unique_ptr<AAX_IParameter>> parameters_;
    AAX_IAutomationDelegate* delegate_ = nullptr;
};
