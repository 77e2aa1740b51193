#pragma once
// Text functions on standard strings and on caller-supplied char arrays. Texts are UTF-8 byte
// strings: every rule counts and compares bytes, and case changes touch only A-Z and a-z, so
// no result depends on the C locale the host has set.

#include <string>

inline char CoreAsciiToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline char CoreAsciiToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equality and ordering.
bool CoreStringEquals(const std::string& text, const char* other);
bool CoreStringEqualsString(const std::string& text, const std::string& other);
bool CoreStringEndsWith(const std::string& text, char c);

// Prefix comparison: 0 when b begins with a (and whenever a is empty or b is null), otherwise the
// difference of the first differing bytes taken as signed values. It is not an ordering: never
// sort with it or with CoreStringLess / CoreStringGreater (use CoreNaturalOrderLess or operator<).
int CoreComparePrefix(const char* a, const char* b);
bool CoreStringGreater(const std::string& a, const std::string& b);
bool CoreStringLess(const std::string& a, const std::string& b);

// ASCII case ignored; sign of the result as memcmp, a shorter equal start is smaller.
int CoreStringCompareNoCase(const std::string& a, const std::string& b);
// The same on the first n bytes of each; a negative n compares the whole strings.
int CoreStringCompareNoCaseN(const std::string& a, const std::string& b, int n);

// Case changes.
void CoreStringToUpper(std::string& text);
void CoreStringToLower(std::string& text);
std::string CoreStringMakeUpper(std::string& text);
std::string CoreStringMakeLower(std::string& text);
std::string CoreStringUpperCopy(const std::string& text);
std::string CoreStringLowerCopy(const std::string& text);

// Removal. The removal pass scans the positions once from the left and tries the bytes of the set
// once each, in order, at every position: a byte that moves into a position after a removal is
// compared only with the rest of the set. The shortening forms stop as soon as the text is at most
// maxLength bytes long (a negative maxLength removes nothing) and may stay longer than maxLength.
void CoreStringRemoveChar(std::string& text, char c);
void CoreStripVowels(std::string& text);
void CoreStringRemoveChars(std::string& text, const char* set);
void CoreRemoveCharsInBuffer(char* text, const char* set);
void CoreShortenName(std::string& text, int maxLength);
void CoreShortenNameInBuffer(char* text, int maxLength);

// Replacement.
void CoreStringReplaceChar(std::string& text, char from, char to);
void CoreReplaceChar(char* text, char from, char to);

// Replaces the first occurrence of search, from the start, until none is left. An empty search
// text changes nothing; a replacement that contains the search text is applied in one pass from
// the left, since repeating it would never end.
void CoreReplaceAll(std::string& text, const char* search, const char* replacement);
// The same on a terminated array of size bytes; a result that does not fit is cut to size-1 bytes.
// A negative size means the caller guarantees room for the whole result.
void CoreReplaceAllInBuffer(char* text, const char* search, const char* replacement, int size);

std::string CoreStringCutAtNul(const std::string& text);
