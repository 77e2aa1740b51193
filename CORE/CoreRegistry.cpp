/*
 * Reads and writes per-user text settings through the platform settings store. Every key, name and
 * value goes through a UTF-16 round trip, so the stored text matches what the registry keeps. A
 * read tries the user hive and then the machine hive, copying a machine value into the user's
 * settings. When neither hive has a value, it falls back to a default, which it also stores. The
 * preset-folder helpers build the product key and then use only these two calls.
 */
#include "CORE/CoreRegistry.h"

#include "CORE/CoreFormat.h"
#include "CORE/CoreSystem.h"
#include "CORE/CoreTextConversion.h"
#include "platform/os/SettingsStore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace
{

// CoreFormatRegistryKey assumes its out buffer holds this many bytes, and the preset-folder
// helpers size their key arrays with it.
constexpr size_t kKeyBufferSize = 1024;

// Texts are stored as they come back from UTF-16, as the registry keeps them: malformed UTF-8
// turns into U+FFFD. Counts the UTF-16 units on the way.
std::string throughUtf16(const char* text, size_t* units = nullptr)
{
    // With a null out buffer the converters allocate their result, so each unique_ptr frees it
    // through CoreFreeConvertedText on every return path.
    std::unique_ptr<char16_t, decltype(&CoreFreeConvertedText)> wide(CoreUtf8ToWide(text, nullptr),
                                                                     &CoreFreeConvertedText);
    // A failed allocation gives the empty text, and no error is reported.
    if (!wide)
        return {};
    // Units are counted before the conversion back, so a surrogate pair counts as two: one code
    // point above U+FFFF followed by "ab" gives 4.
    if (units != nullptr)
        *units = std::char_traits<char16_t>::length(wide.get());
    std::unique_ptr<char, decltype(&CoreFreeConvertedText)> back(CoreWideToUtf8(wide.get(), nullptr),
                                                                 &CoreFreeConvertedText);
    return back ? std::string(back.get()) : std::string();
}

// Writes only to the user hive. Key and name are normalised here, but value must already be
// normalised, which both callers do.
bool writeForUser(const Os::SettingsStore& store, const char* key, const char* name, const std::string& value)
{
    return store.write(throughUtf16(key), throughUtf16(name), value);
}

// The hive's value when it holds one that fits.
std::optional<std::string> readFitting(const Os::SettingsStore& store, Os::SettingsHive hive, const char* key,
                                       const char* name)
{
    // The unit count is taken after the round trip. A 259-unit value is returned and a 260-unit
    // one counts as absent, so the caller moves on to the next hive or the default.
    std::optional<std::string> value = store.read(hive, throughUtf16(key), throughUtf16(name));
    if (!value)
        return std::nullopt;
    size_t units = 0;
    std::string text = throughUtf16(value->c_str(), &units);
    // Each unit gives at most 3 UTF-8 bytes, and a surrogate pair gives 4 for 2 units, so 259
    // units need at most 777 bytes plus the terminator: kCoreRegistryValueBufferSize.
    if (units > kCoreRegistryValueMaxUnits)
        return std::nullopt;
    return text;
}

} // namespace

char* CoreFormatRegistryKey(char* out, const char* maker, const char* product)
{
    CoreFormatToBuffer(out, kKeyBufferSize, "Software\\%s\\%s\\", maker, product);
    return out;
}

bool CoreRegWriteString(const char* key, const char* name, const char* value)
{
    // An empty value is refused before the store is opened.
    if (key == nullptr || name == nullptr || value == nullptr || value[0] == '\0')
        return false;
    return writeForUser(Os::SettingsStore::forCurrentUser(), key, name, throughUtf16(value));
}

bool CoreRegReadString(const char* key, const char* name, char* out, const char* defaultValue)
{
    // out starts as the default or the empty text, so every false return leaves exactly that in
    // it, and a hive's value overwrites it.
    out[0] = '\0';
    if (defaultValue != nullptr)
        std::strcpy(out, defaultValue);
    if (key == nullptr || name == nullptr)
        return false;
    const Os::SettingsStore store = Os::SettingsStore::forCurrentUser();
    if (const auto user = readFitting(store, Os::SettingsHive::User, key, name))
    {
        // The copy includes the terminator; the unit limit in readFitting keeps it within
        // kCoreRegistryValueBufferSize bytes.
        std::memcpy(out, user->c_str(), user->size() + 1);
        return true;
    }
    if (const auto machine = readFitting(store, Os::SettingsHive::Machine, key, name))
    {
        std::memcpy(out, machine->c_str(), machine->size() + 1);
        // Copying only non-empty machine values matches CoreRegWriteString, which refuses empty
        // ones.
        if (!machine->empty())
            writeForUser(store, key, name, *machine);
        return true;
    }
    // The default is stored only when no hive held a fitting value, so the next read finds it in
    // the user hive and answers true.
    if (defaultValue != nullptr && defaultValue[0] != '\0')
        writeForUser(store, key, name, throughUtf16(defaultValue));
    return false;
}

std::string getPresetFolder(const char* productName, const char* defaultFolder)
{
    char key[kKeyBufferSize];
    CoreFormatRegistryKey(key, "ORLESTA", productName);
    std::string builtDefault;
    if (defaultFolder == nullptr)
    {
        // CoreGetSpecialFolder ends a found folder with '/', so the default becomes
        // "<folder>Orlesta/<product>" with no trailing separator. When the folder is not found it
        // is just "Orlesta/<product>".
        char base[4096];
        CoreGetSpecialFolder(base, kCoreFolderCommonProgramFilesX86, nullptr);
        builtDefault = std::string(base) + "Orlesta" + "/" + productName;
        defaultFolder = builtDefault.c_str();
    }
    // CoreRegReadString first copies the default into out, so the buffer takes whichever is
    // larger: the default with its terminator, or the longest value. A 1000-byte default gives
    // 1001 bytes.
    std::string out(std::max(std::strlen(defaultFolder) + 1, kCoreRegistryValueBufferSize), '\0');
    CoreRegReadString(key, "PresetFolder", out.data(), defaultFolder);
    // Drops the unused zero bytes after the text CoreRegReadString wrote.
    out.resize(std::strlen(out.c_str()));
    return out;
}

bool setPresetFolder(const char* productName, const char* folder)
{
    char key[kKeyBufferSize];
    CoreFormatRegistryKey(key, "ORLESTA", productName);
    return CoreRegWriteString(key, "PresetFolder", folder);
}
