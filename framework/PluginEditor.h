#pragma once
// What the framework and its host adapters need of a plug-in's editor object. The GUI
// library's editor base (Vesk::CVeskaneEditor) implements it, so the framework never depends
// on the GUI. All operations run on the host's user-interface thread.

#include "framework/EditorRecords.h"

namespace Tarsel
{

class IPluginEditor
{
public:
    virtual ~IPluginEditor() = default;

    // Points *rect at the editor's size in window pixels; the record stays the editor's.
    virtual bool getRect(CRectangle** rect) = 0;
    // Creates the editor's window inside the parent window and joins the idle list.
    virtual bool open(void* parentWindow) = 0;
    // Leaves the idle list and closes the window; the object stays for a later open.
    virtual void close() = 0;
    // Draws what changed; called by the idle list on every tick while the editor is open.
    virtual void idle() = 0;
    // True when a view used the key or the wheel step.
    virtual bool onKeyDown(KeyStroke& key) = 0;
    virtual bool onKeyUp(KeyStroke& key) = 0;
    virtual bool onWheel(float distance) = 0;
    virtual bool isOpen() = 0;
};

} // namespace Tarsel
