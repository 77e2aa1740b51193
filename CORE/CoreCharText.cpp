/*
 * Byte-wise helpers over terminated arrays: in-place character rewrites, case-blind searches built
 * on a single prefix test, digit parsers that wrap instead of failing, and the rewriting of a
 * name's first non-zero number. Case folding only ever maps ASCII letters, so multi-byte UTF-8
 * sequences pass through unchanged.
 */
#include "CORE/CoreCharText.h"

#include "CORE/CoreString.h"

#include <charconv>
#include <cstring>
#include <string>

namespace
{

char* mapInPlace(char* text, char (*change)(char))
{
    if (!text)
        return text;
    for (char* c = text; *c; ++c)
        *c = change(*c);
    return text;
}

// True when part is a prefix of text, ignoring ASCII case. An empty part matches anywhere, even at
// the terminator.
bool matchesNoCaseAt(const char* text, const char* part)
{
    for (; *part; ++text, ++part)
    {
        if (*text == '\0' || CoreAsciiToLower(*text) != CoreAsciiToLower(*part))
            return false;
    }
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template <typename Unsigned> Unsigned parseLeadingDigits(const char* text)
{
    Unsigned value = 0;
    // A null text reads as 0.
    for (; text && isDigit(*text); ++text)
        value = static_cast<Unsigned>(value * 10u + static_cast<Unsigned>(*text - '0'));
    return value;
}

bool isConversionSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a decimal integer at text the way the standard conversion does (white space, a sign,
// digits). Returns the end of the digits when they read as non-zero, otherwise null.
const char* nonZeroNumberEnd(const char* text)
{
    while (isConversionSpace(*text))
        ++text;
    if (*text == '+' || *text == '-')
        ++text;
    bool nonZero = false;
    const char* end = text;
    for (; isDigit(*end); ++end)
        nonZero = nonZero || *end != '0';
    return nonZero ? end : nullptr;
}

} // namespace

uint32_t CoreHashNoCase(const char* text)
{
    uint32_t hash = 5381;
    for (const char* c = text; c && *c; ++c)
        hash = hash * 33u + static_cast<unsigned char>(CoreAsciiToLower(*c));
    return hash;
}

char* CoreToForwardSlashes(char* text)
{
    CoreReplaceChar(text, '\\', '/');
    return text;
}

char* CoreReplaceCharsWithUnderscore(char* text, const char* set)
{
    if (!text || !set)
        return text;
    for (char* c = text; *c; ++c)
    {
        // The loop stops at the terminator, so strchr matching '\0' against set's own terminator
        // never turns the end into '_'.
        if (std::strchr(set, *c))
            *c = '_';
    }
    return text;
}

char* CoreToUpperInPlace(char* text)
{
    return mapInPlace(text, CoreAsciiToUpper);
}

char* CoreToLowerInPlace(char* text)
{
    return mapInPlace(text, CoreAsciiToLower);
}

const char* CoreFindNthChar(const char* text, char c, int n)
{
    if (!text || n <= 0 || c == '\0')
        return nullptr;
    for (; *text; ++text)
    {
        // n counts down only on matches: c 'a' with n 2 in "banana" returns the 'a' at index 3.
        if (*text == c && --n == 0)
            return text;
    }
    return nullptr;
}

const char* CoreCopyUntil(char* out, const char* text, char stop, char from, char to)
{
    if (!out || !text)
        return text;
    for (; *text && *text != stop; ++text)
        *out++ = (*text == from) ? to : *text;
    *out = '\0';
    // Stepping over the stop byte lets repeated calls walk fields: "ab,cd" with stop ',' gives out
    // "ab" and returns a pointer to "cd".
    return *text ? text + 1 : text;
}

bool CoreContainsNoCase(const char* text, const char* part)
{
    if (!text || !part)
        return false;
    // start runs up to and including the terminator, so an empty part is found even in an empty
    // text.
    for (const char* start = text;; ++start)
    {
        if (matchesNoCaseAt(start, part))
            return true;
        if (*start == '\0')
            return false;
    }
}

const char* CoreFindLastNoCase(const char* text, const char* part)
{
    if (!text || !part)
        return nullptr;
    // Scanning backwards from the terminator finds the rightmost match first: "abAB" with "ab"
    // fails at 4 and 3, then matches at 2.
    for (const char* start = text + std::strlen(text);; --start)
    {
        if (matchesNoCaseAt(start, part))
            return start;
        if (start == text)
            return nullptr;
    }
}

uint32_t CoreParseUnsigned(const char* text)
{
    return parseLeadingDigits<uint32_t>(text);
}

int64_t CoreParseDecimal(const char* text)
{
    return static_cast<int64_t>(parseLeadingDigits<uint64_t>(text));
}

uint32_t CoreParseHex(const char* text)
{
    uint32_t value = 0;
    for (const char* c = text; c && *c; ++c)
    {
        const int digit = hexDigitValue(*c);
        if (digit >= 0)
            value = value * 16u + static_cast<uint32_t>(digit);
    }
    return value;
}

char* CoreSetNameNumber(char* out, const char* text, int number)
{
    if (!out || !text)
        return nullptr;
    for (const char* start = text; *start; ++start)
    {
        // Each position is tried as a start, so blanks and a sign before the digits are replaced
        // too. "Take 00 v-3" with 7 skips the all-zero "00" and gives "Take 00 v7".
        const char* end = nonZeroNumberEnd(start);
        if (!end)
            continue;
        char digits[16];
        // Sixteen bytes hold any int, the longest being "-2147483648" at eleven, so to_chars
        // cannot run out of room here.
        const auto written = std::to_chars(digits, digits + sizeof digits, number);
        // Built apart first: out may be text itself.
        std::string result(text, start);
        result.append(digits, written.ptr);
        result += end;
        // The terminator is copied too, so out needs the room the header asks for.
        std::memcpy(out, result.c_str(), result.size() + 1);
        return out;
    }
    return nullptr;
}

char* CoreSetNameNumberInPlace(char* text, int number)
{
    return CoreSetNameNumber(text, text, number);
}
