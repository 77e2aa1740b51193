#pragma once
// The module's resource functions: one current archive (or bundle) loaded at a time, looked up
// by member name, then freed. Each function is safe on any thread; a caller whose load-find-free
// sequence must not meet another thread's holds a ModuleResourceSequence around it.

#include <cstdint>
#include <mutex>
#include <vector>

namespace Tarsel
{

// Data beginning with "RESOURCE" becomes the current archive (the block is not copied and must
// stay alive until freeResourceBundles); any other data is loaded into the bundle.
void loadResourceBundle(const void* data, int32_t size);

// The plain bytes of the named resource: the bundle is asked first, the current archive's answer
// wins (a fresh copy per call, or null with size 0). Null for a null name or with nothing loaded.
const char* findResource(const char* name, uint32_t* size);

// Hands back a copy made by an archive; other pointers are ignored.
void releaseResource(const char* data);

// Deletes the archives and the bundle with every copy they still hold.
void freeResourceBundles();

// Keeps every other thread's resource calls out while it lives, so that a load, the finds and
// the free between them see only this thread's archive. Re-entrant on one thread.
class ModuleResourceSequence
{
public:
    ModuleResourceSequence();

private:
    std::lock_guard<std::recursive_mutex> hold;
};

// A copy of the named member of the module's first archive, empty when it has none. It reads
// the embedded archive through a reader of its own, so it neither needs nor disturbs the current
// archive and runs on any thread at the same time as any other resource call.
std::vector<uint8_t> copyModuleResource(const char* name);

// The two archives compiled into the module.
struct EmbeddedArchive
{
    const unsigned char* data;
    int32_t size;
};
// Bitmaps, the factory program "initPreset" and bank "defaultBank".
EmbeddedArchive moduleResourceArchive();
// The two font files "arial.ttf" and "arialbd.ttf".
EmbeddedArchive moduleFontArchive();

} // namespace Tarsel
