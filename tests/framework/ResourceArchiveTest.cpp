/*
 * Tests the resource archive. CResourceArchiveWriter packs files into one buffer, CResourceArchive
 * opens such a buffer and hands out copies of its members, and free functions keep loaded bundles
 * for lookup by name. An archive is a 20-byte file header with the magic "RESOURCE2", then a
 * 20-byte directory block header. After that come a zlib-compressed directory of 268-byte entries
 * and the member data, back to back. A member is kept as a zlib stream when that is smaller,
 * otherwise at its raw size but not as plain bytes. The fixture writes input files into a fresh
 * temporary folder and frees the global bundles after each test, since those functions keep state
 * across calls.
 */
#include "framework/ResourceArchive.h"
#include "framework/ByteOrder.h"
#include "framework/ModuleResources.h"
#include "framework/ResourceArchiveFormat.h"
#include "framework/ResourceArchiveWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace Tarsel;
namespace fs = std::filesystem;

namespace
{
using Bytes = std::vector<uint8_t>;

// Reads the whole file into bytes. A file that cannot be opened yields an empty vector.
Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ResourceArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place and creates the folder, so pattern then holds that
        // folder's path.
        char pattern[] = "/tmp/resource-archive-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // Without this, bundles loaded by one test would still answer findResource in the next.
        freeResourceBundles();
        fs::remove_all(dir_);
    }

    // Writes content under the test folder and returns the path. addFile takes paths, so every
    // member here starts out as a file. The stream is a temporary and is closed before the path is
    // returned.
    std::string file(const std::string& name, const Bytes& content)
    {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
        return path.string();
    }

    static Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

    // A fixed seed gives the same bytes on every run, and random bytes leave zlib nothing to gain.
    static Bytes noise(size_t n, unsigned seed)
    {
        std::mt19937 random(seed);
        Bytes out(n);
        for (auto& b : out)
            b = uint8_t(random());
        return out;
    }

    // A compressible text, an incompressible block and an empty file.
    Bytes threeMemberArchive()
    {
        CResourceArchiveWriter writer;
        EXPECT_TRUE(writer.addFile(file("notes.txt", compressible_).c_str(), "initPreset"));
        EXPECT_TRUE(writer.addFile(file("noise.bin", incompressible_).c_str(), nullptr));
        EXPECT_TRUE(writer.addFile(file("empty", {}).c_str(), "empty"));
        return writer.build();
    }

    fs::path dir_;
    // 3000 'a' plus the 18-character tail gives 3018 bytes, which is the raw size the directory
    // must record.
    const Bytes compressible_ = text(std::string(3000, 'a') + "tail of the preset");
    const Bytes incompressible_ = noise(777, 1);
};

Bytes found(CResourceArchive& archive, const char* name)
{
    // size starts at 12345, so a miss that fails to reset it to 0 is caught.
    uint32_t size = 12345;
    const char* data = archive.find(name, &size);
    if (!data)
    {
        EXPECT_EQ(size, 0u);
        return {};
    }
    return Bytes(data, data + size);
}
} // namespace

TEST_F(ResourceArchiveTest, HeaderAndDirectoryHoldTheWrittenEntries)
{
    const Bytes archive = threeMemberArchive();
    ASSERT_GE(archive.size(), 40u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(archive.data()), 10), std::string("RESOURCE2\0", 10));
    // Bytes 10 and 11 must be zero. At 12 is the directory offset, 20, and at 16 is the value
    // 8192.
    EXPECT_EQ(readLE32(&archive[10]) & 0xFFFF, 0u);
    EXPECT_EQ(readLE32(&archive[12]), 20u);
    EXPECT_EQ(readLE32(&archive[16]), 8192u);

    // The block's fields are counted from its own start: members offset, raw directory size,
    // stored directory size and entry count. The members offset is 20 + stored size, i.e. just
    // past the stored directory.
    const uint8_t* block = &archive[20];
    const uint32_t storedDirectory = readLE32(block + 12);
    EXPECT_EQ(readLE32(block + 4), 20u + storedDirectory);
    EXPECT_EQ(readLE32(block + 8), 3u * 268);
    EXPECT_EQ(readLE32(block + 16), 3u);

    // The directory is a zlib stream of 268-byte entries.
    Bytes entries(3 * 268);
    uLongf length = uLongf(entries.size());
    ASSERT_EQ(uncompress(entries.data(), &length, block + 20, storedDirectory), Z_OK);
    ASSERT_EQ(length, entries.size());
    struct Expected
    {
        const char* name;
        uint32_t rawSize;
        bool raw;
    };
    // The 3018-byte text compresses, so its stored size is positive. The noise and the empty file
    // stay raw, marked by a stored size of -1.
    const Expected expected[] = {{"initPreset", 3018, false}, {"noise.bin", 777, true}, {"empty", 0, true}};
    uint32_t offset = 0;
    for (int i = 0; i < 3; ++i)
    {
        const uint8_t* entry = &entries[size_t(i) * 268];
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(reinterpret_cast<const char*>(entry), expected[i].name);
        EXPECT_EQ(readLE32(entry + 256), expected[i].rawSize);
        const int32_t stored = readLE32s(entry + 260);
        if (expected[i].raw)
            EXPECT_EQ(stored, -1);
        else
            EXPECT_GT(stored, 0);
        // Offsets count from the start of the member area. A raw member advances the next offset
        // by its raw size, a compressed one by its stored size.
        EXPECT_EQ(readLE32(entry + 264), offset);
        offset += expected[i].raw ? expected[i].rawSize : uint32_t(stored);
    }
    // Members follow the directory back to back, up to the end of the archive.
    EXPECT_EQ(archive.size(), 20 + 20 + storedDirectory + offset);

    // Opening parses the directory, and the parsed offsets equal those in the written entries.
    CResourceArchive reader;
    reader.open(archive.data(), int32_t(archive.size()));
    ASSERT_EQ(reader.status(), ResourceArchiveStatus::ok);
    ASSERT_EQ(reader.directory().size(), 3u);
    EXPECT_EQ(reader.directory()[1].name, "noise.bin");
    EXPECT_EQ(reader.directory()[1].offset, readLE32s(&entries[268 + 264]));
}

TEST_F(ResourceArchiveTest, MembersComeBackAsTheFilesThatWereAdded)
{
    const Bytes archive = threeMemberArchive();
    CResourceArchive reader;
    reader.open(archive.data(), int32_t(archive.size()));
    EXPECT_EQ(found(reader, "initPreset"), compressible_);
    EXPECT_EQ(found(reader, "noise.bin"), incompressible_);
    uint32_t size = 99;
    // The empty member still gives a non-null pointer, together with a size of 0.
    EXPECT_NE(reader.find("empty", &size), nullptr);
    EXPECT_EQ(size, 0u);

    // The raw member is stored scrambled, not as plain bytes.
    const auto stored =
        std::search(archive.begin(), archive.end(), incompressible_.begin(), incompressible_.begin() + 32);
    // The first 32 noise bytes appear nowhere in the archive, even though the member is stored
    // raw.
    EXPECT_EQ(stored, archive.end());
}

TEST_F(ResourceArchiveTest, LookupsAreExactAndHandOutFreshCopies)
{
    const Bytes archive = threeMemberArchive();
    // Once a bundle is loaded, each findResource call returns a new copy. Two lookups give
    // distinct pointers with the same size, 3018.
    loadResourceBundle(archive.data(), int32_t(archive.size()));
    uint32_t size1 = 0, size2 = 0;
    const char* first = findResource("initPreset", &size1);
    const char* second = findResource("initPreset", &size2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(size1, 3018u);
    EXPECT_EQ(size2, 3018u);

    uint32_t size = 7;
    // Names must match exactly. A different case, a prefix or a null name all miss and set size to
    // 0.
    EXPECT_EQ(findResource("INITPRESET", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(findResource("initPrese", &size), nullptr);
    EXPECT_EQ(findResource(nullptr, &size), nullptr);

    // A pointer the archive did not hand out is ignored; its own copies are released once.
    const char foreign[4] = {};
    releaseResource(foreign);
    releaseResource(nullptr);
    EXPECT_EQ(std::memcmp(second, compressible_.data(), 16), 0);
    releaseResource(first);
    EXPECT_EQ(std::memcmp(second, compressible_.data(), 16), 0);

    freeResourceBundles(); // frees the copy still handed out
    EXPECT_EQ(findResource("initPreset", &size), nullptr);
}

TEST_F(ResourceArchiveTest, ArchiveTracksAndReleasesItsCopies)
{
    const Bytes archive = threeMemberArchive();
    CResourceArchive reader;
    reader.open(archive.data(), int32_t(archive.size()));
    uint32_t size = 0;
    // Each find makes one more copy, and copiesHandedOut counts those not yet released.
    const char* a = reader.find("noise.bin", &size);
    const char* b = reader.find("noise.bin", &size);
    EXPECT_EQ(reader.copiesHandedOut(), 2u);
    const char other = 0;
    // release returns true only for a copy that is still out. A pointer never handed out, or a
    // second release of a, returns false and leaves the count alone.
    EXPECT_FALSE(reader.release(&other));
    EXPECT_EQ(reader.copiesHandedOut(), 2u);
    EXPECT_TRUE(reader.release(a));
    EXPECT_FALSE(reader.release(a));
    EXPECT_TRUE(reader.owns(b));
    EXPECT_EQ(reader.copiesHandedOut(), 1u);
}

TEST_F(ResourceArchiveTest, WriterRejectsWhatTheFormatCannotHold)
{
    CResourceArchiveWriter writer;
    // A missing source file fails, as does a 256-character name. A 255-character name is accepted,
    // so names top out at 255 characters. Refused files are not counted as members.
    EXPECT_FALSE(writer.addFile((dir_ / "missing").c_str(), "x"));
    EXPECT_FALSE(writer.addFile(file("f", text("abc")).c_str(), std::string(256, 'n').c_str()));
    EXPECT_TRUE(writer.addFile(file("g", text("abc")).c_str(), std::string(255, 'n').c_str()));
    EXPECT_EQ(writer.memberCount(), 1u);

    // Without a name the member is named after the file, without its folders.
    EXPECT_TRUE(writer.addFile(file("plain.png", text("png")).c_str(), ""));
    const Bytes archive = writer.build();
    CResourceArchive reader;
    reader.open(archive.data(), int32_t(archive.size()));
    EXPECT_EQ(found(reader, "plain.png"), text("png"));
    EXPECT_EQ(found(reader, std::string(255, 'n').c_str()), text("abc"));
}

TEST_F(ResourceArchiveTest, AnEmptyArchiveKeepsItsDirectoryRaw)
{
    // With no members, the archive is just the two 20-byte headers. The stored directory size is
    // -1, marking a raw directory, and the count is 0.
    const Bytes archive = CResourceArchiveWriter().build();
    ASSERT_EQ(archive.size(), 40u);
    EXPECT_EQ(readLE32s(&archive[20 + 12]), -1);
    EXPECT_EQ(readLE32(&archive[20 + 16]), 0u);
    CResourceArchive reader;
    reader.open(archive.data(), int32_t(archive.size()));
    EXPECT_EQ(reader.status(), ResourceArchiveStatus::ok);
    // The directory opens fine, so only the lookup sets the status, to notFound.
    EXPECT_EQ(found(reader, "initPreset"), Bytes{});
    EXPECT_EQ(reader.status(), ResourceArchiveStatus::notFound);
}

TEST_F(ResourceArchiveTest, SourceTextFormIsExact)
{
    // Byte i is i * 17 mod 256. For example, i = 16 gives 272, which wraps to 0x10.
    Bytes bytes(17);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 17);
    std::string out;
    CResourceArchiveWriter::writeBytesAsText(out, bytes.data(), bytes.size());
    // Values are written in lowercase hex with 0x, except zero, which is written as 0. There are
    // 15 values per line, each followed by a comma; then come the array close and a size line.
    EXPECT_EQ(out, "unsigned char kResource[] = {\n"
                   "0,0x11,0x22,0x33,0x44,0x55,0x66,0x77,0x88,0x99,0xaa,0xbb,0xcc,0xdd,0xee,\n"
                   "0xff,0x10,};\n"
                   "unsigned int kResource_size = 17;\n");

    std::string small;
    const uint8_t few[] = {0x05, 0x00};
    CResourceArchiveWriter::writeBytesAsText(small, few, 2);
    // Hex values are not zero-padded, so 5 is written as 0x5.
    EXPECT_EQ(small, "unsigned char kResource[] = {\n0x5,0,};\nunsigned int kResource_size = 2;\n");
}

TEST_F(ResourceArchiveTest, SourceTextFileParsesBackToAReadableArchive)
{
    CResourceArchiveWriter writer;
    ASSERT_TRUE(writer.addFile(file("notes.txt", compressible_).c_str(), "initPreset"));
    ASSERT_TRUE(writer.addFile(file("noise.bin", incompressible_).c_str(), "defaultBank"));
    const std::string target = (dir_ / "archive.inc").string();
    // With true, the archive is written as source text. Writing empties the writer, so memberCount
    // is 0 afterwards.
    ASSERT_TRUE(writer.writeArchive(target.c_str(), true));
    EXPECT_EQ(writer.memberCount(), 0u);

    // Read the array back the way a compiler would: every value up to "};".
    const Bytes textBytes = readFile(target);
    const std::string source(textBytes.begin(), textBytes.end());
    const size_t open = source.find('{');
    const size_t close = source.find("};");
    ASSERT_NE(close, std::string::npos);
    Bytes archive;
    // Every value ends in a comma, so the position after the last comma is exactly where "};"
    // starts, and the loop stops there. stoul with base 0 reads both the 0x values and the plain
    // 0.
    size_t at = open + 1;
    while (at < close)
    {
        const size_t comma = source.find(',', at);
        archive.push_back(uint8_t(std::stoul(source.substr(at, comma - at), nullptr, 0)));
        at = comma + 1;
        while (at < close && source[at] == '\n')
            ++at;
    }
    // The size line must equal the number of values parsed back.
    EXPECT_NE(source.find("unsigned int kResource_size = " + std::to_string(archive.size()) + ";\n"),
              std::string::npos);

    CResourceArchive reader;
    reader.open(archive.data(), int32_t(archive.size()));
    EXPECT_EQ(found(reader, "initPreset"), compressible_);
    EXPECT_EQ(found(reader, "defaultBank"), incompressible_);

    // The emptied writer can take new files. With false, the archive bytes are written as they are
    // and can be opened directly.
    ASSERT_TRUE(writer.addFile(file("x", text("xyz")).c_str(), "x"));
    const std::string binary = (dir_ / "archive.bin").string();
    ASSERT_TRUE(writer.writeArchive(binary.c_str(), false));
    const Bytes written = readFile(binary);
    CResourceArchive binaryReader;
    binaryReader.open(written.data(), int32_t(written.size()));
    EXPECT_EQ(found(binaryReader, "x"), text("xyz"));
    EXPECT_FALSE(writer.writeArchive((dir_ / "no" / "such" / "dir").c_str(), false));
}

TEST_F(ResourceArchiveTest, ModuleFontArchiveHoldsTheTwoFaces)
{
    // Each face must equal, byte for byte, the font file at the listed path, so this test needs
    // those files on the machine running it.
    const EmbeddedArchive fonts = moduleFontArchive();
    loadResourceBundle(fonts.data, fonts.size);
    const struct
    {
        const char* member;
        const char* file;
    } faces[] = {{"arial.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
                 {"arialbd.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"}};
    for (const auto& face : faces)
    {
        SCOPED_TRACE(face.member);
        uint32_t size = 0;
        const char* data = findResource(face.member, &size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Bytes(data, data + size), readFile(face.file));
        releaseResource(data);
    }
    freeResourceBundles();

    // The main module archive must open with a readable directory.
    const EmbeddedArchive main = moduleResourceArchive();
    CResourceArchive reader;
    reader.open(main.data, main.size);
    EXPECT_EQ(reader.status(), ResourceArchiveStatus::ok);
}

TEST_F(ResourceArchiveTest, ModuleResourceCopiesLeaveNothingLoaded)
{
    // copyModuleResource returns a member's bytes by value, and empty bytes for an unknown or null
    // name.
    const Bytes init = copyModuleResource("initPreset");
    ASSERT_GT(init.size(), 60u);
    EXPECT_EQ(Bytes(init.begin(), init.begin() + 4), text("CcnK"));
    EXPECT_GT(copyModuleResource("defaultBank").size(), 160u);
    EXPECT_TRUE(copyModuleResource("no such member").empty());
    EXPECT_TRUE(copyModuleResource(nullptr).empty());
    uint32_t size = 1;
    // The copies leave no bundle loaded, as this failing lookup shows.
    EXPECT_EQ(findResource("initPreset", &size), nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(ResourceArchiveTest, DamagedArchivesAnswerNullWithAReason)
{
    const Bytes good = threeMemberArchive();
    const uint32_t storedDirectory = readLE32(&good[20 + 12]);
    // Members start after both 20-byte headers and the stored directory. In the damage cases,
    // offset 12 is the directory offset, and 24, 28, 32 and 36 are the block's members offset, raw
    // directory size, stored directory size and entry count.
    const size_t membersAt = 40 + storedDirectory;

    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> damage;
        ResourceArchiveStatus openStatus;
        ResourceArchiveStatus findStatus; // of "noise.bin", when the directory opened
    };
    // A raw directory size that is merely too large still opens, and noise.bin is still found.
    // Members cut short after the directory open fine but fail on lookup. Zeroing the first
    // member's stream leaves the raw noise.bin readable.
    const Case cases[] = {
        {"wrong magic", [](Bytes& b) { b[3] = 'X'; }, ResourceArchiveStatus::notAnArchive, {}},
        {"only a header", [](Bytes& b) { b.resize(19); }, ResourceArchiveStatus::notAnArchive, {}},
        {"directory past the end",
         [](Bytes& b) { writeLE32(&b[12], uint32_t(b.size())); },
         ResourceArchiveStatus::directoryOutOfBounds,
         {}},
        {"negative directory offset",
         [](Bytes& b) { writeLE32(&b[12], uint32_t(-20)); },
         ResourceArchiveStatus::directoryOutOfBounds,
         {}},
        {"directory stream longer than the data",
         [](Bytes& b) { writeLE32(&b[32], 1u << 30); },
         ResourceArchiveStatus::directoryOutOfBounds,
         {}},
        {"directory stream garbage",
         [](Bytes& b) { std::fill(b.begin() + 40, b.begin() + 50, 0xEE); },
         ResourceArchiveStatus::directoryCorrupt,
         {}},
        {"more entries counted than stored",
         [](Bytes& b) { writeLE32(&b[36], 4); },
         ResourceArchiveStatus::directoryCorrupt,
         {}},
        {"negative count",
         [](Bytes& b) { writeLE32(&b[36], uint32_t(-1)); },
         ResourceArchiveStatus::directoryCorrupt,
         {}},
        {"huge claimed directory size", [](Bytes& b) { writeLE32(&b[28], 0x7FFFFFFF); },
         ResourceArchiveStatus::ok, ResourceArchiveStatus::ok},
        {"members beyond the end",
         [](Bytes& b) { writeLE32(&b[24], 0x7FFFFFF0); },
         ResourceArchiveStatus::directoryOutOfBounds,
         {}},
        {"members cut off", [membersAt](Bytes& b) { b.resize(membersAt + 100); }, ResourceArchiveStatus::ok,
         ResourceArchiveStatus::memberOutOfBounds},
        {"compressed member garbage",
         [membersAt](Bytes& b) { std::fill(&b[membersAt], &b[membersAt + 8], 0); }, ResourceArchiveStatus::ok,
         ResourceArchiveStatus::ok},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        c.damage(damaged);
        CResourceArchive reader;
        reader.open(damaged.data(), int32_t(damaged.size()));
        // describe turns the status into text for the failure message.
        EXPECT_EQ(reader.status(), c.openStatus) << describe(reader.status());
        uint32_t size = 5;
        const char* data = reader.find("noise.bin", &size);
        if (c.openStatus != ResourceArchiveStatus::ok)
        {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 5u); // no directory: size untouched
            continue;
        }
        // Once the directory is open, find sets the status for its own lookup. A non-null pointer
        // must go with ok, and only with ok.
        EXPECT_EQ(reader.status(), c.findStatus) << describe(reader.status());
        EXPECT_EQ(data != nullptr, c.findStatus == ResourceArchiveStatus::ok);
    }

    // The compressed first member no longer decompresses once its stream is zeroed.
    Bytes damaged = good;
    // Zeroing the first eight bytes of initPreset's stream makes its inflation fail, so the lookup
    // reports memberCorrupt.
    std::fill(&damaged[membersAt], &damaged[membersAt + 8], 0);
    CResourceArchive reader;
    reader.open(damaged.data(), int32_t(damaged.size()));
    EXPECT_EQ(found(reader, "initPreset"), Bytes{});
    EXPECT_EQ(reader.status(), ResourceArchiveStatus::memberCorrupt);

    // Every prefix of a good archive opens or fails cleanly.
    for (size_t cut = 0; cut < good.size(); cut += 7)
    {
        // Every seventh prefix length is opened and searched. A prefix either misses or returns a
        // size no larger than the largest member, 3018.
        CResourceArchive prefix;
        prefix.open(good.data(), int32_t(cut));
        uint32_t size = 0;
        for (const char* name : {"initPreset", "noise.bin", "empty"})
        {
            if (prefix.find(name, &size))
            {
                EXPECT_LE(size, 3018u);
            }
        }
    }
}
