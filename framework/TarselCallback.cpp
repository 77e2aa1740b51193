/*
 * Maps host format numbers to display names.
 */
#include "framework/TarselCallback.h"

namespace Tarsel
{

const char* hostFormatName(int32_t format)
{
    static constexpr const char* kNames[] = {"-", "VST2", "VST3", "RTAS", "AU", "AAX", "Tarsel"};
    // Negative or too-large values give the empty text.
    if (format < 0 || format >= int32_t(sizeof kNames / sizeof kNames[0]))
        return "";
    return kNames[format];
}

} // namespace Tarsel
