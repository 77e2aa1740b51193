#pragma once
// The parameters of an edit controller in registration order, found by position or by
// identifier. The container owns them.

#include "platform/vst3/Vst3Parameter.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Vst3
{

class ParameterContainer
{
public:
    // Adds the parameter at the end; a second one with a known identifier is refused (null).
    Parameter* add(std::unique_ptr<Parameter> parameter);
    int32_t count() const { return int32_t(parameters.size()); }
    // Null outside 0..count-1.
    Parameter* at(int32_t index) const;
    // Null for an unknown identifier.
    // called on the audio thread; no allocation
    Parameter* find(ParamID id) const;
    void removeAll();

private:
    std::vector<std::unique_ptr<Parameter>> parameters;
    std::unordered_map<ParamID, size_t> positions;
};

} // namespace Vst3
