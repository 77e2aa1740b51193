#pragma once
// A unit of an edit controller: an identifier, its parent, a name and the program list it uses.

#include "platform/vst3/Vst3ControllerInterfaces.h"

#include <string>

namespace Vst3
{

struct Unit
{
    UnitID id = kRootUnitId;
    UnitID parentId = kNoParentUnitId;
    std::u16string name;
    ProgramListID programListId = kNoProgramListId;

    void getInfo(UnitInfo& out) const;
};

} // namespace Vst3
