/*
 * Converts between UTF-8 and UTF-16 using per-code-point decoders and an encoder; malformed input
 * becomes U+FFFD rather than failing. Either converter writes into the caller's buffer, or with a
 * null one allocates its result with malloc, which must be freed with CoreFreeConvertedText.
 */
#include "CORE/CoreTextConversion.h"

#include <cstdlib>
#include <cstring>

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the sequence at `at` and moves past it. A bad sequence gives U+FFFD and consumes its
// longest valid start only, so the byte that broke it starts the next sequence (a zero byte
// therefore never hides inside a sequence). Overlong forms, encoded surrogates and code points
// above U+10FFFF are bad sequences.
char32_t decodeUtf8(const unsigned char*& at, const unsigned char* end)
{
    const unsigned char lead = *at++;
    if (lead < 0x80)
        return lead;
    int continuations;
    char32_t codePoint;
    unsigned char lowest = 0x80;
    unsigned char highest = 0xBF;
    // Leads C0 and C1 could only start overlong two-byte forms, so they fall to the bad case with
    // F5 and above.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        continuations = 1;
        codePoint = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        continuations = 2;
        codePoint = lead & 0x0F;
        // The second byte's range rejects bad forms: E0 needs A0 or more (E0 80 80 is overlong),
        // ED allows at most 9F (ED A0 80 would be U+D800), and F0 needs 90 or more while F4 allows
        // at most 8F.
        lowest = lead == 0xE0 ? 0xA0 : 0x80;
        highest = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        continuations = 3;
        codePoint = lead & 0x07;
        lowest = lead == 0xF0 ? 0x90 : 0x80;
        highest = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
    {
        return kReplacement;
    }
    for (int i = 0; i < continuations; ++i)
    {
        // The byte that fails is not consumed: E2 82 41 gives U+FFFD and then 'A'.
        if (at == end || *at < lowest || *at > highest)
            return kReplacement;
        codePoint = (codePoint << 6) | (*at++ & 0x3F);
        // The narrowed range applies only to the first continuation byte.
        lowest = 0x80;
        highest = 0xBF;
    }
    return codePoint;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Reads one code point of a terminated UTF-16 text and moves past it.
char32_t decodeUtf16(const char16_t*& at)
{
    const char16_t unit = *at++;
    // The text is terminated and its terminator is not a low surrogate, so reading past a final
    // high surrogate is bounded. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (isHighSurrogate(unit) && isLowSurrogate(*at))
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (*at++ - 0xDC00);
    // A lone surrogate of either kind becomes U+FFFD, which encodes as 3 bytes.
    if (isHighSurrogate(unit) || isLowSurrogate(unit))
        return kReplacement;
    return unit;
}

size_t utf8Length(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

char* encodeUtf8(char32_t codePoint, char* out)
{
    const size_t length = utf8Length(codePoint);
    if (length == 1)
    {
        *out++ = static_cast<char>(codePoint);
        return out;
    }
    // Indexed by the sequence length; entries 0 and 1 are never used.
    static const unsigned char kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Continuation bytes are filled from the last, six bits each, and the remaining high bits go
    // into the lead. U+00E9 gives A9, then 0xE9 >> 6 = 3 and C0|3 = C3.
    for (size_t i = length - 1; i > 0; --i)
    {
        out[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    out[0] = static_cast<char>(kLeadMarks[length] | codePoint);
    return out + length;
}

} // namespace

char16_t* CoreUtf8ToWide(const char* text, char16_t* out, int length)
{
    if (!text)
        text = "";
    // With an explicit length no terminator is needed, and any zero byte within that length is
    // written as a zero unit.
    const size_t byteCount = length >= 0 ? static_cast<size_t>(length) : std::strlen(text);
    if (!out)
    {
        // Every sequence of n bytes gives at most n units.
        out = static_cast<char16_t*>(std::malloc((byteCount + 2) * sizeof(char16_t)));
        if (!out)
            return nullptr;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    const auto* end = at + byteCount;
    char16_t* write = out;
    while (at != end)
    {
        const char32_t codePoint = decodeUtf8(at, end);
        // Code points above U+FFFF become a surrogate pair: 0x1F600 gives D83D DE00.
        if (codePoint >= 0x10000)
        {
            *write++ = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            *write++ = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        }
        else
        {
            *write++ = static_cast<char16_t>(codePoint);
        }
    }
    *write = 0;
    return out;
}

char* CoreWideToUtf8(const char16_t* text, char* out)
{
    static const char16_t kEmpty[] = {0};
    if (!text)
        text = kEmpty;
    if (!out)
    {
        // The count starts at 1 for the terminator, and each code point adds its encoded length.
        size_t length = 1;
        for (const char16_t* at = text; *at;)
            length += utf8Length(decodeUtf16(at));
        out = static_cast<char*>(std::malloc(length + 2));
        if (!out)
            return nullptr;
    }
    char* write = out;
    for (const char16_t* at = text; *at;)
        write = encodeUtf8(decodeUtf16(at), write);
    *write = '\0';
    return out;
}

// Only buffers the converters allocated may be passed, since this calls std::free.
void CoreFreeConvertedText(void* text)
{
    std::free(text);
}
