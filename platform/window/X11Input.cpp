/*
 * Pure functions that map X11 event fields to the GUI library's key codes, modifier bytes, button
 * words, wheel steps and cursor glyphs. A small state machine also spots double clicks from
 * successive presses. None of them touch a display.
 */
#include "platform/window/X11Input.h"

#include <X11/X.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace Os
{

std::uint8_t vstKeyFromKeySym(unsigned long keySym)
{
    // Ranges are mapped by offset: XK_KP_5 gives 24 + 5 = 29, and XK_F3 gives 40 + 2 = 42.
    if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
        return std::uint8_t(24 + (keySym - XK_KP_0));
    if (keySym >= XK_F1 && keySym <= XK_F12)
        return std::uint8_t(40 + (keySym - XK_F1));
    switch (keySym)
    {
    case XK_BackSpace:
        return 1;
    case XK_Tab:
    // Shift+Tab arrives as ISO_Left_Tab, so it keeps the Tab code.
    case XK_ISO_Left_Tab:
        return 2;
    case XK_Clear:
    case XK_KP_Begin:
        return 3;
    case XK_Return:
    case XK_KP_Enter:
        return 4;
    case XK_Pause:
        return 5;
    case XK_Escape:
        return 6;
    case XK_space:
    case XK_KP_Space:
        return 7;
    case XK_End:
    case XK_KP_End:
        return 9;
    case XK_Home:
    case XK_KP_Home:
        return 10;
    case XK_Left:
    case XK_KP_Left:
        return 11;
    case XK_Up:
    case XK_KP_Up:
        return 12;
    case XK_Right:
    case XK_KP_Right:
        return 13;
    case XK_Down:
    case XK_KP_Down:
        return 14;
    case XK_Prior:
    case XK_KP_Prior:
        return 15;
    case XK_Next:
    case XK_KP_Next:
        return 16;
    case XK_Select:
        return 17;
    case XK_Print:
        return 20; // the print-screen key
    case XK_Insert:
    case XK_KP_Insert:
        return 21;
    case XK_Delete:
    case XK_KP_Delete:
        return 22;
    case XK_Help:
        return 23;
    case XK_KP_Multiply:
        return 34;
    case XK_KP_Add:
        return 35;
    case XK_KP_Separator:
        return 36;
    case XK_KP_Subtract:
        return 37;
    case XK_KP_Decimal:
        return 38;
    case XK_KP_Divide:
        return 39;
    case XK_Num_Lock:
        return 52;
    case XK_Scroll_Lock:
        return 53;
    case XK_Shift_L:
    case XK_Shift_R:
        return 54;
    case XK_Control_L:
    case XK_Control_R:
        return 55;
    case XK_Alt_L:
    case XK_Alt_R:
        return 56;
    case XK_equal:
    case XK_KP_Equal:
        return 57;
    default:
        return 0;
    }
}

std::uint8_t keyModifiersFromState(unsigned state)
{
    std::uint8_t modifiers = 0;
    if (state & ShiftMask)
        modifiers |= kKeyShift;
    // Mod1 is taken as Alt; all other modifier bits are ignored.
    if (state & Mod1Mask)
        modifiers |= kKeyAlt;
    if (state & ControlMask)
        modifiers |= kKeyControl;
    return modifiers;
}

std::int32_t buttonWordFromState(unsigned state)
{
    // Example: Shift held with the left button down gives 0x10 | 2 = 0x12.
    std::int32_t word = 0;
    if (state & Button1Mask)
        word |= kButtonLeft;
    if (state & Button2Mask)
        word |= kButtonMiddle;
    if (state & Button3Mask)
        word |= kButtonRight;
    if (state & ShiftMask)
        word |= kButtonShift;
    if (state & ControlMask)
        word |= kButtonControl;
    if (state & Mod1Mask)
        word |= kButtonAlt;
    return word;
}

std::int32_t buttonBitOf(unsigned button)
{
    switch (button)
    {
    case Button1:
        return kButtonLeft;
    case Button2:
        return kButtonMiddle;
    case Button3:
        return kButtonRight;
    // Xlib names only buttons 1 to 5, hence the literal numbers.
    case 8:
        return kButtonExtra1;
    case 9:
        return kButtonExtra2;
    default:
        return 0;
    }
}

std::int32_t buttonWordForPress(unsigned state, unsigned button)
{
    // The state of a press is taken before the press, so the pressed button is added. With left
    // held and right pressed, the word has both 2 and 8.
    return buttonWordFromState(state) | buttonBitOf(button);
}

std::int32_t buttonWordForRelease(unsigned state, unsigned button)
{
    // The state of a release still shows the button down, so its bit is cleared. Buttons 4 and 5
    // give 0 and change nothing.
    return buttonWordFromState(state) & ~buttonBitOf(button);
}

float wheelDistanceOf(unsigned button)
{
    if (button == Button4)
        return 1.0f;
    if (button == Button5)
        return -1.0f;
    return 0.0f;
}

unsigned cursorGlyphFor(int cursorType)
{
    // Types without a case here (0, 7 and any other) fall back to the arrow.
    switch (cursorType)
    {
    case 1:
        return XC_watch;
    case 2:
        return XC_sb_h_double_arrow;
    case 3:
        return XC_sb_v_double_arrow;
    case 4:
        return XC_fleur;
    case 5:
        return XC_bottom_left_corner;
    case 6:
        return XC_bottom_right_corner;
    case 8:
        return XC_X_cursor;
    case 9:
        return XC_hand2;
    default:
        return XC_left_ptr;
    }
}

bool DoubleClickDetector::press(unsigned button, std::uint32_t timeMs, int x, int y)
{
    // The time difference is unsigned, so it stays right when the 32-bit server time wraps around.
    // A press stamped earlier than the last one gives a huge difference and no double click.
    const bool isDouble = armed_ && button == button_ && std::uint32_t(timeMs - time_) <= kIntervalMs &&
                          std::abs(x - x_) <= kSlopPixels && std::abs(y - y_) <= kSlopPixels;
    // A completed double click disarms, so a third quick press starts a new click. Presses at
    // 1000, 1400 and 1450 ms on the same spot give false, true, false.
    armed_ = !isDouble;
    button_ = button;
    time_ = timeMs;
    x_ = x;
    y_ = y;
    return isDouble;
}

} // namespace Os
