#pragma once
// What a plug-in's process call receives: up to 24 input and 24 output stereo pairs (borrowed
// views of the host's or the adapter's channels), their counts, the sub-block's sample count
// and the host's transport.

#include "framework/StereoBuffer.h"

#include <cstdint>

namespace Tarsel
{

struct TransportState
{
    double samplePosition = 0.0; // first sample of the sub-block on the host timeline
    double ppqPosition = 0.0;    // the same in quarter notes
    double barStartPpq = 0.0;    // last bar start in quarter notes
    float tempo = 0.0f;          // beats per minute
    int32_t samplesToNextBeat = 0;
    uint8_t transportChanged = 0;
    uint8_t playing = 0;
    uint8_t cycleActive = 0;
    uint8_t recording = 0;
    uint8_t automationWriting = 0;
    uint8_t automationReading = 0;
    int32_t timeSigNumerator = 0; // filled by the AAX adapter only
    int32_t timeSigDenominator = 0;
};

struct ProcessBlock
{
    static constexpr int32_t kMaxPairs = 24;

    ProcessBlock() = default;
    // Outputs, then inputs, each pair freeing what it owns (a block built over host channels
    // owns nothing).
    ~ProcessBlock() = default;
    ProcessBlock(const ProcessBlock&) = delete;
    ProcessBlock& operator=(const ProcessBlock&) = delete;

    // Every pair shows its channels n samples further on (between sub-blocks).
    // called on the audio thread; no allocation
    void advanceInputs(int32_t n);
    // called on the audio thread; no allocation
    void advanceOutputs(int32_t n);

    StereoBuffer inputs[kMaxPairs];
    StereoBuffer outputs[kMaxPairs];
    int32_t numInputPairs = 0;
    int32_t numOutputPairs = 0;
    int32_t numSamples = 0;
    TransportState transport;
};

// Sets the block up over host channels: input pair i borrows inputs[2i] and inputs[2i + 1] with
// numSamples samples, for the first inputPairs pairs (at most 24); the same for the outputs; the
// other pairs are empty. The transport is left to the caller.
// called on the audio thread; no allocation
void buildProcessBlock(ProcessBlock* block, float* const* inputs, int32_t inputPairs, float* const* outputs,
                       int32_t outputPairs, int32_t numSamples);

} // namespace Tarsel
