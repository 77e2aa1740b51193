#include "editor/EditorRegistration.h"

#include "editor/KeyrelayEditor.h"
#include "editor/TransmitterEditor.h"
#include "effect/CompanionEditorLink.h"

namespace
{
CompanionEditorParts<ITransmitterEditorLink> makeTransmitterEditor(CYUF_Transmitter* plugin)
{
    auto* editor = new CTransmitterEditor(plugin);
    return {editor, editor};
}

CompanionEditorParts<IKeyrelayEditorLink> makeKeyrelayEditor(CYUF_Keyrelay* plugin)
{
    auto* editor = new CKeyrelayEditor(plugin);
    return {editor, editor};
}
} // namespace

void registerPluginEditors()
{
    setCompanionEditorMakers(&makeTransmitterEditor, &makeKeyrelayEditor);
}
