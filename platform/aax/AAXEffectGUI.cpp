/*
 * Base for an instance's GUI object. It keeps the controller given to Initialize and the container
 * given to SetViewContainer, and calls the derived class's create and delete hooks around them;
 * the accessors answer null, or the NULL type, while nothing is held.
 */
#include "platform/aax/AAXEffectGUI.h"

ACFRESULT AAX_CEffectGUI::QueryInterface(const acfIID& iid, void** out)
{
    return ACFAnswerInterface(iid, out, IID_IAAXEffectGUI, static_cast<AAX_IEffectGUI*>(this));
}

AAX_Result AAX_CEffectGUI::Initialize(AAX_IController* controller)
{
    if (!controller)
        return AAX_ERROR_NULL_OBJECT;
    controller_ = controller;
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* container)
{
    // The old container's delete hook runs while container_ still points at it, so a derived class
    // can tear its view down there.
    if (container_)
        DeleteViewContainer();
    container_ = container;
    if (container_)
        CreateViewContainer();
    return AAX_SUCCESS;
}

AAX_IEffectParameters* AAX_CEffectGUI::GetEffectParameters() const
{
    return controller_ ? controller_->GetEffectParameters() : nullptr;
}

int32_t AAX_CEffectGUI::GetViewContainerType() const
{
    return container_ ? container_->GetType() : int32_t(AAX_eViewContainer_Type_NULL);
}

void* AAX_CEffectGUI::GetViewContainerPtr() const
{
    return container_ ? container_->GetPtr() : nullptr;
}
