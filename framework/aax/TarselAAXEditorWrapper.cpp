#include "framework/aax/TarselAAXEditorWrapper.h"

// Until the editor can open in an AAX host's window, an instance has no GUI object and the
// host shows its generic parameter view.
AAX_IEffectGUI* createTarselAAXEditor()
{
    return nullptr;
}
