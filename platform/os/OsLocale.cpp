/*
 * Reads the user's locale from the environment and turns its language part into a number. The
 * number is the language's entry in a fixed table OR'd with a sub-language bit. The C and POSIX
 * locales map to English, and languages missing from the table give 0.
 */
#include "platform/os/OsLocale.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Os
{

namespace
{

struct LanguageId
{
    const char* code; // ISO 639-1
    uint32_t primary;
};

// Primary language identifiers of the common languages.
constexpr LanguageId kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D},
    {"th", 0x1E}, {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27}, {"vi", 0x2A}, {"hi", 0x39},
};

constexpr uint32_t kEnglish = 0x09;
constexpr uint32_t kDefaultSubLanguage = 1u << 10;

const char* localeSetting()
{
    // LC_ALL wins over LC_MESSAGES, which wins over LANG; unset or empty variables are skipped.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value && value[0] != '\0')
            return value;
    }
    return "";
}

} // namespace

uint32_t getUserDefaultLocaleId()
{
    const std::string setting = localeSetting();
    // Gives (1 << 10) | 0x09 = 0x409.
    if (setting.empty() || setting == "C" || setting == "POSIX" || setting.rfind("C.", 0) == 0)
        return kDefaultSubLanguage | kEnglish;
    // "de_DE.UTF-8@euro": the language runs up to the first '_', '.' or '@'.
    const std::string language = setting.substr(0, setting.find_first_of("_.@"));
    for (const LanguageId& entry : kLanguages)
    {
        // Matching is case-sensitive, and the region is ignored: "pt_BR" and "pt_PT" both give
        // 0x400 | 0x16 = 0x416. "nb" and "no" share one id.
        if (language == entry.code)
            return kDefaultSubLanguage | entry.primary;
    }
    return 0;
}

} // namespace Os
