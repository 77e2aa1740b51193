/*
 * Tests the parameter value displays and text labels by drawing them into a WidgetFixture window
 * and counting pixels that match colour tests. CParamDisplay is checked for its number formatting
 * and callbacks, for which style bits draw its box, outline and text, and for which setters mark
 * it dirty. Vesk_ParamDisplay is checked as it follows a bound parameter's value, unit kind and
 * text, and as the editor creates it from records. CTextLabel and Vesk_Label are checked for
 * buffer growth, null text and tracking a parameter's name.
 */
#include "gui/controls/ParamDisplay.h"

#include "WidgetTestSupport.h"
#include "common/CommaLocale.h"
#include "gui/controls/TextLabel.h"
#include "gui/controls/VeskParamDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Vesk;

namespace
{
// Distinct box, frame and text colours let each drawn part be found by colour alone.
constexpr CColorRGBA kBlue{0, 0, 200, 255};
constexpr CColorRGBA kRed{255, 0, 0, 255};
constexpr CColorRGBA kGreen{0, 255, 0, 255};

// The display's own formatting, reachable from the test.
class FormatProbe : public CParamDisplay
{
public:
    // A display with no listener and style 0, made only to call the protected formatValue.
    FormatProbe() : CParamDisplay(&kArea, nullptr, 0) {}
    std::string text()
    {
        char out[kDisplayTextSize];
        formatValue(out);
        return out;
    }
    // Static, so the rectangle passed to the constructor outlives every probe.
    static constexpr CRectangle kArea{0, 0, 50, 20};
};

class ParamDisplayTest : public ::testing::Test
{
protected:
    // A display with distinct colours so that box, outline and text can be told apart.
    CParamDisplay* addStyledDisplay(int32_t style, float value)
    {
        // Spans x 10 to 90 and y 10 to 30; the counting regions below are placed against these
        // edges.
        const CRectangle area{10, 10, 90, 30};
        auto* display = new CParamDisplay(&area, nullptr, style);
        display->setBackColor(kBlue);
        display->setFrameColor(kRed);
        display->setFontColor(kGreen);
        display->setValue(value);
        fixture.frame->addView(display);
        fixture.redrawAll();
        return display;
    }
    // Counts the window pixels in the rectangle that pass the given test.
    int count(int x1, int y1, int x2, int y2, bool (*test)(uint32_t))
    {
        return countPixels(fixture.window, x1, y1, x2, y2, test);
    }

    WidgetFixture fixture;
};

bool isBoxBlue(uint32_t p)
{
    // Matches kBlue exactly: alpha 0xFF in the top byte and blue 200, that is 0xC8, in the lowest.
    return p == 0xFF0000C8u;
}
} // namespace

// Default text has two decimals and rounds -0.004 to "0.00" with no minus sign; a decimal comma in
// the process locale must not change it. Of the two callbacks set, the one taking user data is
// used.
TEST(ParamDisplayFormatTest, PlainTwoDecimalsAndTheCallbackWithDataWins)
{
    FormatProbe display;
    display.setValue(0.5f);
    EXPECT_EQ(display.text(), "0.50");
    display.setValue(-0.004f);
    EXPECT_EQ(display.text(), "0.00") << "no negative zero";
    display.setValue(0.5f);
    {
        CommaLocale comma; // what a host does to the process
        EXPECT_EQ(display.text(), "0.50");
    }
    display.setValueToText([](float value, char* text)
                           { std::snprintf(text, 32, "plain %d", int(value * 10)); });
    EXPECT_EQ(display.text(), "plain 5");
    // Static, so the pointer given as user data stays valid after the callback is set.
    static int data = 42;
    display.setValueToTextWithData([](float, char* text, void* user)
                                   { std::snprintf(text, 32, "data %d", *static_cast<int*>(user)); },
                                   &data);
    EXPECT_EQ(display.text(), "data 42");
    EXPECT_EQ(display.getUserData(), &data);
}

// Each style row says which of the blue box, red outline and green text should appear.
TEST_F(ParamDisplayTest, StyleBitsChooseBoxOutlineAndText)
{
    const struct
    {
        int32_t style;
        bool box, outline, text;
    } cases[] = {
        {0, true, true, true},
        {kStyleNoFrame, true, false, true},
        {kStyle3DIn, true, false, true},
        {kStyleNoText, true, true, false},
        {kStyleNoDraw, false, false, false},
    };
    for (const auto& c : cases)
    {
        CParamDisplay* display = addStyledDisplay(c.style, 0.5f);
        SCOPED_TRACE(c.style);
        // A strip near the left inside edge, clear of the outline and the text.
        EXPECT_EQ(count(12, 12, 20, 28, isBoxBlue) > 0, c.box);
        // The outline runs along the top edge (half a pixel each side of it).
        EXPECT_EQ(count(20, 9, 80, 11, mostlyRed) > 30, c.outline);
        // More than 5 green pixels anywhere in the view counts as drawn text.
        EXPECT_EQ(count(10, 10, 90, 30, mostlyGreen) > 5, c.text);
        // Removed each round so the next case draws over an empty frame.
        fixture.frame->removeView(display, true);
    }
}

// Checks the top rows 10 to 12 and bottom rows 29 to 31 for the red frame colour.
TEST_F(ParamDisplayTest, SunkenAndRaisedFramesSwapTheirEdgeColours)
{
    CParamDisplay* sunken = addStyledDisplay(kStyle3DIn, 0.5f);
    // Sunken: back colour on top, frame colour at the bottom edge.
    EXPECT_EQ(count(20, 10, 80, 12, mostlyRed), 0);
    EXPECT_GT(count(20, 29, 80, 31, mostlyRed), 30);
    fixture.frame->removeView(sunken, true);
    addStyledDisplay(kStyle3DOut, 0.5f);
    EXPECT_GT(count(20, 10, 80, 12, mostlyRed), 30);
    EXPECT_EQ(count(20, 29, 80, 31, mostlyRed), 0);
}

// Each set(false) passes the value a new display already has, so the first call must not mark it
// dirty; set(true) passes a different value and must.
TEST_F(ParamDisplayTest, SettersRedrawOnlyOnChangeButSetFontAlways)
{
    const CRectangle area{0, 0, 40, 20};
    auto* display = new CParamDisplay(&area, nullptr, 0);
    fixture.frame->addView(display);
    const std::vector<std::pair<const char*, std::function<void(bool change)>>> setters = {
        {"style", [&](bool change) { display->setStyle(change ? 4 : 0); }},
        {"align", [&](bool change) { display->setHoriAlign(change ? 2 : 1); }},
        {"face", [&](bool change) { display->setFontFace(change ? 1 : 0); }},
        {"font colour", [&](bool change) { display->setFontColor(change ? kRed : gColorWhite); }},
        {"back colour", [&](bool change) { display->setBackColor(change ? kRed : gColorBlack); }},
        {"frame colour", [&](bool change) { display->setFrameColor(change ? kRed : gColorBlack); }},
        {"shadow colour", [&](bool change) { display->setShadowColor(change ? kBlue : gColorRed); }},
    };
    for (const auto& [name, set] : setters)
    {
        SCOPED_TRACE(name);
        display->setDirty(false);
        set(false);
        EXPECT_FALSE(display->isDirty());
        set(true);
        EXPECT_TRUE(display->isDirty());
        set(false); // back to the default for the next row
    }
    display->setDirty(false);
    // Unlike the other setters, setFont marks the view dirty even with its current font and size.
    display->setFont(display->getFont(), display->getFontSize());
    EXPECT_TRUE(display->isDirty());
}

// Two hundred W characters are far wider than the 50-pixel view; left aligned they must still draw
// nothing right of x 60.
TEST_F(ParamDisplayTest, LongTextsStayInsideTheViewAndTheClipIsKept)
{
    const CRectangle area{10, 10, 60, 30};
    std::string longText(200, 'W');
    auto* label = new CTextLabel(&area, longText.c_str(), nullptr, 0);
    label->setHoriAlign(kAlignLeft);
    fixture.frame->addView(label);
    fixture.redrawAll();
    EXPECT_GT(countPixels(fixture.window, 10, 10, 60, 30, notBlack), 50);
    EXPECT_EQ(countPixels(fixture.window, 61, 0, 400, 300, notBlack), 0);

    // Drawing with a clip set must leave the context's clip as it was.
    CDrawContext* context = fixture.frame->createDrawContext();
    const CRectangle clip{5, 5, 200, 100};
    context->setClipRect(&clip);
    label->draw(context);
    CRectangle after;
    context->getLocalClipRect(&after);
    EXPECT_TRUE(sameRect(after, clip)) << rectText(after);
    // Releases the context taken from the frame.
    context->forget();
}

// With maximum 1000, normalized 0.5 gives 500, and the unit kind appends "ms" after one decimal.
TEST_F(ParamDisplayTest, ValueDisplayFollowsItsParameterThroughCurveAndUnitKind)
{
    Tarsel::ParameterProperty& parameter = fixture.newParameter();
    parameter.setUnitKind(Tarsel::kUnitMilliseconds);
    parameter.setMax(1000.0f);
    parameter.setValue(250.0f);
    const CRectangle area{0, 0, 80, 20};
    auto* display = new Vesk_ParamDisplay(&area, nullptr, 0);
    fixture.frame->addView(display);
    display->setParameter(&parameter);
    EXPECT_STREQ(display->getText(), "250.0ms");

    display->setDirty(false);
    parameter.setNormalizedValue(0.5f);
    EXPECT_STREQ(display->getText(), "500.0ms");
    EXPECT_TRUE(display->isDirty());

    // The switches apply at the next change.
    display->setShowUnit(false);
    // The unit switch does not redraw the text by itself; only the value change below applies it.
    EXPECT_STREQ(display->getText(), "500.0ms");
    parameter.setValue(125.0f);
    EXPECT_STREQ(display->getText(), "125.0");
    display->setShowUnit(true);
    display->setUnitOnSecondLine(true);
    parameter.setValue(100.0f);
    // With the unit on a second line, the text holds only the number.
    EXPECT_STREQ(display->getText(), "100.0");

    parameter.setUnitKind(Tarsel::kUnitSwitch);
    parameter.setMax(1.0f);
    parameter.setValue(1.0f);
    // A switch kind shows its state as words; value 1 shows "On".
    EXPECT_STREQ(display->getText(), "On");

    // Unbinding stops the following.
    display->setParameter(nullptr);
    parameter.setValue(0.0f);
    EXPECT_STREQ(display->getText(), "On");
}

// userData points at 300 characters; the display keeps the first 255.
TEST_F(ParamDisplayTest, TextParametersShowTheirTextCutTo255Characters)
{
    char buffer[400];
    std::memset(buffer, 'x', 300);
    buffer[300] = 0;
    Tarsel::ParameterProperty& parameter = fixture.newParameter();
    parameter.setUnitKind(Tarsel::kUnitText);
    parameter.userData = buffer;
    const CRectangle area{0, 0, 80, 20};
    auto* display = new Vesk_ParamDisplay(&area, nullptr, 0);
    fixture.frame->addView(display);
    display->setParameter(&parameter);
    EXPECT_EQ(std::string(display->getText()), std::string(255, 'x'));
}

// Putting the unit on a second line raises the value's top row by half the font size, rounded
// down: 5 for size 10 and 4 for size 9.
TEST_F(ParamDisplayTest, UnitOnSecondLineMovesTheLinesByHalfTheFontSize)
{
    Tarsel::ParameterProperty& parameter = fixture.newParameter();
    parameter.setUnitKind(Tarsel::kUnitHertz);
    parameter.setMax(100.0f);
    parameter.setValue(50.0f);
    // The value's top row alone, and with the unit under it, for font sizes 10 and 9.
    auto valueTop = [&](int32_t fontSize, bool second)
    {
        CTextLabelInfo info;
        info.rect = CRectangle{0, 0, 60, 60};
        info.parameter = &parameter;
        info.fontSize = fontSize;
        // The unit is off here, yet the second-line setting still moves the value line.
        info.showUnit = 0;
        info.unitOnSecondLine = second ? 1 : 0;
        info.fontColor = kGreen;
        auto* display = new Vesk_ParamDisplay(&info);
        fixture.frame->addView(display);
        fixture.redrawAll();
        // The top lit row of green, the font colour, marks where the value line starts.
        const int top = litRows(fixture.window, 0, 0, 60, 60, mostlyGreen).first;
        fixture.frame->removeView(display, true);
        return top;
    };
    EXPECT_EQ(valueTop(10, false) - valueTop(10, true), 5);
    EXPECT_EQ(valueTop(9, false) - valueTop(9, true), 4);
}

// A record of kind 107 must produce a Vesk_ParamDisplay bound to its parameter, with the mouse off
// and visibility following a second parameter.
TEST_F(ParamDisplayTest, EditorMakesValueDisplaysFromTextDisplayRecords)
{
    Tarsel::ParameterProperty& parameter = fixture.newParameter();
    parameter.setUnitKind(Tarsel::kUnitPercent);
    parameter.setMax(100.0f);
    parameter.setValue(40.0f);
    Tarsel::ParameterProperty& visibility = fixture.newParameter();
    visibility.setValue(1.0f);
    CTextLabelInfo info;
    info.kind = 107;
    info.rect = CRectangle{10, 10, 60, 22};
    info.parameter = &parameter;
    info.visibilityParameter = &visibility;
    info.fine = 0;
    fixture.editor.addViewFromInfo(&info, fixture.frame);
    ASSERT_NE(info.view, nullptr);
    ASSERT_TRUE(info.view->isTypeOf("Vesk_ParamDisplay"));
    auto* display = static_cast<Vesk_ParamDisplay*>(info.view);
    EXPECT_STREQ(display->getText(), "40%");
    EXPECT_FALSE(display->getMouseEnabled()); // the record's default
    EXPECT_TRUE(display->isVisible());
    visibility.setValue(0.0f);
    // Visibility follows the second parameter at once, with no redraw asked.
    EXPECT_FALSE(display->isVisible());

    // Kinds outside the text displays, and bare records, make none.
    for (int32_t kind : {102, 108})
    {
        CTextLabelInfo other;
        other.kind = kind;
        fixture.editor.addViewFromInfo(&other, fixture.frame);
        EXPECT_EQ(other.view, nullptr) << kind;
    }
    Vesk_ObjectConstructorInfoBase bare;
    bare.kind = 100;
    fixture.editor.addViewFromInfo(&bare, fixture.frame);
    EXPECT_EQ(bare.view, nullptr);
}

// The buffer starts at 255 characters and grows to 600 for a 300-character text; setText(nullptr)
// keeps the old text yet still marks the label dirty.
TEST(TextLabelTest, LongTextsGrowTheBufferAndNullKeepsTheText)
{
    const CRectangle area{0, 0, 50, 20};
    CTextLabel label(&area, "Ready", nullptr, 0);
    EXPECT_STREQ(label.getText(), "Ready");
    EXPECT_EQ(label.getCapacity(), 255);
    const std::string longText(300, 'a');
    label.setText(longText.c_str());
    EXPECT_EQ(label.getText(), longText);
    EXPECT_EQ(label.getCapacity(), 600);
    label.setDirty(false);
    label.setText(nullptr);
    EXPECT_EQ(label.getText(), longText);
    EXPECT_TRUE(label.isDirty());
    // A null text at construction reads back as an empty string.
    CTextLabel empty(&area, nullptr, nullptr, 0);
    EXPECT_STREQ(empty.getText(), "");
}

// A Vesk_Label starts left aligned at font size 10; once bound, it shows the parameter's name in
// place of its own text.
TEST(TextLabelTest, BoundLabelShowsTheParameterNameAndFollowsIt)
{
    const CRectangle area{0, 0, 50, 12};
    auto* caption = new Vesk_Label(&area, "Time Base", nullptr, 0, nullptr);
    EXPECT_STREQ(caption->getText(), "Time Base");
    EXPECT_EQ(caption->getHoriAlign(), kAlignLeft);
    EXPECT_EQ(caption->getFontSize(), 10);

    Tarsel::ParameterProperty parameter;
    parameter.setName("Offset");
    caption->setParameter(&parameter);
    EXPECT_STREQ(caption->getText(), "Offset");
    parameter.setName("Shift");
    // Renaming alone changes nothing shown; the value change sends the notification that updates
    // the caption.
    parameter.setValue(0.5f); // names change with a notification
    EXPECT_STREQ(caption->getText(), "Shift");
    // After forget the label must no longer react, so the value change below reaches no released
    // label.
    caption->forget(); // stops listening
    parameter.setValue(0.25f);

    Vesk_Label::CInfo info;
    info.rect = area;
    info.text = "Caption";
    info.parameter = &parameter;
    info.alignment = kAlignRight;
    // create builds the label from the record; the bound parameter's name wins over the record's
    // own text.
    info.create();
    ASSERT_NE(info.view, nullptr);
    auto* fromRecord = static_cast<Vesk_Label*>(info.view);
    EXPECT_STREQ(fromRecord->getText(), "Shift");
    EXPECT_EQ(fromRecord->getHoriAlign(), kAlignRight);
    EXPECT_FALSE(fromRecord->getMouseEnabled());
    EXPECT_TRUE(fromRecord->isTypeOf("CTextLabel"));
    fromRecord->forget();
}
