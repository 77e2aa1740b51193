#pragma once
// Packs files into a "RESOURCE2" archive, written as bytes or as C++ source text. The build
// uses it to embed the module's assets; nothing in the module itself calls it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarsel
{

class CResourceArchiveWriter
{
public:
    // Adds the file as a member named name, or after its file name when name is null or empty.
    // Members are zlib-compressed when that makes them shorter, otherwise stored raw and
    // scrambled. False (nothing added) when the file cannot be read, is too large for the
    // format, or the name does not fit the directory.
    bool addFile(const char* path, const char* name = nullptr);

    // The archive of the members added so far.
    std::vector<uint8_t> build() const;

    // Writes the archive to path, as bytes or in the source-text form, then drops the members.
    // False when the target cannot be written.
    bool writeArchive(const char* path, bool asSourceText);

    // Appends the source-text form: "unsigned char kResource[] = {", the bytes, "};" and the
    // kResource_size line.
    static void writeBytesAsText(std::string& out, const uint8_t* data, size_t size);

    size_t memberCount() const { return members_.size(); }

private:
    struct Member
    {
        std::string name;
        int32_t rawSize;
        int32_t storedSize; // -1 when raw
        std::vector<uint8_t> bytes;
    };
    std::vector<Member> members_;
};

} // namespace Tarsel
