// The module's VST 2 entry points: one behaviour under the three names hosts look for.

#include "framework/ModuleExport.h"
#include "framework/PluginFactory.h"
#include "framework/vst2/TarselVST.h"

namespace
{

Vst2::Effect* openVst2Effect(Vst2::HostCallback host)
{
    try
    {
        Tarsel::PluginList plugins;
        fillPluginList(&plugins);
        return createTarselVSTEffect(host, plugins, &createTarselInstance);
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace

extern "C"
{
    YUF_EXPORT Vst2::Effect* VSTPluginMain(Vst2::HostCallback host)
    {
        return openVst2Effect(host);
    }

    // The Windows 1.x name, still looked up by some hosts.
    YUF_EXPORT Vst2::Effect* MAIN(Vst2::HostCallback host)
    {
        return openVst2Effect(host);
    }

    // The legacy name "main": C++ reserves it for the program's entry, so the symbol takes it
    // from an assembler label.
    YUF_EXPORT Vst2::Effect* legacyVst2Main(Vst2::HostCallback host) __asm__("main");
    Vst2::Effect* legacyVst2Main(Vst2::HostCallback host)
    {
        return openVst2Effect(host);
    }
}
