/*
 * Installs the effect editor and gives the plug-in side three makers: two for the companion
 * editors and one for the preset file dialogs. Each maker builds its object on the heap when
 * called.
 */
#include "editor/EditorRegistration.h"

#include "editor/KeyrelayEditor.h"
#include "editor/PresetFileActions.h"
#include "editor/PresetIOHandler.h"
#include "editor/TransmitterEditor.h"
#include "editor/YUF_GQO_Editor.h"
#include "effect/CompanionEditorLink.h"

namespace
{
CompanionEditorParts<ITransmitterEditorLink> makeTransmitterEditor(CYUF_Transmitter* plugin)
{
    auto* editor = new CTransmitterEditor(plugin);
    // The one editor object fills both parts of the pair.
    return {editor, editor};
}

CompanionEditorParts<IKeyrelayEditorLink> makeKeyrelayEditor(CYUF_Keyrelay* plugin)
{
    auto* editor = new CKeyrelayEditor(plugin);
    return {editor, editor};
}
IPresetFileActions* makePresetFileDialogs(Vesk::CFrame* frame, CYUF_GQO* effect)
{
    auto* handler = new CPresetIOHandler(frame);
    // The handler is tied to the effect before it is handed back.
    handler->setEffect(effect);
    return handler;
}
} // namespace

void registerPluginEditors()
{
    installYUF_GQO_Editor();
    setCompanionEditorMakers(&makeTransmitterEditor, &makeKeyrelayEditor);
    setPresetFileActionsMaker(&makePresetFileDialogs);
}
