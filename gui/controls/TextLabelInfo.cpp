#include "gui/controls/TextLabelInfo.h"

#include "gui/controls/VeskParamDisplay.h"

namespace Vesk
{

CTextLabelInfo::CTextLabelInfo()
{
    // Whoever fills such a record may hand it to the editor as a text display kind.
    installTextDisplayFactory();
}

} // namespace Vesk
