/*
 * Keeps at most one CDrawnTextEdit for a window, routes presses and keys to it and paints it over
 * a copy of the back buffer. The field reports back through textEditChanged and textEditClosed,
 * which ask for a repaint of its window rectangle, the latter also clearing edit_. hasMouse_ sends
 * the moves and the release after a press the field took to the field.
 */
#include "gui/TextEditSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vesk
{

CTextEditSlot::CTextEditSlot(Invalidate invalidate) : invalidate_(std::move(invalidate)) {}

CTextEditSlot::~CTextEditSlot()
{
    // A field still alive stops calling back into this slot.
    if (edit_)
        edit_->detachHost();
}

IOSTextEdit* CTextEditSlot::open(ITextEditCallback* callback)
{
    if (callback == nullptr)
        return nullptr;
    // The slot never deletes a field; the old one is only told it lost focus.
    if (edit_)
        edit_->focusLost();
    edit_ = new CDrawnTextEdit(callback, this);
    invalidate_(edit_->windowRect());
    return edit_;
}

bool CTextEditSlot::mouseDown(double x, double y, int32_t buttons)
{
    // A press elsewhere ends the edit (the field may be gone afterwards) and goes on.
    hasMouse_ = edit_ != nullptr && edit_->mouseDown(x, y, buttons);
    return hasMouse_;
}

bool CTextEditSlot::mouseMoved(double x, double y, int32_t buttons)
{
    if (!hasMouse_)
        return false;
    // The field may have closed since the press; the move is still taken until the release.
    if (edit_)
        edit_->mouseMoved(x, y, buttons);
    return true;
}

bool CTextEditSlot::mouseUp(double x, double y, int32_t buttons)
{
    if (!hasMouse_)
        return false;
    hasMouse_ = false;
    if (edit_)
        edit_->mouseUp(x, y, buttons);
    return true;
}

bool CTextEditSlot::keyDown(uint8_t virtualKey, uint8_t modifiers, char32_t character)
{
    if (edit_ == nullptr)
        return false;
    edit_->keyDown(virtualKey, modifiers, character); // may end the edit and delete the field
    return true;
}

void CTextEditSlot::focusLost()
{
    if (edit_)
        edit_->focusLost();
}

const PixelBufferDesc* CTextEditSlot::compose(const PixelBufferDesc* back, int top, int height)
{
    if (edit_ == nullptr || back->firstRow == nullptr)
        return back;
    const std::size_t rowBytes = std::size_t(back->width) * 4;
    // The copy is packed at 4 bytes a pixel and reallocated only on a size change, so rows outside
    // top .. top + height keep earlier contents.
    if (pixels_.size() != rowBytes * back->height)
        pixels_.assign(rowBytes * back->height, 0);
    composed_ = PixelBufferDesc{pixels_.data(), pixels_.data(), back->width, back->height, int32_t(rowBytes)};
    const int first = std::max(top, 0);
    const int last = std::min(top + height, int(back->height));
    for (int row = first; row < last; ++row)
        std::memcpy(&pixels_[std::size_t(row) * rowBytes],
                    back->firstRow + std::ptrdiff_t(row) * back->stride, rowBytes);
    const PixelBufferDesc* field = edit_->render();
    const int left = int(std::floor(edit_->windowRect().left));
    const int fieldTop = int(std::floor(edit_->windowRect().top));
    // Horizontal clip: left -10, field 100 wide, back 80 wide give from 10 and to 90, so field
    // columns 10 to 89 land at window columns 0 to 79.
    const int from = std::max(0, -left);
    const int to = std::min(int(field->width), int(back->width) - left);
    for (int row = 0; row < int(field->height) && to > from; ++row)
    {
        const int target = fieldTop + row;
        // Field rows outside the copied band are skipped.
        if (target < first || target >= last)
            continue;
        std::memcpy(&pixels_[std::size_t(target) * rowBytes + std::size_t(left + from) * 4],
                    field->firstRow + std::ptrdiff_t(row) * field->stride + std::ptrdiff_t(from) * 4,
                    std::size_t(to - from) * 4);
    }
    return &composed_;
}

void CTextEditSlot::textEditChanged(CDrawnTextEdit* edit)
{
    invalidate_(edit->windowRect());
}

void CTextEditSlot::textEditClosed(CDrawnTextEdit* edit)
{
    if (edit_ == edit)
    {
        edit_ = nullptr;
        hasMouse_ = false;
    }
    invalidate_(edit->windowRect());
}

} // namespace Vesk
