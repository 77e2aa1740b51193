/*
 * Tests for CChunkStore, which packs named binary records behind a 44-byte header and reads them
 * back. The header holds a 20-byte tag, a reserved word, the header size, a version, a compression
 * flag, and the stored and raw payload sizes. Each record is a 40-byte 'KCnk' header followed by
 * its data. build concatenates the records, adds a trailing "PresetName" record and
 * zlib-compresses the result when that makes it smaller; parse checks the header, inflates the
 * payload if needed and collects records until one is damaged. The helpers write records and
 * containers byte by byte, so tests can compare exact layouts and corrupt single fields.
 */
#include "framework/ChunkStore.h"

#include "framework/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

using Tarsel::CChunkStore;

namespace
{

using Bytes = std::vector<uint8_t>;

// Copies size bytes starting at data into a vector, so output owned by the store can be compared
// with std::vector equality; size must not be negative.
Bytes copyOut(const void* data, int32_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    return Bytes(p, p + size);
}

// A 'KCnk' record written by hand, so that tests can damage any field.
Bytes makeRecord(const std::string& name, const Bytes& data, int32_t version = 4096, int32_t headerSize = 40)
{
    // The 40 zero bytes supply the zero byte after the magic, the padding of the 20-byte name at
    // offset 5 and bytes 25..27; strncpy leaves no terminator for names of 20 or more characters.
    Bytes record(40, 0);
    std::memcpy(record.data(), "KCnk", 4);
    std::strncpy(reinterpret_cast<char*>(record.data() + 5), name.c_str(), 20);
    // Header size and version are written as given, so callers can store values below 40 or
    // negative ones, but the data is always appended at byte 40 whatever the header size field
    // says.
    Tarsel::writeLE32(record.data() + 28, uint32_t(headerSize));
    Tarsel::writeLE32(record.data() + 32, uint32_t(version));
    Tarsel::writeLE32(record.data() + 36, uint32_t(data.size()));
    record.insert(record.end(), data.begin(), data.end());
    return record;
}

// A raw (uncompressed) container around the given records.
Bytes makeContainer(const std::string& tag, const Bytes& payload, int32_t version = 4096)
{
    // Compression flag 0 means a raw payload, so the stored size at 36 and the raw size at 40 are
    // both the payload length.
    Bytes out(44, 0);
    std::strncpy(reinterpret_cast<char*>(out.data()), tag.c_str(), 20);
    Tarsel::writeLE32(out.data() + 24, 44);
    Tarsel::writeLE32(out.data() + 28, uint32_t(version));
    Tarsel::writeLE32(out.data() + 32, 0);
    Tarsel::writeLE32(out.data() + 36, uint32_t(payload.size()));
    Tarsel::writeLE32(out.data() + 40, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace

TEST(ChunkStore, RawBuildHasExactLayoutAndParsesBack)
{
    CChunkStore store;
    store.setCompress(false);
    const uint8_t a[3] = {1, 2, 3};
    store.addRecord("A", a, 3);
    store.addRecord("B", a, 0);
    void* out = nullptr;
    const int32_t size = store.build(&out);
    // 127 = 44 for the container header + 40 + 3 for record A + 40 + 0 for record B; an empty
    // record still costs a full record header.
    ASSERT_EQ(size, 44 + 43 + 40);
    const Bytes bytes = copyOut(out, size);

    // std::string stops at the first zero byte, so this also checks that "ppst" is terminated at
    // byte 4.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "ppst");
    for (int i = 4; i < 24; ++i)
        EXPECT_EQ(bytes[i], 0) << "tag padding and reserved word, byte " << i;
    EXPECT_EQ(Tarsel::readLE32(&bytes[24]), 44u);
    EXPECT_EQ(Tarsel::readLE32(&bytes[28]), 4096u);
    EXPECT_EQ(Tarsel::readLE32(&bytes[32]), 0u);
    // 83 = 43 + 40 record bytes; with compression off the stored and raw sizes agree.
    EXPECT_EQ(Tarsel::readLE32(&bytes[36]), 83u);
    EXPECT_EQ(Tarsel::readLE32(&bytes[40]), 83u);
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.end()),
              concat({makeRecord("A", {1, 2, 3}), makeRecord("B", {})}));

    CChunkStore reader;
    ASSERT_EQ(reader.parse(bytes.data(), size), CChunkStore::kAccepted);
    EXPECT_EQ(reader.getRecordCount(), 2);
    const void* data = nullptr;
    ASSERT_EQ(reader.findRecord("A", &data), 3);
    EXPECT_EQ(copyOut(data, 3), Bytes({1, 2, 3}));
    // A found empty record returns size 0 with a non-null pointer, while a missing name returns 0
    // and nulls the pointer, so callers must tell these apart by the pointer.
    EXPECT_EQ(reader.findRecord("B", &data), 0);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(reader.findRecord("C", &data), 0);
    EXPECT_EQ(data, nullptr);
}

TEST(ChunkStore, CompressedBuildRoundTripsTheRecords)
{
    CChunkStore store;
    const std::string text(5000, 'x');
    // addText stores the terminating zero, so 5000 characters become 5001 data bytes.
    store.addText("long", text);
    store.addText("short", "hello");
    void* out = nullptr;
    const int32_t size = store.build(&out);
    const Bytes bytes = copyOut(out, size);
    EXPECT_EQ(Tarsel::readLE32(&bytes[32]), 1u);
    const uint32_t rawSize = Tarsel::readLE32(&bytes[40]);
    // 5087 = (40 + 5001) + (40 + 6). The total size is the 44-byte header plus the compressed
    // length at 36, and a run of one letter compresses well below 1000 bytes.
    EXPECT_EQ(rawSize, 40u + 5001u + 40u + 6u);
    EXPECT_EQ(size_t(size), 44 + Tarsel::readLE32(&bytes[36]));
    EXPECT_LT(size, 1000);

    // The payload is a zlib stream of the records.
    Bytes raw(rawSize);
    uLongf rawLength = rawSize;
    // zlib's uncompress must rebuild exactly the bytes a raw build would hold, so the payload is a
    // plain zlib stream of the record list.
    ASSERT_EQ(uncompress(raw.data(), &rawLength, &bytes[44], size - 44), Z_OK);
    EXPECT_EQ(raw, concat({makeRecord("long", Bytes(text.begin(), text.end() + 1)),
                           makeRecord("short", Bytes{'h', 'e', 'l', 'l', 'o', 0})}));

    CChunkStore reader;
    ASSERT_EQ(reader.parse(bytes.data(), size), CChunkStore::kAccepted);
    EXPECT_EQ(reader.getText("long"), text);
    EXPECT_EQ(reader.getText("short"), "hello");
    EXPECT_EQ(reader.getText("absent"), "");
}

TEST(ChunkStore, IncompressibleRecordsAreStoredRaw)
{
    // The fixed seed keeps the noise reproducible; random bytes do not shrink under zlib, so build
    // keeps them raw: flag 0, stored size equal to raw size.
    std::mt19937 random(7);
    Bytes noise(100000);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    CChunkStore store;
    store.addRecord("noise", noise.data(), int32_t(noise.size()));
    void* out = nullptr;
    const int32_t size = store.build(&out);
    const Bytes bytes = copyOut(out, size);
    EXPECT_EQ(Tarsel::readLE32(&bytes[32]), 0u);
    EXPECT_EQ(Tarsel::readLE32(&bytes[36]), Tarsel::readLE32(&bytes[40]));

    CChunkStore reader;
    ASSERT_EQ(reader.parse(bytes.data(), size), CChunkStore::kAccepted);
    const void* data = nullptr;
    ASSERT_EQ(reader.findRecord("noise", &data), int32_t(noise.size()));
    EXPECT_EQ(copyOut(data, int32_t(noise.size())), noise);
}

TEST(ChunkStore, PresetNameTravelsAsTheLastRecord)
{
    CChunkStore store;
    store.setCompress(false);
    store.setPresetName("Lead");
    store.addText("X", "1");
    void* out = nullptr;
    const int32_t size = store.build(&out);
    const Bytes bytes = copyOut(out, size);
    // The preset name follows the user's records as a record named "PresetName", terminator
    // included.
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.end()),
              concat({makeRecord("X", {'1', 0}), makeRecord("PresetName", {'L', 'e', 'a', 'd', 0})}));

    CChunkStore reader;
    // Setting "Old" first shows that parse replaces the name with the record's value.
    reader.setPresetName("Old");
    ASSERT_EQ(reader.parse(bytes.data(), size), CChunkStore::kAccepted);
    EXPECT_EQ(reader.getPresetName(), "Lead");

    // Without the record the reader keeps its previous name.
    const Bytes plain = makeContainer("ppst", makeRecord("X", {'1', 0}));
    ASSERT_EQ(reader.parse(plain.data(), int32_t(plain.size())), CChunkStore::kAccepted);
    EXPECT_EQ(reader.getPresetName(), "Lead");

    // A stored name of 40 characters is taken without its last one (the field keeps its
    // terminator); a longer one is not taken.
    const std::string name40(40, 'm');
    // 40 'm' plus the terminator is 41 bytes, and only 39 characters fit the 40-byte field. With
    // 41 characters the record is ignored rather than cut.
    const Bytes full = makeContainer("ppst", makeRecord("PresetName", Bytes(name40.begin(), name40.end() + 1)));
    ASSERT_EQ(reader.parse(full.data(), int32_t(full.size())), CChunkStore::kAccepted);
    EXPECT_EQ(reader.getPresetName(), std::string(39, 'm'));
    reader.setPresetName("Lead");
    const std::string longName(41, 'n');
    const Bytes tooLong =
        makeContainer("ppst", makeRecord("PresetName", Bytes(longName.begin(), longName.end() + 1)));
    ASSERT_EQ(reader.parse(tooLong.data(), int32_t(tooLong.size())), CChunkStore::kAccepted);
    EXPECT_EQ(reader.getPresetName(), "Lead");
}

TEST(ChunkStore, PresetNameSetterRules)
{
    CChunkStore store;
    // Empty and null names both fall back to "NoName"; longer names are cut to 39 characters.
    store.setPresetName("");
    EXPECT_EQ(store.getPresetName(), "NoName");
    store.setPresetName(nullptr);
    EXPECT_EQ(store.getPresetName(), "NoName");
    store.setPresetName(std::string(45, 'p').c_str());
    EXPECT_EQ(store.getPresetName(), std::string(39, 'p')) << "the 40-byte field keeps its terminator";
}

TEST(ChunkStore, BuildWithoutRecordsGivesNothing)
{
    CChunkStore store;
    store.setPresetName("Only a name");
    // out starts non-null to show that build clears it. A preset name alone produces no container.
    void* out = &store;
    EXPECT_EQ(store.build(&out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST(ChunkStore, RecordNamesCompareOverTwentyCharacters)
{
    const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    CChunkStore store;
    store.setCompress(false);
    store.addText(name25, "v");
    void* out = nullptr;
    const int32_t size = store.build(&out);
    const Bytes bytes = copyOut(out, size);
    // Only the first 20 characters land in bytes 5..24 of the first record, with no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[44 + 5]), 20), name25.substr(0, 20));

    CChunkStore reader;
    ASSERT_EQ(reader.parse(bytes.data(), size), CChunkStore::kAccepted);
    // Lookups compare at most 20 characters, so the 25-character key and its 20-character prefix
    // both match. The 19-character prefix ends where the stored name still has 'T'.
    EXPECT_EQ(reader.getText(name25), "v");
    EXPECT_EQ(reader.getText(name25.substr(0, 20)), "v");
    EXPECT_EQ(reader.getText(name25.substr(0, 19)), "");
}

TEST(ChunkStore, TagsMustMatch)
{
    CChunkStore writer;
    writer.addText("X", "1");
    void* out = nullptr;
    const int32_t size = writer.build(&out);

    CChunkStore preset;
    preset.setTag("YUF_GQO_PRESET");
    // The writer used the default tag "ppst"; a reader with any other tag rejects the block and
    // holds no records.
    EXPECT_EQ(preset.parse(out, size), CChunkStore::kRejected);
    EXPECT_EQ(preset.getRecordCount(), 0);

    // A tag of the full 20 characters has no terminator and still matches.
    const std::string tag20 = "TWENTY_CHARACTER_TAG";
    writer.reset();
    writer.setTag(tag20.c_str());
    writer.addText("X", "1");
    const int32_t size20 = writer.build(&out);
    CChunkStore reader;
    // setTag keeps only the first 20 characters, so the longer string becomes the writer's tag
    // exactly.
    reader.setTag((tag20 + "_AND_MORE").c_str());
    EXPECT_EQ(reader.getTag(), tag20);
    ASSERT_EQ(reader.parse(out, size20), CChunkStore::kAccepted);
    EXPECT_EQ(reader.getText("X"), "1");
}

TEST(ChunkStore, VersionLimits)
{
    const Bytes payload = makeRecord("X", {'1', 0});
    CChunkStore store;
    const Bytes current = makeContainer("ppst", payload, 4096);
    EXPECT_EQ(store.parse(current.data(), int32_t(current.size())), CChunkStore::kAccepted);
    EXPECT_EQ(store.getText("X"), "1");
    const Bytes newer = makeContainer("ppst", payload, 4097);
    // 4096 is the highest accepted version. The rejected parse also drops the record kept by the
    // accepted parse just before it.
    EXPECT_EQ(store.parse(newer.data(), int32_t(newer.size())), CChunkStore::kRejected);
    EXPECT_EQ(store.getRecordCount(), 0);
}

TEST(ChunkStore, DamagedRecordListKeepsTheRecordsBeforeIt)
{
    struct Case
    {
        const char* what;
        Bytes second;
    };
    const Case cases[] = {
        {"newer record version", makeRecord("B", {2}, 5000)},
        {"wrong magic",
         []
         {
             Bytes r = makeRecord("B", {2});
             r[0] = 'X';
             return r;
         }()},
        {"non-zero byte after magic",
         []
         {
             Bytes r = makeRecord("B", {2});
             r[4] = 1;
             return r;
         }()},
        {"header size below 40", makeRecord("B", {2}, 4096, 8)},
        {"header size 0", makeRecord("B", {2}, 4096, 0)},
        {"negative header size", makeRecord("B", {2}, 4096, -40)},
        {"data size past the payload",
         []
         {
             Bytes r = makeRecord("B", {2});
             Tarsel::writeLE32(&r[36], 2);
             return r;
         }()},
        {"negative data size",
         []
         {
             Bytes r = makeRecord("B", {2});
             Tarsel::writeLE32(&r[36], uint32_t(-41));
             return r;
         }()},
        {"truncated header",
         []
         {
             Bytes r = makeRecord("B", {2});
             r.resize(39);
             return r;
         }()},
    };
    // Each case puts a good record A before one damaged record B. parse still accepts, keeps A and
    // drops B. The data-size case claims 2 bytes where 1 remains; the negative case stores -41.
    for (const Case& c : cases)
    {
        const Bytes container = makeContainer("ppst", concat({makeRecord("A", {1}), c.second}));
        CChunkStore store;
        EXPECT_EQ(store.parse(container.data(), int32_t(container.size())), CChunkStore::kAccepted) << c.what;
        EXPECT_EQ(store.getRecordCount(), 1) << c.what;
        const void* data = nullptr;
        EXPECT_EQ(store.findRecord("A", &data), 1) << c.what;
        EXPECT_EQ(store.findRecord("B", &data), 0) << c.what;
    }
}

TEST(ChunkStore, BadHeadersAreRejected)
{
    const Bytes good = makeContainer("ppst", makeRecord("A", {1, 2, 3}));
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"shorter than the header", [](Bytes& b) { b.resize(43); }},
        {"stored size beyond the block", [](Bytes& b) { b.pop_back(); }},
        {"header size below 44", [](Bytes& b) { Tarsel::writeLE32(&b[24], 40); }},
        {"header size 0", [](Bytes& b) { Tarsel::writeLE32(&b[24], 0); }},
        {"header size beyond the block", [](Bytes& b) { Tarsel::writeLE32(&b[24], 0x7FFFFFF0); }},
        {"negative stored size", [](Bytes& b) { Tarsel::writeLE32(&b[36], uint32_t(-1)); }},
        {"negative raw size", [](Bytes& b) { Tarsel::writeLE32(&b[40], uint32_t(-1)); }},
        {"raw payload above its raw size", [](Bytes& b) { Tarsel::writeLE32(&b[40], 10); }},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = good;
        c.damage(bytes);
        CChunkStore store;
        EXPECT_EQ(store.parse(bytes.data(), int32_t(bytes.size())), CChunkStore::kRejected) << c.what;
        EXPECT_EQ(store.getRecordCount(), 0) << c.what;
    }
    CChunkStore store;
    // A null block is rejected whatever size is passed.
    EXPECT_EQ(store.parse(nullptr, 100), CChunkStore::kRejected);
}

TEST(ChunkStore, UnreadablePayloadsAreRejected)
{
    CChunkStore writer;
    writer.addText("A", std::string(300, 'a'));
    void* out = nullptr;
    const int32_t size = writer.build(&out);
    const Bytes good = copyOut(out, size);
    // 300 repeated letters compress, so the damage below hits a zlib stream.
    ASSERT_EQ(Tarsel::readLE32(&good[32]), 1u);

    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"corrupt stream",
         [](Bytes& b)
         {
             // Bytes 44 and 45 are the two-byte zlib header, so flipping 46 and 47 damages the
             // deflate data itself.
             b[46] ^= 0xFF;
             b[47] ^= 0xFF;
         }},
        {"raw size too small for the stream", [](Bytes& b) { Tarsel::writeLE32(&b[40], 100); }},
        {"stream cut short",
         [](Bytes& b)
         {
             // Stored size and block length shrink together, so the header stays consistent while
             // the stream ends before its trailing checksum is complete.
             Tarsel::writeLE32(&b[36], Tarsel::readLE32(&b[36]) - 6);
             b.resize(b.size() - 6);
         }},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = good;
        c.damage(bytes);
        CChunkStore store;
        // A rejected parse must leave the name set before it untouched.
        store.setPresetName("Kept");
        EXPECT_EQ(store.parse(bytes.data(), int32_t(bytes.size())), CChunkStore::kRejected) << c.what;
        EXPECT_EQ(store.getRecordCount(), 0) << c.what;
        EXPECT_EQ(store.getPresetName(), "Kept") << c.what;
    }

    // Payloads that yield no record at all: empty, compressed or raw, or without one whole record.
    Bytes emptyCompressed = good;
    // A compressed block whose stream is zero bytes long.
    Tarsel::writeLE32(&emptyCompressed[36], 0);
    emptyCompressed.resize(44);
    const Bytes withoutRecords[] = {emptyCompressed, makeContainer("ppst", {}),
                                    makeContainer("ppst", Bytes(60, 'x')),
                                    makeContainer("ppst", makeRecord("A", {1}, 5000))};
    for (const Bytes& bytes : withoutRecords)
    {
        CChunkStore store;
        EXPECT_EQ(store.parse(bytes.data(), int32_t(bytes.size())), CChunkStore::kRejected);
        EXPECT_EQ(store.getRecordCount(), 0);
    }

    // A raw size far above what the stream holds costs only what the stream yields.
    Bytes claimsMore = good;
    // The raw size is only an upper bound: parse accepts as long as the stream fits under it.
    Tarsel::writeLE32(&claimsMore[40], 0x7FFFFFFF);
    CChunkStore store;
    ASSERT_EQ(store.parse(claimsMore.data(), int32_t(claimsMore.size())), CChunkStore::kAccepted);
    EXPECT_EQ(store.getText("A"), std::string(300, 'a'));
}

TEST(ChunkStore, ParsesANestedContainerFromItsOwnRecord)
{
    CChunkStore inner;
    inner.addText("deep", "value");
    void* innerOut = nullptr;
    const int32_t innerSize = inner.build(&innerOut);

    CChunkStore store;
    store.addRecord("nested", innerOut, innerSize);
    void* out = nullptr;
    const int32_t size = store.build(&out);
    ASSERT_EQ(store.parse(out, size), CChunkStore::kAccepted); // its own output
    const void* nested = nullptr;
    // The record returned is the whole inner container, innerSize bytes, which parse takes as a
    // block of its own.
    const int32_t nestedSize = store.findRecord("nested", &nested);
    ASSERT_EQ(store.parse(nested, nestedSize), CChunkStore::kAccepted); // its own record
    EXPECT_EQ(store.getText("deep"), "value");
}

TEST(ChunkStore, ResetKeepsTagNameAndCompressFlag)
{
    CChunkStore store;
    store.setTag("MYTAG");
    store.setPresetName("Keep");
    store.setCompress(false);
    store.addText("A", "1");
    // reset clears the records but keeps the tag, preset name and compress flag, so the next build
    // returns 0 until a record is added.
    store.reset();
    void* out = nullptr;
    EXPECT_EQ(store.build(&out), 0);
    store.addText("B", "2");
    const int32_t size = store.build(&out);
    const Bytes bytes = copyOut(out, size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "MYTAG");
    EXPECT_EQ(Tarsel::readLE32(&bytes[32]), 0u);
    // 131 = 44 header + (40 + 2) for record B + (40 + 5) for the kept "Keep" preset name.
    EXPECT_EQ(size, 44 + 42 + 40 + 5);
}
