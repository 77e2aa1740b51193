#pragma once
// One row of a plug-in's parameter table, from which the framework builds a parameter.

#include <cstdint>
#include <string>

namespace Tarsel
{

struct ParameterDescription
{
    std::string identifier; // a parameter keeps at most 63 characters, a parameter chunk 51
    std::string name;       // display name, up to 127 characters
    std::string shortName;  // up to 63 characters; hidden rows use "NON PUBLIC PROP"
    float minimum = 0.0f;
    float maximum = 1.0f;
    float initial = 0.0f;      // set through the clamping setter
    float defaultValue = 0.0f; // kept as given, without clamping
    uint8_t isPublic = 1;      // 1: automatable, listed to the host; 0: hidden
    float curve = 0.0f;        // 0 is linear
    int32_t unitKind = 1;      // a UnitKind
    int32_t id = 0;            // unique within a table
};

static_assert(sizeof(ParameterDescription) == 128, "a parameter table row is 128 bytes");

} // namespace Tarsel
