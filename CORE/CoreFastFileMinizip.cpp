// Listing an archive through minizip's central directory, with every byte read through the
// fast file (so a scrambled archive is unscrambled on the way).

#include "CORE/CoreFastFile.h"

#include <algorithm>
#include <limits>
#include <unzip.h>

struct CoreFastFileZipIo
{
    static CoreFastFile* file(voidpf opaque) { return static_cast<CoreFastFile*>(opaque); }

    static voidpf ZCALLBACK open(voidpf opaque, const void* /*name*/, int /*mode*/) { return opaque; }

    static uLong ZCALLBACK read(voidpf opaque, voidpf /*stream*/, void* buffer, uLong size)
    {
        const std::uint64_t count = std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max());
        return static_cast<uLong>(file(opaque)->read(buffer, count));
    }

    static ZPOS64_T ZCALLBACK tell(voidpf opaque, voidpf /*stream*/) { return file(opaque)->m_position; }

    static long ZCALLBACK seek(voidpf opaque, voidpf /*stream*/, ZPOS64_T offset, int origin)
    {
        CoreFastFile* f = file(opaque);
        if (origin < 0 || origin > 2)
            return -1;
        if (f->m_fd >= 0 && !f->m_block)
            return f->move(static_cast<std::int64_t>(offset), origin) ? 0 : -1;
        if (!f->m_block)
            return -1;
        // minizip finds the size of the data by seeking to its end and asking the position, so
        // here the end itself is a valid position; reads there deliver nothing.
        std::uint64_t target = offset;
        if (origin == 1)
            target = f->m_position + offset;
        else if (origin == 2)
            target = offset <= f->m_size ? f->m_size - offset : 0;
        f->m_position = std::min(target, f->m_size);
        return 0;
    }

    static int ZCALLBACK close(voidpf /*opaque*/, voidpf /*stream*/) { return 0; }

    static int ZCALLBACK error(voidpf opaque, voidpf /*stream*/) { return file(opaque)->m_error; }
};

int CoreFastFile::listWithMinizip()
{
    freeEntries();
    if (!isOpen())
        return 1;

    zlib_filefunc64_def functions{};
    functions.zopen64_file = &CoreFastFileZipIo::open;
    functions.zread_file = &CoreFastFileZipIo::read;
    functions.ztell64_file = &CoreFastFileZipIo::tell;
    functions.zseek64_file = &CoreFastFileZipIo::seek;
    functions.zclose_file = &CoreFastFileZipIo::close;
    functions.zerror_file = &CoreFastFileZipIo::error;
    functions.opaque = this;

    unzFile archive = unzOpen2_64("", &functions);
    if (!archive)
    {
        m_error = kCoreFastFileNoArchive;
        return 1;
    }

    std::vector<std::unique_ptr<CoreZipEntry>> listing;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive))
    {
        unz_file_info64 info{};
        char name[CoreZipEntry::kNameCapacity] = {};
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            continue;
        // minizip leaves a name that fills the buffer unterminated.
        name[sizeof name - 1] = 0;
        if (info.compressed_size == 0 || info.uncompressed_size == 0)
            continue;
        // Only what readMember can deliver is listed: plain stored or deflated members that fit
        // the entry's 32-bit fields.
        const bool stored = info.compression_method == 0;
        if ((info.flag & 1) != 0 || (!stored && info.compression_method != 8) ||
            info.compressed_size > std::numeric_limits<std::uint32_t>::max() ||
            info.uncompressed_size > std::numeric_limits<std::uint32_t>::max())
            continue;
        if (unzOpenCurrentFile(archive) != UNZ_OK)
            continue;
        const ZPOS64_T dataOffset = unzGetCurrentFileZStreamPos64(archive);
        unzCloseCurrentFile(archive);
        if (dataOffset > std::numeric_limits<std::uint32_t>::max())
            continue;

        auto entry = std::make_unique<CoreZipEntry>();
        entry->packedSize = static_cast<std::uint32_t>(info.compressed_size);
        entry->unpackedSize = static_cast<std::uint32_t>(info.uncompressed_size);
        entry->stored = stored ? 1 : 0;
        entry->dataOffset = static_cast<std::uint32_t>(dataOffset);
        std::copy(name, name + sizeof name, entry->name);
        appendEntry(listing, std::move(entry));
    }
    m_entries = std::move(listing);
    unzClose(archive);
    return 1;
}
