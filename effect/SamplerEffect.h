#pragma once
// The small editor interface that in-house hosts reach through getSamplerInterface.

#include "framework/EditorRecords.h"
#include "framework/ModuleExport.h"

namespace Tarsel
{
class TarselOS;
}

class ISamplerEffect
{
public:
    // Copies the editor's rectangle into out; out stays unchanged without an editor.
    virtual void getEditorRect(CRectangle* out) = 0;
    // Opens the editor in the parent window; nothing for a null parent or without an editor.
    virtual void openEditor(void* parentWindow) = 0;
    virtual void closeEditor() = 0;

protected:
    ~ISamplerEffect() = default;
};

// The plug-in seen as ISamplerEffect; null for plug-ins that are not the ducking effect.
// Exported for in-house hosts.
extern "C" YUF_EXPORT ISamplerEffect* getSamplerInterface(Tarsel::TarselOS* plugin);
