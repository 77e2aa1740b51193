#pragma once
// The AAX GUI object of one effect instance. When the host hands over its window (a view
// container of the native-window kind, an X11 window id here) the plug-in's editor object opens
// in it; the host is told the editor's size on the first timer wake-up after each opening, and
// the editor closes when the host takes its window back. The editor draws in its own window, so
// the host's draw requests do nothing. Timer wake-ups also run the module's user-interface
// timers, which idle the editor and pump its window events.
//
// Every operation comes from the host's user-interface thread.

#include "platform/aax/AAXEffectGUI.h"

namespace Tarsel
{
class IPluginEditor;
class TarselOS;
} // namespace Tarsel

class Tarsel_AAX_Editor_Wrapper : public AAX_CEffectGUI
{
public:
    Tarsel_AAX_Editor_Wrapper() = default;
    // Closes an editor still open.
    ~Tarsel_AAX_Editor_Wrapper() override;

    // The base's, then the plug-in of the instance's effect-parameters object.
    AAX_Result Initialize(AAX_IController* controller) override;
    // The open editor's size (vertical the height, horizontal the width); the point stays as it
    // was without an open editor.
    AAX_Result GetViewSize(AAX_Point* size) const override;
    AAX_Result Draw(AAX_Rect* area) override;
    AAX_Result TimerWakeup() override;

    // Opens the plug-in's editor object in the parent window, when there is one.
    virtual void openEditor(void* parentWindow);

    Tarsel::TarselOS* getPlugin() const { return plugin; }
    // The editor open in the host's window; null otherwise.
    Tarsel::IPluginEditor* getOpenEditor() const { return editor; }

protected:
    void CreateViewContents() override {}
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

private:
    void closeEditor();

    Tarsel::TarselOS* plugin = nullptr;
    Tarsel::IPluginEditor* editor = nullptr;
    bool sizePending = true;
};

// A new GUI object, or null when there is none.
AAX_IEffectGUI* createTarselAAXEditor();
