#pragma once
// The two shared codes of mouse input: the button and modifier word of every mouse and wheel
// event, and what a mouse handler answers.

#include <cstdint>

// Bits of the button word (passed by pointer to the handlers). Bit 1 is never set. A word with
// any of the bits 0x10 to 0x80 counts as a modified click.
enum MouseButtons : int32_t
{
    kMouseLeft = 2,
    kMouseMiddle = 4,
    kMouseRight = 8,
    kMouseShift = 0x10,
    kMouseControl = 0x20,
    kMouseAlt = 0x40,
    kMouseExtra1 = 0x100,
    kMouseExtra2 = 0x200,
    kMouseDoubleClick = 0x400,
};

// Any modifier bit: such a click may go to a control's listener first.
constexpr int32_t kMouseModifierMask = 0xF0;

enum MouseEventResult : int32_t
{
    // The view has no handler for this event.
    kMouseEventNotImplemented = 0,
    // Handled; after a mouse down the view receives the following moves and the next mouse up,
    // and the window captures the mouse.
    kMouseEventHandled = 1,
    kMouseEventNotHandled = 2,
    // Handled and finished: no capture, no mouse-down view (a popup or edit field was opened).
    kMouseEventHandledNoCapture = 3,
};
