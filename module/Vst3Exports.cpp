// The module's VST 3 entry points: the factory over the module's plug-in list, and the load and
// unload hooks Linux hosts call around it.

#include "framework/ModuleExport.h"
#include "framework/PluginFactory.h"
#include "framework/vst3/TarselVST3Factory.h"

extern "C"
{
    // The shared factory; the host's reference is the caller's.
    YUF_EXPORT Vst3::IPluginFactory* GetPluginFactory()
    {
        return Tarsel::getVst3PluginFactory(&fillPluginList, &createTarselInstance);
    }

    // Called once after the host loaded the module, before GetPluginFactory.
    YUF_EXPORT bool ModuleEntry(void*)
    {
        return Tarsel::initVST3Module();
    }

    // Called before the host unloads the module; instances are gone by then.
    YUF_EXPORT bool ModuleExit()
    {
        return true;
    }
}
