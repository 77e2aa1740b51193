#pragma once
// Input of X11 windows in the GUI library's terms: key symbols to the VST 2 key numbering,
// modifier bytes and button words, wheel steps, double clicks and cursor shapes. Pure functions
// of the event fields, so that no display is needed to check them.

#include <cstdint>

namespace Os
{

// Bits of the GUI library's button word.
enum X11ButtonBits : std::int32_t
{
    kButtonLeft = 2,
    kButtonMiddle = 4,
    kButtonRight = 8,
    kButtonShift = 0x10,
    kButtonControl = 0x20,
    kButtonAlt = 0x40,
    kButtonExtra1 = 0x100,
    kButtonExtra2 = 0x200,
    kButtonDoubleClick = 0x400,
};

// Bits of a key's modifier byte.
enum X11KeyModifierBits : std::uint8_t
{
    kKeyShift = 1,
    kKeyAlt = 2,
    kKeyControl = 8,
};

// The VST 2 code of a key symbol, 0 for keys without one (letters, digits, punctuation).
// Keypad keys give their keypad codes with Num Lock on and their cursor-key codes without it,
// as the symbol already tells.
std::uint8_t vstKeyFromKeySym(unsigned long keySym);

// Shift 1, Alt 2, Control 8 from an event's modifier state.
std::uint8_t keyModifiersFromState(unsigned state);

// The button word of an event state: the buttons held and Shift, Control, Alt.
std::int32_t buttonWordFromState(unsigned state);

// The button bit of an X11 button number (1 left, 2 middle, 3 right, 8 and 9 the extra
// buttons); 0 for the wheel buttons and any other.
std::int32_t buttonBitOf(unsigned button);

// The word of a press: the state's buttons with the pressed one; of a release: without the
// released one (the button is up when the release arrives).
std::int32_t buttonWordForPress(unsigned state, unsigned button);
std::int32_t buttonWordForRelease(unsigned state, unsigned button);

// Wheel steps of the wheel buttons: 4 away from the user +1, 5 towards the user -1; 0 for
// every other button (sideways wheels included).
float wheelDistanceOf(unsigned button);

// The glyph of the X cursor font for a cursor type of the GUI library (arrow for unknown
// types).
unsigned cursorGlyphFor(int cursorType);

// Tells a second press of the same button, soon and near enough, from a new click. The press
// after a double click starts over.
class DoubleClickDetector
{
public:
    static constexpr std::uint32_t kIntervalMs = 500;
    static constexpr int kSlopPixels = 2;

    // True when this press completes a double click.
    bool press(unsigned button, std::uint32_t timeMs, int x, int y);

private:
    bool armed_ = false;
    unsigned button_ = 0;
    std::uint32_t time_ = 0;
    int x_ = 0;
    int y_ = 0;
};

} // namespace Os
