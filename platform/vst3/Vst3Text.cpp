/*
 * Measures UTF-16 texts and copies text into fixed-size fields, each copy bounded by the field's
 * capacity in units and doing nothing for a null output or a capacity under 1.
 */
#include "platform/vst3/Vst3Text.h"

#include <cstring>

namespace Vst3
{

int32_t textLength16(const char16* text)
{
    int32_t length = 0;
    // The scan has no bound, so the text must be terminated.
    if (text)
        while (text[length])
            ++length;
    return length;
}

std::u16string_view textView16(const char16* text)
{
    return text ? std::u16string_view(text, size_t(textLength16(text))) : std::u16string_view();
}

void copyText16(char16* out, int32_t capacity, std::u16string_view text)
{
    if (!out || capacity < 1)
        return;
    size_t count = text.size();
    if (count > size_t(capacity - 1))
    {
        // Example: with capacity 4 and a text of 5 units whose third unit is a high surrogate,
        // count becomes 3 and then 2, and out[2] is the terminator.
        count = size_t(capacity - 1);
        // Never keep the first half of a pair without its second.
        if (count > 0 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF)
            --count;
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = text[i];
    out[count] = 0;
}

void copyText8(char8* out, int32_t capacity, const char8* text)
{
    if (!out || capacity < 1)
        return;
    // Zero-filling first supplies the terminator, since at most capacity - 1 bytes are copied
    // after it.
    std::memset(out, 0, size_t(capacity));
    if (!text)
        return;
    const size_t length = strnlen(text, size_t(capacity - 1));
    std::memcpy(out, text, length);
}

void copyAsciiTo16(char16* out, int32_t capacity, std::string_view ascii)
{
    if (!out || capacity < 1)
        return;
    // Counts bytes, so a two-byte UTF-8 letter becomes two U+FFFD units.
    const size_t count = ascii.size() < size_t(capacity - 1) ? ascii.size() : size_t(capacity - 1);
    for (size_t i = 0; i < count; ++i)
    {
        const auto byte = uint8_t(ascii[i]);
        out[i] = byte < 0x80 ? char16(byte) : char16(0xFFFD);
    }
    out[count] = 0;
}

} // namespace Vst3
