/*
 * Converts UTF-8 text to UTF-16 for VST 3 strings and fixed-size fields; a null input and a failed
 * conversion both give empty text.
 */
#include "framework/vst3/Vst3TextConversion.h"

#include "CORE/CoreTextConversion.h"
#include "platform/vst3/Vst3Text.h"

namespace Tarsel
{

std::u16string utf8ToVst3String(const char* text)
{
    char16_t* converted = CoreUtf8ToWide(text ? text : "", nullptr);
    std::u16string result = converted ? std::u16string(converted) : std::u16string();
    CoreFreeConvertedText(converted);
    return result;
}

void utf8ToVst3Text(const char* text, char16_t* out, int32_t capacity)
{
    Vst3::copyText16(out, capacity, utf8ToVst3String(text));
}

} // namespace Tarsel
