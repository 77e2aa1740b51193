#pragma once
// The one place where plug-ins are created, and the module's list of them. The module that links
// the plug-ins defines these; every host adapter creates its instances through them.

#include "framework/ModuleExport.h"
#include "framework/PluginList.h"
#include "framework/TarselOS.h"

#include <cstdint>

// Appends the module's entries, in order, to a list the caller constructed.
void fillPluginList(Tarsel::PluginList* list);

extern "C"
{
    // Sets the effect's code into the program and bank file formats, then creates the plug-in
    // for the code with the host (the effect for any code that names no companion). The caller
    // owns the result and deletes it through its virtual destructor. Never null.
    YUF_EXPORT Tarsel::TarselOS* createTarselInstance(Tarsel::TarselCallback* host, int32_t uniqueId);

    // The module's list, refilled on every call (entries of an earlier call are freed). Not for
    // two threads at once.
    YUF_EXPORT Tarsel::PluginList* getTarselPluginListPTR();
}
