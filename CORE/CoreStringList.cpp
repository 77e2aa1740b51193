/*
 * Builds and edits lists of strings, and searches them with a finder whose cursor moves past each
 * entry it tests, so successive findNext calls continue the search. The finder keeps only pointers
 * to the list and the search text, which must outlive it. Removal uses an exact search from a
 * fresh finder, so only the first equal entry goes.
 */
#include "CORE/CoreStringList.h"

#include <cstdarg>

CoreStringList CoreStringListFromArray(const char* const* texts, int count)
{
    CoreStringList list;
    if (!texts || count <= 0)
        return list;
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        list.emplace_back(texts[i] ? texts[i] : "");
    return list;
}

void CoreStringListAppendFormat(CoreStringList& list, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string entry = CoreVFormatString(format, args);
    va_end(args);
    list.push_back(std::move(entry));
}

void CoreStringListRemove(CoreStringList& list, const std::string& text)
{
    CoreStringListRemove(list, text.c_str());
}

void CoreStringListRemove(CoreStringList& list, const char* text)
{
    CoreStringListFinder finder(&list, text);
    int index = -1;
    // A fresh finder returns the first exact match; on false the index is -1 and erase is not
    // reached.
    if (finder.findNext(nullptr, &index, true))
        list.erase(list.begin() + index);
}

CoreStringListFinder::CoreStringListFinder(const CoreStringList* list, const char* searchText)
    : list_(list), searchText_(searchText ? searchText : "")
{
}

bool CoreStringListFinder::findNext(std::string* out, int* index, bool exact)
{
    if (out)
        out->clear();
    if (index)
        *index = -1;
    if (!list_)
        return false;
    // The size is read on every call, so entries appended after an earlier search are still
    // reached.
    while (cursor_ >= 0 && static_cast<size_t>(cursor_) < list_->size())
    {
        // The cursor advances before the test, so a match is never returned twice.
        const int position = cursor_++;
        const std::string& entry = (*list_)[static_cast<size_t>(position)];
        const bool matches = exact ? entry == searchText_ : entry.find(searchText_) != std::string::npos;
        if (matches)
        {
            // Assigning from c_str keeps the entry only up to its first zero byte.
            if (out)
                out->assign(entry.c_str());
            if (index)
                *index = position;
            return true;
        }
    }
    return false;
}

bool CoreStringListFinder::findNext(std::string* out, bool exact)
{
    return findNext(out, nullptr, exact);
}
