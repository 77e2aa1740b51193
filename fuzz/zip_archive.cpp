// Fuzzes the zip readers of the fast file: the record scanner and the central-directory listing
// over the same bytes, then every member each of them listed.

#include "CORE/CoreFastFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

void readEveryMember(CoreFastFile& file)
{
    volatile std::uint64_t sum = 0;
    for (const CoreZipEntry* entry = file.firstEntry(); entry; entry = entry->next)
    {
        std::uint64_t size = 0;
        void* data = file.readMember(entry, &size);
        for (std::uint64_t i = 0; i < size; ++i)
            sum = sum + static_cast<const std::uint8_t*>(data)[i];
        std::free(data);
    }
    sum = sum + file.getTotalUnpackedSize();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CoreFastFile file;
    if (file.attachZipMemory(data, size))
        readEveryMember(file);
    file.attachMemory(static_cast<const void*>(data), size);
    file.listWithMinizip();
    readEveryMember(file);
    std::vector<std::string> names;
    file.listMemberNames(names, nullptr);
    return 0;
}
