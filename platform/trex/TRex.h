#pragma once

#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a pattern does not compile; what() carries the matcher's error text.
class TRexParseException : public std::runtime_error
{
public:
    explicit TRexParseException(const std::string& description) : std::runtime_error(description) {}
};

// A compiled pattern that answers whether a whole text matches it (not a search inside the text).
// Patterns use the ECMAScript grammar: literals, '.', classes, groups, alternation and the usual
// repetitions. Matching is case-sensitive and independent of the process locale.
class TRexPattern
{
public:
    // Throws TRexParseException when the pattern does not compile.
    explicit TRexPattern(std::string_view pattern);

    // True when the pattern matches the text from its first to its last byte. A text too complex
    // for the matcher counts as no match.
    bool matchesWhole(std::string_view text) const;

private:
    std::regex m_regex;
};
