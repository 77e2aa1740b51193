/*
 * Checks Vesk_RadioGroup inside a test frame. Clicks choose entries and set the parameter inside a
 * begin/end gesture, and parameter changes choose entries in turn. Entries added by hand need a
 * relayout, and selection changes fade over clock ticks. The parameter has index 26 and a maximum
 * of 2, so the three entries map to values 0, 1 and 2. Two solid 12 by 12 bitmaps mark the on and
 * off states, so reading one pixel tells which of them is drawn.
 */
#include "gui/controls/RadioGroup.h"

#include "WidgetTestSupport.h"
#include "platform/ManualTickClock.h"

#include <gtest/gtest.h>

using namespace Vesk;

namespace
{
constexpr uint32_t kOnColour = 0xFFF0C828u;
constexpr uint32_t kOffColour = 0xFF303030u;

// Returns a new bitmap that TearDown releases with forget(); memcpy writes the 32-bit colour into
// each pixel in host byte order.
CBitmap* filled(uint32_t colour)
{
    auto* bitmap = new CBitmap();
    bitmap->create(12, 12);
    const PixelBufferDesc* desc = bitmap->getPixelBuffer();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            std::memcpy(desc->firstRow + y * desc->stride + x * 4, &colour, 4);
    return bitmap;
}

// Three entries stacked downwards, 80 x 21 each, from (20, 40).
class RadioGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parameter.setMax(2.0f);
        parameter.setIndex(26);
        on = filled(kOnColour);
        off = filled(kOffColour);
    }
    void TearDown() override
    {
        on->forget();
        off->forget();
    }
    Vesk_RadioGroup* addGroup(bool withBitmaps = true)
    {
        Vesk_RadioGroupControlInfo info;
        // The rectangle spans 20 to 100 across and 40 to 103 down, which is exactly three rows of
        // 21 from y 40.
        info.rect = CRectangle{20, 40, 100, 103};
        info.parameter = &parameter;
        info.onBitmap = withBitmaps ? on : nullptr;
        info.offBitmap = withBitmaps ? off : nullptr;
        info.entryCount = 3;
        info.orientation = 1;
        info.entryWidth = 80;
        info.entryHeight = 21;
        info.drawOffBitmap = 1;
        info.create();
        group = static_cast<Vesk_RadioGroup*>(info.view);
        fixture.frame->addView(group);
        // Clearing the log drops whatever adding the view recorded, so each test sees only its own
        // events.
        fixture.log.clear();
        return group;
    }
    // Idles until the fades settle.
    void settle()
    {
        // Ten steps of 60 ticks, with a redraw after each, give every fade time to finish.
        for (int i = 0; i < 10; ++i)
        {
            clock.advance(60);
            fixture.redraw();
        }
    }
    // Reads the point 6 units in from the group's left edge and 6 below the top of the entry's
    // row, inside its 12 by 12 button bitmap.
    uint32_t button(int entry) const { return fixture.pixel(26, 46 + 21 * entry); }

    ManualTickClock clock{1000};
    WidgetFixture fixture;
    // Declared after fixture, because members are initialised in declaration order and the
    // reference needs the fixture to exist.
    Tarsel::ParameterProperty& parameter = fixture.newParameter();
    CBitmap* on = nullptr;
    CBitmap* off = nullptr;
    Vesk_RadioGroup* group = nullptr;
};
} // namespace

TEST_F(RadioGroupTest, EntriesWriteEvenlySpacedNormalisedValuesInsideAFrameGesture)
{
    addGroup();
    const struct
    {
        double y;
        int32_t entry;
        float value;
    } cases[] = {{45, 0, 0.0f}, {70, 1, 1.0f}, {100, 2, 2.0f}};
    for (const auto& c : cases)
    {
        fixture.log.clear();
        fixture.click(60, c.y);
        EXPECT_EQ(group->getSelected(), c.entry);
        EXPECT_EQ(parameter.getValue(), c.value);
        // Each click is exactly one host gesture for parameter 26: a begin and an end.
        EXPECT_EQ(fixture.log.events, (std::vector<std::string>{"host:begin 26", "host:end 26"}));
    }
    EXPECT_EQ(fixture.frame->getFocusView(), nullptr); // frame gestures leave the focus alone
}

TEST_F(RadioGroupTest, TheParameterSelectsWithTwoHundredthsOfRoom)
{
    addGroup();
    const struct
    {
        float normalized;
        int32_t entry;
    } cases[] = {{0.0f, 0}, {0.24f, 0}, {0.49f, 1}, {0.74f, 1}, {0.99f, 2}, {1.0f, 2}};
    for (const auto& c : cases)
    {
        parameter.setNormalizedValue(c.normalized);
        EXPECT_EQ(group->getSelected(), c.entry) << c.normalized;
    }
}

TEST_F(RadioGroupTest, AClickOutsideTheEntriesChangesNothingAndSendsNoGesture)
{
    addGroup();
    parameter.setValue(1.0f);
    fixture.log.clear();
    int buttons = kMouseLeft;
    CPoint2D where{21, 39}; // above the first entry, inside nothing
    // The group still reports the events as handled, yet neither the selection nor the parameter
    // changes and no gesture is logged.
    EXPECT_EQ(group->onMouseDown(&where, &buttons), kMouseEventHandled);
    EXPECT_EQ(group->onMouseUp(&where, &buttons), kMouseEventHandled);
    EXPECT_EQ(group->getSelected(), 1);
    EXPECT_TRUE(fixture.log.events.empty());
}

TEST_F(RadioGroupTest, AddedEntriesAnswerOnlyAfterRelayout)
{
    const CRectangle area{200, 40, 300, 60};
    const CPoint2D cell{50, 20};
    auto* row = new Vesk_RadioGroup(&area, on, off, 0, true, 0, &cell, true);
    fixture.frame->addView(row);
    row->addEntry(0, "Low");
    row->addEntry(1, "High");
    int buttons = kMouseLeft;
    CPoint2D second{260, 50};
    // (260, 50) is where the second cell will lie, but before relayout no entry has a rectangle to
    // hit.
    row->onMouseDown(&second, &buttons);
    EXPECT_EQ(row->getSelected(), 0); // placed nowhere yet
    row->relayout();
    row->onMouseDown(&second, &buttons);
    EXPECT_EQ(row->getSelected(), 1);
    EXPECT_STREQ(row->getEntry(1).text, "High");
    // After relayout the second button starts at 200 + 50, and its label begins 12 further right,
    // the width of the button bitmaps used here.
    EXPECT_EQ(row->getEntry(1).buttonRect.left, 250.0);
    EXPECT_EQ(row->getEntry(1).labelRect.left, 262.0);
    EXPECT_TRUE(row->isOutOfRange(2));
    row->removeAllEntries();
    EXPECT_EQ(row->entryCount(), 0);
}

TEST_F(RadioGroupTest, TheSelectedEntryFadesInAndTheOthersOut)
{
    addGroup();
    settle();
    EXPECT_EQ(button(0), kOnColour);
    EXPECT_EQ(button(1), kOffColour);
    fixture.click(60, 70);
    clock.advance(60);
    fixture.redraw();
    // One 60-tick step after the click, entry 1 has faded in to 100 and entry 0 out to 155; the
    // two add up to 255.
    EXPECT_EQ(group->getEntry(1).fadeAlpha, 100.0f);
    EXPECT_EQ(group->getEntry(0).fadeAlpha, 155.0f);
    EXPECT_NE(button(1), kOffColour);
    settle();
    EXPECT_EQ(group->getEntry(1).fadeAlpha, 255.0f);
    EXPECT_EQ(group->getEntry(0).fadeAlpha, 0.0f);
    EXPECT_EQ(button(1), kOnColour);
    EXPECT_EQ(button(0), kOffColour);
    // Once everything has settled, no redraw is pending.
    EXPECT_EQ(fixture.frame->getDirtyRectCount(), 0);
}

TEST_F(RadioGroupTest, InactiveGroupsDrawFaintlyAndBitmapsAreOptional)
{
    addGroup();
    group->setActive(false);
    settle();
    // Inactive, the off button's red channel drops to about 60/255 of 0x30.
    EXPECT_NEAR(redOf(button(1)), 0x30 * 60 / 255, 2);
    fixture.frame->removeView(group, true);
    addGroup(false);
    group->setTitle("A title longer than the title may hold");
    // The title is cut to 31 characters.
    EXPECT_EQ(std::string(group->getTitle()).size(), 31u);
    settle();
    // Without bitmaps, something other than black is still drawn in the button column from x 20 to
    // 32.
    EXPECT_GT(countPixels(fixture.window, 20, 40, 32, 103, notBlack), 20);
}
