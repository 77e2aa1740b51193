#include "framework/aax/TarselAAXEditorWrapper.h"

#include "framework/PluginEditor.h"
#include "framework/TarselOS.h"
#include "framework/aax/TarselAAXWrapper.h"
#include "platform/os/UiTimers.h"

#include <new>

Tarsel_AAX_Editor_Wrapper::~Tarsel_AAX_Editor_Wrapper()
{
    closeEditor();
}

AAX_Result Tarsel_AAX_Editor_Wrapper::Initialize(AAX_IController* controller)
{
    const AAX_Result result = AAX_CEffectGUI::Initialize(controller);
    if (auto* wrapper = dynamic_cast<Tarsel_AAX_Wrapper*>(GetEffectParameters()))
        plugin = wrapper->getPlugin();
    return result;
}

void Tarsel_AAX_Editor_Wrapper::CreateViewContainer()
{
    sizePending = true;
    if (GetViewContainerType() == AAX_eViewContainer_Type_Window)
        openEditor(GetViewContainerPtr());
}

void Tarsel_AAX_Editor_Wrapper::openEditor(void* parentWindow)
{
    if (!plugin || !parentWindow)
        return;
    Tarsel::IPluginEditor* object = plugin->getEditor();
    if (!object)
        return;
    editor = object;
    editor->open(parentWindow);
}

void Tarsel_AAX_Editor_Wrapper::closeEditor()
{
    Tarsel::IPluginEditor* open = editor;
    editor = nullptr;
    if (open)
        open->close();
}

void Tarsel_AAX_Editor_Wrapper::DeleteViewContainer()
{
    closeEditor();
    sizePending = true;
}

AAX_Result Tarsel_AAX_Editor_Wrapper::GetViewSize(AAX_Point* size) const
{
    CRectangle* rect = nullptr;
    if (size && editor && editor->getRect(&rect) && rect)
    {
        size->vert = float(rect->bottom - rect->top);
        size->horz = float(rect->right - rect->left);
    }
    return AAX_SUCCESS;
}

AAX_Result Tarsel_AAX_Editor_Wrapper::Draw(AAX_Rect*)
{
    return AAX_SUCCESS;
}

AAX_Result Tarsel_AAX_Editor_Wrapper::TimerWakeup()
{
    // The size goes to the host once per opening, and only while it has a window to size.
    AAX_IViewContainer* container = GetViewContainer();
    if (sizePending && container && editor)
    {
        sizePending = false;
        AAX_Point size{0.0f, 0.0f};
        GetViewSize(&size);
        container->SetViewSize(size);
    }
    Os::pumpUiTimers();
    return AAX_SUCCESS;
}

AAX_IEffectGUI* createTarselAAXEditor()
{
    try
    {
        return new Tarsel_AAX_Editor_Wrapper;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
