#pragma once
// The host's side of an AAX effect's GUI object, as a host shows a plug-in's view: created
// through the effect's GUI create procedure, initialised with the instance's controller, handed
// a window of the host's as a view container, woken on a timer, and given back its window.

#include "AaxHostInstance.h"

#include "platform/aax/AAXEffectGUI.h"

#include <cstdint>
#include <vector>

namespace host
{

class AaxHostEditor final : private AAX_IViewContainer
{
public:
    // Creates the GUI object and initialises it; isCreated is false when the effect registers no
    // GUI procedure or the procedure makes nothing.
    explicit AaxHostEditor(AaxHostInstance& instance);
    // Takes the window back, then releases the object.
    ~AaxHostEditor();
    AaxHostEditor(const AaxHostEditor&) = delete;
    AaxHostEditor& operator=(const AaxHostEditor&) = delete;

    bool isCreated() const { return gui != nullptr; }
    AAX_IEffectGUI* object() const { return gui; }

    // Hands the window over as a view container of that type (the native window by default).
    void attach(void* window, int32_t type = AAX_eViewContainer_Type_Window);
    // Takes the window back.
    void detach();
    AAX_Result timerWakeup();
    AAX_Result draw();
    // What GetViewSize answers into a point that starts at (-1, -1).
    AAX_Point viewSize() const;
    // Every size the object told the host, in order.
    const std::vector<AAX_Point>& getToldSizes() const { return told; }

private:
    int32_t GetType() override { return type; }
    void* GetPtr() override { return window; }
    AAX_Result SetViewSize(AAX_Point& size) override;

    AAX_IEffectGUI* gui = nullptr;
    void* window = nullptr;
    int32_t type = AAX_eViewContainer_Type_NULL;
    bool attached = false;
    std::vector<AAX_Point> told;
};

} // namespace host
