/*
 * Keeps parameters in a vector for registration order and a hash map from identifier to vector
 * position; add and removeAll change both together so they stay in step.
 */
#include "platform/vst3/Vst3ParameterContainer.h"

namespace Vst3
{

Parameter* ParameterContainer::add(std::unique_ptr<Parameter> parameter)
{
    // A null or duplicate-identifier parameter is refused before either container changes.
    if (!parameter || positions.count(parameter->getId()))
        return nullptr;
    positions.emplace(parameter->getId(), parameters.size());
    parameters.push_back(std::move(parameter));
    return parameters.back().get();
}

Parameter* ParameterContainer::at(int32_t index) const
{
    return index >= 0 && size_t(index) < parameters.size() ? parameters[size_t(index)].get() : nullptr;
}

Parameter* ParameterContainer::find(ParamID id) const
{
    const auto found = positions.find(id);
    return found == positions.end() ? nullptr : parameters[found->second].get();
}

void ParameterContainer::removeAll()
{
    positions.clear();
    parameters.clear();
}

} // namespace Vst3
