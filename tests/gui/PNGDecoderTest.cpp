/*
 * Checks that decodePNG turns PNG bytes from a stream into premultiplied blue, green, red, alpha
 * pixels in memory that an IPNGPixelTarget hands out through allocatePixels. Each test builds its
 * file with encodePNG from PNGTestSupport.h, wraps it in a PNGMemoryStream (or a file or resource
 * stream), and decodes into a MemoryTarget that records the size it was asked for and how many
 * times. The early tests cover every colour type and depth, the rounding of premultiplication and
 * interlacing. The rest cover failure: bytes that are no PNG, cut or damaged files, a refused
 * size, a target with no memory, and how each stream kind opens and reads.
 */
#include "gui/PNGDecoder.h"
#include "PNGTestSupport.h"
#include "platform/os/ModuleResources.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <zlib.h>

using Vesk::decodePNG;
using Vesk::PNGMemoryStream;

namespace
{

using Bytes = std::vector<std::uint8_t>;
using BGRA = std::array<std::uint8_t, 4>;

// A target in plain memory with a stride wider than the rows, so that row addressing shows.
struct MemoryTarget : Vesk::IPNGPixelTarget
{
    // Pads each row by 8 bytes past the pixels (width 4 gives stride 24), so a decoder that
    // assumed stride equals width times 4 would put pixels in the wrong place. The buffer is
    // zero-filled, so rows that never arrive read back as (0, 0, 0, 0), and the counter lets tests
    // prove no memory was asked for.
    std::uint8_t* allocatePixels(std::uint32_t w, std::uint32_t h, std::int32_t* stride) override
    {
        ++allocations;
        width = w;
        height = h;
        *stride = std::int32_t(w * 4 + 8);
        pixels.assign(std::size_t(*stride) * h, 0);
        rowBytes = std::uint32_t(*stride);
        return pixels.data();
    }
    // Reads through the stored stride, not the width; the four bytes come back in stored order,
    // blue first.
    BGRA at(int x, int y) const
    {
        const std::uint8_t* p = pixels.data() + std::size_t(y) * rowBytes + std::size_t(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    int allocations = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rowBytes = 0;
    Bytes pixels;
};

// Decodes a whole byte vector through a memory stream into the given target.
bool decodeBytes(const Bytes& file, MemoryTarget& target)
{
    PNGMemoryStream stream(file.data(), file.size());
    return decodePNG(&stream, &target);
}

// Straight red, green, blue, alpha as the picture means it, to stored premultiplied bytes.
BGRA stored(int r, int g, int b, int a)
{
    // Premultiplies by multiplying and shifting right by 8, that is dividing by 256, so even full
    // alpha loses a step: 255 * 255 = 65025, and 65025 >> 8 = 254. Zero alpha gives all four bytes
    // zero whatever the colour.
    if (a == 0)
        return {0, 0, 0, 0};
    return {std::uint8_t((b * a) >> 8), std::uint8_t((g * a) >> 8), std::uint8_t((r * a) >> 8),
            std::uint8_t(a)};
}

// One decode case: the name shown in the trace, the picture to encode, and the pixels expected in
// row order.
struct FormatCase
{
    const char* name;
    PNGSpec spec;
    std::vector<BGRA> expected; // row-major
};

// The palette shared by the palette cases; the one-bit case keeps only the first two entries.
std::vector<png_color> fourColours()
{
    return {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
}

// Builds one-row pictures covering each colour type at each bit depth it allows, plus palette and
// grey transparency.
std::vector<FormatCase> formatCases()
{
    std::vector<FormatCase> cases;
    // Returns a pointer to the case just pushed so callers can add a palette or key; the pointer
    // is only valid until the next add, because push_back may move the vector's storage, so each
    // caller finishes with it first.
    auto add = [&](const char* name, int colorType, int depth, std::vector<std::uint8_t> row,
                   std::vector<BGRA> expected, int width = 4)
    {
        FormatCase c{name, {}, std::move(expected)};
        c.spec.width = width;
        c.spec.height = 1;
        c.spec.colorType = colorType;
        c.spec.bitDepth = depth;
        c.spec.rows = {std::move(row)};
        cases.push_back(std::move(c));
        return &cases.back();
    };
    // Four pixels of three samples each; with no alpha every pixel is opaque.
    add("rgb8", PNG_COLOR_TYPE_RGB, 8, {255, 128, 0, 1, 2, 3, 0, 0, 0, 255, 255, 255},
        {stored(255, 128, 0, 255), stored(1, 2, 3, 255), stored(0, 0, 0, 255), stored(255, 255, 255, 255)});
    add("rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8,
        {255, 128, 0, 255, 200, 100, 50, 128, 9, 9, 9, 0, 255, 255, 255, 1},
        {stored(255, 128, 0, 255), stored(200, 100, 50, 128), stored(0, 0, 0, 0), stored(255, 255, 255, 1)});
    // Two pixels of 16-bit big-endian samples; only the high byte survives, without rounding:
    // 0xABCD gives 0xAB and 0x00FF gives 0x00.
    add("rgb16", PNG_COLOR_TYPE_RGB, 16,
        {0xAB, 0xCD, 0x12, 0x34, 0xFF, 0xFF, 0x00, 0xFF, 0x80, 0x00, 0x01, 0x02},
        {stored(0xAB, 0x12, 0xFF, 255), stored(0x00, 0x80, 0x01, 255)}, 2);
    // Alpha 0x80FF keeps its high byte 0x80; the second pixel's alpha 0x00FF becomes 0, so its
    // colour drops to all zero.
    add("rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16,
        {0xFF, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x00, 0xFF},
        {stored(0xFF, 0x80, 0x00, 0x80), stored(0x10, 0x20, 0x30, 0x00)}, 2);
    // Bits 1, 0, 1, 1 from the high end give white, black, white, white; the low four bits are row
    // padding.
    add("grey1", PNG_COLOR_TYPE_GRAY, 1, {0b10110000},
        {stored(255, 255, 255, 255), stored(0, 0, 0, 255), stored(255, 255, 255, 255),
         stored(255, 255, 255, 255)});
    // Two-bit values 0 to 3 are scaled by 85 to fill 0 to 255.
    add("grey2", PNG_COLOR_TYPE_GRAY, 2, {0b00011011},
        {stored(0, 0, 0, 255), stored(85, 85, 85, 255), stored(170, 170, 170, 255),
         stored(255, 255, 255, 255)});
    // Four-bit values are scaled by 17: 0x0F gives 0 and 255, 0x53 gives 5 * 17 = 85 and 3 * 17 =
    // 51.
    add("grey4", PNG_COLOR_TYPE_GRAY, 4, {0x0F, 0x53},
        {stored(0, 0, 0, 255), stored(255, 255, 255, 255), stored(85, 85, 85, 255), stored(51, 51, 51, 255)});
    add("grey8", PNG_COLOR_TYPE_GRAY, 8, {0, 7, 128, 255},
        {stored(0, 0, 0, 255), stored(7, 7, 7, 255), stored(128, 128, 128, 255), stored(255, 255, 255, 255)});
    // As with colour, a 16-bit grey keeps its high byte: 0xFEFF gives 0xFE.
    add("grey16", PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xFE, 0xFF},
        {stored(0x12, 0x12, 0x12, 255), stored(0xFE, 0xFE, 0xFE, 255)}, 2);
    // Pairs of grey and alpha; alpha 0 clears the third pixel.
    add("greyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 255, 200, 128, 200, 0, 255, 2},
        {stored(200, 200, 200, 255), stored(200, 200, 200, 128), stored(0, 0, 0, 0),
         stored(255, 255, 255, 2)});
    // Alpha 0xFFFF becomes 255 and 0x8000 becomes 0x80.
    add("greyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x40, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00},
        {stored(0x40, 0x40, 0x40, 255), stored(255, 255, 255, 0x80)}, 2);
    // One palette case per depth, each pixel showing its own index.
    for (int depth : {1, 2, 4, 8})
    {
        std::vector<std::uint8_t> row;
        std::vector<BGRA> expected;
        // Indices 0, 1 (and 2, 3 where the depth has room), packed from the high bit.
        const int count = depth == 1 ? 2 : 4;
        // Pixels per byte: 8 at depth 1, 4 at depth 2, 2 at depth 4, 1 at depth 8.
        const int perByte = 8 / depth;
        // Rounds the byte count up: depth 4 with 4 indices needs 2 bytes, depth 1 with 2 indices
        // needs 1.
        row.assign(std::size_t((count + perByte - 1) / perByte), 0);
        for (int i = 0; i < count; ++i)
            row[std::size_t(i / perByte)] |= std::uint8_t(i << (8 - depth * (i % perByte + 1)));
        // Indexed by depth; the empty strings fill slots no depth uses.
        static const char* names[] = {"", "palette1", "palette2", "", "palette4", "", "", "", "palette8"};
        FormatCase* c = add(names[depth], PNG_COLOR_TYPE_PALETTE, depth, row, {}, count);
        c->spec.palette = fourColours();
        // A one-bit index reaches only two palette entries, and PNG allows no more entries than
        // the index can address.
        if (depth == 1)
            c->spec.palette.resize(2);
        // Expected pixels are the palette colours, fully opaque.
        for (int i = 0; i < count; ++i)
        {
            const png_color& p = c->spec.palette[std::size_t(i)];
            c->expected.push_back(stored(p.red, p.green, p.blue, 255));
        }
    }
    {
        // Transparency for the first two entries only: the rest stay opaque.
        FormatCase* c = add(
            "palette8Transparency", PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3},
            {stored(255, 0, 0, 0), stored(0, 255, 0, 128), stored(0, 0, 255, 255), stored(10, 20, 30, 255)});
        // Alpha covers entries 0 and 1 only: entry 0 at alpha 0 becomes all zero, entry 1 at alpha
        // 128 stores green 255 * 128 >> 8 = 127.
        c->spec.palette = fourColours();
        c->spec.paletteAlpha = {0, 128};
    }
    {
        // Every grey sample equal to the key 99 becomes fully transparent; the other samples stay
        // opaque.
        FormatCase* c = add(
            "grey8Transparency", PNG_COLOR_TYPE_GRAY, 8, {10, 99, 200, 99},
            {stored(10, 10, 10, 255), stored(0, 0, 0, 0), stored(200, 200, 200, 255), stored(0, 0, 0, 0)});
        c->spec.greyKey = true;
        c->spec.greyKeyValue = 99;
    }
    return cases;
}

// Formats a pixel as text so a failed comparison prints all four bytes at once.
std::string bytesText(const BGRA& p)
{
    char text[40];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", p[0], p[1], p[2], p[3]);
    return text;
}

} // namespace

// Encodes each case, decodes it, then checks the size the target was given and every pixel.
TEST(PNGDecoderTest, EveryColourTypeAndDepthArrivesAsPremultipliedBlueGreenRedAlpha)
{
    for (const FormatCase& c : formatCases())
    {
        SCOPED_TRACE(c.name);
        const Bytes file = encodePNG(c.spec);
        // encodePNG returns an empty vector when libpng rejects the spec, so this stops a bad case
        // before decoding.
        ASSERT_FALSE(file.empty());
        MemoryTarget target;
        ASSERT_TRUE(decodeBytes(file, target));
        ASSERT_EQ(target.width, std::uint32_t(c.spec.width));
        ASSERT_EQ(target.height, 1u);
        for (std::size_t x = 0; x < c.expected.size(); ++x)
            EXPECT_EQ(bytesText(target.at(int(x), 0)), bytesText(c.expected[x])) << "pixel " << x;
    }
}

// Uses the spec defaults, an 8-bit RGBA picture, with one row holding every case as a pixel.
TEST(PNGDecoderTest, PremultiplicationDividesBy256)
{
    struct Case
    {
        std::array<std::uint8_t, 4> rgba;
        BGRA stored;
    };
    // Worked example, (1, 2, 3) at alpha 255 stores blue 3 * 255 >> 8 = 2, green 510 >> 8 = 1 and
    // red 255 >> 8 = 0; alpha 254 turns 255 into 64770 >> 8 = 253.
    const Case cases[] = {
        {{255, 128, 0, 255}, {0, 127, 254, 255}}, // opaque 255 stores 254
        {{255, 0, 0, 128}, {0, 0, 127, 128}},
        {{90, 180, 255, 0}, {0, 0, 0, 0}}, // no alpha: all zero whatever the colour
        {{255, 255, 255, 1}, {0, 0, 0, 1}},
        {{1, 2, 3, 255}, {2, 1, 0, 255}},
        {{100, 100, 100, 2}, {0, 0, 0, 2}},
        {{255, 255, 255, 254}, {253, 253, 253, 254}},
    };
    PNGSpec spec;
    spec.width = int(std::size(cases));
    std::vector<std::uint8_t> row;
    for (const Case& c : cases)
        row.insert(row.end(), c.rgba.begin(), c.rgba.end());
    spec.rows = {row};
    MemoryTarget target;
    ASSERT_TRUE(decodeBytes(encodePNG(spec), target));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(bytesText(target.at(int(i), 0)), bytesText(cases[i].stored)) << "case " << i;
}

namespace
{
// A picture whose pixels depend on both x and y, so misplaced rows or columns show; the byte casts
// wrap modulo 256 on wide pictures.
PNGSpec gradientSpec(int width, int height, bool interlaced)
{
    PNGSpec spec =
        rgbaSpec(width, height,
                 [](int x, int y)
                 {
                     return std::array<std::uint8_t, 4>{std::uint8_t(x * 9), std::uint8_t(y * 13),
                                                        std::uint8_t(x * y), std::uint8_t(255 - x - y)};
                 });
    spec.interlaced = interlaced;
    return spec;
}
} // namespace

// Both pictures are 13 by 11, so both targets get the same stride and the whole buffers, padding
// included, can be compared byte for byte.
TEST(PNGDecoderTest, InterlacedPictureDecodesLikeItsPlainTwin)
{
    MemoryTarget plain;
    MemoryTarget interlaced;
    ASSERT_TRUE(decodeBytes(encodePNG(gradientSpec(13, 11, false)), plain));
    ASSERT_TRUE(decodeBytes(encodePNG(gradientSpec(13, 11, true)), interlaced));
    // At (12, 10) the gradient gives red 108, green 130, blue 120 and alpha 233, checked just
    // below.
    EXPECT_EQ(plain.pixels, interlaced.pixels);
    // Row addressing: the last row's last pixel.
    EXPECT_EQ(bytesText(plain.at(12, 10)), bytesText(stored(12 * 9, 130, 120, 255 - 22)));
}

// Empty input, a GIF signature and 4096 filler bytes must all fail with allocatePixels never
// called, so the decoder must reject them from the signature or header alone.
TEST(PNGDecoderTest, BytesThatAreNoPNGFailBeforeAnyPixelIsAsked)
{
    const Bytes cases[] = {
        {},
        {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        Bytes(4096, 0xAB),
    };
    for (const Bytes& bytes : cases)
    {
        MemoryTarget target;
        EXPECT_FALSE(decodeBytes(bytes, target));
        EXPECT_EQ(target.allocations, 0);
    }
}

// Every prefix shorter than the whole file, from zero bytes up, must fail.
TEST(PNGDecoderTest, TruncatedFilesFailCleanlyAtEveryLength)
{
    // 40 by 30 pixels with 512-byte compression buffers makes the data span several chunks, so the
    // cuts fall inside, between and after them.
    const Bytes file = encodePNG(gradientSpec(40, 30, false));
    ASSERT_GT(file.size(), 100u);
    for (std::size_t length = 0; length < file.size(); ++length)
    {
        Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(length));
        MemoryTarget target;
        EXPECT_FALSE(decodeBytes(cut, target)) << "length " << length;
    }
}

TEST(PNGDecoderTest, RowsBeforeATruncationStayPremultiplied)
{
    // Uncompressible rows, so that a cut in the middle of the data leaves whole rows behind.
    const PNGSpec spec =
        rgbaSpec(64, 64,
                 [](int x, int y)
                 {
                     // Mixes x and y by multiplying and xor-ing, so neighbouring pixels differ and
                     // compression can barely shrink the rows.
                     const std::uint32_t h = std::uint32_t(x * 2654435761u) ^ std::uint32_t(y * 40503u);
                     // Blue 255 and alpha 128 are the same in every pixel, so any premultiplied
                     // row stores blue 127.
                     return std::array<std::uint8_t, 4>{std::uint8_t(h), std::uint8_t(h >> 8), 255, 128};
                 });
    const Bytes file = encodePNG(spec);
    // Keeps three quarters of the file, past the header, so the target is allocated before the
    // data runs out.
    Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(file.size() * 3 / 4));
    MemoryTarget target;
    EXPECT_FALSE(decodeBytes(cut, target));
    // The header was read and allocatePixels called, so the full height is known even though
    // decoding failed.
    ASSERT_EQ(target.height, 64u);
    // The first row arrived and was premultiplied (blue 255 at alpha 128 is 127).
    EXPECT_EQ(target.at(0, 0)[0], 127);
    EXPECT_EQ(target.at(0, 0)[3], 128);
    // The last row never arrived.
    EXPECT_EQ(bytesText(target.at(63, 63)), bytesText({0, 0, 0, 0}));
    // No colour byte anywhere above its alpha.
    for (std::uint32_t y = 0; y < target.height; ++y)
        for (std::uint32_t x = 0; x < target.width; ++x)
        {
            // Premultiplied pixels never have a colour above alpha; the zero-filled rows that
            // never arrived hold this too.
            const BGRA p = target.at(int(x), int(y));
            ASSERT_LE(std::max({p[0], p[1], p[2]}), p[3]) << x << ", " << y;
        }
}

// Offset 17 lies in the header chunk's width field, at bytes 16 to 19 after the 8-byte signature
// and the chunk's length and type.
TEST(PNGDecoderTest, CorruptDataFails)
{
    const Bytes file = encodePNG(gradientSpec(8, 8, false));
    // Flip one byte in the header chunk (CRC mismatch), in the image data, and in the signature.
    for (std::size_t at : {std::size_t(17), file.size() / 2, std::size_t(1)})
    {
        Bytes bad = file;
        bad[at] ^= 0x5A;
        MemoryTarget target;
        EXPECT_FALSE(decodeBytes(bad, target)) << "byte " << at;
    }
}

// Asks for a width the decoder must refuse while the file stays valid otherwise, and expects that
// refusal before any allocation.
TEST(PNGDecoderTest, HugeDeclaredSizeIsRefusedWithoutAllocating)
{
    PNGSpec spec = gradientSpec(2, 2, false);
    Bytes file = encodePNG(spec);
    // Patch the header's width to 100000 and recompute its CRC.
    const std::uint32_t width = 100000;
    // Writes the width big-endian into header bytes 16 to 19, most significant byte first.
    for (int i = 0; i < 4; ++i)
        file[16 + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12; it is stored
    // right after them at offset 29.
    const std::uint32_t crc = std::uint32_t(crc32(0, file.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        file[29 + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
    MemoryTarget target;
    EXPECT_FALSE(decodeBytes(file, target));
    EXPECT_EQ(target.allocations, 0);
}

// A target whose allocatePixels returns null must make decoding fail, and so must a null stream.
TEST(PNGDecoderTest, TargetWithoutMemoryFailsCleanly)
{
    struct NoMemory : Vesk::IPNGPixelTarget
    {
        std::uint8_t* allocatePixels(std::uint32_t, std::uint32_t, std::int32_t*) override { return nullptr; }
    } target;
    const Bytes file = encodePNG(gradientSpec(4, 4, false));
    PNGMemoryStream stream(file.data(), file.size());
    EXPECT_FALSE(decodePNG(&stream, &target));
    EXPECT_FALSE(decodePNG(nullptr, &target));
}

// A read either copies all the bytes asked for or fails and copies nothing; a read of zero bytes
// succeeds even at the end.
TEST(PNGStreamTest, MemoryReadsThatDoNotFitCopyNothing)
{
    const std::uint8_t data[] = {1, 2, 3, 4, 5};
    PNGMemoryStream stream(data, sizeof data);
    std::uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(stream.read(buffer, 3));
    // Five bytes with three read leaves two, so this fails and leaves the buffer as the first read
    // left it.
    EXPECT_FALSE(stream.read(buffer, 3)); // only 2 left
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_TRUE(stream.read(buffer, 2));
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[1], 5);
    EXPECT_TRUE(stream.read(buffer, 0));
    EXPECT_FALSE(stream.read(buffer, 1));
}

// The folder name carries the process id, so test runs in parallel do not share the file.
TEST(PNGStreamTest, FileStreamReadsAFileAndRefusesAMissingOne)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("png-stream-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "picture.png").string();
    const Bytes file = encodePNG(gradientSpec(5, 3, false));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    Vesk::PNGFileStream stream;
    ASSERT_TRUE(stream.open(path.c_str()));
    MemoryTarget target;
    EXPECT_TRUE(decodePNG(&stream, &target));
    EXPECT_EQ(target.width, 5u);

    Vesk::PNGFileStream missing;
    EXPECT_FALSE(missing.open((folder / "none.png").string().c_str()));
    MemoryTarget nothing;
    // Opening failed, so the stream yields no bytes and decoding must fail.
    EXPECT_FALSE(decodePNG(&missing, &nothing)); // a stream that reads nothing
    std::filesystem::remove_all(folder);
}

// Module blocks are found by their registered name and are gone after unregistering; archive
// members are found by name, and a member that is not a PNG still opens but does not decode.
TEST(PNGStreamTest, ResourceStreamsFindModuleBlocksAndArchiveMembers)
{
    const Bytes file = encodePNG(gradientSpec(3, 2, false));
    Os::registerModuleResource("PNGStreamTest.png", file.data(), file.size());
    Vesk::PNGResourceStream block;
    ASSERT_TRUE(block.open("PNGStreamTest.png"));
    MemoryTarget target;
    EXPECT_TRUE(decodePNG(&block, &target));
    EXPECT_EQ(target.height, 2u);
    Os::unregisterModuleResource("PNGStreamTest.png");
    EXPECT_FALSE(block.open("PNGStreamTest.png"));
    EXPECT_FALSE(block.open(nullptr));

    Vesk::PNGNewResourceStream member;
    EXPECT_FALSE(member.open("no such member.png"));
    EXPECT_FALSE(member.open(nullptr));
    // A member that exists but is no picture opens, and fails to decode.
    ASSERT_TRUE(member.open("initPreset"));
    MemoryTarget preset;
    EXPECT_FALSE(decodePNG(&member, &preset));
}
