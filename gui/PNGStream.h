#pragma once
// Sources of PNG data for the picture decoder: a named member of the module's resource archive,
// a file on disk, or a block of the module's own resource table. Streams live on the stack of
// the loading call.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Vesk
{

class IVeskPNGStream
{
public:
    // Copies exactly count bytes into the buffer and answers true; a request the stream cannot
    // fill whole answers false (the decoder then fails cleanly instead of reading stale bytes).
    virtual bool read(void* buffer, std::size_t count) = 0;

protected:
    ~IVeskPNGStream() = default;
};

// Bytes in memory that the stream does not own. A read that does not fit copies nothing and
// leaves the position where it was.
class PNGMemoryStream : public IVeskPNGStream
{
public:
    PNGMemoryStream() = default;
    PNGMemoryStream(const void* data, std::size_t size) { reset(data, size); }
    bool read(void* buffer, std::size_t count) override;

protected:
    void reset(const void* data, std::size_t size);

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t position_ = 0;
    std::size_t size_ = 0;
};

// A block of the module's resource table (Os::findModuleResource), read in place.
class PNGResourceStream : public PNGMemoryStream
{
public:
    // False when the module holds no block of that name.
    bool open(const char* name);
};

// A member of the module's resource archive: the stream holds its own plain copy.
class PNGNewResourceStream : public PNGMemoryStream
{
public:
    // False when the archive has no such member or the member is empty.
    bool open(const char* name);

private:
    std::vector<std::uint8_t> copy_;
};

class PNGFileStream : public IVeskPNGStream
{
public:
    PNGFileStream() = default;
    ~PNGFileStream();
    PNGFileStream(const PNGFileStream&) = delete;
    PNGFileStream& operator=(const PNGFileStream&) = delete;

    bool open(const char* path);
    bool read(void* buffer, std::size_t count) override;

private:
    std::FILE* file_ = nullptr;
};

} // namespace Vesk
