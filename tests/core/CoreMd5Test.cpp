/*
 * Checks the MD5 helpers against reference digests in every output form: heap hex strings, 33-byte
 * hex buffers and raw 16-byte digests. It also checks incremental updates, the little-endian word
 * packing and whole-file digests. The last part tests CoreSortedKeyTable, which stores 16-byte
 * keys with value pointers and finds them after a sort.
 */
#include "CORE/CoreMd5.h"

#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

struct Vector
{
    std::string text;
    const char* hex;
};

// RFC 1321, appendix A.5, then one full block and one block plus a byte.
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
};

// Takes the malloc'ed result and frees it with free. A null result becomes "(null)", so it fails
// the comparison instead of crashing.
std::string owned(char* text)
{
    std::unique_ptr<char, decltype(&std::free)> holder(text, &std::free);
    return text ? std::string(text) : std::string("(null)");
}

TEST(CoreMd5, TextFormsMatchTheReferenceDigests)
{
    for (const Vector& v : kVectors)
    {
        // Each vector goes through all four forms. The fixed buffers are 33 bytes: 32 hex digits
        // and a NUL.
        EXPECT_EQ(owned(CoreMd5StringHex(v.text.c_str())), v.hex) << '"' << v.text << '"';
        char into[33];
        CoreMd5StringHexInto(v.text.c_str(), into);
        EXPECT_EQ(std::string(into), v.hex);
        char fromString[33];
        CoreStringMd5Hex(v.text, fromString);
        EXPECT_EQ(std::string(fromString), v.hex);
        unsigned char digest[16];
        CoreMd5String(v.text.c_str(), digest);
        EXPECT_EQ(owned(CoreMd5DigestToHex(digest)), v.hex);
    }
}

TEST(CoreMd5, UpdatesInUnevenPiecesGiveTheSameDigest)
{
    const std::string text = std::string(1000, 'x') + std::string(2500, 'y');
    // Piece sizes below, at and above the 64-byte block size, plus 1 and 1000, must all give one
    // digest.
    for (std::uint32_t piece : {1u, 3u, 63u, 64u, 65u, 1000u})
    {
        CoreMd5Context context;
        CoreMd5Init(&context);
        for (size_t at = 0; at < text.size(); at += piece)
        {
            const auto length = static_cast<std::uint32_t>(std::min<size_t>(piece, text.size() - at));
            CoreMd5Update(&context, reinterpret_cast<const unsigned char*>(text.data() + at), length);
        }
        CoreMd5Final(&context);
        EXPECT_EQ(owned(CoreMd5DigestToHex(context.digest)), "aaad04cb654b47ceb4fd69f07f37beac") << piece;
        // Final clears the state words, so no trace of the message stays behind in them.
        for (std::uint32_t word : context.state)
            EXPECT_EQ(word, 0u) << "state is wiped";
    }
}

TEST(CoreMd5, StandardStringStopsAtItsFirstZeroByte)
{
    char hex[33];
    // Only "abc" is hashed, so the digest equals that of "abc".
    CoreStringMd5Hex(std::string("abc\0def", 7), hex);
    EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(CoreMd5, EncodeAndDecodeAreLittleEndian)
{
    const std::uint32_t words[2] = {0x04030201u, 0xddccbbaau};
    unsigned char bytes[8];
    // The length is in bytes. The low byte of each word comes first, so 0x04030201 becomes 1, 2,
    // 3, 4.
    CoreMd5Encode(bytes, words, 8);
    const unsigned char expected[8] = {1, 2, 3, 4, 0xaa, 0xbb, 0xcc, 0xdd};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 8));
    std::uint32_t back[2];
    CoreMd5Decode(back, bytes, 8);
    EXPECT_EQ(back[0], words[0]);
    EXPECT_EQ(back[1], words[1]);
}

TEST(CoreMd5File, DigestsTheFilesBytes)
{
    TempFolder folder;
    EXPECT_EQ(owned(CoreMd5FileHex(folder.writeFile("empty", "").c_str())),
              "d41d8cd98f00b204e9800998ecf8427e");
    // Longer than one 1024-byte read, with bytes that text mode would mangle.
    std::string bytes = std::string(1000, 'x') + std::string(2500, 'y');
    EXPECT_EQ(owned(CoreMd5FileHex(folder.writeFile("big", bytes).c_str())),
              "aaad04cb654b47ceb4fd69f07f37beac");
    // A missing file gives nullptr, not the empty-input digest.
    EXPECT_EQ(CoreMd5FileHex((folder / "missing").c_str()), nullptr);
}

// Packs four 32-bit integers into the 16-byte key in the machine's byte order.
void keyOf(int a, int b, int c, int d, unsigned char key[16])
{
    const std::int32_t words[4] = {a, b, c, d};
    std::memcpy(key, words, 16);
}

TEST(CoreSortedKeyTable, FindsEveryKeyOfTablesOfManySizes)
{
    for (int size = 1; size <= 40; ++size)
    {
        CoreSortedKeyTable table;
        std::vector<int> values(size_t(size), 0);
        // Added out of order, with negative words, so the signed order matters.
        for (int i = size - 1; i >= 0; --i)
        {
            unsigned char key[16];
            // The third word i makes every key distinct, while the first word runs -1, 0, 1 and
            // the second goes negative for small i.
            keyOf(i % 3 - 1, i * 7 - 50, i, 0, key);
            table.add(key, &values[size_t(i)], i % 2 == 0);
        }
        // Keys are added in descending order, and sort runs before any find.
        table.sort();
        for (int i = 0; i < size; ++i)
        {
            unsigned char key[16];
            keyOf(i % 3 - 1, i * 7 - 50, i, 0, key);
            EXPECT_EQ(table.find(key), &values[size_t(i)]) << "size " << size << " key " << i;
        }
        unsigned char absent[16];
        keyOf(0, 1, 2, 3, absent);
        // {0, 1, 2, 3} matches no key, since no i gives i * 7 - 50 == 1.
        EXPECT_EQ(table.find(absent), nullptr) << "size " << size;
        table.clear();
        EXPECT_EQ(table.find(absent), nullptr);
    }
}

TEST(CoreSortedKeyTable, EmptyTableFindsNothing)
{
    CoreSortedKeyTable table;
    unsigned char key[16] = {};
    EXPECT_EQ(table.find(key), nullptr);
}

} // namespace
