/*
 * Copies a unit's identifiers and name into the interface's UnitInfo record, cutting the name to
 * at most 127 UTF-16 units.
 */
#include "platform/vst3/Vst3Unit.h"

#include "platform/vst3/Vst3Text.h"

namespace Vst3
{

void Unit::getInfo(UnitInfo& out) const
{
    out.id = id;
    out.parentUnitId = parentId;
    copyText16(out.name, kString128Size, name);
    out.programListId = programListId;
}

} // namespace Vst3
