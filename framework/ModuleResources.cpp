#include "framework/ModuleResources.h"

#include "framework/ResourceArchive.h"
#include "framework/ResourceArchiveFormat.h"
#include "framework/ResourceBundle.h"
#include "platform/os/ModuleResources.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Tarsel
{
namespace
{
// Constant-initialised, so usable from any static initialiser. An archive loaded while another
// is current does not free the older one: copies it handed out stay valid until the free.
// Hosts create plug-ins on several threads at once: every use holds the lock.
constinit std::recursive_mutex gLock;
std::vector<std::unique_ptr<CResourceArchive>> gArchives;
std::unique_ptr<CResourceBundle> gBundle;

CResourceArchive* currentArchive()
{
    return gArchives.empty() ? nullptr : gArchives.back().get();
}

// The two archives are also the module's named raw-data resources, found by the accessor's name
// (CoreFastFile::getResource). The archive bytes are constant data and the name table is built
// on first use, so the order of static initialisers does not matter.
const bool gArchivesNamed = []
{
    const EmbeddedArchive resources = moduleResourceArchive();
    const EmbeddedArchive fonts = moduleFontArchive();
    Os::registerModuleResource("moduleResourceArchive", resources.data, std::size_t(resources.size));
    Os::registerModuleResource("moduleFontArchive", fonts.data, std::size_t(fonts.size));
    return true;
}();
} // namespace

ModuleResourceSequence::ModuleResourceSequence() : hold(gLock)
{
}

void loadResourceBundle(const void* data, int32_t size)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    if (data && size >= int32_t(kResourceArchiveMagicCheck) &&
        std::memcmp(data, kResourceArchiveMagic, kResourceArchiveMagicCheck) == 0)
    {
        auto archive = std::make_unique<CResourceArchive>();
        archive->open(data, size);
        gArchives.push_back(std::move(archive));
        return;
    }
    if (!gBundle)
        gBundle = std::make_unique<CResourceBundle>();
    gBundle->load(data, size);
}

const char* findResource(const char* name, uint32_t* size)
{
    if (size)
        *size = 0;
    if (!name)
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(gLock);
    const char* found = nullptr;
    if (gBundle)
    {
        const void* data = nullptr;
        const int32_t length = gBundle->find(name, &data);
        found = static_cast<const char*>(data);
        if (size)
            *size = uint32_t(length);
    }
    if (CResourceArchive* archive = currentArchive())
    {
        uint32_t length = 0;
        found = archive->find(name, &length);
        if (size)
            *size = found ? length : 0;
    }
    return found;
}

void releaseResource(const char* data)
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    for (auto& archive : gArchives)
    {
        if (archive->release(data))
            return;
    }
}

void freeResourceBundles()
{
    std::lock_guard<std::recursive_mutex> hold(gLock);
    gArchives.clear();
    gBundle.reset();
}

std::vector<uint8_t> copyModuleResource(const char* name)
{
    if (!name)
        return {};
    const EmbeddedArchive embedded = moduleResourceArchive();
    CResourceArchive archive;
    archive.open(embedded.data, embedded.size);
    uint32_t size = 0;
    const char* found = archive.find(name, &size);
    std::vector<uint8_t> copy;
    if (found != nullptr)
        copy.assign(found, found + size);
    return copy;
}

} // namespace Tarsel
