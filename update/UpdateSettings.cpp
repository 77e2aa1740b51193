/*
 * Reads and writes the update notifier's values under the product's key in the settings store,
 * through the core registry calls. The key is rebuilt for each call from the maker word and the
 * product name, and the last-check time is kept as decimal text whose length is checked before it
 * is parsed.
 */
#include "update/UpdateSettings.h"

#include "CORE/CoreCharText.h"
#include "CORE/CoreFormat.h"
#include "CORE/CoreRegistry.h"

#include <cstring>

namespace Loriv
{
namespace
{

// "Software\" + maker + "\" + product + "\" for products of any name length.
std::string settingsKey(const char* productName)
{
    // A null product name leaves the product part empty, giving "Software\<maker>\\".
    return CoreFormatString("Software\\%s\\%s\\", kSettingsMaker, productName ? productName : "");
}

// 2^64 has 20 digits: a longer number is no time of ours.
constexpr size_t kMaxTimeDigits = 19;

} // namespace

std::string readProductSetting(const char* productName, const char* valueName, const char* defaultValue)
{
    const std::string key = settingsKey(productName);
    const size_t defaultLength = defaultValue ? std::strlen(defaultValue) : 0;
    // Room for the longest registry value plus the default, which the read copies in when the
    // value is missing.
    std::string out(kCoreRegistryValueBufferSize + defaultLength + 1, '\0');
    CoreRegReadString(key.c_str(), valueName, out.data(), defaultValue);
    // Cuts the unused zero bytes so that size() is the text's own length.
    out.resize(std::strlen(out.c_str()));
    return out;
}

bool writeProductSetting(const char* productName, const char* valueName, const char* value)
{
    return CoreRegWriteString(settingsKey(productName).c_str(), valueName, value);
}

uint64_t readLastUpdateCheck(const char* productName)
{
    const std::string text = readProductSetting(productName, kLastUpdateCheckValue, "0");
    size_t digits = 0;
    // Only the leading run of digits is counted, so "abc" gives 0 digits and is treated as no
    // time.
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > kMaxTimeDigits)
        return 0;
    return uint64_t(CoreParseDecimal(text.c_str()));
}

bool writeLastUpdateCheck(const char* productName, uint64_t secondsSince1970)
{
    // The cast makes the argument match %llu on every platform.
    const std::string text = CoreFormatString("%llu", static_cast<unsigned long long>(secondsSince1970));
    return writeProductSetting(productName, kLastUpdateCheckValue, text.c_str());
}

} // namespace Loriv
