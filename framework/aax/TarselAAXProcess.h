#pragma once
// The native process procedures of the three processing configurations. Each handles the
// instances of a range in order: the instance's MIDI goes to its plug-in, a process block is
// laid over the host's channels with the host's transport, and the plug-in renders it in
// sub-blocks. Parameter changes reach the plug-ins through the wrapper, not here.
//
// The pairs a block holds are those the host's channel lists provide: the stem's channels (one
// pair at most) and the side-chain channel while it is connected, whatever the plug-in declares.

#include "framework/aax/TarselAAXContext.h"

#include <cstdint>

// called on the audio thread; no allocation (unless a block brings more than the reserved events)
void tarselAAXProcessStereoToStereo(void* const instancesBegin[], const void* instancesEnd);
// called on the audio thread; no allocation (unless a block brings more than the reserved events)
void tarselAAXProcessMonoToStereo(void* const instancesBegin[], const void* instancesEnd);
// called on the audio thread; no allocation (unless a block brings more than the reserved events)
void tarselAAXProcessMonoToMono(void* const instancesBegin[], const void* instancesEnd);

// One instance with the stem channel counts (1 or 2 each). An instance without a wrapper or
// plug-in renders nothing and leaves its outputs as the host passed them.
// called on the audio thread; no allocation (unless a block brings more than the reserved events)
void tarselAAXProcessInstance(const TarselAAXContext* context, int32_t inputChannels, int32_t outputChannels);
