// Fuzzes the resource readers: the "RESOURCE2" archive (directory, then every member it lists)
// and the 'Rcnk' bundle, each given the same bytes.

#include "framework/ResourceArchive.h"
#include "framework/ResourceBundle.h"

#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs are skipped, because both readers take an int32_t size.
    if (size > size_t(std::numeric_limits<int32_t>::max()))
        return 0;
    // The volatile sum makes every byte read count, so no read can be left out.
    volatile uint32_t sum = 0;

    Tarsel::CResourceArchive archive;
    archive.open(data, int32_t(size));
    for (const Tarsel::ResourceDirectoryEntry& entry : archive.directory())
    {
        uint32_t length = 0;
        // find hands back a copy that has to go back through release; all length bytes of it are
        // read first.
        if (const char* copy = archive.find(entry.name.c_str(), &length))
        {
            for (uint32_t i = 0; i < length; ++i)
                sum = sum + uint8_t(copy[i]);
            archive.release(copy);
        }
    }

    Tarsel::CResourceBundle bundle;
    // The bundle is searched and rebuilt only when it reports kLoaded.
    if (bundle.load(data, int32_t(size)) == Tarsel::CResourceBundle::kLoaded)
    {
        for (const char* name : {"first", "second", "initPreset"})
        {
            const void* record = nullptr;
            const int32_t length = bundle.find(name, &record);
            // A name that is not found adds nothing when its length is zero or less.
            for (int32_t i = 0; i < length; ++i)
                sum = sum + static_cast<const uint8_t*>(record)[i];
        }
        void* out = nullptr;
        bundle.build(&out);
    }
    return 0;
}
