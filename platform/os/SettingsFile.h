#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Os
{

// The text form of one hive of the settings store, close to the registry's own export files:
//
//   [Software\Maker\Product]
//   "ValueName"="value text"
//
// Key paths are sections; names and values are double-quoted with C escapes (\\ \" \n \r \t
// \xHH). Lines starting with ';' or '#' are comments. Keys and names compare without regard to
// ASCII case, as registry keys and value names do; a key's empty parts (doubled or trailing
// backslashes) do not count.
class SettingsFile
{
public:
    // Reads the text; lines that make no sense are skipped and counted, the rest is kept.
    static SettingsFile parse(const std::string& text);
    std::string format() const;

    std::optional<std::string> find(const std::string& key, const std::string& name) const;
    // False when the key cannot be a section (empty, or holding a line break or NUL).
    bool set(const std::string& key, const std::string& name, const std::string& value);

    // Lines that were skipped by parse, with their line numbers, for the problem report.
    const std::vector<int>& damagedLines() const { return damagedLines_; }

    // "Software\\Maker\\Product\\" and "software\\maker\\\\product" both give
    // "Software\\Maker\\Product"; empty when nothing is left.
    static std::string normalizeKey(const std::string& key);

private:
    struct Value
    {
        std::string name;
        std::string text;
    };
    struct Section
    {
        std::string key;
        std::vector<Value> values;
    };
    Section* findSection(const std::string& normalizedKey);
    const Section* findSection(const std::string& normalizedKey) const;

    std::vector<Section> sections_;
    std::vector<int> damagedLines_;
};

} // namespace Os
