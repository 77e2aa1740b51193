/*
 * Checks the resource bundle end to end: raw 'Rcnk' records are packed by build into a bundle with
 * a 32-byte header, read back by load and looked up by name with find. The helpers lay out record
 * blocks byte by byte, so the layout written here is the one the reader must accept. The tests
 * cover compressed and raw payloads, damaged headers, reading that stops at the first bad record,
 * storage through a key-value stream, and the module-wide lookup that prefers a current archive
 * over the bundle.
 */
#include "framework/ResourceBundle.h"
#include "framework/ByteOrder.h"
#include "framework/ModuleResources.h"
#include "framework/ResourceArchiveFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Tarsel;

namespace
{
using Bytes = std::vector<uint8_t>;

// One 'Rcnk' record as the bundle stores it.
void appendRecord(Bytes& block, const std::string& name, const std::string& data, uint32_t version = 4096,
                  uint32_t headerSize = 280)
{
    // Each record header is 280 zero-filled bytes: the tag at offsets 0 to 3, the name from offset
    // 5, then header size, version and data length as little-endian words at 264, 268 and 272. The
    // data follows at once, so "first" with "alpha" takes 285 bytes.
    Bytes record(280, 0);
    std::memcpy(record.data(), "Rcnk", 4);
    // Copying at most 255 bytes ends the name by offset 259 and leaves offsets 260 to 263 zero, so
    // the stored name always has a terminating zero.
    std::memcpy(&record[5], name.data(), std::min<size_t>(name.size(), 255));
    // Header size and version are parameters so tests can write records the reader must refuse;
    // the defaults 280 and 4096 match the record as laid out here.
    writeLE32(&record[264], headerSize);
    writeLE32(&record[268], version);
    writeLE32(&record[272], uint32_t(data.size()));
    block.insert(block.end(), record.begin(), record.end());
    block.insert(block.end(), data.begin(), data.end());
}

Bytes built(CResourceBundle& bundle, const Bytes& records)
{
    void* out = nullptr;
    // The return value is the bundle's length and out points at its bytes, which are copied into a
    // vector the test owns.
    const int32_t size = bundle.build(&out, records.data(), int32_t(records.size()));
    const auto* bytes = static_cast<const uint8_t*>(out);
    return Bytes(bytes, bytes + size);
}

std::string findText(const CResourceBundle& bundle, const char* name)
{
    const void* data = nullptr;
    const int32_t size = bundle.find(name, &data);
    // A lookup that leaves data null becomes "<absent>", which no stored value here equals, so
    // hits and misses compare with one EXPECT_EQ.
    return data ? std::string(static_cast<const char*>(data), size_t(size)) : std::string("<absent>");
}

Bytes twoRecords()
{
    Bytes records;
    appendRecord(records, "first", "alpha");
    // The 500 repeated bytes give the compressed case something to shrink; the whole block is 280
    // + 5 + 280 + 500 = 1065 bytes.
    appendRecord(records, "second", std::string(500, 'b'));
    return records;
}
} // namespace

TEST(ResourceBundle, RoundTripsCompressedAndRaw)
{
    for (const bool compress : {true, false})
    {
        SCOPED_TRACE(compress ? "compressed" : "raw");
        CResourceBundle writer;
        writer.setCompress(compress);
        const Bytes records = twoRecords();
        const Bytes bundleBytes = built(writer, records);
        // The size check comes first so the reads up to offset 31 stay inside the vector. The
        // header is "resource" with two zero bytes, then its own size at 12, the version at 16,
        // the compress flag at 20, the payload length after the header at 24, and at 28 the
        // unpacked record block length, 1065 here.
        ASSERT_GE(bundleBytes.size(), 32u);
        EXPECT_EQ(std::memcmp(bundleBytes.data(), "resource\0\0", 10), 0);
        EXPECT_EQ(readLE32(&bundleBytes[12]), 32u);
        EXPECT_EQ(readLE32(&bundleBytes[16]), 4096u);
        EXPECT_EQ(readLE32(&bundleBytes[20]), compress ? 1u : 0u);
        EXPECT_EQ(readLE32(&bundleBytes[24]), bundleBytes.size() - 32);
        EXPECT_EQ(readLE32(&bundleBytes[28]), records.size());
        // The payload is scrambled either way.
        EXPECT_EQ(std::search(bundleBytes.begin(), bundleBytes.end(), records.begin(), records.begin() + 4),
                  bundleBytes.end());

        CResourceBundle reader;
        // A fresh loader shows that the records come only from the bytes; load returns 0 on
        // success.
        EXPECT_EQ(reader.load(bundleBytes.data(), int32_t(bundleBytes.size())), 0);
        EXPECT_EQ(reader.recordCount(), 2u);
        EXPECT_EQ(findText(reader, "first"), "alpha");
        EXPECT_EQ(findText(reader, "second"), std::string(500, 'b'));
        EXPECT_EQ(findText(reader, "third"), "<absent>");

        // Building from its own records gives a bundle that loads the same.
        void* again = nullptr;
        // Called without input, build packs the records this reader loaded.
        const int32_t size = reader.build(&again);
        CResourceBundle copy;
        EXPECT_EQ(copy.load(again, size), 0);
        EXPECT_EQ(findText(copy, "second"), std::string(500, 'b'));
    }
}

TEST(ResourceBundle, RejectsBadHeadersAndStopsAtTheFirstBadRecord)
{
    CResourceBundle writer;
    // Every case damages its own copy of this one valid bundle, built with default settings.
    const Bytes good = built(writer, twoRecords());

    struct Case
    {
        const char* what;
        void (*damage)(Bytes&);
        int32_t result;
        size_t records;
    };
    // Result 2 marks a header that load refuses. The payload cases still return 0 yet yield no
    // records, so the record count is the only sign of an unreadable payload. uint32_t(-8) reads
    // back as a negative signed size, and 4097 is one past the version written in the header.
    const Case cases[] = {
        {"other tag", [](Bytes& b) { b[7] = 'X'; }, 2, 0},
        {"too short", [](Bytes& b) { b.resize(31); }, 2, 0},
        {"stored size beyond the data", [](Bytes& b) { writeLE32(&b[24], uint32_t(b.size())); }, 2, 0},
        {"negative stored size", [](Bytes& b) { writeLE32(&b[24], uint32_t(-8)); }, 2, 0},
        {"newer version", [](Bytes& b) { writeLE32(&b[16], 4097); }, 2, 0},
        {"header size below 32", [](Bytes& b) { writeLE32(&b[12], 0); }, 2, 0},
        {"payload garbage", [](Bytes& b) { std::fill(b.begin() + 32, b.begin() + 40, 0x11); }, 0, 0},
        {"claimed raw size too small", [](Bytes& b) { writeLE32(&b[28], 100); }, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        c.damage(damaged);
        CResourceBundle reader;
        EXPECT_EQ(reader.load(damaged.data(), int32_t(damaged.size())), c.result);
        EXPECT_EQ(reader.recordCount(), c.records);
    }

    const struct
    {
        const char* what;
        uint32_t version;
        uint32_t headerSize;
    } records[] = {
        {"version 4097", 4097, 280}, {"header size 0", 4096, 0}, {"header size past the end", 4096, 9999}};
    // The middle record is broken three ways: a version above 4096, a header size of 0, and 9999,
    // which is more than the whole block.
    for (const auto& second : records)
    {
        SCOPED_TRACE(second.what);
        Bytes block;
        appendRecord(block, "first", "alpha");
        appendRecord(block, "second", "beta", second.version, second.headerSize);
        appendRecord(block, "third", "gamma");
        CResourceBundle reader;
        // The reader packs the hand-made block and then loads the result, so the bad record is
        // judged by load.
        const Bytes bytes = built(reader, block);
        EXPECT_EQ(reader.load(bytes.data(), int32_t(bytes.size())), 0);
        // Reading stops at the broken second record, so the valid third record is lost as well and
        // only "first" is counted.
        EXPECT_EQ(reader.recordCount(), 1u);
        EXPECT_EQ(findText(reader, "first"), "alpha");
        EXPECT_EQ(findText(reader, "second"), "<absent>");
    }
}

TEST(ResourceBundle, StreamKeepsTheBundleUnderItsKey)
{
    struct MemoryStream : IResourceBundleStream
    {
        std::map<std::string, Bytes> store;
        bool write(const char* key, const void* data, int32_t size) override
        {
            const auto* bytes = static_cast<const uint8_t*>(data);
            // The map keeps its own copy, so the caller's buffer need not outlive write.
            store[key] = Bytes(bytes, bytes + size);
            return true;
        }
        bool read(const char* key, const void** data, int32_t* size) override
        {
            const auto it = store.find(key);
            if (it == store.end())
                return false;
            *data = it->second.data();
            *size = int32_t(it->second.size());
            return true;
        }
    } stream;

    CResourceBundle source;
    const Bytes bytes = built(source, twoRecords());
    ASSERT_EQ(source.load(bytes.data(), int32_t(bytes.size())), 0);
    ASSERT_TRUE(source.build(stream, "assets"));

    CResourceBundle target;
    EXPECT_EQ(target.load(stream, "assets"), 0);
    EXPECT_EQ(findText(target, "first"), "alpha");
    // A key the stream does not hold gives result 2. The failed load also empties the bundle, even
    // though it had loaded "assets" just before.
    EXPECT_EQ(target.load(stream, "elsewhere"), 2);
    EXPECT_EQ(target.recordCount(), 0u);
}

TEST(ResourceBundle, ModuleLookupAsksTheBundleThenTheArchive)
{
    CResourceBundle writer;
    const Bytes bundleBytes = built(writer, twoRecords());
    // Makes this bundle the module's current source for findResource.
    loadResourceBundle(bundleBytes.data(), int32_t(bundleBytes.size()));
    uint32_t size = 0;
    const char* data = findResource("first", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, size), "alpha");
    releaseResource(data); // not an archive copy: ignored
    // The lookup still works after the ignored release, so the bundle's data was left in place.
    EXPECT_EQ(std::string(findResource("first", &size), size), "alpha");

    // Once an archive is current its answer wins, also when it has no such member.
    const EmbeddedArchive fonts = moduleFontArchive();
    loadResourceBundle(fonts.data, fonts.size);
    EXPECT_EQ(findResource("first", &size), nullptr);
    // A miss sets the size to 0 instead of leaving the 5 from the earlier "alpha" lookup.
    EXPECT_EQ(size, 0u);
    EXPECT_NE(findResource("arial.ttf", &size), nullptr);
    EXPECT_GT(size, 100000u);

    // Once freed, neither the bundle nor the archive answers.
    freeResourceBundles();
    EXPECT_EQ(findResource("first", &size), nullptr);
    EXPECT_EQ(findResource("arial.ttf", &size), nullptr);
}
