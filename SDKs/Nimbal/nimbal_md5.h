#pragma once

#include <cstdint>

// MD5 message digests (RFC 1321). The utility layer's CoreMd5 functions run on this code.

struct NimbalMd5Context
{
    std::uint32_t state[4];  // A, B, C, D
    std::uint32_t count[2];  // message length in bits, low word first
    std::uint8_t buffer[64]; // input not yet transformed
    std::uint8_t digest[16]; // filled by nimbal_md5_final
};

void nimbal_md5_init(NimbalMd5Context* context);
void nimbal_md5_update(NimbalMd5Context* context, const std::uint8_t* input, std::uint32_t length);
// Stores the digest in the context and wipes state, count and buffer.
void nimbal_md5_final(NimbalMd5Context* context);
void nimbal_md5_transform(std::uint32_t state[4], const std::uint8_t block[64]);
// Words to little-endian bytes and back; length counts bytes and is a multiple of 4.
void nimbal_md5_encode(std::uint8_t* output, const std::uint32_t* input, std::uint32_t length);
void nimbal_md5_decode(std::uint32_t* output, const std::uint8_t* input, std::uint32_t length);
