/*
 * Writes chunks through the program and bank preset formats, then checks the big-endian byte
 * layout at fixed offsets and reads the chunk back through readFile and freeData. Damaged or
 * foreign files must leave readFile's outputs untouched. Writes must replace the target as a
 * whole, follow symlinks, leave no temporary file, and fail with -1 without touching the old file.
 * The plain CFileFormat, the extensions and the module-wide singletons are checked as well.
 */
#include "framework/PresetFileFormat.h"

#include "core/TempFolder.h"
#include "framework/ByteOrder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using Tarsel::CFileFormat;
using Tarsel::CPresetFormatFXB;
using Tarsel::CPresetFormatFXP;

namespace
{

using Bytes = std::vector<uint8_t>;
// Written at offset 16 of both layouts, and compared there on reading.
constexpr int32_t kPluginId = int32_t(Tarsel::fourCharCode("OKDL"));

// Reads the file's raw bytes, so the layout can be checked independently of the format object.
Bytes readWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void writeWholeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The i·7+3 pattern, truncated to a byte, gives neighbouring bytes different values, so a chunk
// that is shifted or cut would not compare equal.
Bytes makeChunk(size_t size)
{
    Bytes chunk(size);
    for (size_t i = 0; i < size; ++i)
        chunk[i] = uint8_t(i * 7 + 3);
    return chunk;
}

// Reads through the format object; an empty result when it hands back no buffer.
struct ReadResult
{
    bool gotBuffer = false;
    Bytes chunk;
};

// The buffer from readFile belongs to the format, so it is copied and then released with that
// format's own freeData. gotBuffer tells "no buffer" apart from an empty chunk.
ReadResult readThrough(CFileFormat& format, const std::string& path)
{
    void* data = nullptr;
    int32_t size = 0;
    format.readFile(path.c_str(), &data, &size);
    ReadResult result;
    if (data != nullptr)
    {
        result.gotBuffer = true;
        result.chunk.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        format.freeData(data);
    }
    return result;
}

} // namespace

// Program layout: a 60-byte header, then the chunk, so 1000 bytes make a file of 1060. The size
// field at offset 4 counts everything after itself: 1060 − 8 = 1052. Offsets 28–55 hold a 28-byte
// name taken from the file's base name.
TEST(PresetFileFormat, ProgramFileLayout)
{
    TempFolder folder;
    CPresetFormatFXP format;
    format.setPluginId(kPluginId);
    const Bytes chunk = makeChunk(1000);
    const std::string path = folder / "My Lead.fxp";
    ASSERT_EQ(format.writeFile(path.c_str(), chunk.data(), 1000), 0);

    const Bytes file = readWholeFile(path);
    ASSERT_EQ(file.size(), 1060u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CcnK");
    EXPECT_EQ(Tarsel::readBE32(&file[4]), 1052u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "FPCh");
    EXPECT_EQ(Tarsel::readBE32(&file[12]), 1u);
    EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 20), "OKDL");
    EXPECT_EQ(Tarsel::readBE32(&file[20]), 1u);
    EXPECT_EQ(Tarsel::readBE32(&file[24]), 0u);
    Bytes name(28, 0);
    std::copy_n(std::string("My Lead").begin(), 7, name.begin());
    EXPECT_EQ(Bytes(file.begin() + 28, file.begin() + 56), name);
    EXPECT_EQ(Tarsel::readBE32(&file[56]), 1000u);
    EXPECT_EQ(Bytes(file.begin() + 60, file.end()), chunk);

    const ReadResult back = readThrough(format, path);
    EXPECT_TRUE(back.gotBuffer);
    EXPECT_EQ(back.chunk, chunk);
}

// The bank header is 160 bytes: 1160 in total and 1152 in the size field. Offsets 24–155 are 132
// zero bytes, and the chunk size sits at 156.
TEST(PresetFileFormat, BankFileLayout)
{
    TempFolder folder;
    CPresetFormatFXB format;
    format.setPluginId(kPluginId);
    const Bytes chunk = makeChunk(1000);
    const std::string path = folder / "bank.fxb";
    ASSERT_EQ(format.writeFile(path.c_str(), chunk.data(), 1000), 0);

    const Bytes file = readWholeFile(path);
    ASSERT_EQ(file.size(), 1160u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CcnK");
    EXPECT_EQ(Tarsel::readBE32(&file[4]), 1152u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "FBCh");
    EXPECT_EQ(Tarsel::readBE32(&file[12]), 1u);
    EXPECT_EQ(Tarsel::readBE32s(&file[16]), kPluginId);
    EXPECT_EQ(Tarsel::readBE32(&file[20]), 1u);
    EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 156), Bytes(132, 0));
    EXPECT_EQ(Tarsel::readBE32(&file[156]), 1000u);
    EXPECT_EQ(Bytes(file.begin() + 160, file.end()), chunk);
    EXPECT_EQ(readThrough(format, path).chunk, chunk);
}

// The name drops any extension and is cut to 27 characters, so the last byte of the 28-byte field
// (offset 55) always stays zero.
TEST(PresetFileFormat, ProgramNameIsTheBaseNameCutTo27)
{
    TempFolder folder;
    CPresetFormatFXP format;
    const Bytes chunk = makeChunk(4);
    struct Case
    {
        std::string file;
        std::string name;
    };
    const Case cases[] = {
        {"Bright Pad.gqo", "Bright Pad"},
        {"no-extension", "no-extension"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234.fxp", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1"},
    };
    for (const Case& c : cases)
    {
        const std::string path = folder / c.file;
        ASSERT_EQ(format.writeFile(path.c_str(), chunk.data(), 4), 0) << c.file;
        const Bytes file = readWholeFile(path);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[28])), c.name) << c.file;
        EXPECT_EQ(file[55], 0) << c.file;
    }
}

// The version fields, the count and the size at offset 4 are rewritten, and the name is left
// without a terminator. Reading still returns the chunk, so the reader relies only on the magic,
// the plugin id and the chunk size at 56.
TEST(PresetFileFormat, ReadingIgnoresVersionsAndCount)
{
    TempFolder folder;
    CPresetFormatFXP format;
    format.setPluginId(kPluginId);
    const Bytes chunk = makeChunk(10);
    const std::string path = folder / "p.fxp";
    ASSERT_EQ(format.writeFile(path.c_str(), chunk.data(), 10), 0);
    Bytes file = readWholeFile(path);
    Tarsel::writeBE32(&file[12], 2);
    Tarsel::writeBE32(&file[20], 9);
    Tarsel::writeBE32(&file[24], 5);
    Tarsel::writeBE32(&file[4], 12345);
    std::fill(file.begin() + 28, file.begin() + 56, 'x'); // even an unterminated name
    writeWholeFile(path, file);
    EXPECT_EQ(readThrough(format, path).chunk, chunk);
}

// Each case damages a copy of a good file. The cuts fall just inside the header (59 < 60, 100 <
// 160) or the chunk (200 < 260), and the chunk sizes are zero, negative or huge.
TEST(PresetFileFormat, ForeignOrDamagedFilesGiveNoBuffer)
{
    TempFolder folder;
    CPresetFormatFXP program;
    CPresetFormatFXB bank;
    program.setPluginId(kPluginId);
    bank.setPluginId(kPluginId);
    const Bytes chunk = makeChunk(100);
    const std::string programPath = folder / "good.fxp";
    const std::string bankPath = folder / "good.fxb";
    ASSERT_EQ(program.writeFile(programPath.c_str(), chunk.data(), 100), 0);
    ASSERT_EQ(bank.writeFile(bankPath.c_str(), chunk.data(), 100), 0);
    const Bytes goodProgram = readWholeFile(programPath);
    const Bytes goodBank = readWholeFile(bankPath);

    struct Case
    {
        const char* what;
        bool isBank;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"another plug-in's program", false,
         [](Bytes& b) { Tarsel::writeBE32(&b[16], Tarsel::fourCharCode("XXXX")); }},
        {"another plug-in's bank", true,
         [](Bytes& b) { Tarsel::writeBE32(&b[16], Tarsel::fourCharCode("XXXX")); }},
        {"wrong chunk magic", false, [](Bytes& b) { b[0] = 'X'; }},
        {"bank magic in a program", false, [](Bytes& b) { b[9] = 'B'; }},
        {"program magic in a bank", true, [](Bytes& b) { b[9] = 'P'; }},
        {"empty file", false, [](Bytes& b) { b.clear(); }},
        {"header cut short", false, [](Bytes& b) { b.resize(59); }},
        {"bank header cut short", true, [](Bytes& b) { b.resize(100); }},
        {"chunk cut short", false, [](Bytes& b) { b.pop_back(); }},
        {"bank chunk cut short", true, [](Bytes& b) { b.resize(200); }},
        {"chunk size 0", false, [](Bytes& b) { Tarsel::writeBE32(&b[56], 0); }},
        {"negative chunk size", false, [](Bytes& b) { Tarsel::writeBE32(&b[56], uint32_t(-5)); }},
        {"huge chunk size", true, [](Bytes& b) { Tarsel::writeBE32(&b[156], 0x7FFFFFFF); }},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = c.isBank ? goodBank : goodProgram;
        c.damage(bytes);
        const std::string path = folder / "damaged";
        writeWholeFile(path, bytes);
        // Sentinel outputs: any write by a rejecting reader would change them.
        void* data = &folder;
        int32_t size = -7;
        if (c.isBank)
            bank.readFile(path.c_str(), &data, &size);
        else
            program.readFile(path.c_str(), &data, &size);
        EXPECT_EQ(data, &folder) << c.what << ": outputs stay untouched";
        EXPECT_EQ(size, -7) << c.what;
    }

    // Right file, wrong reader; and files that are not there.
    EXPECT_FALSE(readThrough(bank, programPath).gotBuffer);
    EXPECT_FALSE(readThrough(program, bankPath).gotBuffer);
    EXPECT_FALSE(readThrough(program, folder / "missing.fxp").gotBuffer);
    EXPECT_FALSE(readThrough(program, folder.path()).gotBuffer);
    // A longer file than the chunk needs is fine: the chunk is what the header says.
    Bytes longer = goodProgram;
    longer.push_back(0xEE);
    writeWholeFile(programPath, longer);
    EXPECT_EQ(readThrough(program, programPath).chunk, chunk);
}

// Writing 3 bytes over a 5000-byte file leaves exactly 63 bytes, so the old content is replaced
// rather than overwritten in place. The single directory entry shows that no temporary file was
// left behind.
TEST(PresetFileFormat, WritingReplacesAndFailsCleanly)
{
    TempFolder folder;
    CPresetFormatFXP format;
    const std::string path = folder.writeFile("old.fxp", std::string(5000, 'o'));
    const Bytes chunk = makeChunk(3);
    ASSERT_EQ(format.writeFile(path.c_str(), chunk.data(), 3), 0);
    EXPECT_EQ(readWholeFile(path).size(), 63u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "no temporary left";

    // Writing through a link replaces the file it points at and keeps the link.
    const std::string link = folder / "link.fxp";
    // After writing through the link, the link is still a symlink and its target now holds 2 + 60
    // = 62 bytes.
    std::filesystem::create_symlink(path, link);
    ASSERT_EQ(format.writeFile(link.c_str(), chunk.data(), 2), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readWholeFile(path).size(), 62u);

    // A missing folder, null data and a negative size each return -1, and the file from the link
    // write keeps its 62 bytes.
    EXPECT_EQ(format.writeFile((folder / "no/such/folder/p.fxp").c_str(), chunk.data(), 3), -1);
    EXPECT_EQ(format.writeFile(path.c_str(), nullptr, 3), -1);
    EXPECT_EQ(format.writeFile(path.c_str(), chunk.data(), -1), -1);
    EXPECT_EQ(readWholeFile(path).size(), 62u) << "a refused write leaves the old file";
}

// The plain format writes the bytes as they are, with no header, and reads them back the same way.
// freeData accepts null.
TEST(PresetFileFormat, PlainFormatAndExtensions)
{
    TempFolder folder;
    CFileFormat plain;
    const Bytes bytes = makeChunk(77);
    const std::string path = folder / "whole.bin";
    ASSERT_EQ(plain.writeFile(path.c_str(), bytes.data(), 77), 0);
    EXPECT_EQ(readWholeFile(path), bytes);
    EXPECT_EQ(readThrough(plain, path).chunk, bytes);
    plain.freeData(nullptr);

    EXPECT_STREQ(plain.getExtension(), ".none");
    EXPECT_STREQ(CPresetFormatFXP().getExtension(), ".fxp");
    EXPECT_STREQ(CPresetFormatFXB().getExtension(), ".fxb");
    EXPECT_STREQ(Tarsel::CFileFormatCppHeader().getExtension(), ".h");
}

// Each getter returns the same object on every call.
TEST(PresetFileFormat, ModuleObjectsAreSingletons)
{
    EXPECT_EQ(&Tarsel::getPresetFormatFXP(), &Tarsel::getPresetFormatFXP());
    EXPECT_EQ(&Tarsel::getPresetFormatFXB(), &Tarsel::getPresetFormatFXB());
    EXPECT_STREQ(Tarsel::getPresetFormatFXB().getExtension(), ".fxb");
}
