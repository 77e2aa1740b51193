/*
 * Cuts one token per call and leaves position_ one past the delimiter, where the next call starts.
 */
#include "CORE/CoreTokenizer.h"

bool CoreTokenizer::next(size_t start, const char* delimiters)
{
    if (start >= text_.size())
        return false;
    const size_t found =
        (delimiters && delimiters[0] != '\0') ? text_.find_first_of(delimiters, start) : std::string::npos;
    if (found == std::string::npos)
    {
        token_.assign(text_, start);
        // One past the end makes the next call fail: for "a,b", after "b" position becomes 4.
        position_ = text_.size() + 1;
        return true;
    }
    token_.assign(text_, start, found - start);
    position_ = found + 1;
    return true;
}
