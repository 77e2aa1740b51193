/*
 * Implements the PNG sources. The memory stream reads a borrowed range at a moving position. The
 * resource stream points it at a block found in the module, and the archive stream at its own
 * copy. The file stream reads through stdio.
 */
#include "gui/PNGStream.h"

#include "framework/ModuleResources.h"
#include "platform/os/ModuleResources.h"

#include <cstring>

namespace Vesk
{

void PNGMemoryStream::reset(const void* data, std::size_t size)
{
    data_ = static_cast<const std::uint8_t*>(data);
    position_ = 0;
    size_ = data ? size : 0;
}

bool PNGMemoryStream::read(void* buffer, std::size_t count)
{
    // Comparing against size_ - position_ keeps a huge count from overflowing; position_ never
    // passes size_.
    if (count > size_ - position_)
        return false;
    if (count > 0)
        std::memcpy(buffer, data_ + position_, count);
    position_ += count;
    return true;
}

bool PNGResourceStream::open(const char* name)
{
    std::size_t size = 0;
    const void* data = name ? Os::findModuleResource(name, &size) : nullptr;
    reset(data, size);
    return data != nullptr;
}

bool PNGNewResourceStream::open(const char* name)
{
    copy_ = name ? Tarsel::copyModuleResource(name) : std::vector<std::uint8_t>{};
    reset(copy_.data(), copy_.size());
    return !copy_.empty();
}

PNGFileStream::~PNGFileStream()
{
    if (file_)
        std::fclose(file_);
}

bool PNGFileStream::open(const char* path)
{
    if (file_)
        std::fclose(file_);
    file_ = path ? std::fopen(path, "rb") : nullptr;
    return file_ != nullptr;
}

bool PNGFileStream::read(void* buffer, std::size_t count)
{
    return file_ && std::fread(buffer, 1, count, file_) == count;
}

} // namespace Vesk
