/*
 * Sizes and silences the channel's stereo block before it is filled.
 */
#include "effect/SharedAudioChannel.h"

void CSharedAudioChannel::prepare(int32_t n)
{
    if (block.getSize() < n)
        block.allocate(n);
    block.clear(0);
}
