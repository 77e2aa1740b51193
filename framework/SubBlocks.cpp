/*
 * Cuts one host block into process calls, moving the pairs and the transport forward after each
 * sub-block.
 */
#include "framework/SubBlocks.h"

#include "framework/ProcessBlock.h"
#include "framework/TarselOS.h"

#include <algorithm>

namespace Tarsel
{

void processSubBlocks(TarselOS& plugin, ProcessBlock& block, int32_t maxSubBlock, bool applyQueuedChanges,
                      double sampleRate)
{
    int32_t remaining = std::max(block.numSamples, 0);
    // A 512-sample block with maxSubBlock 128 gives four calls of 128.
    const int32_t longest = maxSubBlock > 0 ? maxSubBlock : remaining;
    TransportState& transport = block.transport;
    // At tempo 120 and 48000 Hz this is 120 / 60 / 48000, that is 1/24000 quarter notes per
    // sample. A sample rate of 0 leaves ppq unchanged.
    const double quartersPerSample = sampleRate > 0.0 ? double(transport.tempo) / 60.0 / sampleRate : 0.0;
    while (remaining > 0)
    {
        int32_t length = std::min(remaining, longest);
        // The plug-in may shorten length to the next queued change.
        if (applyQueuedChanges)
            plugin.applyDueParameterChanges(&length);
        block.numSamples = length;
        plugin.process(&block);
        block.advanceInputs(length);
        block.advanceOutputs(length);
        transport.samplesToNextBeat -= length;
        transport.samplePosition += length;
        transport.ppqPosition += length * quartersPerSample;
        remaining -= length;
    }
}

} // namespace Tarsel
