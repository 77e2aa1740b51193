#pragma once
// The 28 compositing operations of the canvas, numbered as its blend modes: Porter-Duff
// operations and SVG blend modes on premultiplied 8-bit values, in our own integer arithmetic
// (the AGG package's set lacks minus, contrast and both inverts, and rounds differently).
//
//  0 clear        7 source out      14 multiply     21 hard light
//  1 source       8 destination out 15 screen       22 soft light
//  2 destination  9 source atop     16 overlay      23 difference
//  3 source over 10 destination atop 17 darken      24 exclusion
//  4 dest. over  11 xor             18 lighten      25 contrast
//  5 source in   12 plus            19 colour dodge 26 invert
//  6 dest. in    13 minus           20 colour burn  27 invert RGB

#include <cstdint>

namespace CanvasCompositing
{

inline constexpr int kOperationCount = 28;
inline constexpr int kDestination = 2; // leaves the pixel unchanged

// Combines a premultiplied source (sr, sg, sb, sa) with coverage cover (0..255) into the pixel
// p, whose bytes are blue, green, red, alpha (premultiplied).
using Operation = void (*)(uint8_t* p, unsigned sr, unsigned sg, unsigned sb, unsigned sa, unsigned cover);

// The operation of a number 0..27; any other number leaves pixels unchanged (destination).
Operation operation(int number);

// Whether the operation of that number leaves every pixel as it is for a source of nothing
// (colour and alpha 0), at any coverage.
bool leavesPixelUnderNothing(int number);

} // namespace CanvasCompositing
