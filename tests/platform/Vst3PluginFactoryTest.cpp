// The factory's class table and instance creation, including the reference balance of what it
// creates.

#include "platform/vst3/Vst3PluginFactory.h"
#include "platform/vst3/Vst3ProcessorInterfaces.h"
#include "platform/vst3/Vst3Text.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vst3;

namespace
{

// An instance that offers IComponent only and counts the live objects.
class CountedComponent final : public IComponent
{
public:
    // One counter shared by every test; it must be back at 0 after each test to show that nothing
    // leaked.
    static inline int alive = 0;
    CountedComponent() { ++alive; }
    ~CountedComponent() { --alive; }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        // A successful query adds a reference that the caller must release. A failed one sets the
        // output to null.
        if (FUnknown::iid.matches(iid) || IComponent::iid.matches(iid))
        {
            addRef();
            *obj = static_cast<IComponent*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return ++references; }
    uint32_t release() override
    {
        // The object deletes itself when the last reference goes; the answer is the count left.
        const uint32_t left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    tresult getControllerClassId(TUID) override { return kNotImplemented; }
    tresult setIoMode(IoMode) override { return kNotImplemented; }
    int32_t getBusCount(MediaType, BusDirection) override { return 0; }
    tresult getBusInfo(MediaType, BusDirection, int32_t, BusInfo&) override { return kInvalidArgument; }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(MediaType, BusDirection, int32_t, TBool) override { return kInvalidArgument; }
    tresult setActive(TBool) override { return kResultOk; }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }

private:
    // The creator holds the first reference.
    uint32_t references = 1;
};

FUnknown* createCounted(void*)
{
    // The argument is ignored; the new object holds one reference.
    return new CountedComponent;
}

PClassInfo2 classInfo(const char* id16, const char* name)
{
    PClassInfo2 info{};
    // The class id is copied as 16 raw bytes, so id16 needs at least 16 bytes; the 16-character
    // literals used here qualify.
    std::memcpy(info.cid, id16, 16);
    info.cardinality = kManyInstances;
    copyText8(info.category, PClassInfo::kCategorySize, kVstAudioEffectClass);
    copyText8(info.name, PClassInfo::kNameSize, name);
    return info;
}

PluginFactory* makeFactory()
{
    PFactoryInfo info{};
    copyText8(info.vendor, PFactoryInfo::kNameSize, "Vendor");
    info.flags = kUnicode;
    // The factory starts with one reference, which each test releases at its end.
    auto* factory = new PluginFactory(info);
    PClassInfoW unicode{};
    // The Unicode class info stays zeroed; only the 8-bit record is checked here.
    factory->registerClass(classInfo("0123456789ABCDEF", "First"), unicode, &createCounted, nullptr);
    return factory;
}

} // namespace

TEST(Vst3PluginFactory, CreatesByClassIdentifierAndBalancesReferences)
{
    PluginFactory* factory = makeFactory();
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance("0123456789ABCDEF", IComponent::iid.data(), &object), kResultOk);
    ASSERT_NE(object, nullptr);
    // Only one object is alive, and the single release below frees it. So the reference taken at
    // creation is already dropped when createInstance returns, leaving the one added by the
    // interface query.
    EXPECT_EQ(CountedComponent::alive, 1);
    // The interface answered holds the only reference.
    EXPECT_EQ(static_cast<IComponent*>(object)->release(), 0u);
    EXPECT_EQ(CountedComponent::alive, 0);

    struct Case
    {
        const char* cid;
        const char* iid;
        tresult expected;
    };
    // The cases are: a class id with a different last byte, a known class asked for an interface
    // it does not offer, and a null class id.
    const Case refused[] = {
        {"0123456789ABCDEx", IComponent::iid.data(), kNoInterface},
        {"0123456789ABCDEF", IAudioProcessor::iid.data(), kNoInterface},
        {nullptr, IComponent::iid.data(), kInvalidArgument},
    };
    for (const Case& c : refused)
    {
        // The non-null preset proves that each refusal clears the output.
        object = &object;
        EXPECT_EQ(factory->createInstance(c.cid, c.iid, &object), c.expected);
        EXPECT_EQ(object, nullptr);
        // A refusal after creation must still free the object.
        EXPECT_EQ(CountedComponent::alive, 0);
    }
    // Drops the factory's last reference.
    EXPECT_EQ(factory->release(), 0u);
}

TEST(Vst3PluginFactory, ClassTableAnswersInRangeAndRefusesDuplicates)
{
    PluginFactory* factory = makeFactory();
    PClassInfoW unicode{};
    EXPECT_FALSE(
        factory->registerClass(classInfo("0123456789ABCDEF", "Again"), unicode, &createCounted, nullptr));
    EXPECT_EQ(factory->countClasses(), 1);
    PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_STREQ(info.name, "First");
    // The category comes from kVstAudioEffectClass.
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_EQ(factory->getClassInfo(1, &info), kInvalidArgument);
    PClassInfo2 info2;
    // Indexes past the end and below zero are both refused.
    EXPECT_EQ(factory->getClassInfo2(-1, &info2), kInvalidArgument);
    PFactoryInfo factoryInfo;
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Vendor");
    EXPECT_EQ(factoryInfo.flags, kUnicode);

    void* asked = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid.data(), &asked), kResultOk);
    // Asking for IPluginFactory2 answers the IPluginFactory3 pointer and adds a reference, so two
    // releases are needed: 1, then 0.
    EXPECT_EQ(asked, static_cast<IPluginFactory3*>(factory));
    EXPECT_EQ(factory->release(), 1u);
    EXPECT_EQ(factory->release(), 0u);
}
