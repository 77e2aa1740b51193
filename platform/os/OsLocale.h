#pragma once
// The user's locale as a locale identifier of the kind the Core layer's tables are keyed by:
// the primary language in the low 10 bits, the sub-language above (1, the default, here).

#include <cstdint>

namespace Os
{

// From the language of LC_ALL, LC_MESSAGES or LANG, the first one set: "de_DE.UTF-8" gives
// 0x0407. "C", "POSIX" and an empty setting give English (0x0409); a language without an
// identifier here gives 0 (neutral).
uint32_t getUserDefaultLocaleId();

} // namespace Os
