#pragma once
// The loaded module: dlopen'ed once per session, shared by every track (so that the plug-ins'
// in-process channels reach each other, as in a host), closed when the session ends.

#include <string>

namespace host
{

class PluginModule
{
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // False with the loader's message.
    bool open(const std::string& path, std::string* error);
    // The exported symbol, or null.
    void* symbol(const char* name) const;
    const std::string& getPath() const { return path; }
    // The loader's handle, which VST 3 modules take in ModuleEntry.
    void* getHandle() const { return handle; }

private:
    void* handle = nullptr;
    std::string path;
};

} // namespace host
