#pragma once
// Bounded text copies into the fixed fields of the interface's records: 8-bit fields are
// zero-filled behind the text, UTF-16 fields are terminated. Nothing is written past a field.

#include "platform/vst3/Vst3Types.h"

#include <string_view>

namespace Vst3
{

// Units before the terminator; 0 for null.
int32_t textLength16(const char16* text);

// Copies at most capacity - 1 units and terminates; a surrogate pair that does not fit whole is
// left out.
void copyText16(char16* out, int32_t capacity, std::u16string_view text);

// Copies at most capacity - 1 bytes, then zero-fills the rest of the field.
void copyText8(char8* out, int32_t capacity, const char8* text);

// The ASCII text as UTF-16 (bytes above 127 become U+FFFD).
void copyAsciiTo16(char16* out, int32_t capacity, std::string_view ascii);

// The terminated UTF-16 text's view; empty for null.
std::u16string_view textView16(const char16* text);

} // namespace Vst3
