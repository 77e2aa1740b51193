#include "AaxHostEditor.h"

namespace host
{

AaxHostEditor::AaxHostEditor(AaxHostInstance& instance)
{
    const auto& procedures = instance.getDescription().procedures;
    const auto found = procedures.find(kAAX_ProcPtrID_Create_EffectGUI);
    if (found == procedures.end() || !found->second)
        return;
    gui = reinterpret_cast<AAX_CreateEffectGUIProc>(found->second)();
    if (gui)
        gui->Initialize(instance.controller());
}

AaxHostEditor::~AaxHostEditor()
{
    if (!gui)
        return;
    detach();
    gui->Release();
}

void AaxHostEditor::attach(void* newWindow, int32_t newType)
{
    if (!gui)
        return;
    window = newWindow;
    type = newType;
    attached = true;
    gui->SetViewContainer(this);
}

void AaxHostEditor::detach()
{
    if (!gui || !attached)
        return;
    attached = false;
    gui->SetViewContainer(nullptr);
    window = nullptr;
    type = AAX_eViewContainer_Type_NULL;
}

AAX_Result AaxHostEditor::timerWakeup()
{
    return gui ? gui->TimerWakeup() : AAX_SUCCESS;
}

AAX_Result AaxHostEditor::draw()
{
    AAX_Rect area{0.0f, 0.0f, 100.0f, 100.0f};
    return gui ? gui->Draw(&area) : AAX_SUCCESS;
}

AAX_Point AaxHostEditor::viewSize() const
{
    AAX_Point size{-1.0f, -1.0f};
    if (gui)
        gui->GetViewSize(&size);
    return size;
}

AAX_Result AaxHostEditor::SetViewSize(AAX_Point& size)
{
    told.push_back(size);
    return AAX_SUCCESS;
}

} // namespace host
