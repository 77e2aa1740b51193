#pragma once
// The sub-block loop the host adapters share: one host block becomes one process call per
// sub-block, cut where the plug-in asks for shorter blocks and, when the queue is applied, where
// queued parameter changes fall.

#include <cstdint>

namespace Tarsel
{

class TarselOS;
struct ProcessBlock;

// Renders block.numSamples samples: sub-blocks of at most maxSubBlock samples (-1 or 0: the whole
// block); with applyQueuedChanges each is shortened to the next queued change and the changes
// due at its start are applied first. Between sub-blocks the pairs advance and the transport
// moves on (samplesToNextBeat counts down, ppq advances at the block's tempo and sampleRate).
// The caller begins and clears the parameter block around it.
// called on the audio thread; no allocation
void processSubBlocks(TarselOS& plugin, ProcessBlock& block, int32_t maxSubBlock, bool applyQueuedChanges,
                      double sampleRate);

} // namespace Tarsel
