/*
 * Implements the canvas-drawn one-line text field. The constructor reads geometry, colours and
 * text from the callback and selects all of that text. keyDown and the mouse handlers then edit
 * text_ through caret_ and anchor_, which are byte offsets kept on UTF-8 character starts, and
 * report each change to the host through changed(); render() draws the field into its own pixel
 * buffer. finish() and the Tab forward hand control to the callback, which may delete the field,
 * so every path through them returns without touching members.
 */
#include "gui/DrawnTextEdit.h"

#include "gui/AggCanvas.h"
#include "gui/FontDesc.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{
namespace
{

constexpr CColorRGBA kSelectionBack{0, 120, 215, 255};
constexpr CColorRGBA kSelectionText{255, 255, 255, 255};

bool isContinuation(char c)
{
    // UTF-8 continuation bytes have 10 in their top two bits and every other byte starts a
    // character, so skipping these bytes gives character positions.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t characterCount(const std::string& text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuation(c); }));
}

// The text up to its first maxCharacters characters.
std::string firstCharacters(const std::string& text, std::size_t maxCharacters)
{
    // count++ == maxCharacters is true at the first byte of character maxCharacters + 1, so the
    // cut falls on a character start: with maxCharacters 2, "abc" stops at i 2 and gives "ab".
    // Shorter text comes back whole.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!isContinuation(text[i]) && count++ == maxCharacters)
            return text.substr(0, i);
    return text;
}

std::string utf8Of(char32_t c)
{
    std::string out;
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x110000)
    {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// The keys a view may pass on to the field.
bool isFieldKey(uint8_t virtualKey)
{
    switch (virtualKey)
    {
    case 3:  // clear
    case 4:  // return
    case 6:  // escape
    case 11: // the arrows
    case 12:
    case 13:
    case 14:
    case 15: // page up and down
    case 16:
        return true;
    default:
        return false;
    }
}

} // namespace

CDrawnTextEdit::CDrawnTextEdit(ITextEditCallback* callback, ITextEditHost* host)
    : callback_(callback), host_(host), canvas_(std::make_unique<AggCanvas>())
{
    CRectangle r;
    callback_->getTextRect(&r);
    alignment_ = callback_->getTextAlignment();
    CPoint2D inset;
    callback_->getTextInset(&inset);
    rect_ = CRectangle{r.left + inset.x, r.top + inset.y, r.right - inset.x, r.bottom - inset.y};
    const double size = callback_->getFontSize();
    const double height = rect_.bottom - rect_.top;
    // The font is never taller than the field. Example: a field 30 high with size 12 gives
    // fontHeight_ 12 and shrink (30 - 3 - 12) / 2 = 7.5, which leaves an edit 15 high.
    fontHeight_ = std::min(height, size);
    // A field taller than its font gets an edit three pixels taller than the font, centred.
    if (height > fontHeight_)
    {
        const double shrink = (rect_.bottom - 3 - fontHeight_ - rect_.top) * 0.5;
        rect_.top += shrink;
        rect_.bottom -= shrink;
    }
    callback_->toWindowRect(&rect_);
    callback_->getBackColor(&back_);
    callback_->getFontColor(&font_);
    const char* text = callback_->getText();
    // anchor_ 0 and caret_ at the end select the whole starting text, so the first typed character
    // replaces it; a null text starts empty.
    text_ = firstCharacters(text ? text : "", kMaxCharacters);
    anchor_ = 0;
    caret_ = text_.size();
}

CDrawnTextEdit::~CDrawnTextEdit()
{
    if (host_)
        host_->textEditClosed(this);
}

const char* CDrawnTextEdit::getText()
{
    returned_ = text_;
    return returned_.c_str();
}

bool CDrawnTextEdit::setText(const char* utf8)
{
    text_ = firstCharacters(utf8 ? utf8 : "", kMaxCharacters);
    caret_ = anchor_ = 0;
    scroll_ = 0;
    changed();
    return true;
}

int32_t CDrawnTextEdit::forwardKeyDown(KeyStroke& key)
{
    // keyDown gets character 0 here, so nothing is typed; keys it has no case for, such as clear
    // or page up, change nothing.
    if (!isFieldKey(key.virtualKey))
        return -1;
    keyDown(key.virtualKey, key.modifiers, 0); // the field may be gone now
    return 1;
}

int32_t CDrawnTextEdit::forwardKeyUp(KeyStroke& key)
{
    return isFieldKey(key.virtualKey) ? 1 : -1;
}

bool CDrawnTextEdit::keyDown(uint8_t virtualKey, uint8_t modifiers, char32_t character)
{
    if (finished_)
        return true;
    // Modifier bits are 1 Shift, 8 Control and 2 Alt. While Shift is held, moveCaret keeps the
    // anchor and extends the selection; otherwise the selection collapses onto the new caret.
    const bool shift = (modifiers & 1) != 0;
    const bool control = (modifiers & 8) != 0;
    const bool alt = (modifiers & 2) != 0;
    auto moveCaret = [&](std::size_t to)
    {
        caret_ = to;
        if (!shift)
            anchor_ = to;
        changed();
    };
    switch (virtualKey)
    {
    case 4:
        finish(true);
        return true;
    case 6:
        finish(false);
        return true;
    case 2:
    {
        KeyStroke tab;
        tab.virtualKey = 2;
        tab.modifiers = shift ? 1 : 0;
        callback_->forwardKeyDown(tab); // the view may end the edit and delete the field
        return true;
    }
    case 11: // left
    case 12: // up: one-line fields take it as left
        // With a selection and no Shift, these keys first collapse the selection to its near end
        // instead of moving: anchor 2 and caret 5 with key 11 give caret 2.
        moveCaret(caret_ != anchor_ && !shift ? selectionStart() : previousCharacter(caret_));
        return true;
    case 13:
    case 14:
        moveCaret(caret_ != anchor_ && !shift ? selectionEnd() : nextCharacter(caret_));
        return true;
    case 10:
        moveCaret(0);
        return true;
    case 9:
        moveCaret(text_.size());
        return true;
    case 1: // backspace
        // Without a selection, Backspace widens it by one character before the caret and Delete by
        // one after it, so one eraseSelection serves both; at the text's edge nothing is erased.
        if (caret_ == anchor_)
            anchor_ = previousCharacter(caret_);
        eraseSelection();
        changed();
        return true;
    case 22: // delete
        if (caret_ == anchor_)
            anchor_ = nextCharacter(caret_);
        eraseSelection();
        changed();
        return true;
    default:
        break;
    }
    if (control && !alt && (character == U'a' || character == U'A'))
    {
        anchor_ = 0;
        caret_ = text_.size();
        changed();
        return true;
    }
    if (character >= 0x20 && character != 0x7F && !control && !alt)
        insert(utf8Of(character));
    return true;
}

bool CDrawnTextEdit::mouseDown(double x, double y, int32_t buttons)
{
    if (finished_)
        return false;
    const CPoint2D where{x, y};
    if (!rect_.pointInside(&where))
    {
        finish(false); // the field may be gone now
        return false;
    }
    // Without bit 0x10 the anchor follows the caret and the click collapses the selection; with it
    // the selection stretches from the old anchor to the click. Bit 2 starts a drag that
    // mouseMoved follows.
    caret_ = characterAt(x);
    if ((buttons & 0x10) == 0)
        anchor_ = caret_;
    selecting_ = (buttons & 2) != 0;
    changed();
    return true;
}

void CDrawnTextEdit::mouseMoved(double x, double, int32_t buttons)
{
    if (!selecting_ || finished_ || (buttons & 2) == 0)
        return;
    const std::size_t at = characterAt(x);
    if (at != caret_)
    {
        caret_ = at;
        changed();
    }
}

void CDrawnTextEdit::mouseUp(double, double, int32_t)
{
    selecting_ = false;
}

void CDrawnTextEdit::focusLost()
{
    // After Return or Escape has finished the edit, a later loss of focus must not call
    // editingFinished a second time.
    if (!finished_)
        finish(false);
}

void CDrawnTextEdit::finish(bool commit)
{
    // finished_ is set before the callback so that keys, clicks or focus loss reaching the field
    // while the callback runs do nothing.
    finished_ = true;
    callback_->editingFinished(commit); // last: the view usually deletes the field here
}

void CDrawnTextEdit::changed()
{
    if (host_)
        host_->textEditChanged(this);
}

void CDrawnTextEdit::eraseSelection()
{
    const std::size_t start = selectionStart();
    text_.erase(start, selectionEnd() - start);
    caret_ = anchor_ = start;
}

void CDrawnTextEdit::insert(const std::string& utf8)
{
    const std::size_t start = selectionStart();
    // kept counts the characters that survive replacing the selection, and typing is refused only
    // when those alone fill the field. Example: a full 255-character text with 3 selected keeps
    // 252, so the new character replaces the three.
    const std::size_t kept =
        characterCount(text_) - characterCount(text_.substr(start, selectionEnd() - start));
    if (kept >= kMaxCharacters)
        return; // full: the key is refused and the selection stays
    eraseSelection();
    text_.insert(caret_, utf8);
    caret_ = anchor_ = caret_ + utf8.size();
    changed();
}

std::size_t CDrawnTextEdit::previousCharacter(std::size_t at) const
{
    while (at > 0 && isContinuation(text_[--at]))
    {
    }
    return at;
}

std::size_t CDrawnTextEdit::nextCharacter(std::size_t at) const
{
    if (at >= text_.size())
        return text_.size();
    ++at;
    while (at < text_.size() && isContinuation(text_[at]))
        ++at;
    return at;
}

void CDrawnTextEdit::prepareCanvas()
{
    // gGrayscaleFont is shared, so the regular face is selected again before each use rather than
    // trusting whatever face was last set on it.
    gGrayscaleFont->setFace(0);
    gGrayscaleFont->selectOn(canvas_.get(), fontHeight_);
    canvas_->textAlignment(0, 2);
}

double CDrawnTextEdit::textStartX()
{
    const double width = rect_.right - rect_.left;
    const double textWidth = canvas_->textWidth(text_.c_str());
    double start = 0;
    // Text wider than the field scrolls like left-aligned text.
    if (textWidth < width)
        start = alignment_ == 0 ? 0 : alignment_ == 2 ? width - textWidth : (width - textWidth) * 0.5;
    return start - scroll_;
}

std::size_t CDrawnTextEdit::characterAt(double x)
{
    // render selects the font on the canvas through prepareCanvas; before the first render pixels_
    // is empty, and rendering here makes the widths below use the field's font.
    if (pixels_.empty())
        render();
    const double local = x - rect_.left - textStartX();
    std::size_t best = 0;
    double bestDistance = std::fabs(local);
    // Measures every prefix that ends on a character start and keeps the boundary nearest x, with
    // ties keeping the earlier one. Example: boundaries at 0, 7 and 14 pixels and x at 9 give 7.
    // Empty text answers 0.
    for (std::size_t at = nextCharacter(0); at <= text_.size(); at = nextCharacter(at))
    {
        const double distance = std::fabs(local - canvas_->textWidth(text_.substr(0, at).c_str()));
        if (distance < bestDistance)
        {
            best = at;
            bestDistance = distance;
        }
        if (at == text_.size())
            break;
    }
    return best;
}

const PixelBufferDesc* CDrawnTextEdit::render()
{
    const auto width = unsigned(std::max(1.0, std::ceil(rect_.right - rect_.left)));
    const auto height = unsigned(std::max(1.0, std::ceil(rect_.bottom - rect_.top)));
    if (desc_.width != width || desc_.height != height)
    {
        pixels_.assign(std::size_t(width) * height * 4, 0);
        desc_.pixels = desc_.firstRow = pixels_.data();
        desc_.width = width;
        desc_.height = height;
        desc_.stride = int32_t(width * 4);
    }
    canvas_->attach(&desc_);
    canvas_->clearAll(back_.red, back_.green, back_.blue, 255);
    prepareCanvas();

    // Keep the caret in view.
    const double caretOffset = canvas_->textWidth(text_.substr(0, caret_).c_str());
    // scroll_ is recomputed from zero on each render, so shrinking text scrolls back. Only a caret
    // past the right edge scrolls: width 100, start 0 and caret offset 120 give scroll_ 21, which
    // puts the caret at pixel 99.
    scroll_ = 0;
    double start = textStartX();
    if (start + caretOffset > width - 1)
        scroll_ = start + caretOffset - (width - 1);
    start = textStartX();
    const double middle = height * 0.5;

    // The whole text is drawn first; the selection rectangle then covers its run, and the selected
    // text is drawn again on top in the selection colours.
    canvas_->fillColor(font_.red, font_.green, font_.blue, 255);
    canvas_->text(start, middle, text_.c_str());
    if (selectionEnd() > selectionStart())
    {
        const std::string before = text_.substr(0, selectionStart());
        const std::string selected = text_.substr(selectionStart(), selectionEnd() - selectionStart());
        const double x1 = start + canvas_->textWidth(before.c_str());
        const double x2 = x1 + canvas_->textWidth(selected.c_str());
        canvas_->noLine();
        canvas_->fillColor(kSelectionBack);
        canvas_->rectangle(x1, 0, x2, height);
        canvas_->fillColor(kSelectionText);
        canvas_->text(x1, middle, selected.c_str());
    }
    // Flooring and adding half a pixel puts the one-pixel caret on a pixel centre, so it covers
    // one column instead of blending across two.
    const double caretX = std::floor(start + caretOffset) + 0.5;
    canvas_->lineColor(font_.red, font_.green, font_.blue, 255);
    canvas_->lineWidth(1.0);
    canvas_->line(caretX, 1, caretX, height - 1);
    return &desc_;
}

} // namespace Vesk
