#pragma once
// A mono stream cut into blocks: frames go into a ring as (left + right) / 2, and every hop frames
// the latest block is handed to a callback. The record owns nothing: its owner points it at the
// ring and the output block.

#include <cstdint>

namespace Vesk
{

// Receives the stream's blocks.
class CDataStreamCallback
{
public:
    virtual ~CDataStreamCallback() = default;
    virtual void analyseBlock(const float* block, int32_t length) = 0;
};

struct CDataStream
{
    enum CopyMode : int32_t
    {
        // The block is the ring's first blockLength samples.
        kCopyFromRingStart = 0,
        // The ring unrolled so that the block ends with the newest sample.
        kCopyNewestLast = 1,
    };

    // Nothing happens without a ring, an output block, a block length or a hop. right may be
    // null (left alone).
    // Runs on the feeding thread, which also runs the callback; no allocation.
    void feed(const float* left, const float* right, int32_t count);

    int32_t hop = 0;
    int32_t copyMode = kCopyFromRingStart;
    float* ringStart = nullptr;
    float* writePointer = nullptr;
    float* ringEnd = nullptr;
    float* outputBlock = nullptr;
    int32_t blockLength = 0;
    int32_t writeIndex = 0;
    int32_t sampleCounter = 0;
    CDataStreamCallback* callback = nullptr;
};

} // namespace Vesk
