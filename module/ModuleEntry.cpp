// The module's entry routine: runs when the loader maps the module, before any export is called.
// It only keeps the module's handle and path; no thread, timer or plug-in exists after it.

#include "framework/ModuleInstance.h"

#include <dlfcn.h>

namespace
{

__attribute__((constructor)) void moduleLoaded()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&moduleLoaded), &info) != 0)
        Tarsel::setModuleInstance(info.dli_fbase, info.dli_fname);
}

} // namespace
