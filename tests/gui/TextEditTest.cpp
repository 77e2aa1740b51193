/*
 * Tests a value edit bound to a parameter, plus its base text edit. Opening a field by double
 * click and confirming with return runs the typed text through the parameter's parser. Clicking
 * elsewhere, escape, tab or destroying the edit closes the field without applying. When the edit
 * is draggable, vertical mouse moves change the value, and a middle click resets it. Each fixture
 * test builds one millisecond parameter at index 4, creates the edit through addEdit, and then
 * reads the parameter, the edit's text, the focus view and the logged host and listener events.
 */
#include "gui/controls/VeskTextEdit.h"

#include "WidgetTestSupport.h"
#include "common/CommaLocale.h"
#include "gui/DrawnTextEdit.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vesk;

namespace
{
// The double-click flags combined; tests cast this back to int wherever a buttons argument is
// passed.
constexpr double kDoubleClick = kMouseLeft | kMouseDoubleClick;
// The point (50, 250) used for every click and drag start lies inside this area.
const CRectangle kEditArea{10, 240, 90, 260};

class TextEditTest : public ::testing::Test
{
protected:
    // Value 250 of a 0 to 1000 range displays as "250.0ms"; default 100 is what a middle click
    // restores, and index 4 is the number the host log shows.
    void SetUp() override
    {
        time.setName("Attack");
        time.setUnitKind(Tarsel::kUnitMilliseconds);
        time.setMax(1000.0f);
        time.setDefault(100.0f);
        time.setValue(250.0f);
        time.setIndex(4);
    }
    // The edit starts with the parameter's text, so the caller can check the display right after
    // adding it.
    Vesk_TextEdit* addEdit(Tarsel::ParameterProperty* parameter, bool draggable = false)
    {
        Vesk_TextEdit::CInfo info;
        info.rect = kEditArea;
        info.parameter = parameter;
        info.mouseEnabled = 1;
        info.draggable = draggable ? 1 : 0;
        info.create();
        auto* edit = static_cast<Vesk_TextEdit*>(info.view);
        edit->setListener(&listener);
        fixture.frame->addView(edit);
        // Clears the events logged while the view was created, so each test compares only what its
        // own actions produce.
        fixture.log.clear();
        return edit;
    }
    void openByDoubleClick() { fixture.window->mouseDown(50, 250, int(kDoubleClick)); }
    CDrawnTextEdit* field() const { return fixture.window->activeTextEdit(); }

    // Declared before time and listener: members are built in order, and both read from the
    // fixture.
    WidgetFixture fixture;
    Tarsel::ParameterProperty& time = fixture.newParameter();
    LoggingControlListener listener{&fixture.log};
};

} // namespace

// Typing replaces the whole selected text, so "500" alone becomes the new value.
TEST_F(TextEditTest, DoubleClickTypingAndReturnSetTheParameterThroughItsParser)
{
    Vesk_TextEdit* edit = addEdit(&time);
    EXPECT_STREQ(edit->getText(), "250.0ms");
    openByDoubleClick();
    ASSERT_NE(field(), nullptr);
    EXPECT_STREQ(field()->getText(), "250.0ms");
    EXPECT_EQ(field()->selectionStart(), 0u); // all of it selected
    // "250.0ms" has seven characters, so the selection spans 0 to 7.
    EXPECT_EQ(field()->selectionEnd(), 7u);
    EXPECT_EQ(fixture.frame->getFocusView(), edit);

    fixture.type("500");
    EXPECT_TRUE(fixture.key(4)); // return
    EXPECT_EQ(field(), nullptr);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(time.getValue(), 500.0f);
    EXPECT_STREQ(edit->getText(), "500.0ms");
    EXPECT_EQ(fixture.frame->getFocusView(), nullptr);
    // A single change is wrapped in one begin/end pair for index 4, with the listener told in
    // between.
    EXPECT_EQ(fixture.log.events, (std::vector<std::string>{
                                      "host:begin 4", "listener:valueChanged Vesk_TextEdit", "host:end 4"}));
}

// Each case opens a fresh field, so a rejected text leaves whatever the previous case stored.
TEST_F(TextEditTest, TypedTextIsReadTheSameUnderACommaLocaleAndBadTextChangesNothing)
{
    Vesk_TextEdit* edit = addEdit(&time);
    CommaLocale comma;
    const struct
    {
        const char* typed;
        float value;
    } cases[] = {
        {"12.5", 12.5f}, {"300ms", 300.0f}, {" 7e1", 70.0f},  {"abc", 70.0f},
        {"", 70.0f},     {"nan", 70.0f},    {"inf", 1000.0f}, {"-5", 0.0f},
    };
    for (const auto& c : cases)
    {
        openByDoubleClick();
        ASSERT_NE(field(), nullptr) << c.typed;
        field()->setText(c.typed);
        fixture.key(4);
        EXPECT_EQ(time.getValue(), c.value) << c.typed;
        char shown[64];
        // Under a comma locale, snprintf may print "70,0ms"; the next lines turn that back into a
        // dot.
        std::snprintf(shown, sizeof shown, "%.1fms", double(c.value));
        if (comma.active())
            std::replace(shown, shown + std::strlen(shown), ',', '.'); // our texts never use a comma
        EXPECT_STREQ(edit->getText(), shown) << c.typed;
    }
}

// Confirming unchanged text must log nothing, neither host gestures nor listener calls.
TEST_F(TextEditTest, ClickingElsewhereCancelsAndReturnWithTheSameTextAppliesNothing)
{
    Vesk_TextEdit* edit = addEdit(&time);
    openByDoubleClick();
    fixture.type("999");
    fixture.click(300, 20); // elsewhere
    EXPECT_EQ(field(), nullptr);
    EXPECT_EQ(time.getValue(), 250.0f);
    EXPECT_STREQ(edit->getText(), "250.0ms");

    fixture.log.clear();
    openByDoubleClick();
    // Return with the untouched "250.0ms" parses to the current value.
    fixture.key(4); // the text as it was
    EXPECT_EQ(time.getValue(), 250.0f);
    EXPECT_TRUE(fixture.log.events.empty());

    openByDoubleClick();
    fixture.type("1");
    fixture.key(6); // escape: our field's cancel
    EXPECT_EQ(time.getValue(), 250.0f);
    EXPECT_FALSE(edit->isEditing());
}

// A text parameter writes the typed string into the caller's buffer rather than storing a number.
TEST_F(TextEditTest, TextParametersTakeTheTypedTextCutToTheMaximumLength)
{
    char name[256] = "Init";
    Tarsel::ParameterProperty& preset = fixture.newParameter();
    preset.setUnitKind(Tarsel::kUnitText);
    preset.setTextBuffer(name, sizeof name);
    Vesk_TextEdit* edit = addEdit(&preset);
    EXPECT_STREQ(edit->getText(), "Init");
    openByDoubleClick();
    fixture.type("Deep Duck");
    fixture.key(4);
    EXPECT_STREQ(name, "Deep Duck");
    EXPECT_STREQ(edit->getText(), "Deep Duck");

    // With a maximum length of 4, "Long preset name" shows as "Long" once the parameter announces
    // a change.
    edit->setMaxLength(4);
    std::strcpy(name, "Long preset name");
    preset.setValue(0.0f); // the store tells its listeners
    EXPECT_STREQ(edit->getText(), "Long");
}

// A 200-pixel upward drag covers the whole normalized range, and a fine drag covers a tenth of it.
// Both the Shift key and the right button give the fine rate.
TEST_F(TextEditTest, DraggingTwoHundredPixelsSpansTheRangeAndShiftTenTimesThat)
{
    time.setValue(0.0f);
    Vesk_TextEdit* edit = addEdit(&time, true);
    fixture.drag(50, 250, 50, 50);
    EXPECT_FLOAT_EQ(time.getNormalizedValue(), 1.0f);
    EXPECT_EQ(fixture.window->cursor(), 0); // back to the arrow

    time.setValue(0.0f);
    fixture.drag(50, 250, 50, 50, kMouseLeft | kMouseShift);
    EXPECT_NEAR(time.getNormalizedValue(), 0.1f, 1e-5);
    time.setValue(0.0f);
    fixture.drag(50, 250, 50, 50, kMouseRight);
    EXPECT_NEAR(time.getNormalizedValue(), 0.1f, 1e-5);

    // Shift pressed halfway: the rate changes, the value does not jump.
    time.setValue(0.0f);
    fixture.window->mouseDown(50, 250, kMouseLeft);
    fixture.dragTo(50, 250, 50, 150, kMouseLeft);
    EXPECT_NEAR(time.getNormalizedValue(), 0.5f, 1e-5);
    // This one-pixel move still counts at the old full rate: 101 / 200 = 0.505.
    fixture.window->mouseMoved(50, 149, kMouseLeft | kMouseShift);
    EXPECT_NEAR(time.getNormalizedValue(), 0.505f, 1e-5); // 101 pixels, nothing lost or gained
    fixture.dragTo(50, 149, 50, 50, kMouseLeft | kMouseShift);
    // The next 99 pixels count at the fine rate: 99 / 2000 added.
    EXPECT_NEAR(time.getNormalizedValue(), 0.505f + 99.0f / 2000.0f, 1e-5);
    fixture.window->mouseUp(50, 50, 0);
    EXPECT_EQ(edit->getValue(), time.getNormalizedValue());

    // One gesture per drag, the value performed on every step.
    const std::vector<std::string> events = fixture.hostEvents();
    EXPECT_EQ(events.front(), "host:begin 4");
    EXPECT_EQ(events.back(), "host:end 4");
    // The value 0.505 reaches the host during the drag, not only at release.
    EXPECT_NE(std::find(events.begin(), events.end(), "host:automate 4 0.5050"), events.end());
}

TEST_F(TextEditTest, DraggingAnIntegerParameterWritesWholeSteps)
{
    Tarsel::ParameterProperty& steps = fixture.newParameter();
    steps.setUnitKind(Tarsel::kUnitInteger);
    steps.setMax(4.0f);
    Vesk_TextEdit* edit = addEdit(&steps, true);
    fixture.window->mouseDown(50, 250, kMouseLeft);
    // The parameter ends on step 1 of 4, which the edit shows as a normalized 0.25.
    fixture.dragTo(50, 250, 50, 152, kMouseLeft); // 98 pixels: 0.49 of the range
    EXPECT_EQ(steps.getValue(), 1.0f);            // 4 x 0.49 + 0.02, truncated
    EXPECT_EQ(edit->getValue(), 0.25f);
    fixture.window->mouseUp(50, 152, 0);
}

// Resetting to the default 100 of 1000 sends 0.1000 to the host within one gesture. Control with
// the left button resets too, while a non-draggable edit leaves the click unhandled.
TEST_F(TextEditTest, MiddleClickResetsADraggableEditOnly)
{
    Vesk_TextEdit* edit = addEdit(&time, true);
    EXPECT_EQ(fixture.window->mouseDown(50, 250, kMouseMiddle), kMouseEventHandledNoCapture);
    EXPECT_FLOAT_EQ(time.getValue(), 100.0f);
    EXPECT_EQ(fixture.hostEvents(),
              (std::vector<std::string>{"host:begin 4", "host:automate 4 0.1000", "host:end 4"}));
    time.setValue(250.0f);
    fixture.window->mouseDown(50, 250, kMouseLeft | kMouseControl); // the frame makes it a middle click
    EXPECT_FLOAT_EQ(time.getValue(), 100.0f);

    time.setValue(250.0f);
    edit->setDraggable(false);
    int buttons = kMouseMiddle;
    CPoint2D where{50, 250};
    EXPECT_EQ(edit->onMouseDown(&where, &buttons), kMouseEventNotHandled);
    EXPECT_EQ(time.getValue(), 250.0f);
}

TEST_F(TextEditTest, NotEditableIgnoresTheMouse)
{
    Vesk_TextEdit* edit = addEdit(&time);
    edit->setEditable(false);
    openByDoubleClick();
    EXPECT_EQ(field(), nullptr);
    edit->setEditable(true);
    openByDoubleClick();
    EXPECT_NE(field(), nullptr);
}

// Removing the view mid-edit closes the field without applying. Afterwards return is no longer
// consumed.
TEST_F(TextEditTest, DestroyingAnEditThatIsEditingAppliesNothing)
{
    Vesk_TextEdit* edit = addEdit(&time);
    openByDoubleClick();
    fixture.type("5");
    fixture.frame->removeView(edit, true);
    EXPECT_EQ(field(), nullptr);
    EXPECT_EQ(time.getValue(), 250.0f);
    EXPECT_TRUE(fixture.hostEvents().empty());
    EXPECT_FALSE(fixture.key(4)); // the keys are the frame's again
}

// A stored maximum length is clamped to the range 0 to 254. Without a converter, text is cut to
// 255 characters, and a null text reads back as empty.
TEST(TextEditBaseTest, MaxLengthStaysBelowTheBufferAndConversionsApply)
{
    const struct
    {
        int32_t asked, stored;
    } cases[] = {{300, 254}, {255, 254}, {254, 254}, {100, 100}, {0, 0}, {-3, 0}};
    const CRectangle area{0, 0, 40, 20};
    CTextEdit edit(&area, nullptr, 0, "abc", nullptr, 0);
    for (const auto& c : cases)
    {
        edit.setMaxLength(c.asked);
        EXPECT_EQ(edit.getMaxLength(), c.stored) << c.asked;
    }
    // The converter writes into a 256-byte output, and its result is what getText returns.
    edit.setTextConvert([](const char* in, char* out) { std::snprintf(out, 256, "<%s>", in); });
    edit.setText("x");
    EXPECT_STREQ(edit.getText(), "<x>");
    edit.setText(nullptr);
    EXPECT_STREQ(edit.getText(), "");
    const std::string longText(300, 'y');
    edit.setTextConvert(nullptr);
    edit.setText(longText.c_str());
    EXPECT_EQ(std::string(edit.getText()), std::string(255, 'y'));
}

// With the double-click style, a single click is ignored. A double click takes focus, and once the
// edit is focused, a further double click is not handled.
TEST(TextEditBaseTest, DoubleClickStyleNeedsADoubleClickAndAFocusedEditTakesNoClick)
{
    WidgetFixture fixture;
    auto* edit = new CTextEdit(&kEditArea, nullptr, 0, "abc", nullptr, kStyleDoubleClickEdit);
    fixture.frame->addView(edit);
    CPoint2D where{50, 250};
    int single = kMouseLeft;
    EXPECT_EQ(edit->onMouseDown(&where, &single), kMouseEventNotHandled);
    int twice = int(kDoubleClick);
    EXPECT_EQ(edit->onMouseDown(&where, &twice), kMouseEventHandledNoCapture);
    EXPECT_EQ(fixture.frame->getFocusView(), edit);
    EXPECT_EQ(edit->onMouseDown(&where, &twice), kMouseEventNotHandled);
}

// Tab is offered to the frame first, which moves focus to the second edit and drops the typed "7"
// unapplied.
TEST_F(TextEditTest, TabLeavesTheFieldForTheNextViewWithoutApplying)
{
    Vesk_TextEdit* first = addEdit(&time);
    Tarsel::ParameterProperty& other = fixture.newParameter();
    Vesk_TextEdit::CInfo info;
    info.rect = CRectangle{100, 240, 180, 260};
    info.parameter = &other;
    info.mouseEnabled = 1;
    info.create();
    fixture.frame->addView(info.view);
    openByDoubleClick();
    fixture.type("7");
    EXPECT_TRUE(fixture.key(2)); // tab, offered to the frame first
    EXPECT_FALSE(first->isEditing());
    EXPECT_EQ(fixture.frame->getFocusView(), info.view);
    EXPECT_EQ(time.getValue(), 250.0f);
}
