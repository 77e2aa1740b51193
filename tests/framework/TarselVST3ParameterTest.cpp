// The VST 3 parameter over a framework parameter: conversions, texts, gestures and listening.

#include "framework/vst3/TarselVST3Parameter.h"

#include "Vst3TestFixture.h"

#include <gtest/gtest.h>

using namespace vst3test;

namespace
{

struct CountingListener : Tarsel::ParameterChangeListener
{
    int calls = 0;
    void parameterChanged(Tarsel::ParameterProperty*) override { ++calls; }
};

// 0..100, curve 0, plain numbers.
struct LinearProperty : Tarsel::ParameterProperty
{
    LinearProperty()
    {
        setName("Amount");
        setShortName("Amt");
        setIdentifier("Amount");
        setMax(100.0f);
        setMin(0.0f);
        setUnitKind(Tarsel::kUnitMilliseconds);
        setDefault(20.0f);
        setValue(40.0f);
    }
};

} // namespace

TEST(TarselVST3Parameter, ConversionsFollowTheFrameworkCurve)
{
    LinearProperty property;
    TarselVST3Parameter parameter(&property, 3, false, 0, false);
    EXPECT_DOUBLE_EQ(parameter.toPlain(0.25), 25.0);
    EXPECT_DOUBLE_EQ(parameter.toNormalized(25.0), 0.25);
    EXPECT_NEAR(parameter.getNormalized(), 0.4, 1e-6) << "taken from the property at once";

    Vst3::ParameterInfo info{};
    parameter.getInfo(info);
    EXPECT_EQ(info.id, 3u);
    EXPECT_EQ(text16(info.title), u"Amount");
    EXPECT_EQ(text16(info.shortTitle), u"Amt");
    EXPECT_EQ(text16(info.units), u"");
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, double(property.getNormalizedDefaultValue()));
    EXPECT_EQ(info.flags, Vst3::kCanAutomate);

    property.setCurve(4.0f);
    for (double plain : {0.0, 10.0, 37.5, 99.0})
        EXPECT_NEAR(parameter.toPlain(parameter.toNormalized(plain)), plain, 1e-3) << plain;
    EXPECT_GT(parameter.toNormalized(50.0), 0.5) << "a positive curve gives the low range more travel";
}

TEST(TarselVST3Parameter, TextsInBothDirections)
{
    LinearProperty property;
    CountingListener other;
    property.addListener(&other, false);
    TarselVST3Parameter parameter(&property, 0, false, 0, false);

    Vst3::String128 shown;
    parameter.toString(0.125, shown);
    EXPECT_EQ(text16(shown), u"12.5ms");

    double normalized = 0.0;
    EXPECT_TRUE(parameter.fromString(u"12.5", normalized));
    EXPECT_DOUBLE_EQ(normalized, 0.125);
    EXPECT_FLOAT_EQ(property.getValue(), 12.5f);
    EXPECT_EQ(other.calls, 1);
    EXPECT_DOUBLE_EQ(parameter.getNormalized(), 0.125);

    normalized = -1.0;
    EXPECT_FALSE(parameter.fromString(u"abc", normalized));
    EXPECT_DOUBLE_EQ(normalized, -1.0);
    EXPECT_FLOAT_EQ(property.getValue(), 12.5f);
    EXPECT_EQ(other.calls, 1);
    property.removeListener(&other);
}

TEST(TarselVST3Parameter, HostValuesAreStoredAndTheFrameworkParameterWinsWhenItChanges)
{
    LinearProperty property;
    CountingListener other;
    property.addListener(&other, false);
    TarselVST3Parameter parameter(&property, 0, false, 0, false);

    // The controller's value alone: the framework parameter hears of it through processing.
    EXPECT_TRUE(parameter.setNormalized(0.5));
    EXPECT_DOUBLE_EQ(parameter.getNormalized(), 0.5);
    EXPECT_FLOAT_EQ(property.getValue(), 40.0f);
    EXPECT_EQ(other.calls, 0);
    // Also during a gesture, and clamped as any controller value.
    parameter.setGesture(true);
    EXPECT_TRUE(parameter.setNormalized(1.5));
    EXPECT_DOUBLE_EQ(parameter.getNormalized(), 1.0);
    parameter.setGesture(false);

    // Changes made elsewhere still reach the stored value.
    property.setValue(75.0f);
    EXPECT_DOUBLE_EQ(parameter.getNormalized(), 0.75);
    property.removeListener(&other);
}

TEST(TarselVST3Parameter, RolesSetTheirFlags)
{
    LinearProperty property;
    struct Case
    {
        bool programChange;
        bool bypass;
        bool automatable;
        int32_t flags;
        double defaultValue;
    };
    const Case cases[] = {
        {false, false, true, Vst3::kCanAutomate, 0.2},
        {false, false, false, Vst3::kNoFlags, 0.2},
        {true, false, true, 32776, 0.0},
        {false, true, true, Vst3::kCanAutomate | Vst3::kIsBypass, 0.0},
    };
    for (const Case& c : cases)
    {
        property.setAutomatable(c.automatable);
        TarselVST3Parameter parameter(&property, 0, c.programChange, 1, c.bypass);
        EXPECT_EQ(parameter.getFlags(), c.flags);
        EXPECT_NEAR(parameter.getDefaultNormalized(), c.defaultValue, 1e-6);
    }
}

TEST(TarselVST3Parameter, LeavesThePropertyWhenDestroyed)
{
    LinearProperty property;
    {
        TarselVST3Parameter parameter(&property, 0, false, 0, false);
        EXPECT_EQ(property.getListenerCount(), 1);
    }
    EXPECT_EQ(property.getListenerCount(), 0);
    property.setValue(10.0f); // would reach a freed listener otherwise
}
