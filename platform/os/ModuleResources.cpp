/*
 * Keeps a process-wide map from case-folded names to pointer and size pairs. Register, unregister
 * and find all fold the name the same way and take one mutex, so any ASCII spelling of a name
 * reaches the same entry. The map is built inside a function on first use.
 */
#include "platform/os/ModuleResources.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace
{

struct Block
{
    const void* data = nullptr;
    std::size_t size = 0;
};

std::string foldedName(const char* name)
{
    // A null name folds to an empty string.
    std::string folded(name ? name : "");
    for (char& c : folded)
    {
        // Only ASCII letters are folded; other bytes, UTF-8 included, are compared as they are.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// Built on first use so that registrations from static initialisers of any file work.
struct Table
{
    std::mutex lock;
    std::unordered_map<std::string, Block> blocks;
};

Table& table()
{
    // A function-local static is constructed on the first call, which avoids depending on the
    // order in which files' statics are initialised.
    static Table instance;
    return instance;
}

} // namespace

namespace Os
{

void registerModuleResource(const char* name, const void* data, std::size_t size)
{
    if (!name)
        return;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // operator[] overwrites any block already entered under the folded name.
    t.blocks[foldedName(name)] = Block{data, size};
}

void unregisterModuleResource(const char* name)
{
    if (!name)
        return;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.blocks.erase(foldedName(name));
}

const void* findModuleResource(const char* name, std::size_t* size)
{
    // Cleared first, so a miss or a null name reports size 0.
    if (size)
        *size = 0;
    if (!name)
        return nullptr;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto found = t.blocks.find(foldedName(name));
    if (found == t.blocks.end())
        return nullptr;
    if (size)
        *size = found->second.size;
    return found->second.data;
}

} // namespace Os
