#pragma once
// An option menu that is never shown as a view of its own: it serves as a submenu of another
// option menu, and a choice among its entries writes the entry's index (separators not counted)
// into a target parameter the program watches.

#include "gui/controls/OptionMenu.h"

namespace Vesk
{

// What a context menu is made from: the rectangle is not read (the menu starts empty).
struct ContextMenuCreateRecord
{
    CRectangle rect;
    Tarsel::ParameterProperty* targetParameter = nullptr;
};

class Vesk_ContextMenu : public COptionMenu, public CControlListener
{
public:
    // For a popup that reports command numbers (-1 for none).
    using ResultCallback = void (*)(Vesk_ContextMenu* menu, int32_t command);

    explicit Vesk_ContextMenu(const ContextMenuCreateRecord* record);
    Vesk_ContextMenu(const Vesk_ContextMenu& other);

    // Draws nothing and opens nothing: the parent menu's popup shows the entries.
    void draw(CDrawContext*) override {}
    bool popup() override { return false; }
    // Moves the menu's view to the rectangle, taken relative to the parent view's top-left.
    virtual void popupAt(const CRectangle* rect);
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;
    void parameterChanged(Tarsel::ParameterProperty*) override {}

    // This menu: its current index without separators goes to the target parameter. A submenu
    // of it: passed on to that submenu's own listener.
    void valueChanged(CControl* control) override;

    Tarsel::ParameterProperty* getTargetParameter() const { return targetParameter_; }
    void setTargetParameter(Tarsel::ParameterProperty* parameter) { targetParameter_ = parameter; }
    ResultCallback getResultCallback() const { return resultCallback_; }
    void* getCallbackData() const { return callbackData_; }

private:
    Tarsel::ParameterProperty* targetParameter_ = nullptr;
    ResultCallback resultCallback_;
    void* callbackData_;
};

// Serves command number command of the menu's popup: the owning (sub)menu takes the index.
void contextMenuResultCallback(Vesk_ContextMenu* menu, int32_t command);

} // namespace Vesk
