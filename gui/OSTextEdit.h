#pragma once
// The platform's text field over a view: a text view (the callback) asks its frame for one when
// editing starts, styles it through the callback and deletes it when editing ends.

#include "framework/EditorRecords.h"
#include "gui/Color.h"

#include <cstdint>

namespace Vesk
{

// What the edited view tells the text field and hears back from it.
class ITextEditCallback
{
public:
    virtual void getBackColor(CColorRGBA* out) = 0;
    virtual void getFontColor(CColorRGBA* out) = 0;
    virtual double getFontSize() = 0;
    // 0 left, 1 centre, 2 right.
    virtual int32_t getTextAlignment() = 0;
    // UTF-8.
    virtual const char* getText() = 0;
    // Frame coordinates.
    virtual void getTextRect(CRectangle* out) = 0;
    virtual void getTextInset(CPoint2D* out) = 0;
    // Editing ended: with commit on return, without when the field lost the focus. The view
    // usually deletes the text field from here, so the field touches nothing after the call.
    virtual void editingFinished(bool commit) = 0;
    // Keys the field offers to the view first (tab); true when the view used it.
    virtual bool forwardKeyDown(KeyStroke& key) = 0;
    // GUI units to window pixels, in place.
    virtual void toWindowRect(CRectangle* rect) = 0;

protected:
    ~ITextEditCallback() = default;
};

class IOSTextEdit
{
public:
    virtual ~IOSTextEdit() = default;
    // The field's text, UTF-8; valid until the next call or the field's end.
    virtual const char* getText() = 0;
    virtual bool setText(const char* utf8) = 0;
    // Keys the view passes on to the field: 1 when the field knows the key, -1 otherwise.
    virtual int32_t forwardKeyDown(KeyStroke&) { return 1; }
    virtual int32_t forwardKeyUp(KeyStroke&) { return 1; }
};

} // namespace Vesk
