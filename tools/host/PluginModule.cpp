#include "PluginModule.h"

#include <dlfcn.h>

namespace host
{

PluginModule::~PluginModule()
{
    if (handle)
        dlclose(handle);
}

bool PluginModule::open(const std::string& modulePath, std::string* error)
{
    path = modulePath;
    // A bare file name would be searched on the library path; the user means this folder.
    const std::string loadPath = modulePath.find('/') == std::string::npos ? "./" + modulePath : modulePath;
    handle = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* message = dlerror();
        *error = "cannot load the module \"" + modulePath + "\": " + (message ? message : "unknown error");
        return false;
    }
    return true;
}

void* PluginModule::symbol(const char* name) const
{
    return handle ? dlsym(handle, name) : nullptr;
}

} // namespace host
