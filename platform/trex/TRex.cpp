/*
 * Wraps std::regex with the ECMAScript grammar and the classic locale. Compile errors become
 * TRexParseException with a short English message, and errors raised while matching become a plain
 * false.
 */
#include "platform/trex/TRex.h"

#include <locale>

namespace
{

const char* describeError(std::regex_constants::error_type code)
{
    using namespace std::regex_constants;
    switch (code)
    {
    case error_collate:
        return "invalid collating element";
    case error_ctype:
        return "invalid character class";
    case error_escape:
        return "invalid escape sequence";
    case error_backref:
        return "invalid back reference";
    case error_brack:
        return "expected ']'";
    case error_paren:
        return "expected ')'";
    case error_brace:
        return "expected '}'";
    case error_badbrace:
        return "invalid repetition count";
    case error_range:
        return "invalid character range";
    case error_space:
        return "pattern too large";
    case error_badrepeat:
        return "nothing to repeat";
    case error_complexity:
        return "pattern too complex";
    // Both limits, on complexity and on the matcher's stack, are reported to callers with the same
    // text.
    case error_stack:
        return "pattern too complex";
    default:
        return "invalid pattern";
    }
}

} // namespace

TRexPattern::TRexPattern(std::string_view pattern)
{
    // The classic locale keeps classes such as [[:alpha:]] the same whatever the host set.
    m_regex.imbue(std::locale::classic());
    try
    {
        // Passing the pointer and size together reads exactly the view's bytes, since a
        // string_view need not end in a terminator.
        m_regex.assign(pattern.data(), pattern.size(), std::regex::ECMAScript);
    }
    catch (const std::regex_error& error)
    {
        throw TRexParseException(describeError(error.code()));
    }
}

bool TRexPattern::matchesWhole(std::string_view text) const
{
    try
    {
        // regex_match succeeds only when the whole range matches, unlike regex_search.
        return std::regex_match(text.begin(), text.end(), m_regex);
    }
    catch (const std::regex_error&)
    {
        // Complexity or stack errors raised during matching end here as no match.
        return false;
    }
}
