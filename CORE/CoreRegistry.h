#pragma once
// Per-user settings kept as text values under one key per product, "Software\<maker>\<product>\",
// with a machine-wide fallback. The registry is a settings store here (platform/os); keys,
// value names and the rules of the values are the registry's.

#include <cstddef>
#include <string>

// A value holds at most this many UTF-16 units; a longer one counts as missing.
constexpr size_t kCoreRegistryValueMaxUnits = 259;
// What a caller's out buffer holds at least: the UTF-8 form of the longest value.
constexpr size_t kCoreRegistryValueBufferSize = 778;

// Writes "Software\<maker>\<product>\" into out (which must hold it) and returns out.
char* CoreFormatRegistryKey(char* out, const char* maker, const char* product);

// Stores the value for the current user; an empty value writes nothing and answers false.
bool CoreRegWriteString(const char* key, const char* name, const char* value);

// Reads the user's value into out (UTF-8), else the machine-wide one, which is then copied to
// the user's settings when not empty. True when either held it. When neither does, out holds
// the default (or the empty text), a non-empty default is written for the user, and the answer
// is false. out must hold the default and kCoreRegistryValueBufferSize bytes.
bool CoreRegReadString(const char* key, const char* name, char* out, const char* defaultValue);

// The product's "PresetFolder" under "Software\ORLESTA\<product>\". Without a default folder the
// default is the common program files folder (CoreGetSpecialFolder kind 1) followed by
// "Orlesta/<product>". A missing value is stored as described for CoreRegReadString.
std::string getPresetFolder(const char* productName, const char* defaultFolder);
// Stores "PresetFolder"; an empty folder writes nothing and answers false.
bool setPresetFolder(const char* productName, const char* folder);
