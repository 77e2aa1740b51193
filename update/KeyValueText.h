#pragma once
// Reads the "KEY=VALUE" lines of the update server's replies and of the update cache file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Loriv
{

// A reader over text it does not own. A key is found as plain text anywhere in the text, its
// first occurrence counting; the value follows after any blanks and '=' up to the line end.
class CKeyValueText
{
public:
    // Values are short texts (addresses, flags): a longer one is not a value of ours and reads
    // as absent.
    static constexpr size_t kMaxValueLength = 2048;

    // length counts the bytes of text (which need not end in a zero); a negative one reads as 0.
    CKeyValueText(const char* text, int32_t length);

    // The value, or "" when the key is missing; valid until the next call on this reader.
    const char* getValue(const char* key);
    // The value is exactly "1".
    bool getBool(const char* key);
    // Where the value begins inside the text; null when the key is missing.
    const char* findValue(const char* key) const;

private:
    std::string result_;
    const char* text_;
    size_t length_;
};

} // namespace Loriv
