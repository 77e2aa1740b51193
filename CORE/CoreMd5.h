#pragma once

#include "SDKs/Nimbal/nimbal_md5.h"

#include <cstdint>
#include <string>
#include <vector>

// MD5 digests (RFC 1321) of texts, memory and files, as 16 raw bytes or as 32 lower-case hex
// digits with a terminator (33 bytes).
using CoreMd5Context = NimbalMd5Context;

void CoreMd5Init(CoreMd5Context* context);
void CoreMd5Update(CoreMd5Context* context, const unsigned char* input, std::uint32_t length);
void CoreMd5Final(CoreMd5Context* context);
void CoreMd5Transform(std::uint32_t state[4], const unsigned char block[64]);
void CoreMd5Encode(unsigned char* output, const std::uint32_t* input, std::uint32_t length);
void CoreMd5Decode(std::uint32_t* output, const unsigned char* input, std::uint32_t length);

void CoreMd5String(const char* text, unsigned char digest[16]);
// A new 33-byte text that the caller frees with free().
char* CoreMd5StringHex(const char* text);
void CoreMd5StringHexInto(const char* text, char hex[33]);
// A new 33-byte text that the caller frees with free(); null when the file cannot be opened.
char* CoreMd5FileHex(const char* path);
// A new 33-byte text that the caller frees with free().
char* CoreMd5DigestToHex(const unsigned char digest[16]);
// The digest of the string's bytes up to its first zero byte.
void CoreStringMd5Hex(const std::string& text, char hex[33]);

// A small table of values keyed by 16-byte keys, ordered by the keys' four signed 32-bit words.
class CoreSortedKeyTable
{
public:
    void add(const unsigned char key[16], void* value, bool deferSort);
    void sort();
    // The value stored with the key, null when there is none; call sort() after deferred adds.
    void* find(const unsigned char key[16]) const;
    void clear();

private:
    struct Entry
    {
        std::int32_t key[4];
        void* value;
    };
    static int compare(const std::int32_t* left, const std::int32_t* right);

    std::vector<Entry> entries_;
};
