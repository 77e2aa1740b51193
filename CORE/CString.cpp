/*
 * Implements the fixed-array string. Every write goes through boundedCopy, which cuts the text to
 * capacity-1 bytes and zero-fills the rest. Each method first checks that an array of positive
 * capacity is attached, and does nothing or gives "" when none is.
 */
#include "CORE/CString.h"

#include "CORE/CoreString.h"

#include <cstring>
#include <string>

namespace Core
{

namespace
{

// Writes exactly capacity bytes: at most capacity-1 bytes of the text, then zeros up to and
// including the last byte. The text may lie inside the destination.
void boundedCopy(char* destination, const char* text, int capacity)
{
    // writable() and copyTo guarantee a capacity of at least 1, so room never wraps. With capacity
    // 4 and "hello", length is 3 and the array ends as "hel\0".
    const size_t room = static_cast<size_t>(capacity) - 1;
    const size_t length = text ? strnlen(text, room) : 0;
    if (length > 0)
        std::memmove(destination, text, length);
    std::memset(destination + length, 0, room - length + 1);
}

} // namespace

void CString::setText(const char* text)
{
    if (writable())
        boundedCopy(buffer_, text, capacity_);
}

const char* CString::getText() const
{
    return writable() ? buffer_ : "";
}

int CString::compare(const char* text) const
{
    if (capacity_ <= 1)
        return 0;
    // A null text compares as empty. No stored text is longer than capacity-1 bytes, so comparing
    // that many covers it whole.
    return std::strncmp(getText(), text ? text : "", static_cast<size_t>(capacity_) - 1);
}

void CString::copyTo(char* out) const
{
    if (out && capacity_ > 0)
        boundedCopy(out, getText(), capacity_);
}

void CString::toUpper()
{
    if (!writable())
        return;
    for (char* at = buffer_; *at; ++at)
        *at = CoreAsciiToUpper(*at);
}

void CString::toLower()
{
    if (!writable())
        return;
    for (char* at = buffer_; *at; ++at)
        *at = CoreAsciiToLower(*at);
}

void CString::replace(const char* search, const char* replacement)
{
    if (!writable())
        return;
    // The replacement runs on a growable copy, so intermediate results may exceed the array; only
    // setText cuts the final text.
    std::string work = buffer_;
    CoreReplaceAll(work, search, replacement);
    setText(work.c_str());
}

void CString::shorten(int maxLength)
{
    if (writable())
        CoreShortenNameInBuffer(buffer_, maxLength);
}

} // namespace Core
