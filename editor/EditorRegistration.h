#pragma once
// Hands the plug-ins the makers of the editors of this layer. Call before plug-ins are created
// (the module does so whenever it creates one); calling again changes nothing.

void registerPluginEditors();
