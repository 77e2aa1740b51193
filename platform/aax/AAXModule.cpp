/*
 * Implements the module entry points. Plug-in registration runs the effect description through the
 * host's collection. Component and class-factory requests are refused, the SDK version is
 * reported, startup and shutdown do nothing, and unloading is allowed only while no CACFUnknown
 * object is alive.
 */
#include "platform/aax/AAXModule.h"

ACFRESULT AAXRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** definition,
                            AAX_DescribeEffectsProc describe)
{
    // Cleared first, so every failure below leaves the caller with null.
    if (definition)
        *definition = nullptr;
    if (!host || !definition || !describe)
        return ACF_E_POINTER;
    void* collection = nullptr;
    const ACFRESULT found = host->QueryInterface(IID_IAAXCollection, &collection);
    // A query that succeeds but gives no collection is answered as no interface.
    if (found != ACF_OK || !collection)
        return found != ACF_OK ? found : ACF_E_NOINTERFACE;
    auto* effects = static_cast<AAX_ICollection*>(collection);
    const AAX_Result described = describe(effects);
    // The collection came with a reference of its own.
    effects->Release();
    // The collection is already released here, whatever describe answered.
    if (described != AAX_SUCCESS)
        return described;
    void* plugin = nullptr;
    // Registration still succeeds when the host offers no plug-in definition, and *definition then
    // stays null.
    if (host->QueryInterface(IID_IACFPluginDefinition, &plugin) == ACF_OK)
        *definition = static_cast<IACFPluginDefinition*>(plugin);
    return ACF_OK;
}

ACFRESULT AAXRegisterComponent(IACFUnknown*, uint32_t, IACFComponentDefinition** definition)
{
    if (!definition)
        return ACF_E_POINTER;
    *definition = nullptr;
    return ACF_E_NOTIMPL;
}

ACFRESULT AAXGetClassFactory(IACFUnknown*, const acfCLSID&, const acfIID&, void** factory)
{
    if (!factory)
        return ACF_E_POINTER;
    *factory = nullptr;
    return ACF_E_CLASSNOTREG;
}

ACFRESULT AAXCanUnloadNow(IACFUnknown*)
{
    return CACFUnknown::GetActiveObjectCount() == 0 ? ACF_OK : ACF_FALSE;
}

ACFRESULT AAXStartup(IACFUnknown*)
{
    return ACF_OK;
}

ACFRESULT AAXShutdown(IACFUnknown*)
{
    return ACF_OK;
}

ACFRESULT AAXGetSDKVersion(uint64_t* version)
{
    if (!version)
        return ACF_E_POINTER;
    *version = AAX_kSDKVersion;
    return ACF_OK;
}
