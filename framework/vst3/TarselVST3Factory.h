#pragma once
// The VST 3 factory of the module: one audio-module class per entry of the plug-in list (at
// most ten), each creating a Tarsel_VST3 for its entry. Class identifiers are "roNzQRLP",
// "WRPR" and the entry's four-character code, most significant byte first.

#include "framework/PluginList.h"
#include "framework/vst3/TarselVST3.h"
#include "platform/vst3/Vst3FactoryInterfaces.h"

namespace Tarsel
{

// Appends the module's entries to a list (fillPluginList).
using PluginListFiller = void (*)(PluginList* list);

// Classes a factory lists at most.
constexpr int32_t kMaxVst3Classes = 10;

// The process-wide factory: made and filled on the first call; later calls add a reference to
// the same one. The host's reference is the caller's. Null when it cannot be made. Any thread.
Vst3::IPluginFactory* getVst3PluginFactory(PluginListFiller fill, Tarsel_VST3::InstanceFactory create);

// The module's VST 3 initialisation; true.
bool initVST3Module();

void makeVst3ClassId(int32_t uniqueId, Vst3::TUID out);
// The class records of one list entry, texts zero-filled behind them.
void makeVst3ClassInfo(const PluginListEntry& entry, Vst3::PClassInfo2& info, Vst3::PClassInfoW& unicodeInfo);
void makeVst3FactoryInfo(Vst3::PFactoryInfo& info);

} // namespace Tarsel
