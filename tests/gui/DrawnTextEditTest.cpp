/*
 * Tests the edit field that the library draws itself over a text view. Field plays both the host,
 * which supplies colours, font size, text, rectangle, inset and the conversion to window
 * coordinates, and the callback, which records commits, forwarded keys, changes and closing. As a
 * real view does, it deletes the edit inside editingFinished, so each test checks both the outcome
 * and that the edit is gone. Keys are sent as virtual key codes with modifier bits, 1 for shift
 * and 8 for control, or as characters with key 0. Positions such as the caret and selection are
 * counted in bytes of the UTF-8 text.
 */
#include "gui/DrawnTextEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Vesk::CDrawnTextEdit;

namespace
{

// A text view being edited: records what the field tells it; deletes the field when editing
// ends, as views do.
struct Field : Vesk::ITextEditCallback, Vesk::ITextEditHost
{
    void getBackColor(CColorRGBA* out) override { *out = CColorRGBA{20, 30, 40, 255}; }
    void getFontColor(CColorRGBA* out) override { *out = CColorRGBA{250, 240, 230, 255}; }
    double getFontSize() override { return fontSize; }
    int32_t getTextAlignment() override { return alignment; }
    const char* getText() override { return text.c_str(); }
    void getTextRect(CRectangle* out) override { *out = rect; }
    void getTextInset(CPoint2D* out) override { *out = inset; }
    // Copies the text before deleting the edit, then clears the pointer so the destructor does not
    // delete it a second time.
    void editingFinished(bool commit) override
    {
        finished.push_back(commit);
        if (edit)
        {
            committedText = edit->getText();
            delete edit;
            edit = nullptr;
        }
    }
    // Records each key offered to the view and answers with takesTab as the view's reply.
    bool forwardKeyDown(KeyStroke& key) override
    {
        forwarded.push_back(key);
        return takesTab;
    }
    // Adds 1000 to the horizontal edges only, so a rectangle that has been through this conversion
    // can be told apart from one that has not.
    void toWindowRect(CRectangle* r) override
    {
        // A window offset shows that the conversion is applied.
        r->left += 1000;
        r->right += 1000;
    }
    void textEditChanged(CDrawnTextEdit*) override { ++changes; }
    void textEditClosed(CDrawnTextEdit*) override { ++closed; }

    CDrawnTextEdit* open()
    {
        edit = new CDrawnTextEdit(this, this);
        return edit;
    }
    // Deletes an edit still open when the test ends.
    ~Field() { delete edit; }

    // Seven bytes, which the first selection covers whole, 0 to 7.
    std::string text = "12.5 dB";
    CRectangle rect{10, 20, 110, 40};
    CPoint2D inset{0, 0};
    double fontSize = 12;
    int32_t alignment = 1;
    bool takesTab = false;
    CDrawnTextEdit* edit = nullptr;
    std::vector<bool> finished;
    std::vector<KeyStroke> forwarded;
    std::string committedText;
    int changes = 0;
    int closed = 0;
};

// Sends each code point as a character with virtual key 0 and no modifiers.
void type(CDrawnTextEdit* edit, const std::u32string& text)
{
    for (char32_t c : text)
        edit->keyDown(0, 0, c);
}

} // namespace

TEST(DrawnTextEditTest, FieldTallerThanItsFontGetsACentredEditThreePixelsTallerThanTheFont)
{
    struct Case
    {
        CRectangle rect;
        CPoint2D inset;
        double fontSize;
        CRectangle expected; // before the window offset of 1000
        double fontHeight;
    };
    const Case cases[] = {
        {{10, 20, 110, 40}, {0, 0}, 12, {10, 22.5, 110, 37.5}, 12}, // 20 high, font 12: 15 high, 2.5 down
        {{10, 20, 110, 40}, {4, 2}, 12, {14, 22.5, 106, 37.5}, 12}, // 16 high after the inset
        {{0, 0, 50, 10}, {0, 0}, 12, {0, 0, 50, 10}, 10},           // lower than the font: unchanged
        {{0, 0, 50, 14}, {0, 0}, 12, {0, -0.5, 50, 14.5}, 12},      // font + 3 is taller: grows
    };
    for (const Case& c : cases)
    {
        Field field;
        field.rect = c.rect;
        field.inset = c.inset;
        field.fontSize = c.fontSize;
        CDrawnTextEdit* edit = field.open();
        // The edit's rectangle has been through toWindowRect, so only left and right carry the
        // 1000.
        const CRectangle& r = edit->windowRect();
        EXPECT_DOUBLE_EQ(r.left, c.expected.left + 1000);
        EXPECT_DOUBLE_EQ(r.top, c.expected.top);
        EXPECT_DOUBLE_EQ(r.right, c.expected.right + 1000);
        EXPECT_DOUBLE_EQ(r.bottom, c.expected.bottom);
        EXPECT_DOUBLE_EQ(edit->fontHeight(), c.fontHeight);
    }
}

TEST(DrawnTextEditTest, TypingReplacesTheInitialSelectionAndReturnCommits)
{
    Field field;
    CDrawnTextEdit* edit = field.open();
    EXPECT_STREQ(edit->getText(), "12.5 dB");
    EXPECT_EQ(edit->selectionStart(), 0u);
    EXPECT_EQ(edit->selectionEnd(), 7u);
    // The whole start text is selected, so typing replaces all of it.
    type(edit, U"-3");
    EXPECT_STREQ(edit->getText(), "-3");
    EXPECT_GT(field.changes, 0);
    // Return commits; editingFinished deletes the edit while keyDown is still running, and the
    // close notification comes exactly once.
    edit->keyDown(4, 0, 0); // return; the view deletes the field
    EXPECT_EQ(field.finished, std::vector<bool>{true});
    EXPECT_EQ(field.committedText, "-3");
    EXPECT_EQ(field.closed, 1);
    EXPECT_EQ(field.edit, nullptr);
}

TEST(DrawnTextEditTest, EscapeFocusLossAndClicksElsewhereEndWithoutCommit)
{
    {
        Field field;
        field.open()->keyDown(6, 0, 0);
        EXPECT_EQ(field.finished, std::vector<bool>{false});
    }
    {
        Field field;
        field.open()->focusLost();
        EXPECT_EQ(field.finished, std::vector<bool>{false});
    }
    {
        Field field;
        CDrawnTextEdit* edit = field.open();
        // 1050,30 is in window coordinates, inside 1010..1110 by 20..40; the click keeps editing
        // and collapses the selection to a caret.
        EXPECT_TRUE(edit->mouseDown(1050, 30, 2)); // inside: the caret moves
        EXPECT_TRUE(field.finished.empty());
        EXPECT_EQ(edit->selectionStart(), edit->selectionEnd());
        // The press outside returns false, ends editing without a commit, and the view deletes the
        // edit.
        EXPECT_FALSE(edit->mouseDown(5, 5, 2)); // outside: the press goes on to the frame
        EXPECT_EQ(field.finished, std::vector<bool>{false});
        EXPECT_EQ(field.edit, nullptr);
    }
}

TEST(DrawnTextEditTest, TabIsOfferedToTheViewWithShiftAsModifierOne)
{
    Field field;
    CDrawnTextEdit* edit = field.open();
    // Tab is handed to the view rather than typed; shift is passed on as modifier 1, control is
    // dropped, and the text stays unchanged.
    edit->keyDown(2, 1, 0);
    edit->keyDown(2, 8, 0); // Control is not passed on
    ASSERT_EQ(field.forwarded.size(), 2u);
    EXPECT_EQ(field.forwarded[0].character, 0);
    EXPECT_EQ(field.forwarded[0].virtualKey, 2);
    EXPECT_EQ(field.forwarded[0].modifiers, 1);
    EXPECT_EQ(field.forwarded[1].modifiers, 0);
    EXPECT_STREQ(edit->getText(), "12.5 dB");
}

TEST(DrawnTextEditTest, CaretMovesSelectsAndErasesWholeCharacters)
{
    Field field;
    // 1 + 2 + 3 + 1 = 7 bytes.
    field.text = "a\xC3\xA9\xE2\x82\xAC"
                 "b"; // a, e acute, euro sign, b
    CDrawnTextEdit* edit = field.open();
    edit->keyDown(10, 0, 0); // home
    EXPECT_EQ(edit->caret(), 0u);
    edit->keyDown(13, 0, 0); // right
    edit->keyDown(13, 1, 0); // shift+right selects the e acute
    EXPECT_EQ(edit->selectionStart(), 1u);
    // The caret moved by one character, from byte 0 to byte 1, and shift+right then selected the
    // next character's two bytes, 1 to 3.
    EXPECT_EQ(edit->selectionEnd(), 3u);
    edit->keyDown(22, 0, 0); // delete the selection
    EXPECT_STREQ(edit->getText(), "a\xE2\x82\xAC"
                                  "b");
    edit->keyDown(22, 0, 0); // delete the euro sign after the caret
    // The delete key removes the whole three-byte character after the caret at byte 1.
    EXPECT_STREQ(edit->getText(), "ab");
    edit->keyDown(9, 0, 0); // end
    edit->keyDown(1, 0, 0); // backspace
    EXPECT_STREQ(edit->getText(), "a");
    type(edit, U"\u00FC\u20AC");
    EXPECT_STREQ(edit->getText(), "a\xC3\xBC\xE2\x82\xAC");
    edit->keyDown(11, 0, 0); // left over the euro sign
    // After typing, the text is 1 + 2 + 3 = 6 bytes; moving left over the last character puts the
    // caret at byte 3.
    EXPECT_EQ(edit->caret(), 3u);
    edit->keyDown(0, 8, U'a'); // control+A selects everything
    EXPECT_EQ(edit->selectionEnd() - edit->selectionStart(), 6u);
    edit->keyDown(0, 8, U'x'); // other control keys type nothing
    edit->keyDown(0, 0, U'\t');
    // Neither control+X nor a typed tab changed the text.
    EXPECT_STREQ(edit->getText(), "a\xC3\xBC\xE2\x82\xAC");
    edit->setText("new");
    EXPECT_STREQ(edit->getText(), "new");
    // setText replaces the text and puts the caret back at 0.
    EXPECT_EQ(edit->caret(), 0u);
}

TEST(DrawnTextEditTest, AtMost255CharactersCanBeTyped)
{
    Field field;
    field.text = std::string(300, 'x');
    CDrawnTextEdit* edit = field.open();
    // The 300-character start text is cut to 255.
    EXPECT_EQ(std::string(edit->getText()).size(), 255u); // the start text is cut
    edit->keyDown(9, 0, 0);
    type(edit, U"y");
    // At 255 characters, typing is refused.
    EXPECT_EQ(std::string(edit->getText()).size(), 255u);
    edit->keyDown(1, 0, 0);
    // Backspace leaves 254, so only the first of the two two-byte characters fits: 255 characters
    // but 256 bytes, which shows the limit counts characters, not bytes.
    type(edit, U"\u00E9\u00E9"); // one fits, in two bytes
    const std::string text = edit->getText();
    EXPECT_EQ(text.size(), 256u);
    EXPECT_EQ(text.substr(254), "\xC3\xA9");
}

TEST(DrawnTextEditTest, KeysForwardedByTheViewActOnlyForTheFieldsKeys)
{
    Field field;
    CDrawnTextEdit* edit = field.open();
    KeyStroke space;
    space.virtualKey = 7;
    // Space is not one of the field's keys, so both down and up answer -1; left and return are,
    // and answer 1.
    EXPECT_EQ(edit->forwardKeyDown(space), -1);
    EXPECT_EQ(edit->forwardKeyUp(space), -1);
    KeyStroke left;
    left.virtualKey = 11;
    EXPECT_EQ(edit->forwardKeyDown(left), 1);
    EXPECT_EQ(edit->forwardKeyUp(left), 1);
    // Left collapses the whole-text selection to a caret.
    EXPECT_EQ(edit->selectionStart(), edit->selectionEnd());
    KeyStroke enter;
    enter.virtualKey = 4;
    EXPECT_EQ(edit->forwardKeyDown(enter), 1);
    EXPECT_EQ(field.finished, std::vector<bool>{true});
}

TEST(DrawnTextEditTest, RenderingShowsBackgroundTextSelectionAndCaret)
{
    Field field;
    field.rect = CRectangle{0, 0, 80, 18};
    // 15 + 3 is 18, the field's full height, so the rendered buffer is exactly the field's size.
    field.fontSize = 15; // 15 + 3: the whole height
    CDrawnTextEdit* edit = field.open();
    const PixelBufferDesc* pixels = edit->render();
    ASSERT_EQ(pixels->width, 80u);
    ASSERT_EQ(pixels->height, 18u);
    auto at = [&](unsigned x, unsigned y)
    {
        const uint8_t* p = pixels->pixels + y * unsigned(pixels->stride) + x * 4;
        // The buffer holds each pixel's bytes as blue, green, red, alpha, so they are reordered
        // here.
        return CColorRGBA{p[2], p[1], p[0], p[3]};
    };
    EXPECT_EQ(at(0, 0), (CColorRGBA{20, 30, 40, 255}));
    int selected = 0;
    for (unsigned y = 0; y < 18; ++y)
        for (unsigned x = 0; x < 80; ++x)
            selected += at(x, y) == CColorRGBA{0, 120, 215, 255};
    // The selection colour covers more than 20 pixels because the whole text starts selected.
    EXPECT_GT(selected, 20); // the whole text starts selected
    edit->keyDown(9, 0, 0);  // end: no selection, text in the font colour
    pixels = edit->render();
    int lit = 0;
    selected = 0;
    for (unsigned y = 0; y < 18; ++y)
        for (unsigned x = 0; x < 80; ++x)
        {
            lit += at(x, y).red > 150;
            selected += at(x, y) == CColorRGBA{0, 120, 215, 255};
        }
    // After the end key nothing is selected, and the text shows in the font colour, whose red of
    // 250 is counted as lit.
    EXPECT_EQ(selected, 0);
    EXPECT_GT(lit, 20);
}
