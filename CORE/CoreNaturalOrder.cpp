/*
 * Implements the two natural-order families over byte ranges, std::string and C strings.
 * naturalCompare walks both texts in step and treats digits specially only where two different
 * digits meet, returning byte differences; naturalOrder first cuts each text into maximal runs of
 * digits or non-digits with runAt, and compareRuns then decides run by run with -1, 0 or 1. Both
 * are templates on IgnoreCase, which folds bytes through CoreAsciiToLower before comparing; the
 * C-string forms treat null as empty text.
 */
#include "CORE/CoreNaturalOrder.h"

#include "CORE/CoreString.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

template <bool IgnoreCase> char fold(char c)
{
    return IgnoreCase ? CoreAsciiToLower(c) : c;
}

const char* skipZeros(const char* at, const char* end)
{
    while (at != end && *at == '0')
        ++at;
    return at;
}

const char* endOfDigits(const char* at, const char* end)
{
    while (at != end && isDigit(*at))
        ++at;
    return at;
}

template <bool IgnoreCase>
int naturalCompare(const char* a, const char* aEnd, const char* b, const char* bEnd)
{
    while (a != aEnd)
    {
        // a still has bytes while b is used up, so a is the longer text and the greater.
        if (b == bEnd)
            return 1;
        const char x = fold<IgnoreCase>(*a);
        const char y = fold<IgnoreCase>(*b);
        if (x == y)
        {
            ++a;
            ++b;
            continue;
        }
        if (!isDigit(x) || !isDigit(y))
            return static_cast<signed char>(x) - static_cast<signed char>(y);
        // Zeros are skipped only on the side whose differing digit is '0': for "x007" against
        // "x12", a moves to "7", its run has length 1 against 2, and the result is -1.
        if (x == '0')
            a = skipZeros(a, aEnd);
        if (y == '0')
            b = skipZeros(b, bEnd);
        const char* aRunEnd = endOfDigits(a, aEnd);
        const char* bRunEnd = endOfDigits(b, bEnd);
        const long aLength = aRunEnd - a;
        const long bLength = bRunEnd - b;
        if (aLength != bLength)
            return static_cast<int>(aLength - bLength);
        // Equal-length runs decide at the first different digit; if every digit matches, both
        // texts go on after their runs.
        for (; a != aRunEnd; ++a, ++b)
        {
            if (*a != *b)
                return *a - *b;
        }
        b = bRunEnd;
    }
    // a is used up; the texts are equal only when b is too, otherwise b is longer and greater.
    return b == bEnd ? 0 : -1;
}

std::string_view runAt(const std::string& text, size_t at)
{
    // A run takes its kind from its first byte and grows while the kind stays the same: "ab12c"
    // gives "ab", "12" and "c".
    const bool digits = isDigit(text[at]);
    size_t end = at + 1;
    while (end < text.size() && isDigit(text[end]) == digits)
        ++end;
    return std::string_view(text).substr(at, end - at);
}

template <bool IgnoreCase> int compareRuns(std::string_view a, std::string_view b)
{
    if (isDigit(a.front()) && isDigit(b.front()))
    {
        // Leading zeros are dropped from both digit runs, all of them for a run of zeros only
        // (npos clamped to the size), so "0" and "00" are equal; then the shorter run is the
        // smaller number, "9" before "10".
        a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
        b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
    }
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        // Unsigned here, unlike naturalCompare, so bytes 0x80 and above order after ASCII.
        const auto x = static_cast<unsigned char>(fold<IgnoreCase>(a[i]));
        const auto y = static_cast<unsigned char>(fold<IgnoreCase>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // A run that is a prefix of the other is the smaller: "ab" before "abc".
    return a.size() < b.size() ? -1 : 1;
}

template <bool IgnoreCase> int naturalOrder(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t k = 0;
    while (i < a.size() && k < b.size())
    {
        const std::string_view aRun = runAt(a, i);
        const std::string_view bRun = runAt(b, k);
        if (const int order = compareRuns<IgnoreCase>(aRun, bRun); order != 0)
            return order;
        i += aRun.size();
        k += bRun.size();
    }
    if (i == a.size() && k == b.size())
        return 0;
    // When one text runs out and all runs so far were equal, the shorter text is the smaller: "a1"
    // before "a1b".
    return i == a.size() ? -1 : 1;
}

const char* endOf(const char* text)
{
    return text + std::strlen(text);
}

} // namespace

int CoreNaturalCompare(const char* aBegin, const char* aEnd, const char* bBegin, const char* bEnd)
{
    return naturalCompare<false>(aBegin, aEnd, bBegin, bEnd);
}

int CoreNaturalCompare(const std::string& a, const std::string& b)
{
    return naturalCompare<false>(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

int CoreNaturalCompare(const char* a, const char* b)
{
    a = a ? a : "";
    b = b ? b : "";
    return naturalCompare<false>(a, endOf(a), b, endOf(b));
}

int CoreNaturalCompareNoCase(const char* aBegin, const char* aEnd, const char* bBegin, const char* bEnd)
{
    return naturalCompare<true>(aBegin, aEnd, bBegin, bEnd);
}

int CoreNaturalCompareNoCase(const std::string& a, const std::string& b)
{
    return naturalCompare<true>(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

int CoreNaturalCompareNoCase(const char* a, const char* b)
{
    a = a ? a : "";
    b = b ? b : "";
    return naturalCompare<true>(a, endOf(a), b, endOf(b));
}

int CoreNaturalOrder(const std::string& a, const std::string& b)
{
    return naturalOrder<false>(a, b);
}

int CoreNaturalOrderNoCase(const std::string& a, const std::string& b)
{
    return naturalOrder<true>(a, b);
}
