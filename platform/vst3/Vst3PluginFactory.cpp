/*
 * Implements the factory. Classes registered with both info records and a creation function are
 * listed by index and created by identifier. The factory counts its own references atomically,
 * deletes itself at zero, and holds one reference to any host context it is given.
 */
#include "platform/vst3/Vst3PluginFactory.h"

#include <cstring>

namespace Vst3
{

PluginFactory::PluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

PluginFactory::~PluginFactory()
{
    // This drops the reference setHostContext took.
    if (hostContext)
        hostContext->release();
}

bool PluginFactory::registerClass(const PClassInfo2& info, const PClassInfoW& unicodeInfo,
                                  CreateFunction create, void* context)
{
    // Only the identifier in the version-2 record is compared, as raw bytes; the UTF-16 record's
    // identifier is stored unchecked.
    for (const ClassEntry& entry : classes)
        if (std::memcmp(entry.info.cid, info.cid, sizeof(TUID)) == 0)
            return false;
    classes.push_back({info, unicodeInfo, create, context});
    return true;
}

tresult PluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IPluginFactory::iid.matches(iid) || IPluginFactory2::iid.matches(iid) ||
        IPluginFactory3::iid.matches(iid))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32_t PluginFactory::addRef()
{
    // Relaxed ordering is enough for increments; the ordering that matters is in release.
    return referenceCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool PluginFactory::addRefUnlessReleased()
{
    uint32_t count = referenceCount.load(std::memory_order_relaxed);
    // On failure, compare_exchange_weak reloads the current count into count. The loop therefore
    // retries with a fresh value, including after spurious failures, and gives up once it reads 0.
    while (count > 0)
    {
        if (referenceCount.compare_exchange_weak(count, count + 1, std::memory_order_relaxed))
            return true;
    }
    return false;
}

uint32_t PluginFactory::release()
{
    // Acquire-release makes writes other threads made before their release visible to the thread
    // that deletes.
    const uint32_t left = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32_t PluginFactory::countClasses()
{
    return int32_t(classes.size());
}

const PluginFactory::ClassEntry* PluginFactory::entryAt(int32_t index) const
{
    return index >= 0 && size_t(index) < classes.size() ? &classes[size_t(index)] : nullptr;
}

tresult PluginFactory::getClassInfo(int32_t index, PClassInfo* info)
{
    const ClassEntry* entry = entryAt(index);
    if (!info)
        return kInvalidArgument;
    if (!entry)
        return kInvalidArgument;
    // The version-1 record is filled from the leading fields of the stored version-2 record.
    std::memcpy(info->cid, entry->info.cid, sizeof(TUID));
    info->cardinality = entry->info.cardinality;
    std::memcpy(info->category, entry->info.category, sizeof info->category);
    std::memcpy(info->name, entry->info.name, sizeof info->name);
    return kResultOk;
}

tresult PluginFactory::getClassInfo2(int32_t index, PClassInfo2* info)
{
    const ClassEntry* entry = entryAt(index);
    if (!info || !entry)
        return kInvalidArgument;
    *info = entry->info;
    return kResultOk;
}

tresult PluginFactory::getClassInfoUnicode(int32_t index, PClassInfoW* info)
{
    const ClassEntry* entry = entryAt(index);
    if (!info || !entry)
        return kInvalidArgument;
    *info = entry->unicodeInfo;
    return kResultOk;
}

tresult PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    for (const ClassEntry& entry : classes)
    {
        // cid is compared as raw identifier bytes, so the FIDString passed must point at a full
        // identifier, not at text.
        if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) != 0)
            continue;
        FUnknown* instance = entry.create ? entry.create(entry.context) : nullptr;
        if (!instance)
            return kOutOfMemory;
        // The count math: creation holds 1 and a successful query adds 1. The release below brings
        // it back to 1, owned by the caller. On a failed query, that release drops the instance's
        // last reference.
        const tresult answer = instance->queryInterface(iid, obj);
        // The interface answered holds its own reference; the creation's goes.
        instance->release();
        if (answer != kResultOk || !*obj)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult PluginFactory::setHostContext(FUnknown* context)
{
    // addRef comes before release, so passing the same context again never lets its count touch
    // zero in between. A null context only drops the old one.
    if (context)
        context->addRef();
    if (hostContext)
        hostContext->release();
    hostContext = context;
    return kResultOk;
}

} // namespace Vst3
