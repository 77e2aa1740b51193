/*
 * Averages each incoming left/right frame into a mono ring and, once every hop frames, copies a
 * block of min(blockLength, ring length) samples into outputBlock and hands it to the callback.
 * writeIndex mirrors writePointer's offset in the ring, and sampleCounter carries the hop count
 * from one call to the next.
 */
#include "gui/controls/DataStream.h"

#include <algorithm>

namespace Vesk
{

void CDataStream::feed(const float* left, const float* right, int32_t count)
{
    if (!ringStart || !ringEnd || ringEnd <= ringStart || !left || blockLength <= 0 || hop <= 0 || !outputBlock)
        return;
    const int32_t ringLength = int32_t(ringEnd - ringStart);
    if (!writePointer || writePointer < ringStart || writePointer >= ringEnd)
    {
        writePointer = ringStart;
        writeIndex = 0;
    }
    const int32_t length = std::min(blockLength, ringLength);
    for (int32_t i = 0; i < count; ++i)
    {
        *writePointer++ = right ? (left[i] + right[i]) * 0.5f : left[i];
        ++writeIndex;
        if (writePointer >= ringEnd)
        {
            writePointer = ringStart;
            writeIndex = 0;
        }
        if (++sampleCounter < hop)
            continue;
        if (copyMode == kCopyNewestLast)
        {
            for (int32_t j = 0; j < length; ++j)
                outputBlock[j] = ringStart[((writeIndex - length + j) % ringLength + ringLength) % ringLength];
        }
        else
        {
            std::copy(ringStart, ringStart + length, outputBlock);
        }
        if (callback)
            callback->analyseBlock(outputBlock, length);
        sampleCounter = 0;
    }
}

} // namespace Vesk
