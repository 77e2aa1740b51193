/*
 * Wraps zlib for the binary containers: a one-shot level-9 compress into a caller's buffer, and a
 * streaming inflate into a vector that starts from a guess and doubles, never past one byte beyond
 * the allowed output.
 */
#include "framework/ZlibPayload.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace Tarsel
{

bool compressLevel9(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity,
                    size_t& compressedSize)
{
    // size_t can be wider than zlib's length types, so sizes too large to convert are refused
    // rather than truncated.
    if (sourceSize > std::numeric_limits<uLong>::max() || capacity > std::numeric_limits<uLongf>::max())
        return false;
    uLongf destLength = uLongf(capacity);
    // compress2 rewrites destLength with the bytes written and fails when they would not fit into
    // the capacity.
    if (compress2(dest, &destLength, source, uLong(sourceSize), 9) != Z_OK)
        return false;
    compressedSize = destLength;
    return true;
}

bool inflateBounded(const uint8_t* source, size_t sourceSize, size_t maxOutput, std::vector<uint8_t>& out)
{
    out.clear();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;

    // One byte beyond the limit tells "fits exactly" apart from "would need more".
    const size_t limit = maxOutput + 1;
    // Starts at four times the input, at least 4096 bytes, never above the limit: 10000 input
    // bytes with a 1 MB maximum give 40000.
    size_t capacity = std::min(limit, std::max<size_t>(4096, sourceSize * 4));
    out.resize(capacity);
    size_t produced = 0;
    size_t consumed = 0;
    int result = Z_OK;
    while (result == Z_OK)
    {
        if (produced == capacity)
        {
            if (capacity == limit)
                break;
            // Doubling is capped at the limit, so once a full buffer is at the limit the loop ends
            // and the size check below fails.
            capacity = capacity > limit / 2 ? limit : capacity * 2;
            out.resize(capacity);
        }
        // Each inflate call takes uInt lengths, so input and output are handed over in pieces of
        // at most that size.
        const size_t inStep = std::min<size_t>(sourceSize - consumed, std::numeric_limits<uInt>::max());
        const size_t outStep = std::min<size_t>(capacity - produced, std::numeric_limits<uInt>::max());
        stream.next_in = const_cast<Bytef*>(source + consumed);
        stream.avail_in = uInt(inStep);
        stream.next_out = out.data() + produced;
        stream.avail_out = uInt(outStep);
        result = inflate(&stream, Z_NO_FLUSH);
        consumed += inStep - stream.avail_in;
        produced += outStep - stream.avail_out;
        // No progress possible with all input used and space left means the data stopped
        // mid-stream; result stays Z_BUF_ERROR and the call fails.
        if (result == Z_BUF_ERROR && consumed == sourceSize && produced < capacity)
            break; // input ended before the stream did
        if (result == Z_BUF_ERROR)
            result = Z_OK; // output space ran out: grow and go on
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced > maxOutput)
    {
        out.clear();
        return false;
    }
    out.resize(produced);
    return true;
}

} // namespace Tarsel
