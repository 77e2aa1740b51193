// The in-house parameter, string-list parameter and container behind the VST 3 controller.

#include "platform/vst3/Vst3ParameterContainer.h"
#include "platform/vst3/Vst3Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vst3;

namespace
{

// Copies the field's text into a std::u16string so EXPECT_EQ can compare it and print it.
std::u16string text(const String128 value)
{
    return std::u16string(textView16(value));
}

} // namespace

TEST(Vst3Parameter, InfoCarriesEveryFieldAndCutsLongTitles)
{
    const std::u16string longTitle(300, u'x');
    // The expectations below show the argument order: title, id 42, units, default 0.25, step
    // count 3, flags, unit id 0, short title.
    Parameter parameter(longTitle, 42, u"dB", 0.25, 3, kCanAutomate | kIsList, 0, u"Sh");
    ParameterInfo info;
    // The 0xAB fill makes any field that getInfo leaves unset fail its check.
    std::memset(&info, 0xAB, sizeof info);
    parameter.getInfo(info);
    EXPECT_EQ(info.id, 42u);
    // The 300-character title is cut to 127 characters.
    EXPECT_EQ(text(info.title), std::u16string(127, u'x'));
    EXPECT_EQ(text(info.shortTitle), u"Sh");
    EXPECT_EQ(text(info.units), u"dB");
    EXPECT_EQ(info.stepCount, 3);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 0.25);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, kCanAutomate | kIsList);
    // A new parameter starts at its default.
    EXPECT_DOUBLE_EQ(parameter.getNormalized(), 0.25);
}

TEST(Vst3Parameter, PlainTextsAndValues)
{
    Parameter continuous(u"c", 1, u"", 0.0, 0, kNoFlags, 0);
    Parameter toggle(u"t", 2, u"", 0.0, 1, kNoFlags, 0);
    String128 out;
    continuous.toString(0.5, out);
    // A parameter with no steps prints four decimals.
    EXPECT_EQ(text(out), u"0.5000");
    toggle.toString(0.7, out);
    // A one-step parameter prints On above 0.5 and Off at 0.5, as the next case shows.
    EXPECT_EQ(text(out), u"On");
    toggle.toString(0.5, out);
    EXPECT_EQ(text(out), u"Off");

    double value = -1.0;
    // A leading space and trailing text are tolerated. Letters, "nan" and null text are refused.
    EXPECT_TRUE(continuous.fromString(u" 0.75 units", value));
    EXPECT_DOUBLE_EQ(value, 0.75);
    EXPECT_FALSE(continuous.fromString(u"abc", value));
    EXPECT_FALSE(continuous.fromString(u"nan", value));
    EXPECT_FALSE(continuous.fromString(nullptr, value));

    // 2.0 is clamped to 1.0, and the call reports a change; setting 1.0 again changes nothing and
    // answers false.
    EXPECT_TRUE(continuous.setNormalized(2.0));
    EXPECT_DOUBLE_EQ(continuous.getNormalized(), 1.0);
    EXPECT_FALSE(continuous.setNormalized(1.0));
}

TEST(Vst3Parameter, StringListMapsChoicesToEqualSteps)
{
    StringListParameter list(u"Mode", 7);
    list.appendString(u"Off");
    list.appendString(u"Low");
    list.appendString(u"High");
    // Three strings give two steps.
    EXPECT_EQ(list.getStepCount(), 2);
    EXPECT_TRUE(list.getFlags() & kIsList);
    struct Case
    {
        double normalized;
        double plain;
        const char16_t* shown;
    };
    // The cases fit equal thirds of the range: 0.33 lies below 1/3 and 0.34 above it, and 1.0
    // picks the last choice.
    const Case cases[] = {
        {0.0, 0, u"Off"}, {0.33, 0, u"Off"}, {0.34, 1, u"Low"}, {0.5, 1, u"Low"}, {1.0, 2, u"High"}};
    for (const Case& c : cases)
    {
        String128 out;
        list.toString(c.normalized, out);
        EXPECT_EQ(text(out), c.shown) << c.normalized;
        EXPECT_DOUBLE_EQ(list.toPlain(c.normalized), c.plain) << c.normalized;
    }
    double value = 0.0;
    EXPECT_TRUE(list.fromString(u"High", value));
    // Choice index over step count: High is 2 / 2 = 1.0 and Low is 1 / 2 = 0.5.
    EXPECT_DOUBLE_EQ(value, 1.0);
    EXPECT_TRUE(list.fromString(u"Low", value));
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_FALSE(list.fromString(u"Medium", value));
}

TEST(Vst3ParameterContainer, FindsByPositionAndIdentifierAndRefusesDuplicates)
{
    ParameterContainer container;
    container.add(std::make_unique<Parameter>(u"a", 10, u"", 0.0, 0, kNoFlags, 0));
    container.add(std::make_unique<Parameter>(u"b", 0x506C7374, u"", 0.0, 0, kNoFlags, 0));
    // Id 10 is already taken, so add answers null and the count stays at 2.
    EXPECT_EQ(container.add(std::make_unique<Parameter>(u"dup", 10, u"", 0.0, 0, kNoFlags, 0)), nullptr);
    ASSERT_EQ(container.count(), 2);
    EXPECT_EQ(container.at(1)->getId(), 0x506C7374u);
    // find and at hand out the same stored object.
    EXPECT_EQ(container.find(10), container.at(0));
    EXPECT_EQ(container.find(11), nullptr);
    // Positions past either end give null rather than failing.
    EXPECT_EQ(container.at(2), nullptr);
    EXPECT_EQ(container.at(-1), nullptr);
    // removeAll clears lookup by id as well as by position.
    container.removeAll();
    EXPECT_EQ(container.count(), 0);
    EXPECT_EQ(container.find(10), nullptr);
}

TEST(Vst3Text, CopiesStayInsideTheirFields)
{
    char8 field[8];
    std::memset(field, 'z', sizeof field);
    // Ten characters into an 8-byte field keep 7 and the terminator.
    copyText8(field, 8, "abcdefghij");
    EXPECT_STREQ(field, "abcdefg");
    copyText8(field, 8, "ab");
    // Shorter text is padded with zeros to the end of the field.
    EXPECT_EQ(std::string(field, 8), std::string("ab\0\0\0\0\0\0", 8));

    char16 wide[4];
    // A pair that does not fit whole is left out rather than cut.
    copyText16(wide, 4, u"ab\U0001F600");
    EXPECT_EQ(std::u16string(wide), u"ab");
    copyText16(wide, 4, u"abcdef");
    // Six characters into 4 units keep 3 and the terminator.
    EXPECT_EQ(std::u16string(wide), u"abc");
}
