#pragma once
// Texts written into buffers the host owns. Hosts allocate fixed sizes, so every write is
// bounded and terminated; nothing beyond the text and its terminator is touched, in case the
// host's buffer is smaller than the size we bound by.

#include <cstdint>

namespace Vst2
{

// Copies at most capacity - 1 bytes of text and a terminator into out. A null text writes the
// empty text; a null out or a capacity below 1 writes nothing.
void copyText(char* out, const char* text, int32_t capacity);

} // namespace Vst2
