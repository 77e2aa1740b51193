/*
 * Tests the X11 input helpers that turn event fields from the server into host conventions. Key
 * symbols become VST 2 key codes and typed characters, modifier state becomes modifier bytes and
 * mouse button words, and wheel buttons become notches. Cursor type numbers map to cursor font
 * glyphs, press sequences are judged as double clicks, and dropped uri lists become local paths.
 * Every helper is called with X11 constants and compared to a table of expected results;
 * XKeysymToString only labels failures. Only DoubleClickDetector keeps state between calls, so its
 * presses are fed in order.
 */
#include <gtest/gtest.h>

#include "platform/window/DragPayload.h"
#include "platform/window/X11Input.h"
#include "platform/window/X11Window.h"

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

using namespace Os;

TEST(X11InputTest, KeySymbolsTranslateToTheVst2Numbering)
{
    struct Case
    {
        unsigned long keySym;
        int code;
    };
    // Keypad digits take consecutive codes (KP_0 24, KP_5 29, KP_9 33), as do F1 to F12 (40 to
    // 51). Left and right Shift share one code.
    const Case cases[] = {{XK_BackSpace, 1},
                          {XK_Tab, 2},
                          {XK_ISO_Left_Tab, 2},
                          {XK_Clear, 3},
                          {XK_Return, 4},
                          {XK_KP_Enter, 4},
                          {XK_Pause, 5},
                          {XK_Escape, 6},
                          {XK_space, 7},
                          {XK_End, 9},
                          {XK_Home, 10},
                          {XK_Left, 11},
                          {XK_Up, 12},
                          {XK_Right, 13},
                          {XK_Down, 14},
                          {XK_Prior, 15},
                          {XK_Next, 16},
                          {XK_Select, 17},
                          {XK_Print, 20},
                          {XK_Insert, 21},
                          {XK_Delete, 22},
                          {XK_Help, 23},
                          {XK_KP_0, 24},
                          {XK_KP_5, 29},
                          {XK_KP_9, 33},
                          {XK_KP_Multiply, 34},
                          {XK_KP_Add, 35},
                          {XK_KP_Separator, 36},
                          {XK_KP_Subtract, 37},
                          {XK_KP_Decimal, 38},
                          {XK_KP_Divide, 39},
                          {XK_F1, 40},
                          {XK_F12, 51},
                          {XK_Num_Lock, 52},
                          {XK_Scroll_Lock, 53},
                          {XK_Shift_L, 54},
                          {XK_Shift_R, 54},
                          {XK_Control_R, 55},
                          {XK_Alt_L, 56},
                          {XK_equal, 57},
                          // Keypad keys with Num Lock off are the cursor keys; the middle one is clear.
                          {XK_KP_Insert, 21},
                          {XK_KP_End, 9},
                          {XK_KP_Down, 14},
                          {XK_KP_Next, 16},
                          {XK_KP_Left, 11},
                          {XK_KP_Begin, 3},
                          {XK_KP_Home, 10},
                          {XK_KP_Delete, 22},
                          // Letters, digits and punctuation have no code; neither does F13.
                          {XK_a, 0},
                          {XK_Z, 0},
                          {XK_0, 0},
                          {XK_9, 0},
                          {XK_minus, 0},
                          {XK_F13, 0},
                          {XK_Super_L, 0},
                          {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(vstKeyFromKeySym(c.keySym), c.code) << XKeysymToString(KeySym(c.keySym));
}

TEST(X11InputTest, ModifierBytesAndButtonWords)
{
    // Shift gives 1, Alt (Mod1) 2 and Control 8. Together with Caps Lock and Num Lock they give 1
    // + 2 + 8 = 11, so the locks add nothing.
    EXPECT_EQ(keyModifiersFromState(ShiftMask), 1);
    EXPECT_EQ(keyModifiersFromState(Mod1Mask), 2);
    EXPECT_EQ(keyModifiersFromState(ControlMask), 8);
    EXPECT_EQ(keyModifiersFromState(ShiftMask | ControlMask | Mod1Mask | LockMask | Mod2Mask), 11);

    // A press's state lacks the pressed button; a release's state still holds it.
    struct Case
    {
        unsigned state;
        unsigned button;
        int word;
    };
    // Button1 to Button3 give 2, 4 and 8, and buttons 8 and 9 give 0x100 and 0x200. Shift adds
    // 0x10. In the held-button row, the held Button1 (2) and the pressed Button3 (8) both show,
    // and Control and Alt add 0x20 and 0x40.
    const Case presses[] = {
        {0, Button1, 2},
        {0, Button2, 4},
        {0, Button3, 8},
        {0, 8, 0x100},
        {0, 9, 0x200},
        {0, Button4, 0}, // wheel buttons are no buttons
        {ShiftMask, Button1, 0x12},
        {Button1Mask | ControlMask | Mod1Mask, Button3, 2 | 8 | 0x20 | 0x40},
        {Mod2Mask | LockMask, Button1, 2}, // Num Lock and Caps Lock are not modifiers here
    };
    for (const Case& c : presses)
        EXPECT_EQ(buttonWordForPress(c.state, c.button), c.word) << c.state << " " << c.button;
    // The released button's bit is dropped even though the state still holds it: releasing Button3
    // with Button1 held and Shift leaves 2 | 0x10.
    const Case releases[] = {
        {Button1Mask, Button1, 0},
        {Button1Mask | Button3Mask | ShiftMask, Button3, 2 | 0x10},
        {Button2Mask, Button2, 0},
        {0, 8, 0},
    };
    for (const Case& c : releases)
        EXPECT_EQ(buttonWordForRelease(c.state, c.button), c.word) << c.state << " " << c.button;
}

TEST(X11InputTest, WheelButtonsStepOneNotchEach)
{
    // Button4 is one notch of +1 and Button5 one notch of -1; other buttons give 0.
    EXPECT_EQ(wheelDistanceOf(Button4), 1.0f);
    EXPECT_EQ(wheelDistanceOf(Button5), -1.0f);
    EXPECT_EQ(wheelDistanceOf(6), 0.0f); // sideways
    EXPECT_EQ(wheelDistanceOf(Button1), 0.0f);
}

TEST(X11InputTest, DoubleClicksNeedTheSameButtonSoonAndNear)
{
    struct Press
    {
        unsigned button;
        std::uint32_t time;
        int x;
        int y;
        bool isDouble;
    };
    // Gaps: 1300 - 1000 = 300 ms with a move of (2, 1) is a double click. 1950 - 1400 = 550 ms is
    // too late. The press at 2200 moved 3 pixels, so it starts a new pair that 2300 completes.
    // Across the wrap, 0x10 - 0xFFFFFF00 in 32-bit arithmetic is 0x110 = 272 ms.
    const Press sequence[] = {
        {Button1, 1000, 10, 10, false},     {Button1, 1300, 12, 9, true}, // within 500 ms and 2 pixels
        {Button1, 1400, 12, 9, false}, // the press after a double click starts over
        {Button1, 1950, 12, 9, false}, // too late
        {Button3, 2000, 12, 9, false}, // another button
        {Button1, 2100, 12, 9, false},      {Button1, 2200, 15, 9, false}, // too far
        {Button1, 2300, 15, 9, true},       {Button1, 0xFFFFFF00u, 0, 0, false},
        {Button1, 0x00000010u, 0, 0, true}, // the server's clock wraps
    };
    DoubleClickDetector detector;
    for (const Press& p : sequence)
        EXPECT_EQ(detector.press(p.button, p.time, p.x, p.y), p.isDouble) << p.time;
}

TEST(X11InputTest, CursorTypesPickFontGlyphs)
{
    // Type 7, and numbers outside the table in either direction, fall back to XC_left_ptr.
    const std::pair<int, unsigned> cases[] = {
        {0, XC_left_ptr},  {1, XC_watch},    {2, XC_sb_h_double_arrow}, {3, XC_sb_v_double_arrow},
        {4, XC_fleur},     {7, XC_left_ptr}, {8, XC_X_cursor},          {9, XC_hand2},
        {-1, XC_left_ptr}, {42, XC_left_ptr}};
    for (const auto& [type, glyph] : cases)
        EXPECT_EQ(cursorGlyphFor(type), glyph) << type;
}

TEST(X11InputTest, TypedCharactersOfKeySymbols)
{
    EXPECT_EQ(characterOfKeySym(XK_a), U'a');
    EXPECT_EQ(characterOfKeySym(XK_A), U'A');
    EXPECT_EQ(characterOfKeySym(XK_space), U' ');
    EXPECT_EQ(characterOfKeySym(XK_udiaeresis), U'\u00FC');
    // X11 encodes Unicode key symbols as 0x01000000 plus the code point, so 0x010003A9 gives
    // U+03A9.
    EXPECT_EQ(characterOfKeySym(0x010003A9), U'\u03A9'); // Unicode key symbols
    // Keypad digits and the decimal key type characters; Return, arrows and function keys give 0.
    EXPECT_EQ(characterOfKeySym(XK_KP_7), U'7');
    EXPECT_EQ(characterOfKeySym(XK_KP_Decimal), U'.');
    EXPECT_EQ(characterOfKeySym(XK_Return), 0u);
    EXPECT_EQ(characterOfKeySym(XK_Left), 0u);
    EXPECT_EQ(characterOfKeySym(XK_F1), 0u);
}

TEST(DragPayloadTest, UriListsGiveLocalPaths)
{
    // Comment lines are skipped, and both CRLF and LF endings are accepted. Only an empty host or
    // localhost is kept; another host or a non-file scheme drops the line. The single-slash form
    // is accepted and the scheme matches in any case. A bad escape or %00 drops the whole entry,
    // and %C3%A9 decodes to raw bytes.
    const std::string list = "# a comment\r\n"
                             "file:///home/user/Loop%20One.wav\r\n"
                             "file://localhost/tmp/a%C3%A9.txt\r\n"
                             "file://otherhost/tmp/remote.wav\r\n"
                             "http://example.invalid/x.wav\r\n"
                             "file:/short/form\n"
                             "file:///bad%2escape%zz\n"
                             "file:///nul%00byte\n"
                             "FILE:///upper/case\n"
                             "file:///last/without/newline";
    const std::vector<std::string> expected = {"/home/user/Loop One.wav", "/tmp/a\xC3\xA9.txt", "/short/form",
                                               "/upper/case", "/last/without/newline"};
    EXPECT_EQ(pathsFromUriList(list), expected);
    EXPECT_TRUE(pathsFromUriList("").empty());
    // A file URI with a host but no path, or one ending in a cut-off escape, gives no path.
    EXPECT_TRUE(pathsFromUriList("file://host-only").empty());
    EXPECT_TRUE(pathsFromUriList("file:///trailing%2").empty());
}
