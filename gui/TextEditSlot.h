#pragma once
// The text field a window shows over its frame: at most one at a time. While one is open the
// window hands it the keys and the presses inside it first, and shows it over the back buffer
// when it paints (the back buffer itself stays the views' alone).

#include "gui/DrawnTextEdit.h"
#include "gui/PixelBufferDesc.h"

#include <functional>
#include <vector>

namespace Vesk
{

class CTextEditSlot : private ITextEditHost
{
public:
    // Asked to show an area (window pixels) again.
    using Invalidate = std::function<void(const CRectangle&)>;

    explicit CTextEditSlot(Invalidate invalidate);
    // A field its view still holds outlives the window: it stops calling back.
    ~CTextEditSlot();
    CTextEditSlot(const CTextEditSlot&) = delete;
    CTextEditSlot& operator=(const CTextEditSlot&) = delete;

    // A new field for the view; a field still open ends without commit first.
    IOSTextEdit* open(ITextEditCallback* callback);
    CDrawnTextEdit* active() const { return edit_; }

    // Input, true when the field took it. A press outside the field ends the edit and is not
    // taken; the moves and the release after a press in the field are the field's.
    bool mouseDown(double x, double y, int32_t buttons);
    bool mouseMoved(double x, double y, int32_t buttons);
    bool mouseUp(double x, double y, int32_t buttons);
    bool keyDown(uint8_t virtualKey, uint8_t modifiers, char32_t character);
    bool keyUp() const { return edit_ != nullptr; }
    void focusLost();

    // What the window shows: the back buffer, or a copy of it with the field over it (rows
    // top .. top + height are filled in).
    const PixelBufferDesc* compose(const PixelBufferDesc* back, int top, int height);

private:
    void textEditChanged(CDrawnTextEdit* edit) override;
    void textEditClosed(CDrawnTextEdit* edit) override;

    Invalidate invalidate_;
    CDrawnTextEdit* edit_ = nullptr;
    bool hasMouse_ = false;
    std::vector<uint8_t> pixels_;
    PixelBufferDesc composed_;
};

} // namespace Vesk
