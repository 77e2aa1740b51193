/*
 * Builds the ducking effect's parameter table once and hands out its rows by id. buildTable turns
 * each row() call into a ParameterDescription whose id equals its position in a fixed-size array.
 * table() keeps that array as a function-local static, so the first caller builds it and every
 * later call returns the same rows. init only forces that first build, getRow checks an id's range
 * before indexing, and getPublicCount counts the rows flagged public. toReferenceTempoTime
 * rescales a time by the ratio of a tempo to 128 BPM.
 */
#include "effect/YUF_GQO_Parameters.h"

#include "framework/ParameterProperty.h"

#include <array>

namespace
{

using Tarsel::ParameterDescription;

// Short name shared by rows 33 to 44, all of which are also marked non-public.
constexpr const char* kHidden = "NON PUBLIC PROP";

// Copies each argument into the field of the same name, turning isPublic into 1 or 0. In the
// argument list, initial comes before defaultValue, so a row where the two differ depends on that
// order.
ParameterDescription row(int32_t id, const char* identifier, const char* name, const char* shortName,
                         float minimum, float maximum, float initial, float defaultValue, bool isPublic,
                         float curve, int32_t unitKind)
{
    ParameterDescription d;
    d.identifier = identifier;
    d.name = name;
    d.shortName = shortName;
    d.minimum = minimum;
    d.maximum = maximum;
    d.initial = initial;
    d.defaultValue = defaultValue;
    d.isPublic = isPublic ? 1 : 0;
    d.curve = curve;
    d.unitKind = unitKind;
    d.id = id;
    return d;
}

using Table = std::array<ParameterDescription, kParamCount>;

// Row order must follow YUF_GQO_ParameterId. Each row's first argument equals its index, and
// getRow relies on this because it indexes by id instead of searching.
Table buildTable()
{
    using namespace Tarsel;
    // These short aliases keep the unit column of the table narrow; each one is only passed
    // through to row().
    const int32_t ms = kUnitMilliseconds;
    const int32_t pct = kUnitPercentOfRange;
    const int32_t gain = kUnitGain;
    const int32_t db = kUnitDecibels;
    const int32_t hz = kUnitHertz;
    const int32_t spct = kUnitSignedPercent;
    const int32_t sw = kUnitSwitch;
    const int32_t num = kUnitInteger;
    // Identifiers and texts are exchanged with stored chunks exactly as written here.
    return Table{{
        row(0, "SPLIT_FREQ", "Split Frequency", "SPLITFREQ", 22, 22050, 3041, 3041, true, 25, hz),
        row(1, "TRIGGERSENSE", "Trigger Sense", "SENSE", 0.0039f, 2, 0.125f, 0.125f, true, 0, gain),
        row(2, "ATTACKTIME", "Low Band Attack Time", "ATKTIME LOW", 0, 300, 0, 0, true, 0, ms),
        row(3, "RELEASTIME", "Low Band Release Time", "RLSTIME LOW", 20, 500, 450, 450, true, 0, ms),
        row(4, "HOLDTIME", "Low Band Hold Time", "HLDTIME LOW", 1, 200, 20, 20, true, 0, ms),
        row(5, "ATTACKCRUVE", "Low Band Attack Curve", "ATKCRV LOW", -8, 8, 0, 0, true, 0, spct),
        row(6, "RELEASECURVE", "Low Band Release Curve", "RLSCRV LOW", -8, 8, 0, 0, true, 0, spct),
        row(7, "STRENGTH", "Low Band Strength", "STRNGTH LOW", 0, 1, 1, 1, true, 0, pct),
        row(8, "LOCKTIME", "Trigger Lock Time", "LOCKTIME", 50, 800, 400, 400, true, 0, ms),
        row(9, "FILTERTYPE", "FilterType", "FLTTYPE", 0, 2, 0, 0, true, 0, num),
        row(10, "EQ1FREQ", "EQ1 Frequency", "EQ1FREQ", 40, 18000, 440, 4400, true, 8, hz),
        row(11, "EQ1GAIN", "EQ1 Gain", "EQ1GAIN", -10, 10, 0, 0, true, 0, db),
        row(12, "EQ1WIDTH", "EQ1 Bandwidth", "EQ1WIDTH", 0.1f, 1.8f, 0.5f, 0.5f, true, 0, pct),
        row(13, "EQ2FREQ", "EQ2 Frequency", "EQ2FREQ", 40, 18000, 3500, 3500, true, 8, hz),
        row(14, "EQ2GAIN", "EQ2 Gain", "EQ2GAIN", -10, 10, 0, 0, true, 0, db),
        row(15, "EQ2WIDTH", "EQ2 Bandwidth", "EQ2WIDTH", 0.1f, 1.8f, 0.5f, 0.5f, true, 0, pct),
        row(16, "INPUTGAIN", "Input Gain", "INPUTGAIN", 0, 2, 1, 1, true, 4, gain),
        row(17, "OUTPUTGAIN", "Output Gain", "OUTPUTGAIN", 0, 2, 1, 1, true, 4, gain),
        row(18, "BYPASS", "Bypass Sidechain", "BYPASS", 0, 1, 0, 0, true, 0, sw),
        row(19, "ATTACKTIME_HI", "Highband Attack Time", "ATCKTIME HI", 0, 300, 0, 0, true, 0, ms),
        row(20, "RELEASTIME_HI", "Highband Release Time", "RLSTIME HI", 20, 500, 450, 450, true, 0, ms),
        row(21, "HOLDTIME_HI", "Highband Hold Time", "HLDTIME HI", 1, 200, 20, 20, true, 0, ms),
        row(22, "ATTACKCRUVE_HI", "Highband Attack Curve", "ATKCRV HI", -8, 8, 1, 1, true, 0, spct),
        row(23, "RELEASECURVE_HI", "Highband Release Curve", "RLSCRV HI", -8, 8, 1, 1, true, 0, spct),
        row(24, "STRENGTH_HI", "Highband Strength", "STRGNTH HI", 0, 1, 1, 1, true, 0, pct),
        row(25, "TRIGGERMODE", "Trigger Mode", "TRGMODE", 0, 2, 2, 2, true, 0, num),
        row(26, "LISTENTO", "Listen To", "LSTNTO", 0, 2, 0, 0, true, 0, num),
        row(27, "LOWBANDVOL", "Lowband Volume", "LOWBNDVOL", 0, 1, 1, 1, true, 0, gain),
        row(28, "HIGHBANDVOL", "Highband Volume", "HIGHBANDVOL", 0, 1, 1, 1, true, 0, gain),
        row(29, "LINKTIMES", "Fixed Envelope Time summary", "LINKED TIMES", 0, 1, 1, 1, false, 0, sw),
        row(30, "LINKENVELOPES", "Link Low & High Envelope", "LINK ENVS", 0, 1, 0, 0, false, 0, num),
        row(31, "ENVHOLD", "ENVHOLD", "USE ENV HOLD", 0, 1, 0, 0, true, 0, sw),
        row(32, "CLICKFILTER", "CLICKFILTER", "CLICKFILTER", 0, 1, 0.25f, 0.25f, true, 0, pct),
        row(33, "BPMSCALE", "BPMSCALE", kHidden, 0, 1, 1, 1, false, 0, sw),
        row(34, "TRIGGERSHIFT", "TRIGGERSHIFT", kHidden, -1, 1, 0, 0, false, 0, pct),
        row(35, "DISPLAYSWITCH", "DISPLAYSWITCH", kHidden, 0, 10, 1, 1, false, 0, num),
        row(36, "SCOPEMODE", "SCOPEMODE", kHidden, 0, 10, 2, 2, false, 0, num),
        row(37, "SCOPESOURCE", "SCOPESOURCE", kHidden, 0, 10, 1, 1, false, 0, num),
        row(38, "FFTSOURCE", "FFTSOURCE", kHidden, 0, 10, 1, 1, false, 0, num),
        row(39, "FFTPOS", "FFTPOS", kHidden, 0, 10, 1, 1, false, 0, num),
        row(40, "LOWBANDENVPOS", "LOWBANDENVPOS", kHidden, 0, 10, 1, 1, false, 0, num),
        row(41, "HIGHBANDENVPOS", "HIGHBANDENVPOS", kHidden, 0, 10, 1, 1, false, 0, num),
        // Starts at 1, which the range clamps to 10.
        row(42, "TEMPO", "TEMPO", kHidden, 10, 1000, 1, 1, false, 0, ms),
        row(43, "TOGGLEOVERLAY", "TOGGLE OVERLAY", kHidden, 0, 1, 1, 1, false, 0, sw),
        row(44, "TIME_OFFSET", "Time Offset", kHidden, 0, 1, 0, 0, false, 0, pct),
    }};
}

// Built on first use so that no other static initialiser depends on this file's order.
const Table& table()
{
    // The local static is initialised on the first call only, and C++11 makes that first
    // initialisation thread-safe. Later calls reuse the built rows.
    static const Table rows = buildTable();
    return rows;
}

} // namespace

namespace ParameterTable
{

// The returned reference is discarded; only the side effect of building the table on first call
// matters.
void init()
{
    (void)table();
}

const Tarsel::ParameterDescription* getRow(int32_t id)
{
    // Rejects anything outside 0 to 44, so -1 or kParamCount (45) returns null instead of reading
    // past the array.
    if (id < 0 || id >= kParamCount)
        return nullptr;
    // Indexing by id is valid because each row's stored id matches its array position.
    return &table()[size_t(id)];
}

int32_t getPublicCount()
{
    int32_t count = 0;
    // Scans all rows on every call. As the table stands, rows 29, 30 and 33 to 44 are non-public,
    // which gives 45 − 14 = 31.
    for (const ParameterDescription& d : table())
        count += d.isPublic != 0 ? 1 : 0;
    return count;
}

} // namespace ParameterTable

float toReferenceTempoTime(float ms, float bpm)
{
    // 0.0078125 is 1/128, so the result is ms × bpm / kReferenceTempo. For example, 100 ms at 64
    // BPM gives 100 × 0.5 = 50 ms.
    return ms * (bpm * 0.0078125f);
}
