/*
 * Tests CoreFastFile reading zip archives from memory, from files, from module resources and from
 * scrambled files, built either with ZipBuilder or with minizip's writer. attachZipMemory and
 * openZip return the head of a list of CoreZipEntry records linked by next and previous.
 * readMember and readMemberByName turn those records into malloc'd buffers that the caller frees.
 * The tests show that attachZipMemory gives up on bytes before the archive or on data descriptors,
 * while openZip and listWithMinizip still list such archives from the central directory, leaving
 * out folders and empty members. A failure leaves null, an error code in getError and a getSize of
 * -1.
 */
#include "CORE/CoreFastFile.h"

#include "TempFolder.h"
#include "ZipBuilder.h"
#include "platform/os/ModuleResources.h"
#include "platform/trex/TRex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <zip.h>

namespace
{

// Reads one member as text, or returns "<null>" when readMember gives no buffer; the buffer
// belongs to the caller and is released with std::free once copied.
std::string memberText(CoreFastFile& file, const CoreZipEntry* entry)
{
    std::uint64_t size = 99;
    void* data = file.readMember(entry, &size);
    if (!data)
        return "<null>";
    // The string takes exactly size bytes, so embedded zeros survive and no terminator is needed.
    std::string text(static_cast<const char*>(data), size);
    std::free(data);
    return text;
}

// Follows next from the given entry; a null entry gives an empty list.
std::vector<std::string> entryNames(const CoreZipEntry* entry)
{
    std::vector<std::string> names;
    for (; entry; entry = entry->next)
        names.emplace_back(entry->name);
    return names;
}

std::string writeArchive(const TempFolder& folder, const std::string& name, const std::string& bytes)
{
    const std::string path = folder / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// 5004 bytes that deflate far below their size, ending in "tail" so that a read which loses the
// end shows up.
const std::string kLongText = std::string(5000, 'L') + "tail";

// Five members: "hello" stored, a folder, kLongText deflated, and an empty member both stored and
// deflated; the third add argument is the zip method, 0 for stored and 8 for deflate.
ZipBuilder sampleArchive()
{
    ZipBuilder zip;
    zip.add("readme.txt", "hello", 0)
        .add("Data/", "", 0)
        .add("Data/Info.txt", kLongText, 8)
        .add("Data/empty.bin", "", 0)
        .add("Data/deflated-empty.bin", "", 8);
    return zip;
}

TEST(CoreFastFileZip, ScannerListsEveryMemberInRecordOrder)
{
    // The same archive with and without an archive comment, which in a zip follows the end record.
    for (const std::string& comment : {std::string(), std::string("an archive comment")})
    {
        const std::string bytes = sampleArchive().comment(comment).build();
        CoreFastFile file;
        const CoreZipEntry* first = file.attachZipMemory(bytes.data(), bytes.size());
        ASSERT_NE(first, nullptr) << "comment: " << comment;
        EXPECT_EQ(entryNames(first), (std::vector<std::string>{"readme.txt", "Data/", "Data/Info.txt",
                                                               "Data/empty.bin", "Data/deflated-empty.bin"}));
        EXPECT_EQ(first->previous, nullptr);
        EXPECT_EQ(first->next->previous, first);
        // stored is 1 for the method-0 member and 0 for the deflated one checked below.
        EXPECT_EQ(first->stored, 1);
        EXPECT_EQ(memberText(file, first), "hello");
        EXPECT_EQ(memberText(file, first->next->next), kLongText);
        EXPECT_EQ(first->next->next->stored, 0);
        EXPECT_LT(first->next->next->packedSize, kLongText.size());
        // Unpacked sizes add up to 5 + 5004 = 5009; the folder and both empty members add nothing.
        EXPECT_EQ(file.getTotalUnpackedSize(), 5 + kLongText.size());
    }
}

TEST(CoreFastFileZip, EmptyMembersReadAsBuffersOfSizeZero)
{
    const std::string bytes = sampleArchive().build();
    CoreFastFile file;
    ASSERT_TRUE(file.attachZipMemory(bytes.data(), bytes.size()));
    for (const char* name : {"Data/empty.bin", "Data/deflated-empty.bin"})
    {
        // Starting at 99 checks that an empty read overwrites the size with 0.
        std::uint64_t size = 99;
        // The name goes in as an argument to "%s", so it is never read as a format.
        void* data = file.readMemberByName("%s", &size, name);
        EXPECT_NE(data, nullptr) << name;
        EXPECT_EQ(size, 0u) << name;
        std::free(data);
    }
}

TEST(CoreFastFileZip, ArchiveFileIsListedAndRead)
{
    TempFolder folder;
    const std::string path = writeArchive(folder, "sample.zip", sampleArchive().build());
    CoreFastFile file;
    // openZip formats its path like printf; here the folder path and file name are joined with
    // '/'.
    const CoreZipEntry* first = file.openZip("%s/%s", folder.path().c_str(), "sample.zip");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(entryNames(first).size(), 5u);
    EXPECT_EQ(memberText(file, first->next->next), kLongText);
    EXPECT_EQ(memberText(file, first), "hello");
    EXPECT_EQ(file.getError(), kCoreFastFileNoError);
}

TEST(CoreFastFileZip, BytesBeforeTheArchiveNeedTheFallback)
{
    const std::string bytes = sampleArchive().prefix("#!/bin/sh\nexit 0\n").build();

    CoreFastFile memory;
    // A shell-script prefix before the first local record makes the memory scan find no archive.
    EXPECT_EQ(memory.attachZipMemory(bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(memory.getError(), kCoreFastFileNoArchive);
    EXPECT_EQ(memory.getSize(), -1) << "a failed scan empties the object";

    TempFolder folder;
    const std::string path = writeArchive(folder, "sfx.zip", bytes);
    CoreFastFile file;
    // From a file, openZip still succeeds, reaching the members through the central directory
    // listing.
    const CoreZipEntry* first = file.openZip("%s", path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(file.getError(), kCoreFastFileNoError);
    // The central directory listing leaves out folders and empty members.
    EXPECT_EQ(entryNames(first), (std::vector<std::string>{"readme.txt", "Data/Info.txt"}));
    EXPECT_EQ(memberText(file, first), "hello");
    EXPECT_EQ(memberText(file, first->next), kLongText);
}

TEST(CoreFastFileZip, DataDescriptorsNeedTheFallback)
{
    ZipBuilder zip;
    // The true after method 8, version 20 and flags 0 gives streamed.txt a data descriptor, so its
    // sizes follow its data, and the memory scan returns null.
    zip.add(ZipMember{"streamed.txt", kLongText, 8, 20, 0, true}).add("after.txt", "after", 0);
    const std::string bytes = zip.build();

    CoreFastFile memory;
    EXPECT_EQ(memory.attachZipMemory(bytes.data(), bytes.size()), nullptr);

    TempFolder folder;
    CoreFastFile file;
    const CoreZipEntry* first = file.openZip("%s", writeArchive(folder, "dd.zip", bytes).c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(entryNames(first), (std::vector<std::string>{"streamed.txt", "after.txt"}));
    EXPECT_EQ(memberText(file, first), kLongText);
    EXPECT_EQ(memberText(file, first->next), "after");
}

TEST(CoreFastFileZip, UnsupportedMembersAreLeftOut)
{
    ZipBuilder zip;
    // Only plain.txt and deflated.txt pass the memory scan: encrypted.txt sets flag bit 0,
    // zip64.txt is marked version 4.5 and lzma.txt uses method 14.
    zip.add("plain.txt", "plain", 0)
        .add(ZipMember{"encrypted.txt", "secret", 0, 20, 1})
        .add(ZipMember{"zip64.txt", "big", 0, 45})
        .add(ZipMember{"lzma.txt", "other", 14})
        .add("deflated.txt", "deflated", 8);
    const std::string bytes = zip.build();
    CoreFastFile memory;
    EXPECT_EQ(entryNames(memory.attachZipMemory(bytes.data(), bytes.size())),
              (std::vector<std::string>{"plain.txt", "deflated.txt"}));
    // firstEntry gives the same head the attach returned, so next is deflated.txt here.
    EXPECT_EQ(memberText(memory, memory.firstEntry()->next), "deflated");

    // The central directory listing leaves out what cannot be read; it does not look at the
    // version, so the stored member marked 4.5 comes out and reads.
    CoreFastFile file;
    file.attachMemory(bytes.data(), bytes.size());
    // listWithMinizip returns 1 and builds the entry list that firstEntry then reads.
    EXPECT_EQ(file.listWithMinizip(), 1);
    const CoreZipEntry* first = file.firstEntry();
    EXPECT_EQ(entryNames(first), (std::vector<std::string>{"plain.txt", "zip64.txt", "deflated.txt"}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(memberText(file, first->next), "big");
    EXPECT_EQ(memberText(file, first->next->next), "deflated");
}

TEST(CoreFastFileZip, NotAnArchive)
{
    TempFolder folder;
    CoreFastFile file;
    // An empty buffer, a bare "PK" and 1000 bytes of junk, each tried in memory and as a file, all
    // on one object that is reused across failures.
    for (const std::string& bytes : {std::string(), std::string("PK"), std::string(1000, 'x')})
    {
        EXPECT_EQ(file.attachZipMemory(bytes.data(), bytes.size()), nullptr);
        EXPECT_EQ(file.getError(), kCoreFastFileNoArchive);
        EXPECT_EQ(file.openZip("%s", writeArchive(folder, "junk.zip", bytes).c_str()), nullptr);
        EXPECT_EQ(file.getError(), kCoreFastFileNoArchive);
    }
    // A path that does not exist fails at opening, which getError tells apart from a file that is
    // not an archive.
    EXPECT_EQ(file.openZip("%s/missing.zip", folder.path().c_str()), nullptr);
    EXPECT_EQ(file.getError(), kCoreFastFileOpenFailed);
    // After the failures the object answers with false, 0 and null rather than stale data.
    EXPECT_FALSE(file.hasMember("x"));
    EXPECT_EQ(file.getTotalUnpackedSize(), 0u);
    EXPECT_EQ(file.readMember(nullptr, nullptr), nullptr);
}

// Every cut of a valid archive, from a file and from memory: a clear answer, never a crash,
// and whatever is listed either reads back correctly or reads as null.
TEST(CoreFastFileZip, TruncatedArchivesNeverCrash)
{
    const std::string bytes = sampleArchive().comment("c").build();
    TempFolder folder;
    // Every length from 0 to one byte short of the whole, so each header, name, data run and the
    // end record gets cut somewhere.
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        const std::string cut = bytes.substr(0, length);
        CoreFastFile memory;
        CoreFastFile file;
        memory.attachZipMemory(cut.data(), cut.size());
        // writeArchive overwrites cut.zip each round, and openZip reads it fresh.
        file.openZip("%s", writeArchive(folder, "cut.zip", cut).c_str());
        for (CoreFastFile* f : {&memory, &file})
        {
            for (const CoreZipEntry* e = f->firstEntry(); e; e = e->next)
            {
                const std::string text = memberText(*f, e);
                const std::string name = e->name;
                // A member that is listed but whose bytes were cut may read as null; only a
                // non-null read must be exact.
                if (text == "<null>")
                    continue;
                // Folders and empty members read as empty text and need no check here.
                if (name == "readme.txt")
                {
                    EXPECT_EQ(text, "hello") << length;
                }
                else if (name == "Data/Info.txt")
                {
                    EXPECT_EQ(text, kLongText) << length;
                }
            }
        }
    }
}

TEST(CoreFastFileZip, LyingAndCorruptMembersReadAsNull)
{
    ZipBuilder zip;
    // The last ZipMember field gives each of the first three members a size the test treats as a
    // lie: 0x7FFFFFFF for four bytes, 10 for three stored bytes, and 100 for kLongText's 5004.
    zip.add(ZipMember{"huge.txt", "tiny", 8, 20, 0, false, 0x7FFFFFFF})
        .add(ZipMember{"short-stored.txt", "abc", 0, 20, 0, false, 10})
        .add(ZipMember{"too-small.txt", kLongText, 8, 20, 0, false, 100})
        .add("good.txt", "good", 8);
    std::string bytes = zip.build();
    CoreFastFile file;
    ASSERT_NE(file.attachZipMemory(bytes.data(), bytes.size()), nullptr);
    for (const char* name : {"huge.txt", "short-stored.txt", "too-small.txt"})
    {
        // Starting at 7 checks that a failed read sets the size to 0.
        std::uint64_t size = 7;
        EXPECT_EQ(file.readMemberByName("%s", &size, name), nullptr) << name;
        EXPECT_EQ(size, 0u) << name;
    }

    // Damage the deflated stream of good.txt.
    CoreZipEntry* good = file.firstEntry()->next->next->next;
    ASSERT_STREQ(good->name, "good.txt");
    const std::string expected = memberText(file, good);
    EXPECT_EQ(expected, "good");
    // dataOffset indexes the member's data within the archive bytes. An 0xFF first deflate byte
    // sets the block type bits to 3, a type deflate reserves, so inflation fails.
    bytes[good->dataOffset] = static_cast<char>(0xFF);
    // The damaged bytes are attached again before the read.
    ASSERT_NE(file.attachZipMemory(bytes.data(), bytes.size()), nullptr);
    // With a null size pointer the name serves as the whole format string, which here has no '%'.
    EXPECT_EQ(file.readMemberByName("good.txt", nullptr), nullptr);
}

TEST(CoreFastFileZip, NamesAreFoundExactlyWithoutCaseOrByPattern)
{
    ZipBuilder zip;
    zip.add("readme.md", "md", 0).add("Data/Info.txt", "info", 8).add("notes.txt", "notes", 0);
    const std::string bytes = zip.build();
    CoreFastFile file;
    ASSERT_NE(file.attachZipMemory(bytes.data(), bytes.size()), nullptr);

    struct Case
    {
        const char* name;
        const char* expected;
    };
    // A plain name matches the whole member name ignoring case. A leading '#' makes the rest a
    // TRex pattern that must cover the whole name. Of the two .txt members, Data/Info.txt, which
    // comes earlier in the records, is the one read.
    for (const Case& c : {Case{"data/info.txt", "info"}, Case{"DATA/INFO.TXT", "info"},
                          Case{"#.*\\.txt", "info"}, Case{"#notes\\..*", "notes"},
                          Case{"#Info\\.txt", nullptr}, Case{"Info.txt", nullptr}, Case{"readme", nullptr}})
    {
        std::uint64_t size = 0;
        void* data = file.readMemberByName("%s", &size, c.name);
        if (!c.expected)
        {
            EXPECT_EQ(data, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(std::string(static_cast<char*>(data), size), c.expected) << c.name;
        std::free(data);
    }
    // A pattern TRex cannot parse throws rather than returning null.
    EXPECT_THROW(file.readMemberByName("#(unclosed", nullptr), TRexParseException);
}

TEST(CoreFastFileZip, MembershipAndNameListing)
{
    ZipBuilder zip;
    zip.add("a.txt", "a", 0)
        .add("presets/", "", 0)
        .add("presets/one.gqo", "1", 8)
        .add("presets/two.gqo", "22", 0);
    const std::string bytes = zip.build();
    CoreFastFile file;
    ASSERT_NE(file.attachZipMemory(bytes.data(), bytes.size()), nullptr);

    // hasMember drops one leading '/' but, unlike readMemberByName, matches case exactly.
    EXPECT_TRUE(file.hasMember("/a.txt"));
    EXPECT_TRUE(file.hasMember("a.txt"));
    EXPECT_FALSE(file.hasMember("A.txt"));
    EXPECT_FALSE(file.hasMember("//a.txt"));

    // listMemberNames appends to the vector, so "kept" stays first.
    std::vector<std::string> names{"kept"};
    // The prefix loses its leading '/' too; the folder entry "presets/" is left out here and in
    // the full listing below.
    file.listMemberNames(names, "/presets/");
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "presets/one.gqo", "presets/two.gqo"}));
    names.clear();
    file.listMemberNames(names, nullptr);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "presets/one.gqo", "presets/two.gqo"}));
}

TEST(CoreFastFileZip, LongNamesAreCutToTheField)
{
    // 3000 characters, far past the name field.
    const std::string longName(3000, 'n');
    ZipBuilder zip;
    zip.add(longName, "long", 0).add("next.txt", "next", 0);
    const std::string bytes = zip.build();
    CoreFastFile file;
    const CoreZipEntry* first = file.attachZipMemory(bytes.data(), bytes.size());
    ASSERT_NE(first, nullptr);
    // The name is cut to kNameCapacity - 1 characters, which leaves room for the terminating zero.
    EXPECT_EQ(std::string(first->name), longName.substr(0, CoreZipEntry::kNameCapacity - 1));
    // Both members still read back, so cutting the name does not shift where the data or the next
    // record is found.
    EXPECT_EQ(memberText(file, first), "long");
    EXPECT_EQ(memberText(file, first->next), "next");

    // The same through the central directory listing.
    file.attachMemory(bytes.data(), bytes.size());
    // attachMemory takes the bytes without the scan; listWithMinizip then builds the list.
    file.listWithMinizip();
    ASSERT_NE(file.firstEntry(), nullptr);
    EXPECT_EQ(std::string(file.firstEntry()->name), longName.substr(0, CoreZipEntry::kNameCapacity - 1));
    EXPECT_EQ(memberText(file, file.firstEntry()), "long");
}

TEST(CoreFastFileZip, ScrambledArchiveIsReadWithItsSeed)
{
    const std::string bytes = sampleArchive().build();
    TempFolder folder;
    const std::string path = folder / "scrambled.zip";
    CoreFastFile writer;
    // writeFile passes the bytes through the scramble stage keyed by this seed and returns the
    // number of bytes written.
    writer.setScrambleSeed(0xC0FFEE);
    ASSERT_EQ(writer.writeFile("%s", bytes.data(), bytes.size(), false, path.c_str()), bytes.size());

    CoreFastFile plain;
    // Without the seed the file's bytes are not a zip, so no archive is found.
    EXPECT_EQ(plain.openZip("%s", path.c_str()), nullptr);

    CoreFastFile reader;
    reader.setScrambleSeed(0xC0FFEE);
    // The same seed undoes the scramble on reading.
    const CoreZipEntry* first = reader.openZip("%s", path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(memberText(reader, first->next->next), kLongText);
    // The central directory listing reads through the same stage.
    reader.listWithMinizip();
    ASSERT_NE(reader.firstEntry(), nullptr);
    EXPECT_EQ(memberText(reader, reader.firstEntry()->next), kLongText);
}

TEST(CoreFastFileZip, ResourceArchive)
{
    const std::string bytes = sampleArchive().build();
    // Registers the archive bytes under a name that openZipResource later builds from its format
    // and arguments.
    Os::registerModuleResource("ZipTestArchive", bytes.data(), bytes.size());
    CoreFastFile file;
    const CoreZipEntry* first = file.openZipResource(nullptr, "ZipTest%s", "Archive");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(memberText(file, first), "hello");
    Os::unregisterModuleResource("ZipTestArchive");
    // Once the resource is unregistered, the lookup fails and the object is left empty with size
    // -1.
    EXPECT_EQ(file.openZipResource(nullptr, "ZipTestArchive"), nullptr);
    EXPECT_EQ(file.getSize(), -1);
}

// An archive made by minizip's own writer.
TEST(CoreFastFileZip, ArchiveFromMinizipsWriter)
{
    TempFolder folder;
    const std::string path = folder / "minizip.zip";
    // APPEND_STATUS_CREATE makes a new archive file at the path.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    struct Member
    {
        const char* name;
        std::string data;
        int method;
    };
    const Member members[] = {{"stored.txt", "stored bytes", 0},
                              {"deep/deflated.txt", kLongText, Z_DEFLATED}};
    for (const Member& m : members)
    {
        zip_fileinfo info{};
        // Each member gets default file info, no extra fields or comment, its own method and the
        // highest compression level.
        ASSERT_EQ(zipOpenNewFileInZip64(zip, m.name, &info, nullptr, 0, nullptr, 0, nullptr, m.method,
                                        Z_BEST_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, m.data.data(), static_cast<unsigned>(m.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // The archive comment is written at close, so the reader has to cope with it as well.
    ASSERT_EQ(zipClose(zip, "made by minizip"), ZIP_OK);

    CoreFastFile file;
    const CoreZipEntry* first = file.openZip("%s", path.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(entryNames(first), (std::vector<std::string>{"stored.txt", "deep/deflated.txt"}));
    EXPECT_EQ(memberText(file, first), "stored bytes");
    EXPECT_EQ(memberText(file, first->next), kLongText);
}

} // namespace
