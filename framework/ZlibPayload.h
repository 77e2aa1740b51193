#pragma once
// zlib helpers shared by the framework's binary containers.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarsel
{

// compress2 at level 9 into dest; false when the result does not fit into capacity (or zlib
// fails), in which case the caller stores the data raw or gives up, as its format says.
bool compressLevel9(const uint8_t* source, size_t sourceSize, uint8_t* dest, size_t capacity,
                    size_t& compressedSize);

// Inflates one complete zlib stream. Succeeds only when the stream ends and its output fits
// into maxOutput bytes (what uncompress with that capacity accepts). The output buffer grows
// with what the stream really yields, so a header that claims a huge size costs nothing.
bool inflateBounded(const uint8_t* source, size_t sourceSize, size_t maxOutput, std::vector<uint8_t>& out);

} // namespace Tarsel
