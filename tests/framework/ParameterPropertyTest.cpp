/*
 * Checks the parameter object's contract through its public calls alone: the mapping between plain
 * and normalised values across a range and curve, the clamping of each setter into either order of
 * range, who hears a change and in what order, and what survives initialisation from a description
 * row and copy assignment. Each test builds fresh properties, so no state passes from one test to
 * the next. The helper below sets range and curve. The recording listener appends to a log that
 * several listeners share, so their relative order can be compared, and its optional hook lets a
 * test act on the property from inside a notification.
 */
#include "framework/ParameterProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using Tarsel::ParameterChangeListener;
using Tarsel::ParameterDescription;
using Tarsel::ParameterProperty;

namespace
{

// Records every call in a shared log, so that the order across listeners shows.
struct RecordingListener : ParameterChangeListener
{
    RecordingListener(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void parameterChanged(ParameterProperty* property) override
    {
        log.push_back(name);
        // Reads the value inside the call, so a test can check that listeners see the value
        // already stored, with any clamping done.
        seenValue = property->getValue();
        // The hook runs after logging, so a listener that removes or adds others mid-walk is still
        // recorded as told.
        if (onCall)
            onCall(property);
    }
    std::vector<std::string>& log;
    std::string name;
    float seenValue = -1.0f;
    std::function<void(ParameterProperty*)> onCall;
};

// Curve 0 gives a linear mapping: with c = 0 the second formula in the curve test reduces to n = 1
// - (1 - a) = a, so 25 on 0..100 maps to 0.25.
void setRange(ParameterProperty& property, float minimum, float maximum, float curve = 0.0f)
{
    property.setMax(maximum);
    property.setMin(minimum);
    property.setCurve(curve);
}

} // namespace

// A default-constructed property covers 0..1 with value 0, has no index, uses percent units, and
// is automatable and notifying.
TEST(ParameterProperty, Defaults)
{
    ParameterProperty property;
    EXPECT_EQ(property.getIndex(), -1);
    EXPECT_STREQ(property.getIdentifier(), "");
    EXPECT_STREQ(property.getUnit(), "%");
    EXPECT_EQ(property.getUnitKind(), Tarsel::kUnitPercentOfRange);
    EXPECT_EQ(property.getMin(), 0.0f);
    EXPECT_EQ(property.getMax(), 1.0f);
    EXPECT_EQ(property.getValue(), 0.0f);
    EXPECT_TRUE(property.isAutomatable());
    EXPECT_TRUE(property.getNotify());
    EXPECT_EQ(property.getUserData(), nullptr);
}

TEST(ParameterProperty, CurveMappingTable)
{
    struct Case
    {
        // Here a = (plain - minimum) / (maximum - minimum). For 0..2 with curve 4 and plain 1, a =
        // 0.5 and n = 5 * 0.5 / (1 + 4 * 0.5) = 0.833. For the reversed range 10..0, plain 7.5
        // gives a = (7.5 - 10) / (0 - 10) = 0.25.
        float minimum, maximum, curve, plain, normalized;
    };
    // Expected pairs worked out from the mapping n = (1 + c) a / (1 + c a) for c > 0 and
    // n = 1 - (1 - c)(1 - a) / (1 - c (1 - a)) for c <= 0.
    const Case cases[] = {
        {0, 1, 0, 0.25f, 0.25f},
        {0, 100, 0, 25, 0.25f},
        {22, 22050, 25, 11036, 13.0f / 13.5f}, // the middle of the range at 0.963
        {22, 22050, 25, 837.85f, 0.5f},        // and normalised 0.5 low in the range
        {40, 18000, 8, 1836, 0.5f},
        {0, 2, 4, 1, 5.0f / 6.0f},    // gain 1.0 at 0.833
        {0, 2, 4, 1.0f / 3.0f, 0.5f}, // normalised 0.5 is a gain of 1/3
        {0, 1, -4, 0.5f, 1.0f - 5.0f * 0.5f / 3.0f},
        {10, 0, 0, 7.5f, 0.25f}, // reversed range
        {-8, 8, 0, 0, 0.5f},
    };
    // Each case is checked both ways: toNormalized against the table within 2e-3, then
    // fromNormalized back to the plain value within 1e-4 of the range width plus 0.1, which for
    // 22..22050 is about 2.3.
    for (const Case& c : cases)
    {
        ParameterProperty property;
        setRange(property, c.minimum, c.maximum, c.curve);
        const double normalized = property.toNormalized(c.plain);
        EXPECT_NEAR(normalized, c.normalized, 2e-3) << c.minimum << ".." << c.maximum << " curve " << c.curve;
        const double relative = std::abs(c.maximum - c.minimum) * 1e-4;
        EXPECT_NEAR(property.fromNormalized(c.normalized), c.plain, relative + 0.1)
            << c.minimum << ".." << c.maximum << " curve " << c.curve;
    }
}

TEST(ParameterProperty, MappingRoundTripsAcrossTheRange)
{
    // Curves of both signs and zero. Each of 201 evenly spaced plain values over 22..22050 must
    // come back within about 0.22, and the two ends must map to 0 and 1 within 1e-6.
    for (float curve : {-25.0f, -4.0f, 0.0f, 4.0f, 8.0f, 25.0f})
    {
        ParameterProperty property;
        setRange(property, 22, 22050, curve);
        for (int step = 0; step <= 200; ++step)
        {
            const float plain = 22.0f + (22050.0f - 22.0f) * float(step) / 200.0f;
            const double back = property.fromNormalized(property.toNormalized(plain));
            EXPECT_NEAR(back, plain, 22050.0 * 1e-5) << "curve " << curve;
        }
        EXPECT_NEAR(property.toNormalized(22), 0.0, 1e-6);
        EXPECT_NEAR(property.toNormalized(22050), 1.0, 1e-6);
    }
}

TEST(ParameterProperty, NormalisedSettersClampAndMap)
{
    ParameterProperty property;
    setRange(property, 0, 1);
    property.setNormalized(0.25);
    EXPECT_EQ(property.getValue(), 0.25f);
    // setNormalized clamps its input to 0..1 before mapping, so 1.5 stores the maximum, 1.
    property.setNormalized(1.5);
    EXPECT_EQ(property.getValue(), 1.0f);
    property.setNormalizedValue(-1.0f);
    EXPECT_EQ(property.getValue(), 0.0f);
    property.setNormalizedValue(std::nanf(""));
    EXPECT_EQ(property.getValue(), 1.0f);

    ParameterProperty frequency;
    setRange(frequency, 22, 22050, 25);
    frequency.setNormalizedValue(1.0f);
    EXPECT_EQ(frequency.getValue(), 22050.0f);
    // With curve 25 on 22..22050, 3041 gives a = 3019 / 22028 ≈ 0.137 and n = 26a / (1 + 25a) ≈
    // 3.563 / 4.426 ≈ 0.805. The float and double normalised getters agree on it.
    frequency.setValue(3041);
    EXPECT_NEAR(frequency.getNormalizedValue(), 0.805, 1e-3);
    EXPECT_NEAR(frequency.getNormalized(), 0.805, 1e-3);
}

TEST(ParameterProperty, PlainSettersClampIntoEitherOrderOfRange)
{
    struct Case
    {
        float minimum, maximum, input, stored;
    };
    // A reversed range 10..0 clamps into [0, 10] just as 0..10 would, and the infinities clamp to
    // the nearer bound.
    const Case cases[] = {
        {0, 1, 7, 1},   {0, 1, -3, 0}, {0, 1, 0.3f, 0.3f},  {10, 0, 20, 10},
        {10, 0, -5, 0}, {10, 0, 4, 4}, {0, 1, INFINITY, 1}, {0, 1, -INFINITY, 0},
    };
    for (const Case& c : cases)
    {
        ParameterProperty property;
        setRange(property, c.minimum, c.maximum);
        property.setValue(c.input);
        EXPECT_EQ(property.getValue(), c.stored) << c.minimum << ".." << c.maximum << " <- " << c.input;
    }

    // Not a number falls back to the default (clamped), never into the value.
    ParameterProperty property;
    setRange(property, 0, 10);
    // The default 4 lies inside 0..10, so clamping leaves it as it is.
    property.setDefault(4);
    property.setValue(std::nanf(""));
    EXPECT_EQ(property.getValue(), 4.0f);
}

TEST(ParameterProperty, SettersTellListenersEveryTime)
{
    std::vector<std::string> log;
    RecordingListener listener(log, "L");
    ParameterProperty property;
    setRange(property, 0, 1);
    property.addListener(&listener, false);
    // 7 clamps to the maximum, 1, before any listener runs.
    property.setValue(7);
    EXPECT_EQ(listener.seenValue, 1.0f) << "listeners see the stored value";
    property.setValue(0.3f);
    // Setting the same value again still notifies, so these three setters give three calls.
    property.setValue(0.3f);
    EXPECT_EQ(log.size(), 3u);
}

TEST(ParameterProperty, ListenersAreToldLastAddedFirst)
{
    std::vector<std::string> log;
    RecordingListener l1(log, "L1"), l2(log, "L2"), l3(log, "L3");
    ParameterProperty property;
    property.addListener(&l1, false);
    property.addListener(&l2, false);
    property.addListener(&l3, false);
    // The three listeners are told in reverse order of adding.
    property.setValue(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"L3", "L2", "L1"}));

    log.clear();
    // The Except variants skip only the named listener and keep the last-added-first order for the
    // rest.
    property.setValueExcept(&l2, 0.6f);
    EXPECT_EQ(log, (std::vector<std::string>{"L3", "L1"}));
    log.clear();
    property.setNormalizedExcept(&l3, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"L2", "L1"}));

    log.clear();
    // With notification off the value is still stored, but no listener runs.
    property.setNotify(false);
    property.setValue(0.9f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(property.getValue(), 0.9f);
}

TEST(ParameterProperty, AddingAndRemovingListeners)
{
    std::vector<std::string> log;
    RecordingListener l1(log, "L1"), l2(log, "L2");
    ParameterProperty property;
    property.addListener(&l1, false);
    property.addListener(&l1, true); // present already: not added again, but called at once
    EXPECT_EQ(log, (std::vector<std::string>{"L1"}));
    EXPECT_EQ(property.getListenerCount(), 1);

    // Only l1 is registered, so removing l2 leaves the count unchanged.
    property.removeListener(&l2); // not registered: ignored
    property.removeListener(&l1);
    log.clear();
    property.setValue(0.5f);
    EXPECT_TRUE(log.empty());
    // A null listener is ignored, even with the call-at-once flag set.
    property.addListener(nullptr, true);
    EXPECT_EQ(property.getListenerCount(), 0);
}

TEST(ParameterProperty, ListenersMayChangeTheListWhileTold)
{
    std::vector<std::string> log;
    RecordingListener first(log, "first"), removesItself(log, "self"), added(log, "added");
    ParameterProperty property;
    property.addListener(&first, false);
    property.addListener(&removesItself, false);
    removesItself.onCall = [&](ParameterProperty* p)
    {
        p->removeListener(&removesItself);
        p->addListener(&added, false);
    };
    // The hook runs during this walk. The listener it adds is not reached in the same walk.
    property.setValue(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "first"}))
        << "the added listener hears only later changes";
    log.clear();
    property.setValue(0.6f);
    // On the next change the added listener is told first because it is now the latest added, and
    // the removed one is gone.
    EXPECT_EQ(log, (std::vector<std::string>{"added", "first"}));

    // A listener removing several others never makes the walk read past the list.
    RecordingListener a(log, "a"), b(log, "b"), c(log, "c");
    ParameterProperty other;
    other.addListener(&a, false);
    other.addListener(&b, false);
    other.addListener(&c, false);
    // c is told first as the latest added and removes a and b before the walk reaches them.
    // Whether either is still told is left open, so only the first entry and an upper bound of
    // three are checked.
    c.onCall = [&](ParameterProperty* p)
    {
        p->removeListener(&a);
        p->removeListener(&b);
    };
    log.clear();
    other.setValue(0.5f);
    EXPECT_EQ(log.front(), "c");
    EXPECT_LE(log.size(), 3u);
}

TEST(ParameterProperty, MovingABoundClampsAndTellsOnlyOnChange)
{
    std::vector<std::string> log;
    RecordingListener listener(log, "L");
    ParameterProperty property;
    setRange(property, 0, 1);
    property.setValue(0.2f);
    property.addListener(&listener, false);

    // The new minimum 0.1 is below the stored 0.2, so the value does not move and no listener is
    // told.
    property.setMin(0.1f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(property.getMin(), 0.1f);
    // Raising the minimum past 0.2 clamps the value up to 0.5, and that change is announced once.
    property.setMin(0.5f);
    EXPECT_EQ(property.getValue(), 0.5f);
    EXPECT_EQ(log.size(), 1u);
    property.setMax(0.4f); // now reversed: value clamps into [0.4, 0.5] and stays 0.5
    EXPECT_EQ(log.size(), 1u);
    property.setMax(0.1f);
    EXPECT_EQ(property.getValue(), 0.5f);
    // With minimum 0.05 and maximum 0.1 the range is [0.05, 0.1], so 0.5 clamps down to 0.1, the
    // second notification.
    property.setMin(0.05f);
    EXPECT_EQ(property.getValue(), 0.1f);
    EXPECT_EQ(log.size(), 2u);
}

TEST(ParameterProperty, IntAndBoolValues)
{
    struct Case
    {
        float value;
        int32_t integer;
    };
    const Case cases[] = {{2.99f, 3}, {-2.99f, -3}, {2.5f, 2}, {1.98f, 2}, {-0.97f, -0}, {0.0f, 0}};
    for (const Case& c : cases)
    {
        ParameterProperty property;
        setRange(property, -10, 10);
        property.setValue(c.value);
        EXPECT_EQ(property.getIntValue(), c.integer) << c.value;
    }
    ParameterProperty huge;
    setRange(huge, -1e30f, 1e30f);
    // Values beyond the int32 range give the type's limits rather than wrapping.
    huge.setValue(1e30f);
    EXPECT_EQ(huge.getIntValue(), INT32_MAX);
    huge.setValue(-1e30f);
    EXPECT_EQ(huge.getIntValue(), INT32_MIN);

    ParameterProperty property;
    setRange(property, 0, 1);
    // 0.5 reads true and 0.49 reads false.
    property.setValue(0.5f);
    EXPECT_TRUE(property.getBoolValue());
    property.setValue(0.49f);
    EXPECT_FALSE(property.getBoolValue());
}

TEST(ParameterProperty, InitFromDescription)
{
    std::vector<std::string> log;
    RecordingListener listener(log, "L");
    ParameterProperty property;
    property.addListener(&listener, false);
    const ParameterDescription row{std::string(70, 'I'),
                                   "Split Frequency",
                                   "SPLITFREQ",
                                   22,
                                   22050,
                                   30000,
                                   50000,
                                   1,
                                   25,
                                   Tarsel::kUnitHertz,
                                   7};
    // The row's initial value 30000 lies above the maximum 22050 and is clamped, while the default
    // 50000 is kept unclamped. The 70-character identifier is cut to 63 characters.
    property.initFromDescription(row);
    EXPECT_EQ(property.getId(), 7);
    EXPECT_EQ(std::string(property.getIdentifier()), std::string(63, 'I'));
    EXPECT_STREQ(property.getName(), "Split Frequency");
    EXPECT_STREQ(property.getShortName(), "SPLITFREQ");
    EXPECT_STREQ(property.getUnit(), "Hz");
    EXPECT_EQ(property.getCurve(), 25.0f);
    EXPECT_TRUE(property.isAutomatable());
    EXPECT_EQ(property.getValue(), 22050.0f) << "the initial value is clamped";
    EXPECT_EQ(property.getDefault(), 50000.0f) << "the default is kept as given";
    // Initialising from a description tells listeners once.
    EXPECT_EQ(log.size(), 1u);
    // Unlike initialisation, setDefault clamps into the range, so 50000 becomes the maximum 22050.
    property.setDefault(50000);
    EXPECT_EQ(property.getDefault(), 22050.0f) << "setDefault clamps";

    const ParameterDescription hidden{"TEMPO", "TEMPO", "NON PUBLIC PROP",         10, 1000, 1, 1,
                                      0,       0,       Tarsel::kUnitMilliseconds, 42};
    // This row's initial value 1 lies below its minimum 10, so the value becomes 10.
    property.initFromDescription(hidden);
    EXPECT_FALSE(property.isAutomatable());
    EXPECT_EQ(property.getValue(), 10.0f);
    EXPECT_STREQ(property.getUnit(), "ms");
}

TEST(ParameterProperty, UnitTextsByKind)
{
    // Kinds 0 to 5 have unit texts. Every other kind, negative ones included, gives an empty text.
    const char* expected[] = {"ms", "%", "%", "dB", "dB", "Hz", "", "", "", "", "", "", "", "", "", ""};
    ParameterProperty property;
    for (int32_t kind = 0; kind < 16; ++kind)
    {
        property.setUnitKind(kind);
        EXPECT_STREQ(property.getUnit(), expected[kind]) << kind;
        // copyUnit writes into a buffer of kUnitSize characters and must produce the same text as
        // getUnit.
        char copy[ParameterProperty::kUnitSize];
        property.copyUnit(copy);
        EXPECT_STREQ(copy, expected[kind]);
    }
    property.setUnitKind(-3);
    EXPECT_STREQ(property.getUnit(), "");
}

// A hook that writes "6.07%" in one mode and "-18.06dB" in another: no unit beside it, whatever
// its kind, until the owner says otherwise.
TEST(ParameterProperty, ATextThatCarriesItsUnitLeavesNoUnitBesideIt)
{
    ParameterProperty property;
    property.initFromDescription({"SENSE", "Sense", "S", 0, 2, 0.125f, 0.125f, 1, 0, Tarsel::kUnitGain, 1});
    // The hook writes its own unit into the text. With the flag set, no separate unit is shown,
    // yet the unit kind stays decibels.
    property.formatFunction = [](float, char* text, bool) { std::snprintf(text, 16, "6.07%%"); };
    property.setTextCarriesUnit(true);
    EXPECT_EQ(property.getUnitKind(), Tarsel::kUnitGain) << "typed text still reads decibels";

    // Joins the three ways of reading the unit: "||" means all three are empty, and "dB|dB|dB"
    // means all three show decibels.
    auto unitTexts = [&property]
    {
        char copy[ParameterProperty::kUnitSize];
        property.copyUnit(copy);
        return std::string(property.getUnit()) + "|" + copy + "|" + property.getUnitString().getText();
    };
    EXPECT_EQ(unitTexts(), "||");
    char text[Tarsel::kValueTextSize];
    property.formatValue(0.125f, text, Tarsel::kFormatWithUnit);
    EXPECT_STREQ(text, "6.07%");

    // A new kind, a copied description or the table row again keep it empty.
    property.setUnitKind(Tarsel::kUnitMilliseconds);
    EXPECT_EQ(unitTexts(), "||");
    ParameterProperty source;
    source.initFromDescription({"GAIN", "Gain", "G", 0, 2, 1, 1, 1, 0, Tarsel::kUnitGain, 3});
    // Copy-assigning from a property without the flag keeps this property's own flag set.
    property = source;
    EXPECT_EQ(unitTexts(), "||");
    property.initFromDescription({"SENSE", "Sense", "S", 0, 2, 0.125f, 0.125f, 1, 0, Tarsel::kUnitGain, 1});
    EXPECT_EQ(unitTexts(), "||");

    property.setTextCarriesUnit(false);
    EXPECT_EQ(unitTexts(), "dB|dB|dB");
    EXPECT_STREQ(source.getUnit(), "dB") << "the flag is the property's own, not its description's";
}

TEST(ParameterProperty, CopyAssignmentKeepsListenersAndHooks)
{
    std::vector<std::string> log;
    RecordingListener listener(log, "L");
    ParameterProperty source;
    source.initFromDescription({"GAIN", "Gain", "G", 0, 2, 1.5f, 1, 0, 4, Tarsel::kUnitGain, 3});
    ParameterProperty target;
    int marker = 0;
    target.userData = &marker;
    target.setIndex(9);
    target.addListener(&listener, false);
    // Assignment takes the description fields, value, curve and id from the source, and keeps the
    // target's own index, user data and listeners. The listener hears the value change once.
    target = source;
    EXPECT_STREQ(target.getIdentifier(), "GAIN");
    EXPECT_STREQ(target.getUnit(), "dB");
    EXPECT_EQ(target.getValue(), 1.5f);
    EXPECT_EQ(target.getCurve(), 4.0f);
    EXPECT_EQ(target.getId(), 3);
    EXPECT_EQ(target.getIndex(), 9);
    EXPECT_EQ(target.getUserData(), &marker);
    EXPECT_EQ(log.size(), 1u);
}

TEST(ParameterProperty, DefaultThroughTheCurve)
{
    ParameterProperty property;
    // Default 1 on 0..2 with curve 4 gives a = 0.5 and a normalised default of 5 * 0.5 / (1 + 2) =
    // 5/6. The three default getters must all agree on it.
    property.initFromDescription({"G", "G", "G", 0, 2, 1, 1, 1, 4, Tarsel::kUnitGain, 0});
    EXPECT_NEAR(property.getNormalizedDefault(), 5.0f / 6.0f, 1e-6);
    EXPECT_EQ(property.getNormalizedDefaultValue(), property.getNormalizedDefault());
    EXPECT_DOUBLE_EQ(property.getDefaultNormalized(), double(property.getNormalizedDefault()));
    property.setValue(0);
    // resetToDefault puts the plain value back to the default, 1.
    property.resetToDefault();
    EXPECT_EQ(property.getValue(), 1.0f);
}

TEST(ParameterProperty, CurveChangesAreAnnounced)
{
    std::vector<std::string> log;
    RecordingListener listener(log, "L");
    ParameterProperty property;
    property.addListener(&listener, false);
    // Each setCurve tells listeners even when the curve is unchanged, so two calls give two
    // notifications.
    property.setCurve(0.0f);
    property.setCurve(0.0f);
    EXPECT_EQ(log.size(), 2u);
}
