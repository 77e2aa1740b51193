/*
 * Maps the user's default locale id to one of three two-letter language codes through a small
 * table, falling back to "en" when no entry matches.
 */
#include "CORE/CoreLanguage.h"

#include "platform/os/OsLocale.h"

#include <cstring>

namespace
{

struct LanguageCode
{
    unsigned primaryLanguage;
    const char* code;
};

constexpr LanguageCode kLanguageCodes[] = {{0x09, "en"}, {0x07, "de"}, {0x11, "ja"}};
constexpr const char* kDefaultCode = "en";

} // namespace

char* CoreGetUserLanguageCode(char* out)
{
    if (!out)
        return out;
    // Only the low byte of the locale id is compared with the table, so each regional variant of a
    // language gives the same code.
    const unsigned primaryLanguage = Os::getUserDefaultLocaleId() & 0xFF;
    const char* code = kDefaultCode;
    for (const LanguageCode& entry : kLanguageCodes)
    {
        if (entry.primaryLanguage == primaryLanguage)
            code = entry.code;
    }
    // Three bytes are copied: the two letters and the terminator.
    std::memcpy(out, code, 3);
    return out;
}
