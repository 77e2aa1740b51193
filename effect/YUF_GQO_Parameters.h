#pragma once
// The ducking effect's 45 parameters: one table row each, whose position is the parameter's id.
// Every instance builds its own properties from the rows; the preset code reads the same table.

#include "framework/ParameterDescription.h"

#include <cstdint>

// Parameter ids (= rows of the table).
enum YUF_GQO_ParameterId : int32_t
{
    kParamSplitFreq = 0,
    kParamTriggerSense = 1,
    kParamAttackTime = 2,
    kParamReleaseTime = 3,
    kParamHoldTime = 4,
    kParamAttackCurve = 5,
    kParamReleaseCurve = 6,
    kParamStrength = 7,
    kParamLockTime = 8,
    kParamFilterType = 9,
    kParamEq1Freq = 10,
    kParamEq1Gain = 11,
    kParamEq1Width = 12,
    kParamEq2Freq = 13,
    kParamEq2Gain = 14,
    kParamEq2Width = 15,
    kParamInputGain = 16,
    kParamOutputGain = 17,
    kParamBypass = 18,
    kParamAttackTimeHi = 19,
    kParamReleaseTimeHi = 20,
    kParamHoldTimeHi = 21,
    kParamAttackCurveHi = 22,
    kParamReleaseCurveHi = 23,
    kParamStrengthHi = 24,
    kParamTriggerMode = 25,
    kParamListenTo = 26,
    kParamLowBandVolume = 27,
    kParamHighBandVolume = 28,
    kParamLinkTimes = 29,
    kParamLinkEnvelopes = 30,
    kParamEnvHold = 31,
    kParamClickFilter = 32,
    kParamBpmScale = 33,
    kParamTriggerShift = 34,
    kParamDisplaySwitch = 35,
    kParamScopeMode = 36,
    kParamScopeSource = 37,
    kParamFftSource = 38,
    kParamFftPos = 39,
    kParamLowBandEnvPos = 40,
    kParamHighBandEnvPos = 41,
    kParamTempo = 42,
    kParamToggleOverlay = 43,
    kParamTimeOffset = 44,
    kParamCount = 45
};

// TRIGGERMODE values.
enum YUF_GQO_TriggerMode : int32_t
{
    kTriggerAudio = 0,
    kTriggerMidi = 1,
    kTriggerHostSync = 2
};

// FILTERTYPE values.
enum YUF_GQO_FilterType : int32_t
{
    kFilterDigital = 0,
    kFilterNotch = 1,
    kFilterSteep = 2
};

// LISTENTO values.
enum YUF_GQO_ListenTo : int32_t
{
    kListenBothBands = 0,
    kListenLowBand = 1,
    kListenHighBand = 2
};

// Audio trigger detection.
enum YUF_GQO_AudioTriggerMode : int32_t
{
    kAudioTriggerTransient = 0,
    kAudioTriggerLevel = 1
};

// Envelope times are stored at this tempo.
constexpr float kReferenceTempo = 128.0f;

namespace ParameterTable
{
// Builds the rows once; later calls do nothing. Any thread, any time before the rows are read.
void init();
// The row of a parameter id; null outside 0..44. Builds the table on first use.
const Tarsel::ParameterDescription* getRow(int32_t id);
// The number of rows the hosts see.
int32_t getPublicCount();
} // namespace ParameterTable

// A time in ms as shown at a tempo in BPM, expressed at the 128 BPM reference.
float toReferenceTempoTime(float ms, float bpm);
