#pragma once
// The GUI object of one effect instance: the host initialises it with the instance's
// controller, hands it a view container (a window of its own) and takes the container back,
// asks for the view's size, asks it to draw and wakes it on a timer. AAX_CEffectGUI is the
// base that module GUI objects derive from.

#include "platform/aax/AAXHostServices.h"
#include "platform/aax/AAXTypes.h"
#include "platform/aax/ACFUnknown.h"

#include <cstdint>

class AAX_IEffectParameters;

struct AAX_Point
{
    float vert;
    float horz;
};

struct AAX_Rect
{
    float top;
    float left;
    float width;
    float height;
};

enum AAX_EViewContainer_Type : int32_t
{
    AAX_eViewContainer_Type_NULL = 0,
    // The host's native window (an X11 window id here).
    AAX_eViewContainer_Type_Window = 3,
};

class AAX_IViewContainer
{
public:
    virtual int32_t GetType() = 0;
    virtual void* GetPtr() = 0;
    // The module tells the host the size its view needs.
    virtual AAX_Result SetViewSize(AAX_Point& size) = 0;

protected:
    ~AAX_IViewContainer() = default;
};

class AAX_IEffectGUI : public IACFUnknown
{
public:
    virtual AAX_Result Initialize(AAX_IController* controller) = 0;
    // A container hands the host's window over; null takes it back.
    virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
    virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
    virtual AAX_Result Draw(AAX_Rect* area) = 0;
    virtual AAX_Result TimerWakeup() = 0;

protected:
    ~AAX_IEffectGUI() = default;
};

class AAX_CEffectGUI : public AAX_IEffectGUI, public CACFUnknown
{
public:
    ACFRESULT QueryInterface(const acfIID& iid, void** out) override;
    uint32_t AddRef() override { return InternalAddRef(); }
    uint32_t Release() override { return InternalRelease(); }

    // Keeps the controller, then CreateViewContents.
    AAX_Result Initialize(AAX_IController* controller) override;
    // DeleteViewContainer for the container held, then CreateViewContainer for a new one.
    AAX_Result SetViewContainer(AAX_IViewContainer* container) override;
    AAX_Result GetViewSize(AAX_Point*) const override { return AAX_SUCCESS; }
    AAX_Result Draw(AAX_Rect*) override { return AAX_SUCCESS; }
    AAX_Result TimerWakeup() override { return AAX_SUCCESS; }

protected:
    virtual void CreateViewContents() {}
    virtual void CreateViewContainer() {}
    virtual void DeleteViewContainer() {}

    // The instance's effect-parameters object, as the controller gives it; null before Initialize.
    AAX_IEffectParameters* GetEffectParameters() const;
    AAX_IViewContainer* GetViewContainer() const { return container_; }
    // AAX_eViewContainer_Type_NULL without a container.
    int32_t GetViewContainerType() const;
    void* GetViewContainerPtr() const;

private:
    AAX_IController* controller_ = nullptr;
    AAX_IViewContainer* container_ = nullptr;
};
