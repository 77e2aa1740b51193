// The module's VST 3 factory: factory and class information, class identifiers, the shared
// factory object and instance creation by class.

#include "framework/vst3/TarselVST3Factory.h"

#include "Vst3TestFixture.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{

void fillThree(Tarsel::PluginList* list)
{
    const PluginListEntry entries[] = {effectEntry(), transmitterEntry(), keyrelayEntry()};
    for (const PluginListEntry& entry : entries)
        list->append(&entry);
}

void fillTwelve(Tarsel::PluginList* list)
{
    for (int32_t i = 0; i < 12; ++i)
    {
        PluginListEntry entry = effectEntry();
        entry.uniqueId = kEffectCode + i;
        list->append(&entry);
    }
}

std::string bytesOf(const char* data, size_t count)
{
    return std::string(data, count);
}

} // namespace

TEST(TarselVST3Factory, ListsOneClassPerEntry)
{
    Vst3::IPluginFactory* factory = Tarsel::getVst3PluginFactory(&fillThree, &createFakePlugin);
    ASSERT_NE(factory, nullptr);
    Vst3::PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), Vst3::kResultOk);
    EXPECT_STREQ(info.vendor, "Dunmarrow Audio / Orlesta");
    EXPECT_EQ(info.flags, Vst3::kUnicode);
    ASSERT_EQ(factory->countClasses(), 3);

    auto factory3 = Vst3::queryInterfaceOf<Vst3::IPluginFactory3>(factory);
    ASSERT_TRUE(factory3);
    struct Case
    {
        const char* name;
        const char* code;
        const char* subCategories;
    };
    const Case cases[] = {
        {"YUF Duckband", "OKDL", "Fx|Orlesta"},
        {"YUF Transmitter", "OHpw", "Fx|Orlesta"},
        {"YUF Keyrelay", "Ognq", "Instrument"},
    };
    for (int32_t i = 0; i < 3; ++i)
    {
        Vst3::PClassInfo2 info2;
        ASSERT_EQ(factory3->getClassInfo2(i, &info2), Vst3::kResultOk);
        EXPECT_EQ(bytesOf(info2.cid, 16), std::string("roNzQRLPWRPR") + cases[i].code);
        EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ(info2.category, "Audio Module Class");
        EXPECT_STREQ(info2.name, cases[i].name);
        EXPECT_EQ(info2.classFlags, 0u);
        EXPECT_STREQ(info2.subCategories, cases[i].subCategories);
        EXPECT_STREQ(info2.vendor, "Orlesta");
        EXPECT_STREQ(info2.version, "3.0.5");
        EXPECT_STREQ(info2.sdkVersion, "VST 3.1.0");
        // Fields are zero behind their texts.
        EXPECT_EQ(info2.name[sizeof info2.name - 1], 0);

        Vst3::PClassInfoW wide;
        ASSERT_EQ(factory3->getClassInfoUnicode(i, &wide), Vst3::kResultOk);
        EXPECT_EQ(bytesOf(wide.cid, 16), bytesOf(info2.cid, 16));
        EXPECT_EQ(text16(wide.name),
                  std::u16string(cases[i].name, cases[i].name + std::strlen(cases[i].name)));
        EXPECT_EQ(text16(wide.sdkVersion), u"VST 3.1.0");
        EXPECT_STREQ(wide.subCategories, cases[i].subCategories);
    }
    factory3.reset();
    EXPECT_EQ(factory->release(), 0u);
}

TEST(TarselVST3Factory, OneSharedFactoryWhileTheHostHoldsIt)
{
    Vst3::IPluginFactory* first = Tarsel::getVst3PluginFactory(&fillThree, &createFakePlugin);
    Vst3::IPluginFactory* second = Tarsel::getVst3PluginFactory(&fillTwelve, &createFakePlugin);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->countClasses(), 3) << "nothing registered again";
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);

    // Once released, the next call makes a new one; at most ten classes.
    Vst3::IPluginFactory* fresh = Tarsel::getVst3PluginFactory(&fillTwelve, &createFakePlugin);
    EXPECT_EQ(fresh->countClasses(), 10);
    EXPECT_EQ(fresh->release(), 0u);
}

TEST(TarselVST3Factory, CreatesTheComponentOfEachClass)
{
    Vst3::IPluginFactory* factory = Tarsel::getVst3PluginFactory(&fillThree, &createFakePlugin);
    Vst3::PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(1, &info), Vst3::kResultOk);
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(info.cid, Vst3::IComponent::iid.data(), &object), Vst3::kResultOk);
    auto* component = static_cast<Vst3::IComponent*>(object);
    auto* adapter = static_cast<Tarsel_VST3*>(component);
    EXPECT_EQ(adapter->getListIndex(), 1);
    EXPECT_STREQ(adapter->getEntry().name, "YUF Transmitter");
    ASSERT_NE(adapter->getPlugin(), nullptr);
    EXPECT_EQ(static_cast<FakePlugin*>(adapter->getPlugin())->code, kTransmitterCode);

    // The controller is the same object.
    auto controller = Vst3::queryInterfaceOf<Vst3::IEditController>(component);
    ASSERT_TRUE(controller);
    EXPECT_EQ(component->initialize(nullptr), Vst3::kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 4);
    controller.reset();
    component->terminate();
    EXPECT_EQ(component->release(), 0u);
    EXPECT_EQ(FakePlugin::alive, 0);

    char unknown[16] = "roNzQRLPWRPRxyz";
    object = &object;
    EXPECT_EQ(factory->createInstance(unknown, Vst3::IComponent::iid.data(), &object), Vst3::kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->release(), 0u);
}
