#pragma once
// The module's UTF-8 texts in the UTF-16 fields and strings of the VST 3 interface.

#include "platform/vst3/Vst3Types.h"

#include <string>

namespace Tarsel
{

// UTF-8 to UTF-16, cut to capacity - 1 units (never inside a surrogate pair) and terminated.
void utf8ToVst3Text(const char* text, char16_t* out, int32_t capacity = Vst3::kString128Size);
std::u16string utf8ToVst3String(const char* text);

} // namespace Tarsel
