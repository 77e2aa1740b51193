#pragma once

#include <cstdint>
#include <string>

// Small text helpers of the signal layer.

// True when part occurs anywhere in text. An empty text gives false; otherwise an empty part is
// always found.
bool containsText(const std::string& text, const char* part);
// The value of the leading decimal digits ("123abc" gives 123); a leading sign or blank, an
// empty or null text give 0. Values beyond the 64-bit range saturate.
std::int64_t parseDecimalPrefix(const char* text);
// Index of the first entry equal to text, -1 when none (null entries never match).
int findTextIndex(const char* text, const char* const* table, int count);
