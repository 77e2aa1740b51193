#pragma once
// The normalised value a host holds of each public parameter of a plug-in, by index: what it read
// at first, set itself or was told last. A change that leaves a parameter within the host's
// rounding of it is no news to the host.
//
// Threads: sized on the user-interface thread before anyone notes or asks; noted and asked on any
// thread, the audio thread included, without allocation.

#include "framework/HostRounding.h"
#include "framework/ParameterProperty.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarsel
{

class HostHeldValues
{
public:
    // Room for count parameters, each holding 0 until noted.
    void resize(int32_t count) { values = std::vector<std::atomic<float>>(size_t(count > 0 ? count : 0)); }

    // An index outside the room is ignored.
    void note(int32_t index, float normalized)
    {
        if (index >= 0 && size_t(index) < values.size())
            values[size_t(index)].store(normalized, std::memory_order_relaxed);
    }

    // Whether the host holds the parameter's value already; false for one it has no room for.
    bool holds(const ParameterProperty& parameter) const
    {
        const int32_t index = parameter.getIndex();
        return index >= 0 && size_t(index) < values.size() &&
               sameToHost(values[size_t(index)].load(std::memory_order_relaxed),
                          parameter.getNormalizedValue());
    }

private:
    std::vector<std::atomic<float>> values;
};

} // namespace Tarsel
