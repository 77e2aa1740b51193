#pragma once
// The older generation's path helpers: results in a buffer of the callee's that the next call of
// the same operation (on the same thread) overwrites, and the path split into components.

#include <vector>

// The name without folder, drive and extension.
const char* CoreGetFileBaseName(const char* path);
// The extension with its dot; empty when there is none.
const char* CoreGetFileExtension(const char* path);
// The drive and folder, with the folder's last separator.
const char* CoreGetFileFolder(const char* path);

// Turn every '\' into '/' (or the other way) in place; nothing for a null text.
void CoreBackslashesToSlashes(char* text);
void CoreSlashesToBackslashes(char* text);

// A path cut into its components: the text holds them one after another, each ended by a NUL,
// and three NULs after the last. '/' and '\' both separate; one leading separator is dropped.
struct CorePathComponents
{
    explicit CorePathComponents(const char* path);
    CorePathComponents(const CorePathComponents&) = delete;
    CorePathComponents& operator=(const CorePathComponents&) = delete;

    std::vector<char> text;
    // The last component: just after the last separator, the text's start without one, the
    // final NUL when the path ends with a separator.
    const char* last = nullptr;
    // The first component.
    const char* current = nullptr;
};
