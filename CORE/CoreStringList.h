#pragma once
// Lists of strings: building them, appending formatted entries, searching with a cursor and
// removing entries.

#include "CORE/CoreFormat.h"

#include <string>
#include <vector>

using CoreStringList = std::vector<std::string>;

// One entry per text, in order; a null text gives an empty entry, a count of 0 or less no entry.
CoreStringList CoreStringListFromArray(const char* const* texts, int count);

// Appends the formatted text as a new last entry.
void CoreStringListAppendFormat(CoreStringList& list, const char* format, ...) CORE_PRINTF_LIKE(2, 3);

// Removes the first entry equal to text; later entries move up; nothing happens when none is.
void CoreStringListRemove(CoreStringList& list, const std::string& text);
void CoreStringListRemove(CoreStringList& list, const char* text);

// A search cursor over a list that the caller keeps alive. Each findNext continues after the
// previous match: an exact search matches entries equal to the search text, otherwise an entry
// matches when it contains the search text (the empty text is contained in every entry).
class CoreStringListFinder
{
public:
    CoreStringListFinder(const CoreStringList* list, const char* searchText);

    // On a match: true, out gets the entry (up to its first zero byte) and index its position.
    // When no further entry matches: false, out empty and index -1. out and index may be null.
    bool findNext(std::string* out, int* index, bool exact);
    bool findNext(std::string* out, bool exact);

private:
    int cursor_ = 0;
    const CoreStringList* list_;
    const char* searchText_;
};
