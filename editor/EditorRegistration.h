#pragma once
// Hands the plug-ins the makers of their editors (the effect's and the companions'), and the
// effect editor's memory switch the maker of its preset file dialogs. Call before plug-ins are
// created (the module does so whenever it creates one); calling again changes nothing.

void registerPluginEditors();
