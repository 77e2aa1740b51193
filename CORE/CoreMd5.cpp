/*
 * Exposes the Nimbal MD5 routines under Core names and builds convenience forms on them: a
 * one-shot digest of a byte range, its 32-digit lower-case hex text written into a caller's
 * 33-byte array or a malloc'd one, and a file digest read in 1 KB pieces. It also implements
 * CoreSortedKeyTable, a vector of 16-byte keys with values that add keeps sorted unless told to
 * defer, and that find searches with halving steps.
 */
#include "CORE/CoreMd5.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void formatHex(const unsigned char digest[16], char hex[33])
{
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i)
    {
        // High nibble first, so the byte 0xA5 becomes "a5".
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 0x0f];
    }
    hex[32] = '\0';
}

char* newHex(const unsigned char digest[16])
{
    // malloc rather than new, so callers free the text with free(); a failed allocation returns
    // null unformatted.
    char* hex = static_cast<char*>(std::malloc(33));
    if (hex != nullptr)
        formatHex(digest, hex);
    return hex;
}

void digestOf(const char* bytes, size_t length, unsigned char digest[16])
{
    CoreMd5Context context;
    CoreMd5Init(&context);
    CoreMd5Update(&context, reinterpret_cast<const unsigned char*>(bytes),
                  static_cast<std::uint32_t>(length));
    CoreMd5Final(&context);
    // Final leaves the digest in the context, from where it is copied out.
    std::memcpy(digest, context.digest, 16);
}

} // namespace

void CoreMd5Init(CoreMd5Context* context)
{
    nimbal_md5_init(context);
}

void CoreMd5Update(CoreMd5Context* context, const unsigned char* input, std::uint32_t length)
{
    nimbal_md5_update(context, input, length);
}

void CoreMd5Final(CoreMd5Context* context)
{
    nimbal_md5_final(context);
}

void CoreMd5Transform(std::uint32_t state[4], const unsigned char block[64])
{
    nimbal_md5_transform(state, block);
}

void CoreMd5Encode(unsigned char* output, const std::uint32_t* input, std::uint32_t length)
{
    nimbal_md5_encode(output, input, length);
}

void CoreMd5Decode(std::uint32_t* output, const unsigned char* input, std::uint32_t length)
{
    nimbal_md5_decode(output, input, length);
}

void CoreMd5String(const char* text, unsigned char digest[16])
{
    digestOf(text, std::strlen(text), digest);
}

char* CoreMd5StringHex(const char* text)
{
    unsigned char digest[16];
    CoreMd5String(text, digest);
    return newHex(digest);
}

void CoreMd5StringHexInto(const char* text, char hex[33])
{
    unsigned char digest[16];
    CoreMd5String(text, digest);
    formatHex(digest, hex);
}

char* CoreMd5FileHex(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return nullptr;
    CoreMd5Context context;
    CoreMd5Init(&context);
    unsigned char piece[1024];
    size_t read;
    // fread returning 0 ends the loop at end of file and on a read error alike; the digest then
    // covers the bytes read up to there.
    while ((read = std::fread(piece, 1, sizeof(piece), file)) > 0)
        CoreMd5Update(&context, piece, static_cast<std::uint32_t>(read));
    std::fclose(file);
    CoreMd5Final(&context);
    return newHex(context.digest);
}

char* CoreMd5DigestToHex(const unsigned char digest[16])
{
    return newHex(digest);
}

void CoreStringMd5Hex(const std::string& text, char hex[33])
{
    unsigned char digest[16];
    digestOf(text.c_str(), std::strlen(text.c_str()), digest);
    formatHex(digest, hex);
}

int CoreSortedKeyTable::compare(const std::int32_t* left, const std::int32_t* right)
{
    // The four words are compared as signed ints, the first deciding first, so a key whose first
    // word is negative sorts before one whose first word is positive.
    for (int i = 0; i < 4; ++i)
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    return 0;
}

void CoreSortedKeyTable::add(const unsigned char key[16], void* value, bool deferSort)
{
    Entry entry;
    // The key's bytes are copied into the four int32 words as they lie in memory.
    std::memcpy(entry.key, key, sizeof(entry.key));
    entry.value = value;
    entries_.push_back(entry);
    if (!deferSort)
        sort();
}

void CoreSortedKeyTable::sort()
{
    // stable_sort keeps entries with equal keys in the order they were added.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return compare(a.key, b.key) < 0; });
}

void* CoreSortedKeyTable::find(const unsigned char key[16]) const
{
    const long count = static_cast<long>(entries_.size());
    if (count == 0)
        return nullptr;
    std::int32_t wanted[4];
    std::memcpy(wanted, key, sizeof(wanted));
    // The first probe is near the middle, and the step halves after each miss until it is 1; with
    // 8 entries the probes start at index 4, then move by 2, then by 1.
    long step = (count + 1) / 2;
    // A single entry is probed at index 0, since a step of 1 would be past the end.
    long index = count == 1 ? 0 : step;
    int comparisons = 0;
    int roundsAtStepOne = 0;
    // Leaving the range at either end means the key lies beyond the first or last entry, and null
    // is returned.
    while (index >= 0 && index < count)
    {
        // An absent key between two neighbours makes a step of 1 swing back and forth.
        if (step == 1 && ++roundsAtStepOne > 100)
            break;
        const int order = compare(wanted, entries_[size_t(index)].key);
        if (step >= 2)
            step /= 2;
        if (order == 0)
        {
            std::printf("Steps %i\n", comparisons);
            return entries_[size_t(index)].value;
        }
        ++comparisons;
        // A wanted key larger than the probed one moves the index right, a smaller one moves it
        // left.
        index += order > 0 ? step : -step;
    }
    return nullptr;
}

void CoreSortedKeyTable::clear()
{
    entries_.clear();
    // shrink_to_fit also asks the vector to give back its memory.
    entries_.shrink_to_fit();
}
