#include "framework/ProcessBlock.h"

#include <algorithm>

namespace Tarsel
{

namespace
{

int32_t borrowPairs(StereoBuffer* pairs, float* const* channels, int32_t count, int32_t numSamples)
{
    // More pairs than exist (or a missing channel list) would send the plug-in past the array.
    const int32_t usable = channels != nullptr ? std::clamp(count, 0, ProcessBlock::kMaxPairs) : 0;
    for (int32_t i = 0; i < usable; ++i)
        pairs[i].borrow(channels[2 * i], channels[2 * i + 1], numSamples);
    // The others are mostly empty already: an adapter keeps its block, and the same pairs stay
    // unused from call to call.
    for (int32_t i = usable; i < ProcessBlock::kMaxPairs; ++i)
        if (pairs[i].getOwnership() != StereoBuffer::kEmpty)
            pairs[i].release();
    return usable;
}

} // namespace

void ProcessBlock::advanceInputs(int32_t n)
{
    for (int32_t i = 0; i < std::min(numInputPairs, kMaxPairs); ++i)
        inputs[i].advance(n);
}

void ProcessBlock::advanceOutputs(int32_t n)
{
    for (int32_t i = 0; i < std::min(numOutputPairs, kMaxPairs); ++i)
        outputs[i].advance(n);
}

void buildProcessBlock(ProcessBlock* block, float* const* inputs, int32_t inputPairs, float* const* outputs,
                       int32_t outputPairs, int32_t numSamples)
{
    if (block == nullptr)
        return;
    block->numInputPairs = borrowPairs(block->inputs, inputs, inputPairs, numSamples);
    block->numOutputPairs = borrowPairs(block->outputs, outputs, outputPairs, numSamples);
    block->numSamples = numSamples;
}

} // namespace Tarsel
