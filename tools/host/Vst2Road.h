#pragma once
// The VST 2 road of the test host (see Vst2Road.cpp).

#include "HostedPlugin.h"
#include "Vst2Instance.h"

#include "platform/vst2/Vst2Effect.h"
#include "platform/vst2/Vst2Opcodes.h"

#include <memory>
#include <string>
#include <vector>

namespace host
{

struct Vst2ShellMember
{
    int32_t uniqueId;
    std::string name;
};

// The members a scanning host finds: a shell's list through effShellGetNextPlugin, or the one
// effect of a module that is no shell.
std::vector<Vst2ShellMember> scanVst2Shell(Vst2::EntryPoint entry, const Vst2HostIdentity& identity,
                                           std::string* error);

// The editor through the dispatcher's editor requests, as a Linux VST 2 host shows it: the X11
// window id in effEditOpen's pointer, and effEditIdle on every turn of its user-interface loop.
class Vst2Editor : public IHostedEditor
{
public:
    Vst2Editor(Vst2::Effect* effect, Tarsel::IPluginEditor* object) : effect(effect), object(object) {}
    ~Vst2Editor() override { close(); }

    bool getSize(int* width, int* height) override;
    bool open(void* parent, std::string* error) override;
    void idle() override { dispatch(Vst2::effEditIdle); }
    void close() override;
    Tarsel::IPluginEditor* editorObject() override { return object; }

private:
    intptr_t dispatch(int32_t opcode, void* ptr = nullptr);

    Vst2::Effect* effect;
    Tarsel::IPluginEditor* object;
    bool opened = false;
};

// Null with a message when the module does not export VSTPluginMain.
std::unique_ptr<IPluginRoad> openVst2Road(const PluginModule& module, std::string* error,
                                          const Vst2HostIdentity& identity = {});

} // namespace host
