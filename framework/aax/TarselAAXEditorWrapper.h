#pragma once
// The GUI object an AAX host creates for an effect instance.

#include "platform/aax/AAXEffectGUI.h"

// A new GUI object, or null when there is none.
AAX_IEffectGUI* createTarselAAXEditor();
