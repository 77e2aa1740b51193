/*
 * Makes a bounded, terminated copy of a text into a host-owned char buffer.
 */
#include "platform/vst2/Vst2Text.h"

#include <cstring>

namespace Vst2
{

void copyText(char* out, const char* text, int32_t capacity)
{
    if (!out || capacity < 1)
        return;
    // With capacity 8, a nine-letter text copies seven bytes and then the terminator.
    const size_t length = text ? strnlen(text, size_t(capacity - 1)) : 0;
    if (length > 0)
        std::memcpy(out, text, length);
    out[length] = 0;
}

} // namespace Vst2
