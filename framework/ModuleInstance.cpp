#include "framework/ModuleInstance.h"

#include <string>

namespace Tarsel
{

namespace
{

void* gModuleInstance = nullptr;

std::string& modulePath()
{
    static std::string path;
    return path;
}

} // namespace

void setModuleInstance(void* handle, const char* path)
{
    gModuleInstance = handle;
    modulePath() = path ? path : "";
}

void* getModuleInstance()
{
    return gModuleInstance;
}

const char* getModuleFilePath()
{
    return modulePath().c_str();
}

} // namespace Tarsel
