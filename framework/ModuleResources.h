#pragma once
// The module's resource functions: one current archive (or bundle) loaded at a time, looked up
// by member name, then freed. Every load-find-free sequence runs to its end on one thread.

#include <cstdint>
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

// A copy of the named member of the module's first archive, empty when it has none: loads the
// archive, copies the member and frees the archives again (one whole load-find-free sequence).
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
