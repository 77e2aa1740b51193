/*
 * Plain text helpers that return a neutral value (false, 0 or -1) on a null input and never throw
 * on the inputs they accept.
 */
#include "dsp/TextLookup.h"

#include <cstring>
#include <limits>

bool containsText(const std::string& text, const char* part)
{
    if (!part || text.empty())
        return false;
    return text.find(part) != std::string::npos;
}

std::int64_t parseDecimalPrefix(const char* text)
{
    if (!text)
        return 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        const int digit = *text - '0';
        // Checks before multiplying: with value 922337203685477580 and digit 8, (kMax - 8) / 10 is
        // 922337203685477579, so the next step would pass kMax and the parse returns kMax instead.
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

int findTextIndex(const char* text, const char* const* table, int count)
{
    if (!text || !table)
        return -1;
    for (int i = 0; i < count; ++i)
        if (table[i] && std::strcmp(table[i], text) == 0)
            return i;
    return -1;
}
