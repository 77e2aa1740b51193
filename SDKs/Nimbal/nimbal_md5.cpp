/*
 * Computes MD5 digests. init sets the chaining values and zeroes the bit count. update buffers
 * partial 64-byte blocks and transforms each full one. final pads the message, appends the bit
 * count and writes the digest, then wipes the rest. Calls go init, then any number of updates,
 * then final. After final the state is zeroed, so a context must be re-initialised before it
 * hashes again.
 */
#include "SDKs/Nimbal/nimbal_md5.h"

#include <cassert>
#include <cstring>

namespace
{

// Padding is a single 0x80 marker byte followed by zeros.
constexpr std::uint8_t kPadding[64] = {0x80};

inline std::uint32_t rotateLeft(std::uint32_t x, int n)
{
    // Every shift drawn from kShifts lies between 4 and 23, so 32 - n never reaches 32.
    return (x << n) | (x >> (32 - n));
}

inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & y) | (~x & z);
}
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & z) | (y & ~z);
}
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z;
}
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z);
}

using RoundFunction = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t);

inline void step(RoundFunction f, std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t x, int s, std::uint32_t t)
{
    // Together with the next line this gives a = b + rotl(a + f(b, c, d) + x + t, s).
    a += f(b, c, d) + x + t;
    a = rotateLeft(a, s) + b;
}

// Per round: the shift amounts, and how the message word index advances (start, stride).
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
// Step i of round r reads word (start + stride * i) % 16; for example, round 1, i = 1 reads word
// 6, and round 3, i = 2 reads word 14.
constexpr int kWordStart[4] = {0, 1, 5, 0};
constexpr int kWordStride[4] = {1, 5, 3, 7};
constexpr RoundFunction kRounds[4] = {F, G, H, I};

// The sine-derived constants T[1..64] of RFC 1321.
constexpr std::uint32_t kSineTable[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

} // namespace

void nimbal_md5_init(NimbalMd5Context* context)
{
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void nimbal_md5_update(NimbalMd5Context* context, const std::uint8_t* input, std::uint32_t length)
{
    // The count is in bits, so this is the number of bytes already waiting in buffer, taken modulo
    // 64.
    std::uint32_t index = (context->count[0] >> 3) & 0x3F;
    const std::uint32_t addedBits = length << 3;
    // A wrap of the low word shows up as a result smaller than the addend, and that carries into
    // count[1]; for example, 0xFFFFFFF8 plus 8 gives 0.
    if ((context->count[0] += addedBits) < addedBits)
        context->count[1]++;
    // The bits that length << 3 shifted out of 32 bits go straight to the high word.
    context->count[1] += length >> 29;

    const std::uint32_t partLength = 64 - index;
    std::uint32_t i = 0;
    if (length >= partLength)
    {
        std::memcpy(&context->buffer[index], input, partLength);
        nimbal_md5_transform(context->state, context->buffer);
        // For example, with index 10 and length 200: 54 bytes complete the buffer, the blocks at
        // 54 and 118 are transformed straight from input, and i stops at 182.
        for (i = partLength; i + 63 < length; i += 64)
            nimbal_md5_transform(context->state, &input[i]);
        index = 0;
    }
    if (length > i)
        std::memcpy(&context->buffer[index], &input[i], length - i);
}

void nimbal_md5_final(NimbalMd5Context* context)
{
    std::uint8_t bits[8];
    // The length is captured before padding, because the padding updates themselves advance count.
    nimbal_md5_encode(bits, context->count, 8);
    const std::uint32_t index = (context->count[0] >> 3) & 0x3f;
    // This brings the buffered bytes to 56 modulo 64 with at least one byte; index 60 pads 60
    // bytes, and index 56 pads a full 64.
    const std::uint32_t padLength = (index < 56) ? (56 - index) : (120 - index);
    nimbal_md5_update(context, kPadding, padLength);
    nimbal_md5_update(context, bits, 8);
    nimbal_md5_encode(context->digest, context->state, 16);
    // Only digest survives.
    std::memset(context->state, 0, sizeof(context->state));
    std::memset(context->count, 0, sizeof(context->count));
    std::memset(context->buffer, 0, sizeof(context->buffer));
}

void nimbal_md5_transform(std::uint32_t state[4], const std::uint8_t block[64])
{
    std::uint32_t x[16];
    nimbal_md5_decode(x, block, 64);
    std::uint32_t v[4] = {state[0], state[1], state[2], state[3]};
    for (int round = 0; round < 4; ++round)
    {
        for (int i = 0; i < 16; ++i)
        {
            // Registers rotate a, d, c, b from one step to the next.
            const int a = (16 - i) % 4;
            const int word = (kWordStart[round] + kWordStride[round] * i) % 16;
            step(kRounds[round], v[a], v[(a + 1) % 4], v[(a + 2) % 4], v[(a + 3) % 4], x[word],
                 kShifts[round][i % 4], kSineTable[round * 16 + i]);
        }
    }
    // The round output is added to the chaining value that entered the block.
    for (int i = 0; i < 4; ++i)
        state[i] += v[i];
    std::memset(x, 0, sizeof(x));
}

void nimbal_md5_encode(std::uint8_t* output, const std::uint32_t* input, std::uint32_t nLength)
{
    // The check vanishes under NDEBUG; a length that is not a multiple of 4 then loses its
    // trailing bytes.
    assert(nLength % 4 == 0);
    for (std::uint32_t i = 0, j = 0; j < nLength; i++, j += 4)
    {
        // The byte order is little-endian, lowest byte first.
        output[j] = static_cast<std::uint8_t>(input[i] & 0xff);
        output[j + 1] = static_cast<std::uint8_t>((input[i] >> 8) & 0xff);
        output[j + 2] = static_cast<std::uint8_t>((input[i] >> 16) & 0xff);
        output[j + 3] = static_cast<std::uint8_t>((input[i] >> 24) & 0xff);
    }
}

void nimbal_md5_decode(std::uint32_t* output, const std::uint8_t* input, std::uint32_t nLength)
{
    assert(nLength % 4 == 0);
    for (std::uint32_t i = 0, j = 0; j < nLength; i++, j += 4)
        output[i] = std::uint32_t(input[j]) | (std::uint32_t(input[j + 1]) << 8) |
                    (std::uint32_t(input[j + 2]) << 16) | (std::uint32_t(input[j + 3]) << 24);
}
