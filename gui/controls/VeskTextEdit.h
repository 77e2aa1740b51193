#pragma once
// The text edit bound to a parameter: it shows the parameter's formatted value, opens the
// window's text field on a double click and commits typed text to the parameter (which parses
// it: text that holds no value the parameter can read changes nothing). Made draggable, it also
// edits the value by vertical drags: 200 pixels span the range, 2000 with the right button or
// Shift; the middle button (or Control with the left) resets to the default.
//
// Editing ends through looseFocus: Return commits, a lost focus (a click elsewhere, Escape,
// another window) cancels.

#include "gui/OSTextEdit.h"
#include "gui/controls/TextEdit.h"
#include "gui/controls/VerticalValueDrag.h"
#include "gui/controls/TextLabelInfo.h"

namespace Vesk
{

class Vesk_TextEdit : public CTextEdit, public ITextEditCallback
{
public:
    // The text view record of a text edit.
    struct CInfo : CTextLabelInfo
    {
        CInfo() { kind = kInfoKindTextEdit; }
        // Makes a Vesk_TextEdit into view.
        void create() override;

        uint8_t draggable = 0;
    };

    // Wants the focus; the text becomes the parameter's at once.
    Vesk_TextEdit(const CRectangle* size, int32_t tag, const char* text, CBitmap* background, int32_t style,
                  Tarsel::ParameterProperty* parameter);
    explicit Vesk_TextEdit(const CInfo* info);
    // Bound to the same parameter, with the flags and drag settings; no text field open.
    Vesk_TextEdit(const Vesk_TextEdit& other);
    // An open text field is closed without applying anything.
    ~Vesk_TextEdit() override;

    void draw(CDrawContext* context) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseExited(CPoint2D* where, int* buttons) override;
    // Passed to the open text field; -1 when none is open.
    int onKeyDown(KeyStroke* key) override;
    int onKeyUp(KeyStroke* key) override;
    // Ends editing: a changed text is applied when the edit was committed.
    void looseFocus() override;
    // Opens the text field (once; the edit needs a frame).
    void takeFocus() override;
    void setParameter(Tarsel::ParameterProperty* parameter) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

    // The value and the text follow the bound parameter; others go to the control.
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    // False: no mouse at all.
    virtual void setEditable(bool editable);
    void setUnitOnSecondLine(bool on);
    void setShowDecimals(bool on);
    void setDraggable(bool on) { draggable_ = on; }
    bool isDraggable() const { return draggable_; }
    bool isEditing() const { return nativeEdit_ != nullptr; }
    IOSTextEdit* getNativeEdit() const { return nativeEdit_; }

    // ITextEditCallback
    void getBackColor(CColorRGBA* out) override { *out = backColor_; }
    void getFontColor(CColorRGBA* out) override;
    double getFontSize() override { return double(editFontSize_); }
    int32_t getTextAlignment() override { return horiAlign_; }
    const char* getText() override { return text_; }
    const char* getText() const override { return text_; }
    void getTextRect(CRectangle* out) override;
    void getTextInset(CPoint2D* out) override { *out = CPoint2D{0, 0}; }
    void editingFinished(bool commit) override;
    bool forwardKeyDown(KeyStroke& key) override;
    void toWindowRect(CRectangle* rect) override;
    // The visible part of the view, frame coordinates.
    void getVisibleTextRect(CRectangle* out);

protected:
    // Applies typed text to the parameter (or the text); false when it holds no value.
    virtual bool applyTypedText(const char* typed);
    void copyTextParameter();

    IOSTextEdit* nativeEdit_ = nullptr;
    bool draggable_ = false;
    bool showUnit_ = true;
    bool unitOnSecondLine_ = false;
    bool fine_ = true;
    bool dragging_ = false;
    CVerticalValueDrag drag_;
    float dragRange_ = 200.0f;
    float fineFactor_ = 10.0f;
};

} // namespace Vesk
