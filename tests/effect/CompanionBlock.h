#pragma once
// A stereo process block over owned test channels: one input and one output pair, the
// transport set from tempo and song position.

#include "framework/ProcessBlock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct CompanionBlock
{
    explicit CompanionBlock(int32_t n, int32_t inputPairs = 1, int32_t outputPairs = 1)
        : inLeft(size_t(n)), inRight(size_t(n)), outLeft(size_t(n), 7.0f), outRight(size_t(n), 7.0f)
    {
        float* inputs[] = {inLeft.data(), inRight.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};
        Tarsel::buildProcessBlock(&block, inputs, inputPairs, outputs, outputPairs, n);
        block.transport.tempo = 120.0f;
        block.transport.playing = 1;
    }

    // Quarter notes at 120 BPM for a song position in samples at 44100 Hz.
    void setSongPosition(double samples) { block.transport.ppqPosition = samples / 22050.0; }

    std::vector<float> inLeft, inRight, outLeft, outRight;
    Tarsel::ProcessBlock block;
};
