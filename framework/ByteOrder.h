#pragma once
// Fixed-endian integer and float access for the framework's byte formats: state containers and
// parameter chunks are little-endian, program and bank files big-endian. Reads and writes go
// byte by byte, so neither alignment nor the host's byte order matters.

#include <cstdint>
#include <cstring>

namespace Tarsel
{

inline uint32_t readLE32(const void* at)
{
    const auto* p = static_cast<const uint8_t*>(at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void writeLE32(void* at, uint32_t value)
{
    auto* p = static_cast<uint8_t*>(at);
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

inline uint32_t readBE32(const void* at)
{
    const auto* p = static_cast<const uint8_t*>(at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void writeBE32(void* at, uint32_t value)
{
    auto* p = static_cast<uint8_t*>(at);
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

inline int32_t readLE32s(const void* at) { return int32_t(readLE32(at)); }
inline int32_t readBE32s(const void* at) { return int32_t(readBE32(at)); }

inline float floatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline uint32_t bitsOfFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float readLEFloat(const void* at) { return floatFromBits(readLE32(at)); }
inline void writeLEFloat(void* at, float value) { writeLE32(at, bitsOfFloat(value)); }
inline float readBEFloat(const void* at) { return floatFromBits(readBE32(at)); }
inline void writeBEFloat(void* at, float value) { writeBE32(at, bitsOfFloat(value)); }

// A four-character code such as 'OKDL': first letter highest.
constexpr uint32_t fourCharCode(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
           uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

} // namespace Tarsel
