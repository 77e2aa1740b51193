// The module's AAX entry points. Each hands its arguments to the module function of its role
// (registration asks for the effect descriptions of the module's plug-in list); nothing that
// escapes reaches the host: an exception answers ACF_E_UNEXPECTED.

#include "framework/ModuleExport.h"
#include "framework/aax/TarselAAXModule.h"
#include "platform/aax/AAXModule.h"

namespace
{

template <typename Call> ACFRESULT guarded(Call call)
{
    try
    {
        return call();
    }
    catch (...)
    {
        return ACF_E_UNEXPECTED;
    }
}

} // namespace

extern "C"
{
    YUF_EXPORT ACFRESULT ACFRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** definition)
    {
        return guarded([&] { return AAXRegisterPlugin(host, definition, &GetEffectDescriptions); });
    }

    YUF_EXPORT ACFRESULT ACFRegisterComponent(IACFUnknown* host, uint32_t index,
                                              IACFComponentDefinition** definition)
    {
        return guarded([&] { return AAXRegisterComponent(host, index, definition); });
    }

    YUF_EXPORT ACFRESULT ACFGetClassFactory(IACFUnknown* host, const acfCLSID& clsid, const acfIID& iid,
                                            void** factory)
    {
        return guarded([&] { return AAXGetClassFactory(host, clsid, iid, factory); });
    }

    YUF_EXPORT ACFRESULT ACFCanUnloadNow(IACFUnknown* host)
    {
        return guarded([&] { return AAXCanUnloadNow(host); });
    }

    YUF_EXPORT ACFRESULT ACFStartup(IACFUnknown* host)
    {
        return guarded([&] { return AAXStartup(host); });
    }

    YUF_EXPORT ACFRESULT ACFShutdown(IACFUnknown* host)
    {
        return guarded([&] { return AAXShutdown(host); });
    }

    YUF_EXPORT ACFRESULT ACFGetSDKVersion(uint64_t* version)
    {
        return guarded([&] { return AAXGetSDKVersion(version); });
    }
}
