/*
 * Tests the module entry points. AAXRegisterPlugin gets the collection interface from the host's
 * unknown, passes it to a describe callback and then gets the plug-in definition, leaving that
 * reference with the caller. The tests also cover the failure paths. Host is a fake that
 * implements both interfaces, counts references and can withhold either interface through a flag.
 * AAXCanUnloadNow is checked against the lifetime of an effect-parameters object, and the
 * remaining entry points against their fixed results.
 */
#include "platform/aax/AAXModule.h"
#include "platform/aax/AAXEffectParameters.h"

#include <gtest/gtest.h>

namespace
{

// A host object that may offer a collection and a plug-in definition.
struct Host : AAX_ICollection, IACFPluginDefinition
{
    // The output is nulled first, and a reference is added only when an offered interface matches,
    // so a refused query leaves the count unchanged.
    ACFRESULT QueryInterface(const acfIID& iid, void** out) override
    {
        *out = nullptr;
        if (iid == IID_IAAXCollection && offersCollection)
            *out = static_cast<AAX_ICollection*>(this);
        else if (iid == IID_IACFPluginDefinition && offersDefinition)
            *out = static_cast<IACFPluginDefinition*>(this);
        else
            return ACF_E_NOINTERFACE;
        ++references;
        return ACF_OK;
    }
    // AddRef and Release only count and never delete, since the Host lives on the test's stack.
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }
    // The collection methods are stubs; registration here only needs the interface to be found and
    // passed on.
    AAX_IEffectDescriptor* NewDescriptor() override { return nullptr; }
    AAX_Result AddEffect(const char*, AAX_IEffectDescriptor*) override { return AAX_SUCCESS; }
    AAX_Result SetManufacturerName(const char*) override { return AAX_SUCCESS; }
    AAX_Result AddPackageName(const char*) override { return AAX_SUCCESS; }
    AAX_Result SetPackageVersion(uint32_t) override { return AAX_SUCCESS; }

    // Host has two interface bases, so the cast through AAX_ICollection picks the one pointer
    // handed to registration as the host's unknown.
    IACFUnknown* unknown() { return static_cast<AAX_ICollection*>(this); }

    bool offersCollection = true;
    bool offersDefinition = true;
    // Starts at 1 for the test's own hold on the object, so every check below counts references
    // beyond that.
    int32_t references = 1;
};

// describe reports through these globals, and each test sets describedResult before registering.
AAX_Result describedResult = AAX_SUCCESS;
AAX_ICollection* describedCollection = nullptr;

AAX_Result describe(AAX_ICollection* collection)
{
    describedCollection = collection;
    return describedResult;
}

TEST(AAXModule, RegistrationDescribesIntoTheHostsCollection)
{
    Host host;
    describedResult = AAX_SUCCESS;
    IACFPluginDefinition* definition = nullptr;
    // Registration must pass the host's collection to describe and return the host's definition.
    EXPECT_EQ(AAXRegisterPlugin(host.unknown(), &definition, &describe), ACF_OK);
    EXPECT_EQ(describedCollection, static_cast<AAX_ICollection*>(&host));
    EXPECT_EQ(definition, static_cast<IACFPluginDefinition*>(&host));
    // Start 1, plus one for the collection query and one for the definition query, gives 3; ending
    // at 2 means the collection reference was released and the definition reference was kept.
    EXPECT_EQ(host.references, 2); // the definition's reference is the caller's

    host.offersDefinition = false;
    // A host without a definition still registers successfully, gives back null and takes no extra
    // reference.
    EXPECT_EQ(AAXRegisterPlugin(host.unknown(), &definition, &describe), ACF_OK);
    EXPECT_EQ(definition, nullptr);
    EXPECT_EQ(host.references, 2);
}

TEST(AAXModule, RegistrationFailures)
{
    Host host;
    // Pre-filled with a non-null pointer to prove that a failed registration clears it.
    IACFPluginDefinition* definition = reinterpret_cast<IACFPluginDefinition*>(&host);
    describedResult = AAX_ERROR_NULL_OBJECT;
    // The describe callback's error becomes the result, and the count returns to 1, so no
    // reference is left behind.
    EXPECT_EQ(AAXRegisterPlugin(host.unknown(), &definition, &describe), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(definition, nullptr);
    EXPECT_EQ(host.references, 1);
    host.offersCollection = false;
    // Without a collection there is nothing to describe into, so the query's error is returned.
    EXPECT_EQ(AAXRegisterPlugin(host.unknown(), &definition, &describe), ACF_E_NOINTERFACE);
    EXPECT_EQ(AAXRegisterPlugin(nullptr, &definition, &describe), ACF_E_POINTER);
    EXPECT_EQ(AAXRegisterPlugin(host.unknown(), nullptr, &describe), ACF_E_POINTER);
}

TEST(AAXModule, UnloadOnlyWithoutLiveObjects)
{
    // ASSERT because the next checks only make sense if no object is live at the start.
    ASSERT_EQ(AAXCanUnloadNow(nullptr), ACF_OK);
    // Constructing the object alone makes the module report that it cannot unload.
    auto* object = new AAX_CEffectParameters();
    EXPECT_EQ(AAXCanUnloadNow(nullptr), ACF_FALSE);
    object->AddRef();
    // AddRef raises the count to 2, so the first Release returns 1 and the second returns 0; the
    // final check shows that the object then no longer counts as live.
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(AAXCanUnloadNow(nullptr), ACF_OK);
}

TEST(AAXModule, TheOtherModuleFunctions)
{
    uint64_t version = 0;
    EXPECT_EQ(AAXGetSDKVersion(&version), ACF_OK);
    EXPECT_EQ(version, AAX_kSDKVersion);
    EXPECT_EQ(AAXGetSDKVersion(nullptr), ACF_E_POINTER);
    // Pre-filled with a non-null value to show that the unsupported call clears the output.
    void* factory = &version;
    EXPECT_EQ(AAXGetClassFactory(nullptr, IID_IACFUnknown, IID_IACFUnknown, &factory), ACF_E_CLASSNOTREG);
    EXPECT_EQ(factory, nullptr);
    IACFComponentDefinition* component = reinterpret_cast<IACFComponentDefinition*>(&version);
    // Component registration is not implemented and still sets the output to null.
    EXPECT_EQ(AAXRegisterComponent(nullptr, 0, &component), ACF_E_NOTIMPL);
    EXPECT_EQ(component, nullptr);
    // Startup and shutdown both accept a null argument.
    EXPECT_EQ(AAXStartup(nullptr), ACF_OK);
    EXPECT_EQ(AAXShutdown(nullptr), ACF_OK);
}

} // namespace
