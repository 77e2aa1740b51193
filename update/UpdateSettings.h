#pragma once
// The update notifier's values in the product's settings, "Software\ORLESTA\<product>\".

#include <cstdint>
#include <string>

namespace Loriv
{

// The maker word of the settings key.
inline constexpr const char* kSettingsMaker = "ORLESTA";
// Seconds since 1970 of the last finished download or declined offer, as decimal digits.
inline constexpr const char* kLastUpdateCheckValue = "LastUpdateCheck";

// The value, else the default (a missing value gets a non-empty default stored, as every
// settings read does).
std::string readProductSetting(const char* productName, const char* valueName, const char* defaultValue);
bool writeProductSetting(const char* productName, const char* valueName, const char* value);

// "LastUpdateCheck" read as a time; 0 when it is missing or holds no time (no digits, or more
// of them than a time has).
uint64_t readLastUpdateCheck(const char* productName);
// Stores the time as "%llu".
bool writeLastUpdateCheck(const char* productName, uint64_t secondsSince1970);

} // namespace Loriv
