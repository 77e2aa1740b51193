/*
 * Byte-wise string helpers: equality, prefix and case-insensitive comparison, ASCII case changes,
 * character removal and shortening, and replacement. The removal forms and the shortening forms
 * share one pass, run in place on char arrays or on std::string; they differ only in the set and
 * bound they pass. Both case-insensitive comparisons go through one length-aware helper.
 */
#include "CORE/CoreString.h"

#include <algorithm>
#include <cstring>

namespace
{

// The set of the standard-string shortening: blank, the vowels, then Latin-1 ä, ü, ö.
const char kShortenSet[] = " aeiou\xE4\xFC\xF6";
// The same bytes as kShortenSet without the blank. CoreStripVowels removes every occurrence of
// them directly, without the removal pass.
const char kVowels[] = "aeiou\xE4\xFC\xF6";
// The char-array shortening and the fixed-buffer string use the ASCII part only.
const char kShortenSetAscii[] = " aeiou";

// The removal pass over text[0, length); returns the new length. The bytes after it are left as
// they are. maxLength < 0 means no bound (the plain removal forms).
size_t removalPass(char* text, size_t length, const char* set, size_t setLength, long maxLength)
{
    const bool bounded = maxLength >= 0;
    // A text already within the bound is returned untouched: with maxLength 3, "abc" stays.
    if (bounded && length <= static_cast<size_t>(maxLength))
        return length;
    for (size_t i = 0; i < length; ++i)
    {
        for (size_t s = 0; s < setLength; ++s)
        {
            // After removals the text may have become shorter than i+1, so the remaining set bytes
            // are skipped.
            if (i >= length || text[i] != set[s])
                continue;
            // The tail shifts left over the removed byte, and position i now holds the next byte,
            // which only later set bytes are tried against. With set "ab" on "ba", 'b' fails
            // against 'a' and then matches 'b', and the 'a' that moves in survives.
            std::memmove(text + i, text + i + 1, length - i - 1);
            --length;
            // The bound is checked after each removal, so the pass stops the moment the text
            // reaches maxLength.
            if (bounded && length <= static_cast<size_t>(maxLength))
                return length;
        }
    }
    return length;
}

void removalPass(std::string& text, const char* set, size_t setLength, long maxLength)
{
    // Drops the stale tail bytes the in-place pass left behind.
    text.resize(removalPass(text.data(), text.size(), set, setLength, maxLength));
}

void removalPassInBuffer(char* text, const char* set, size_t setLength, long maxLength)
{
    if (!text)
        return;
    const size_t length = removalPass(text, std::strlen(text), set, setLength, maxLength);
    // A terminator is needed because the bytes after the new length are stale.
    text[length] = '\0';
}

int compareNoCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    const size_t common = std::min(aLength, bLength);
    for (size_t i = 0; i < common; ++i)
    {
        const auto x = static_cast<unsigned char>(CoreAsciiToLower(a[i]));
        const auto y = static_cast<unsigned char>(CoreAsciiToLower(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Equal common bytes: the shorter text is smaller, so "ab" against "ABc" gives -1.
    if (aLength == bLength)
        return 0;
    return aLength < bLength ? -1 : 1;
}

} // namespace

bool CoreStringEquals(const std::string& text, const char* other)
{
    return other && text == other;
}

bool CoreStringEqualsString(const std::string& text, const std::string& other)
{
    return text == other;
}

bool CoreStringEndsWith(const std::string& text, char c)
{
    return !text.empty() && text.back() == c;
}

int CoreComparePrefix(const char* a, const char* b)
{
    // An empty a or a null argument answers 0, the same as a match.
    if (!a || !b || a[0] == '\0')
        return 0;
    for (size_t i = 0;; ++i)
    {
        // b's terminator differs from a's byte, so the walk never passes the end of b.
        const int difference = static_cast<signed char>(a[i]) - static_cast<signed char>(b[i]);
        // Only strlen(a) bytes are compared. "ab" against "abc" gives 0, while "abc" against "ab"
        // reaches b's terminator and gives 'c' - 0 = 99.
        if (difference != 0 || a[i + 1] == '\0')
            return difference;
    }
}

bool CoreStringGreater(const std::string& a, const std::string& b)
{
    // Inherits the prefix rule: for "ab" and "abc", both CoreStringLess and CoreStringGreater are
    // false.
    return CoreComparePrefix(a.c_str(), b.c_str()) > 0;
}

bool CoreStringLess(const std::string& a, const std::string& b)
{
    return CoreComparePrefix(a.c_str(), b.c_str()) < 0;
}

int CoreStringCompareNoCase(const std::string& a, const std::string& b)
{
    return compareNoCase(a.data(), a.size(), b.data(), b.size());
}

int CoreStringCompareNoCaseN(const std::string& a, const std::string& b, int n)
{
    if (n < 0)
        return CoreStringCompareNoCase(a, b);
    const size_t limit = static_cast<size_t>(n);
    // n limits each length separately: with n 2, "abX" and "ABy" compare equal.
    return compareNoCase(a.data(), std::min(a.size(), limit), b.data(), std::min(b.size(), limit));
}

void CoreStringToUpper(std::string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), CoreAsciiToUpper);
}

void CoreStringToLower(std::string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), CoreAsciiToLower);
}

// Changes the argument itself and also returns a copy of the result.
std::string CoreStringMakeUpper(std::string& text)
{
    CoreStringToUpper(text);
    return text;
}

std::string CoreStringMakeLower(std::string& text)
{
    CoreStringToLower(text);
    return text;
}

std::string CoreStringUpperCopy(const std::string& text)
{
    std::string copy = text;
    CoreStringToUpper(copy);
    return copy;
}

std::string CoreStringLowerCopy(const std::string& text)
{
    std::string copy = text;
    CoreStringToLower(copy);
    return copy;
}

void CoreStringRemoveChar(std::string& text, char c)
{
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
}

void CoreStripVowels(std::string& text)
{
    // The end excludes the array's terminator, so a zero byte in the text is not taken as a vowel.
    const char* const vowelsEnd = kVowels + sizeof kVowels - 1;
    text.erase(std::remove_if(text.begin(), text.end(),
                              [vowelsEnd](char c) { return std::find(kVowels, vowelsEnd, c) != vowelsEnd; }),
               text.end());
}

void CoreStringRemoveChars(std::string& text, const char* set)
{
    if (set)
        removalPass(text, set, std::strlen(set), -1);
}

void CoreRemoveCharsInBuffer(char* text, const char* set)
{
    if (set)
        removalPassInBuffer(text, set, std::strlen(set), -1);
}

void CoreShortenName(std::string& text, int maxLength)
{
    // A negative maxLength must be stopped here, since removalPass would take it as no bound and
    // remove every match.
    if (maxLength >= 0)
        removalPass(text, kShortenSet, sizeof kShortenSet - 1, maxLength);
}

void CoreShortenNameInBuffer(char* text, int maxLength)
{
    if (maxLength >= 0)
        removalPassInBuffer(text, kShortenSetAscii, sizeof kShortenSetAscii - 1, maxLength);
}

void CoreStringReplaceChar(std::string& text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
}

void CoreReplaceChar(char* text, char from, char to)
{
    if (!text)
        return;
    for (; *text; ++text)
    {
        if (*text == from)
            *text = to;
    }
}

void CoreReplaceAll(std::string& text, const char* search, const char* replacement)
{
    // An empty search would match at every position, so it changes nothing.
    if (!search || search[0] == '\0')
        return;
    if (!replacement)
        replacement = "";
    // Equal search and replacement texts would leave the text unchanged, so no work is done.
    if (std::strcmp(search, replacement) == 0)
        return;
    const size_t searchLength = std::strlen(search);
    const size_t replacementLength = std::strlen(replacement);
    if (std::strstr(replacement, search))
    {
        // Each search resumes after the inserted replacement so the search text inside it is not
        // found again: replacing "a" with "aa" in "aa" gives "aaaa".
        for (size_t at = text.find(search, 0, searchLength); at != std::string::npos;
             at = text.find(search, at + replacementLength, searchLength))
            text.replace(at, searchLength, replacement, replacementLength);
        return;
    }
    // Searching again from the start after each replacement: the text before the replaced
    // occurrence held none, so a new one can only begin within searchLength-1 bytes of it.
    for (size_t at = text.find(search, 0, searchLength); at != std::string::npos;)
    {
        text.replace(at, searchLength, replacement, replacementLength);
        // The comparison avoids wrapping below zero. Removing "ab" from "aabb" leaves "ab" at 0
        // after the first replacement, which the search from 0 finds, giving "".
        const size_t from = at >= searchLength - 1 ? at - (searchLength - 1) : 0;
        at = text.find(search, from, searchLength);
    }
}

void CoreReplaceAllInBuffer(char* text, const char* search, const char* replacement, int size)
{
    if (!text || size == 0)
        return;
    // Replacing on a copy lets the result be cut once, when it is written back.
    std::string work = text;
    CoreReplaceAll(work, search, replacement);
    size_t length = work.size();
    // With size 5 and a result of "abcdefg", "abcd" and a terminator are written.
    if (size > 0 && length >= static_cast<size_t>(size))
        length = static_cast<size_t>(size) - 1;
    std::memcpy(text, work.data(), length);
    text[length] = '\0';
}

std::string CoreStringCutAtNul(const std::string& text)
{
    // c_str stops at the first zero byte, so "ab\0cd" gives "ab".
    return std::string(text.c_str());
}
