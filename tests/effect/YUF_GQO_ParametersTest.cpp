// The effect's parameter table as hosts see it: ranges, defaults, curves, units, value texts and
// the public-index mapping, all through a live instance.

#include "effect/YUF_GQO.h"
#include "framework/ParameterValueText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One expected entry of the parameter table, compared field by field against the live property's
// getters in the first test; kRows lists the entries in id order, 0 to 44.
struct Row
{
    int32_t id;
    const char* identifier;
    const char* name;
    const char* shortName;
    float minimum;
    float maximum;
    float defaultValue;
    // Compared with isAutomatable(). The false rows (29, 30, and 33 onward) are the ones the
    // public index mapping skips or never reaches.
    bool isPublic;
    // Compared exactly with getCurve(). Only the split frequency (25), the EQ frequencies (8) and
    // the two gains (4) have a non-zero curve, and only their normalised positions differ from
    // linear in the curve test.
    float curve;
    int32_t unitKind;
    const char* unit;
};

// The whole table, written out once more so that any slip in a row shows.
const Row kRows[] = {
    {0, "SPLIT_FREQ", "Split Frequency", "SPLITFREQ", 22, 22050, 3041, true, 25, 5, "Hz"},
    // Its text carries "%" or "dB" itself: no unit of its own beside it.
    {1, "TRIGGERSENSE", "Trigger Sense", "SENSE", 0.0039f, 2, 0.125f, true, 0, 3, ""},
    {2, "ATTACKTIME", "Low Band Attack Time", "ATKTIME LOW", 0, 300, 0, true, 0, 0, "ms"},
    {3, "RELEASTIME", "Low Band Release Time", "RLSTIME LOW", 20, 500, 450, true, 0, 0, "ms"},
    {4, "HOLDTIME", "Low Band Hold Time", "HLDTIME LOW", 1, 200, 20, true, 0, 0, "ms"},
    {5, "ATTACKCRUVE", "Low Band Attack Curve", "ATKCRV LOW", -8, 8, 0, true, 0, 6, ""},
    {6, "RELEASECURVE", "Low Band Release Curve", "RLSCRV LOW", -8, 8, 0, true, 0, 6, ""},
    {7, "STRENGTH", "Low Band Strength", "STRNGTH LOW", 0, 1, 1, true, 0, 1, "%"},
    {8, "LOCKTIME", "Trigger Lock Time", "LOCKTIME", 50, 800, 400, true, 0, 0, "ms"},
    {9, "FILTERTYPE", "FilterType", "FLTTYPE", 0, 2, 0, true, 0, 13, ""},
    {10, "EQ1FREQ", "EQ1 Frequency", "EQ1FREQ", 40, 18000, 4400, true, 8, 5, "Hz"},
    {11, "EQ1GAIN", "EQ1 Gain", "EQ1GAIN", -10, 10, 0, true, 0, 4, "dB"},
    {12, "EQ1WIDTH", "EQ1 Bandwidth", "EQ1WIDTH", 0.1f, 1.8f, 0.5f, true, 0, 1, "%"},
    {13, "EQ2FREQ", "EQ2 Frequency", "EQ2FREQ", 40, 18000, 3500, true, 8, 5, "Hz"},
    {14, "EQ2GAIN", "EQ2 Gain", "EQ2GAIN", -10, 10, 0, true, 0, 4, "dB"},
    {15, "EQ2WIDTH", "EQ2 Bandwidth", "EQ2WIDTH", 0.1f, 1.8f, 0.5f, true, 0, 1, "%"},
    {16, "INPUTGAIN", "Input Gain", "INPUTGAIN", 0, 2, 1, true, 4, 3, "dB"},
    {17, "OUTPUTGAIN", "Output Gain", "OUTPUTGAIN", 0, 2, 1, true, 4, 3, "dB"},
    {18, "BYPASS", "Bypass Sidechain", "BYPASS", 0, 1, 0, true, 0, 8, ""},
    {19, "ATTACKTIME_HI", "Highband Attack Time", "ATCKTIME HI", 0, 300, 0, true, 0, 0, "ms"},
    {20, "RELEASTIME_HI", "Highband Release Time", "RLSTIME HI", 20, 500, 450, true, 0, 0, "ms"},
    {21, "HOLDTIME_HI", "Highband Hold Time", "HLDTIME HI", 1, 200, 20, true, 0, 0, "ms"},
    {22, "ATTACKCRUVE_HI", "Highband Attack Curve", "ATKCRV HI", -8, 8, 1, true, 0, 6, ""},
    {23, "RELEASECURVE_HI", "Highband Release Curve", "RLSCRV HI", -8, 8, 1, true, 0, 6, ""},
    {24, "STRENGTH_HI", "Highband Strength", "STRGNTH HI", 0, 1, 1, true, 0, 1, "%"},
    {25, "TRIGGERMODE", "Trigger Mode", "TRGMODE", 0, 2, 2, true, 0, 13, ""},
    {26, "LISTENTO", "Listen To", "LSTNTO", 0, 2, 0, true, 0, 13, ""},
    {27, "LOWBANDVOL", "Lowband Volume", "LOWBNDVOL", 0, 1, 1, true, 0, 3, "dB"},
    {28, "HIGHBANDVOL", "Highband Volume", "HIGHBANDVOL", 0, 1, 1, true, 0, 3, "dB"},
    {29, "LINKTIMES", "Fixed Envelope Time summary", "LINKED TIMES", 0, 1, 1, false, 0, 8, ""},
    {30, "LINKENVELOPES", "Link Low & High Envelope", "LINK ENVS", 0, 1, 0, false, 0, 13, ""},
    {31, "ENVHOLD", "ENVHOLD", "USE ENV HOLD", 0, 1, 0, true, 0, 8, ""},
    {32, "CLICKFILTER", "CLICKFILTER", "CLICKFILTER", 0, 1, 0.25f, true, 0, 1, "%"},
    {33, "BPMSCALE", "BPMSCALE", "NON PUBLIC PROP", 0, 1, 1, false, 0, 8, ""},
    {34, "TRIGGERSHIFT", "TRIGGERSHIFT", "NON PUBLIC PROP", -1, 1, 0, false, 0, 1, "%"},
    {35, "DISPLAYSWITCH", "DISPLAYSWITCH", "NON PUBLIC PROP", 0, 10, 1, false, 0, 13, ""},
    {36, "SCOPEMODE", "SCOPEMODE", "NON PUBLIC PROP", 0, 10, 2, false, 0, 13, ""},
    {37, "SCOPESOURCE", "SCOPESOURCE", "NON PUBLIC PROP", 0, 10, 1, false, 0, 13, ""},
    {38, "FFTSOURCE", "FFTSOURCE", "NON PUBLIC PROP", 0, 10, 1, false, 0, 13, ""},
    {39, "FFTPOS", "FFTPOS", "NON PUBLIC PROP", 0, 10, 1, false, 0, 13, ""},
    {40, "LOWBANDENVPOS", "LOWBANDENVPOS", "NON PUBLIC PROP", 0, 10, 1, false, 0, 13, ""},
    {41, "HIGHBANDENVPOS", "HIGHBANDENVPOS", "NON PUBLIC PROP", 0, 10, 1, false, 0, 13, ""},
    {42, "TEMPO", "TEMPO", "NON PUBLIC PROP", 10, 1000, 1, false, 0, 0, "ms"},
    {43, "TOGGLEOVERLAY", "TOGGLE OVERLAY", "NON PUBLIC PROP", 0, 1, 1, false, 0, 8, ""},
    {44, "TIME_OFFSET", "Time Offset", "NON PUBLIC PROP", 0, 1, 0, false, 0, 1, "%"},
};

// Formats into a stack buffer of kValueTextSize chars and returns a std::string copy. withUnit
// picks kFormatWithUnit; otherwise the flags are 0.
std::string valueText(Tarsel::ParameterProperty* property, float value, bool withUnit = false)
{
    char text[Tarsel::kValueTextSize];
    property->formatValue(value, text, withUnit ? Tarsel::kFormatWithUnit : 0);
    return text;
}

} // namespace

// The size check comes first, so a missing or extra row fails before any row is compared.
// ASSERT_NE stops the test on a null property rather than dereferencing it.
TEST(YUF_GQO_Parameters, EveryRowAsTheHostsAndChunksSeeIt)
{
    CYUF_GQO effect(nullptr);
    ASSERT_EQ(std::size(kRows), size_t(kParamCount));
    for (const Row& row : kRows)
    {
        Tarsel::ParameterProperty* p = effect.getPropertyById(row.id);
        ASSERT_NE(p, nullptr) << row.identifier;
        // Looking up by id and looking up by identifier must give the very same pointer.
        EXPECT_EQ(effect.getPropertyByName(row.identifier), p);
        EXPECT_EQ(p->getId(), row.id);
        EXPECT_STREQ(p->getIdentifier(), row.identifier);
        EXPECT_STREQ(p->getName(), row.name);
        EXPECT_STREQ(p->getShortName(), row.shortName);
        // EXPECT_EQ compares floats exactly, so values such as 0.0039f or 0.1f must match the
        // property's stored float bit for bit.
        EXPECT_EQ(p->getMin(), row.minimum) << row.identifier;
        EXPECT_EQ(p->getMax(), row.maximum) << row.identifier;
        EXPECT_EQ(p->getDefault(), row.defaultValue) << row.identifier;
        EXPECT_EQ(p->isAutomatable(), row.isPublic) << row.identifier;
        EXPECT_EQ(p->getCurve(), row.curve) << row.identifier;
        EXPECT_EQ(p->getUnitKind(), row.unitKind) << row.identifier;
        EXPECT_STREQ(p->getUnit(), row.unit) << row.identifier;
    }
}

// Reads every property's value right after construction, with no host, and no block run yet.
TEST(YUF_GQO_Parameters, ValuesAfterConstruction)
{
    CYUF_GQO effect(nullptr);
    // The host-visible and link rows are reset to their defaults (EQ1 therefore at 4400 Hz, not
    // its initial 440); the hidden rows keep their initial values but TEMPO, which holds the
    // tempo of a host that tells none.
    for (const Row& row : kRows)
    {
        // TEMPO is the one row whose value differs from its table default: its default is 1, but
        // construction leaves 120.
        const float expected = row.id == kParamTempo ? 120.0f : row.defaultValue;
        EXPECT_EQ(effect.getPropertyById(row.id)->getValue(), expected) << row.identifier;
    }
    EXPECT_EQ(effect.getTempo(), 120.0f);
    EXPECT_STREQ(effect.getCurrentProgramName(), "Init");
}

// Public indices are dense, 0 to 30, while ids run 0 to 44 with gaps. The property count, the
// parameter count and the table's own public count must all agree at 31.
TEST(YUF_GQO_Parameters, PublicIndexMapping)
{
    CYUF_GQO effect(nullptr);
    EXPECT_EQ(effect.getPropertyCount(), 31);
    EXPECT_EQ(effect.getParameterCount(), 31);
    EXPECT_EQ(ParameterTable::getPublicCount(), 31);
    for (int32_t index = 0; index < 31; ++index)
    {
        // Worked mapping: indices 0 to 28 equal their ids. Ids 29 and 30 are not public, so index
        // 29 lands on id 31 and index 30 on id 32.
        const int32_t row = index <= 28 ? index : index + 2; // 29 -> ENVHOLD, 30 -> CLICKFILTER
        Tarsel::ParameterProperty* p = effect.getPropertyByIndex(index);
        ASSERT_NE(p, nullptr) << index;
        EXPECT_EQ(p->getId(), row) << index;
        EXPECT_EQ(p->getIndex(), index);
        EXPECT_EQ(effect.getParameter(index), p);
        // getParameterIndex must invert getParameter for each public index.
        EXPECT_EQ(effect.getParameterIndex(p), index);
    }
    // Covers a negative index, exactly the public count, the total row count, and a value far
    // beyond all of them; each must give null.
    for (int32_t index : {-1, 31, 45, 1000})
    {
        EXPECT_EQ(effect.getPropertyByIndex(index), nullptr) << index;
        EXPECT_EQ(effect.getParameter(index), nullptr) << index;
    }
    // 45 is one past the last id, 44.
    EXPECT_EQ(effect.getPropertyById(45), nullptr);
    EXPECT_EQ(effect.getPropertyByName("NOSUCHPARAM"), nullptr);
    EXPECT_EQ(ParameterTable::getRow(-1), nullptr);
    EXPECT_EQ(ParameterTable::getRow(45), nullptr);
    EXPECT_EQ(ParameterTable::getRow(44)->identifier, "TIME_OFFSET");
}

// At normalised 0.5 a curved parameter sits well below its linear midpoint.
TEST(YUF_GQO_Parameters, CurvesMapTheLowerRangeToMoreTravel)
{
    CYUF_GQO effect(nullptr);
    struct Case
    {
        int32_t id;
        float normalized;
        float plain;
        float tolerance;
    };
    // Worked numbers: input gain spans 0 to 2, so its linear midpoint would be 1, but 0.5 gives
    // 1/3. EQ frequency spans 40 to 18000 Hz, linear midpoint 9020, but 0.5 gives about 1836 Hz.
    // Strength has curve 0 and stays linear at 0.5.
    const Case cases[] = {
        {kParamSplitFreq, 0.5f, 837.85f, 0.05f},  {kParamEq1Freq, 0.5f, 1836.0f, 0.5f},
        {kParamEq2Freq, 0.5f, 1836.0f, 0.5f},     {kParamInputGain, 0.5f, 1.0f / 3.0f, 1e-5f},
        {kParamOutputGain, 0.5f, 1.0f / 3.0f, 1e-5f}, {kParamStrength, 0.5f, 0.5f, 1e-6f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(effect.getPropertyById(c.id)->fromNormalized(c.normalized), c.plain, c.tolerance) << c.id;
    // The defaults read high on the normalised scale: 3041 Hz of a 22 to 22050 Hz range sits near
    // 0.805, and an input gain of 1 out of 2 sits near 0.833 instead of 0.5.
    EXPECT_NEAR(effect.getPropertyById(kParamSplitFreq)->getNormalizedValue(), 0.805f, 0.0005f);
    EXPECT_NEAR(effect.getPropertyById(kParamInputGain)->getNormalizedValue(), 0.833f, 0.0005f);
}

TEST(YUF_GQO_Parameters, ItemTexts)
{
    CYUF_GQO effect(nullptr);
    struct Case
    {
        int32_t id;
        float value;
        const char* text;
    };
    // Values beyond either end still name an item: LISTENTO 5.0 reads like 2 and -0.5 like 0.
    // Values between items resolve exactly as these cases pin them.
    const Case cases[] = {
        {kParamListenTo, 1.98f, "High Envelope"}, {kParamListenTo, 0.97f, "All Bands"},
        {kParamListenTo, 5.0f, "High Envelope"},  {kParamListenTo, -0.5f, "All Bands"},
        {kParamListenTo, 1.0f, "Low Envelope"},   {kParamTriggerMode, 0.0f, "Audio"},
        {kParamTriggerMode, 1.0f, "MIDI"},        {kParamTriggerMode, 2.0f, "Host Sync"},
        {kParamFilterType, 0.0f, "Digital"},      {kParamFilterType, 0.99f, "Notch"},
        {kParamFilterType, 2.0f, "Steep"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueText(effect.getPropertyById(c.id), c.value, true), c.text) << c.id << " " << c.value;
}

TEST(YUF_GQO_Parameters, TimeTextsFollowTempoScaleAndTimeBase)
{
    CYUF_GQO effect(nullptr);
    Tarsel::ParameterProperty* attack = effect.getPropertyById(kParamAttackTime);
    effect.setTempo(64.0f);
    EXPECT_EQ(valueText(attack, 100.0f, true), "200.00 ms");
    // Without kFormatWithUnit the same number is printed with no unit.
    EXPECT_EQ(valueText(attack, 100.0f, false), "200.00");
    effect.setTimeMultiplier(0.5f);
    EXPECT_EQ(valueText(effect.getPropertyById(kParamHoldTimeHi), 100.0f, true), "100.00 ms");
    // With BPMSCALE at 0 the tempo no longer scales the attack text, which then reads the stored
    // 100 ms.
    effect.getPropertyById(kParamBpmScale)->setValue(0.0f);
    EXPECT_EQ(valueText(attack, 100.0f, true), "100.00 ms");
    // A negative zero must print as "0.00", not "-0.00".
    EXPECT_EQ(valueText(attack, -0.0f, true), "0.00 ms") << "as a typed \"-0\" leaves it";
    EXPECT_FLOAT_EQ(toReferenceTempoTime(200.0f, 64.0f), 100.0f);
}

TEST(YUF_GQO_Parameters, SensitivityTextFollowsTheAudioTriggerMode)
{
    CYUF_GQO effect(nullptr);
    Tarsel::ParameterProperty* sense = effect.getPropertyById(kParamTriggerSense);
    // In level mode the text is the passed level in decibels. Worked: 20·log10(0.125) ≈ -18.06.
    effect.setAudioTriggerMode(kAudioTriggerLevel);
    EXPECT_EQ(valueText(sense, 0.125f), "-18.06dB");
    // 0.99999994f is the largest float below 1. Its tiny negative decibel value must print as
    // "0.00", not "-0.00".
    EXPECT_EQ(valueText(sense, 0.99999994f), "0.00dB") << "a level a hair below 1 reads as 1 does";
    // The table gives this property an empty unit, so asking for the unit adds no second "dB".
    EXPECT_EQ(valueText(sense, 0.125f, true), "-18.06dB") << "the text carries its unit once";
    effect.setAudioTriggerMode(kAudioTriggerTransient);
    // Transient mode shows the property's normalised value as a percentage.
    sense->setValue(0.0039f);
    EXPECT_EQ(valueText(sense, 0.125f), "0.00%");
    sense->setValue(2.0f);
    EXPECT_EQ(valueText(sense, 0.125f), "100.00%");
}

TEST(YUF_GQO_Parameters, AudioTriggerModeReannouncesTheSensitivityToOthersOnly)
{
    // Counts parameterChanged calls so the test can check how many notifications a mode switch
    // sends.
    struct Counter : Tarsel::ParameterChangeListener
    {
        void parameterChanged(Tarsel::ParameterProperty*) override { ++calls; }
        int calls = 0;
    } counter;
    CYUF_GQO effect(nullptr);
    effect.getPropertyById(kParamTriggerSense)->addListener(&counter, false);
    effect.setAudioTriggerMode(kAudioTriggerLevel);
    // One switch of the audio trigger mode sends exactly one notification to this listener.
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(effect.getAudioTriggerMode(), kAudioTriggerLevel);
}
