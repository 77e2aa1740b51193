// The component's side of the editor views: making them and keeping track of them.

#include "framework/PluginEditor.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "framework/vst3/TarselVST3EditorView.h"

#include <algorithm>
#include <cstring>

Vst3::IPlugView* Tarsel_VST3::createView(Vst3::FIDString name)
{
    if (!name || std::strcmp(name, Vst3::kEditorViewType) != 0 || !plugin || !plugin->getEditor())
        return nullptr;
    CRectangle* editorRect = nullptr;
    Vst3::ViewRect rect{0, 0, 0, 0};
    if (plugin->getEditor()->getRect(&editorRect) && editorRect)
    {
        rect.right = int32_t(editorRect->right);
        rect.bottom = int32_t(editorRect->bottom);
    }
    auto* view = new Tarsel_VST3_EditorView(this, rect);
    editorViews.push_back(view);
    return view;
}

void Tarsel_VST3::forgetView(Tarsel_VST3_EditorView* view)
{
    const auto found = std::find(editorViews.begin(), editorViews.end(), view);
    if (found != editorViews.end())
        editorViews.erase(found);
}

bool Tarsel_VST3::hasAttachedView() const
{
    return std::any_of(editorViews.begin(), editorViews.end(),
                       [](const Tarsel_VST3_EditorView* view) { return view->isAttached(); });
}
