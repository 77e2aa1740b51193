#pragma once
// The module's side of AAX registration: the effect descriptions of the module's plug-in list
// (fillPluginList) with the create procedures they register, each of which makes the wrapper of
// its list entry over createTarselInstance.

#include "platform/aax/AAXDescriptions.h"

AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
