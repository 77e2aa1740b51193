#pragma once
// The text field of our windows: drawn with the canvas over the edited view and fed by the
// window's keys and clicks while it is open. It behaves as a one-line edit control does: the
// whole text selected at the start, typing replaces the selection, at most 255 characters,
// arrows, Home and End (with Shift selecting), Backspace and Delete; Return commits, Escape and
// losing the focus (a click elsewhere, another window) end without commit; Tab is offered to
// the view first. The window shows its pixels over the frame's at windowRect().

#include "gui/OSTextEdit.h"
#include "gui/PixelBufferDesc.h"

#include <memory>
#include <string>
#include <vector>

class AggCanvas;

namespace Vesk
{

class CDrawnTextEdit;

// The window that shows a text field.
class ITextEditHost
{
public:
    // The field looks different: show its pixels again.
    virtual void textEditChanged(CDrawnTextEdit* edit) = 0;
    // The field is being deleted.
    virtual void textEditClosed(CDrawnTextEdit* edit) = 0;

protected:
    ~ITextEditHost() = default;
};

class CDrawnTextEdit : public IOSTextEdit
{
public:
    static constexpr std::size_t kMaxCharacters = 255;

    CDrawnTextEdit(ITextEditCallback* callback, ITextEditHost* host);
    ~CDrawnTextEdit() override;
    CDrawnTextEdit(const CDrawnTextEdit&) = delete;
    CDrawnTextEdit& operator=(const CDrawnTextEdit&) = delete;

    const char* getText() override;
    // Replaces the text (cut to 255 characters); the caret goes to the start.
    bool setText(const char* utf8) override;
    // Clear, return, escape, the arrows, page up and down act as pressed; others answer -1.
    int32_t forwardKeyDown(KeyStroke& key) override;
    int32_t forwardKeyUp(KeyStroke& key) override;

    // Input from the window. Every key is the field's while it is open; a key that ends the
    // edit may have deleted the field when this returns.
    bool keyDown(uint8_t virtualKey, uint8_t modifiers, char32_t character);
    // True inside the field. A press outside ends the edit without commit (the field may be
    // deleted on return) and answers false: the press goes on to the frame.
    bool mouseDown(double x, double y, int32_t buttons);
    void mouseMoved(double x, double y, int32_t buttons);
    void mouseUp(double x, double y, int32_t buttons);
    // The window lost the keyboard focus: ends the edit without commit.
    void focusLost();
    // The window goes away before the field: no more calls to it.
    void detachHost() { host_ = nullptr; }

    // Window pixels.
    const CRectangle& windowRect() const { return rect_; }
    // The field drawn at its size (opaque).
    const PixelBufferDesc* render();

    std::size_t caret() const { return caret_; }
    std::size_t selectionStart() const { return std::min(anchor_, caret_); }
    std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
    double fontHeight() const { return fontHeight_; }

private:
    void finish(bool commit);
    void changed();
    void insert(const std::string& utf8);
    void eraseSelection();
    std::size_t previousCharacter(std::size_t at) const;
    std::size_t nextCharacter(std::size_t at) const;
    std::size_t characterAt(double x);
    double textStartX();
    void prepareCanvas();

    ITextEditCallback* callback_;
    ITextEditHost* host_;
    CRectangle rect_;
    double fontHeight_ = 0;
    int32_t alignment_ = 0;
    CColorRGBA back_;
    CColorRGBA font_;
    std::string text_;
    std::string returned_;
    std::size_t caret_ = 0;  // byte offsets at character starts
    std::size_t anchor_ = 0; // the selection's other end
    double scroll_ = 0;      // pixels the text is moved left to keep the caret in view
    bool selecting_ = false;
    bool finished_ = false;
    std::unique_ptr<AggCanvas> canvas_;
    std::vector<uint8_t> pixels_;
    PixelBufferDesc desc_;
};

} // namespace Vesk
