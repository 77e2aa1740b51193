#include "framework/vst3/TarselVST3Factory.h"

#include "framework/vst3/Vst3TextConversion.h"
#include "platform/vst3/Vst3PluginFactory.h"
#include "platform/vst3/Vst3Text.h"

#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace Tarsel
{
namespace
{

// Recursive: a factory that fails while being filled is released under the lock.
std::recursive_mutex factoryLock;
Vst3::PluginFactory* moduleFactory = nullptr;
PluginListFiller listFiller = nullptr;
Tarsel_VST3::InstanceFactory instanceFactory = nullptr;

// Leaves the process-wide pointer when the host's last reference goes.
class ModuleFactory : public Vst3::PluginFactory
{
public:
    using PluginFactory::PluginFactory;
    ~ModuleFactory() override
    {
        std::lock_guard<std::recursive_mutex> guard(factoryLock);
        if (moduleFactory == this)
            moduleFactory = nullptr;
    }
};

// The create function of list index I: the host's factory passes no index.
template <int32_t I> Vst3::FUnknown* createTarselVST3Instance(void*)
{
    try
    {
        PluginList list;
        if (listFiller)
            listFiller(&list);
        const PluginListEntry* entry = list.get(I);
        if (!entry)
            return nullptr;
        auto* component = new Tarsel_VST3(I, *entry, instanceFactory);
        return static_cast<Vst3::IAudioProcessor*>(component);
    }
    catch (...)
    {
        return nullptr;
    }
}

template <int32_t... I>
constexpr std::array<Vst3::PluginFactory::CreateFunction, sizeof...(I)>
createFunctions(std::integer_sequence<int32_t, I...>)
{
    return {&createTarselVST3Instance<I>...};
}

constexpr auto kCreateFunctions = createFunctions(std::make_integer_sequence<int32_t, kMaxVst3Classes>());

void copyUtf16(char16_t* out, int32_t capacity, const char* text)
{
    std::memset(out, 0, size_t(capacity) * sizeof(char16_t));
    utf8ToVst3Text(text, out, capacity);
}

} // namespace

void makeVst3ClassId(int32_t uniqueId, Vst3::TUID out)
{
    std::memcpy(out, "roNzQRLP", 8);
    std::memcpy(out + 8, "WRPR", 4);
    const auto code = uint32_t(uniqueId);
    for (int i = 0; i < 4; ++i)
        out[12 + i] = char(uint8_t(code >> (24 - 8 * i)));
}

void makeVst3FactoryInfo(Vst3::PFactoryInfo& info)
{
    Vst3::copyText8(info.vendor, Vst3::PFactoryInfo::kNameSize, "Dunmarrow Audio / Orlesta");
    Vst3::copyText8(info.url, Vst3::PFactoryInfo::kURLSize, "");
    Vst3::copyText8(info.email, Vst3::PFactoryInfo::kEmailSize, "");
    info.flags = Vst3::kUnicode;
}

void makeVst3ClassInfo(const PluginListEntry& entry, Vst3::PClassInfo2& info, Vst3::PClassInfoW& unicodeInfo)
{
    const char* subCategories = entry.kind == kPluginKindInstrument ? "Instrument" : "Fx|Orlesta";
    constexpr const char* kSdkVersion = "VST 3.1.0";

    makeVst3ClassId(entry.uniqueId, info.cid);
    info.cardinality = Vst3::kManyInstances;
    Vst3::copyText8(info.category, Vst3::PClassInfo::kCategorySize, Vst3::kVstAudioEffectClass);
    Vst3::copyText8(info.name, Vst3::PClassInfo::kNameSize, entry.name);
    info.classFlags = 0;
    Vst3::copyText8(info.subCategories, Vst3::PClassInfo2::kSubCategoriesSize, subCategories);
    Vst3::copyText8(info.vendor, Vst3::PClassInfo2::kVendorSize, entry.vendor);
    Vst3::copyText8(info.version, Vst3::PClassInfo2::kVersionSize, entry.versionText);
    Vst3::copyText8(info.sdkVersion, Vst3::PClassInfo2::kVersionSize, kSdkVersion);

    std::memcpy(unicodeInfo.cid, info.cid, sizeof(Vst3::TUID));
    unicodeInfo.cardinality = info.cardinality;
    std::memcpy(unicodeInfo.category, info.category, sizeof info.category);
    copyUtf16(unicodeInfo.name, Vst3::PClassInfo::kNameSize, entry.name);
    unicodeInfo.classFlags = info.classFlags;
    std::memcpy(unicodeInfo.subCategories, info.subCategories, sizeof info.subCategories);
    copyUtf16(unicodeInfo.vendor, Vst3::PClassInfo2::kVendorSize, entry.vendor);
    copyUtf16(unicodeInfo.version, Vst3::PClassInfo2::kVersionSize, entry.versionText);
    copyUtf16(unicodeInfo.sdkVersion, Vst3::PClassInfo2::kVersionSize, kSdkVersion);
}

Vst3::IPluginFactory* getVst3PluginFactory(PluginListFiller fill, Tarsel_VST3::InstanceFactory create)
{
    std::lock_guard<std::recursive_mutex> guard(factoryLock);
    // A factory whose last reference another thread is letting go of right now is not handed
    // out again: its destructor waits for this lock, then finds a new one in its place.
    if (moduleFactory && moduleFactory->addRefUnlessReleased())
        return moduleFactory;
    listFiller = fill;
    instanceFactory = create;
    ModuleFactory* factory = nullptr;
    try
    {
        PluginList list;
        if (fill)
            fill(&list);
        Vst3::PFactoryInfo factoryInfo;
        makeVst3FactoryInfo(factoryInfo);
        factory = new ModuleFactory(factoryInfo);
        for (int32_t i = 0; i < list.getCount() && i < kMaxVst3Classes; ++i)
        {
            Vst3::PClassInfo2 info;
            Vst3::PClassInfoW unicodeInfo;
            makeVst3ClassInfo(*list.get(i), info, unicodeInfo);
            factory->registerClass(info, unicodeInfo, kCreateFunctions[size_t(i)], nullptr);
        }
        moduleFactory = factory;
        return factory;
    }
    catch (const std::bad_alloc&)
    {
        if (factory)
            factory->release();
        return nullptr;
    }
}

bool initVST3Module()
{
    return true;
}

} // namespace Tarsel
