/*
 * Looks up keys in caller-owned text that need not end in a zero. findValue returns a pointer into
 * the text, and getValue copies the value up to its line end into result_, which is reused by each
 * call. getBool compares that copy with "1".
 */
#include "update/KeyValueText.h"

#include <cstring>
#include <string_view>

namespace Loriv
{

CKeyValueText::CKeyValueText(const char* text, int32_t length)
    : text_(text), length_(text != nullptr && length > 0 ? size_t(length) : 0)
{
}

const char* CKeyValueText::findValue(const char* key) const
{
    if (text_ == nullptr || key == nullptr || *key == '\0')
        return nullptr;
    const std::string_view text(text_, length_);
    const size_t at = text.find(key);
    if (at == std::string_view::npos)
        return nullptr;
    size_t position = at + std::strlen(key);
    // Blanks and '=' may mix and repeat: "KEY = =x" yields "x". The result may point at the text's
    // end.
    while (position < length_ && (text_[position] == ' ' || text_[position] == '='))
        ++position;
    return text_ + position;
}

const char* CKeyValueText::getValue(const char* key)
{
    result_.clear();
    const char* value = findValue(key);
    if (value == nullptr)
        return result_.c_str();
    const char* end = text_ + length_;
    const char* stop = value;
    // The end of the text bounds the scan, because the text may have no terminating zero.
    while (stop < end && *stop != '\r' && *stop != '\n' && *stop != '\0')
        ++stop;
    // An over-long value leaves result_ empty, so it reads the same as a missing key.
    if (size_t(stop - value) <= kMaxValueLength)
        result_.assign(value, stop);
    return result_.c_str();
}

bool CKeyValueText::getBool(const char* key)
{
    return std::strcmp(getValue(key), "1") == 0;
}

} // namespace Loriv
