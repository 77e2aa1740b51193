/*
 * Parses, edits and writes sectioned settings text of quoted name=value lines. parse splits the
 * text into lines and turns headers into sections, merging repeated keys. It turns value lines
 * into values through readQuoted and counts every other nonblank, non-comment line as damaged. set
 * and find go through normalizeKey and findSection with ASCII-case-insensitive matching. format
 * writes sections and values back in insertion order through quoted, dropping comments and damaged
 * lines.
 */
#include "platform/os/SettingsFile.h"

#include <cstdio>

namespace Os
{
namespace
{

// Only A-Z are folded, so bytes above 0x7f, such as UTF-8 letters, must match exactly.
bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other control bytes and DEL become \xHH: byte 0x01 gives \x01, four characters plus
            // the terminating NUL that escape[5] holds.
            if (byte < 0x20 || byte == 0x7f)
            {
                char escape[5];
                std::snprintf(escape, sizeof(escape), "\\x%02x", byte);
                out += escape;
            }
            else
                out += c;
        }
    }
    return out + "\"";
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text starting at line[at] == '"'; at ends after the closing quote.
bool readQuoted(const std::string& line, size_t& at, std::string& text)
{
    if (at >= line.size() || line[at] != '"')
        return false;
    text.clear();
    for (++at; at < line.size(); ++at)
    {
        const char c = line[at];
        if (c == '"')
        {
            ++at;
            return true;
        }
        if (c != '\\')
        {
            text += c;
            continue;
        }
        // A backslash at the end of the line has nothing to escape and fails the line.
        if (++at >= line.size())
            return false;
        switch (line[at])
        {
        case '\\':
            text += '\\';
            break;
        case '"':
            text += '"';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'x':
        {
            const int high = at + 1 < line.size() ? hexDigit(line[at + 1]) : -1;
            const int low = at + 2 < line.size() ? hexDigit(line[at + 2]) : -1;
            // Both hex digits are required and \x00 fails, so parsed text never holds NUL. "\x41"
            // gives 'A', and at += 2 leaves at on the last digit for the loop's ++at.
            if (high < 0 || low < 0 || (high == 0 && low == 0))
                return false;
            text += static_cast<char>(high * 16 + low);
            at += 2;
            break;
        }
        default:
            return false;
        }
    }
    // Reaching the line end without a closing quote fails.
    return false;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::string SettingsFile::normalizeKey(const std::string& key)
{
    std::string normalized;
    size_t start = 0;
    while (start <= key.size())
    {
        size_t end = key.find('\\', start);
        if (end == std::string::npos)
            end = key.size();
        if (end > start)
        {
            if (!normalized.empty())
                normalized += '\\';
            normalized.append(key, start, end - start);
        }
        start = end + 1;
    }
    return normalized;
}

SettingsFile SettingsFile::parse(const std::string& text)
{
    SettingsFile file;
    Section* section = nullptr;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Stripping one trailing '\r' lets CRLF files parse; lineNumber counts every line from 1,
        // blank and comment lines included.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t at = 0;
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (at == line.size() || line[at] == ';' || line[at] == '#')
            continue;
        if (line[at] == '[')
        {
            // The last ']' closes the header, so "[a] note" gives key "a" and the rest is ignored;
            // a missing ']' or an empty key marks the line damaged.
            const size_t close = line.rfind(']');
            const std::string key = close == std::string::npos || close < at
                                        ? std::string()
                                        : normalizeKey(line.substr(at + 1, close - at - 1));
            if (key.empty() || line.find('\0') != std::string::npos)
            {
                // Clearing section makes the value lines that follow damaged too, instead of
                // landing in the previous section.
                section = nullptr;
                file.damagedLines_.push_back(lineNumber);
                continue;
            }
            // A repeated header reopens the existing section, which keeps its first spelling.
            // section points into sections_, and each push_back that could move it is followed by
            // a fresh pointer.
            section = file.findSection(key);
            if (section == nullptr)
            {
                file.sections_.push_back({key, {}});
                section = &file.sections_.back();
            }
            continue;
        }
        std::string name;
        std::string value;
        // A value line needs an open section, a quoted name, '=', a quoted value and nothing after
        // but blanks, so lines before the first header are damaged.
        bool good = section != nullptr && readQuoted(line, at, name);
        while (good && at < line.size() && isBlank(line[at]))
            ++at;
        good = good && at < line.size() && line[at] == '=';
        ++at;
        while (good && at < line.size() && isBlank(line[at]))
            ++at;
        good = good && readQuoted(line, at, value);
        while (good && at < line.size() && isBlank(line[at]))
            ++at;
        if (!good || at != line.size())
        {
            file.damagedLines_.push_back(lineNumber);
            continue;
        }
        // A repeated name overwrites the earlier value and keeps the first spelling of the name.
        bool replaced = false;
        for (Value& existing : section->values)
            if (equalsIgnoringAsciiCase(existing.name, name))
            {
                existing.text = value;
                replaced = true;
            }
        if (!replaced)
            section->values.push_back({name, value});
    }
    return file;
}

std::string SettingsFile::format() const
{
    std::string text =
        "; Settings of the ORLESTA plug-ins: one [section] per key, \"name\"=\"value\" lines.\n";
    for (const Section& section : sections_)
    {
        text += "\n[" + section.key + "]\n";
        for (const Value& value : section.values)
            text += quoted(value.name) + "=" + quoted(value.text) + "\n";
    }
    return text;
}

SettingsFile::Section* SettingsFile::findSection(const std::string& normalizedKey)
{
    for (Section& section : sections_)
        if (equalsIgnoringAsciiCase(section.key, normalizedKey))
            return &section;
    return nullptr;
}

const SettingsFile::Section* SettingsFile::findSection(const std::string& normalizedKey) const
{
    // The non-const overload changes nothing, so casting away const only shares the search.
    return const_cast<SettingsFile*>(this)->findSection(normalizedKey);
}

std::optional<std::string> SettingsFile::find(const std::string& key, const std::string& name) const
{
    // The key is normalized here, so callers may pass stray or doubled backslashes; the first
    // value whose name matches without regard to ASCII case wins.
    const Section* section = findSection(normalizeKey(key));
    if (section == nullptr)
        return std::nullopt;
    for (const Value& value : section->values)
        if (equalsIgnoringAsciiCase(value.name, name))
            return value.text;
    return std::nullopt;
}

bool SettingsFile::set(const std::string& key, const std::string& name, const std::string& value)
{
    const std::string normalized = normalizeKey(key);
    // A line break would split the header on the next parse and a NUL marks the header damaged, so
    // such keys are refused.
    if (normalized.empty() || normalized.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
        return false;
    Section* section = findSection(normalized);
    if (section == nullptr)
    {
        sections_.push_back({normalized, {}});
        section = &sections_.back();
    }
    for (Value& existing : section->values)
        if (equalsIgnoringAsciiCase(existing.name, name))
        {
            existing.text = value;
            return true;
        }
    section->values.push_back({name, value});
    return true;
}

} // namespace Os
