#pragma once
// Records that cross between the host adapters and the GUI library's editors. The GUI library
// adds its operations on them; they stay plain values.

#include <cstdint>

// Left, top, right and bottom in pixels; x grows to the right, y downwards, right and bottom
// are exclusive.
struct CRectangle
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// A key event. The virtual key is in the VST 2 key numbering; modifiers: Shift 1, Alt 2,
// Control 8, and 4 for a host's separate Control key.
struct KeyStroke
{
    int32_t character = 0; // a single-byte character, or 0
    uint8_t virtualKey = 0;
    uint8_t modifiers = 0;
};
