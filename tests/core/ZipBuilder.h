/*
 * Members collected by add are written by build in order: each gets a local header, then its
 * stored or deflated bytes and, if asked, a data descriptor. Its central directory entry, which
 * points back at that header's offset, is gathered in a second buffer. That directory follows the
 * last member and is closed by the end record with the member count, directory size and offset,
 * and the comment. The prefix is joined on only after all offsets are computed, so every recorded
 * offset counts from the first local header, not from the start of the returned bytes.
 */
#pragma once
// Builds zip archives byte by byte, so that tests control every record: stored and deflated
// members, data descriptors, flags, versions, bytes before the archive and the end comment.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

struct ZipMember
{
    std::string name;
    std::string data;
    std::uint16_t method = 8; // 0 stored, 8 deflated; others are written as stored bytes
    std::uint16_t version = 20;
    std::uint16_t flags = 0;
    bool dataDescriptor = false;           // sizes and CRC after the data, zeros in the local header
    // Cast to 32 bits and written in the headers and the descriptor in place of data.size(); the
    // CRC is still computed over the real data.
    std::int64_t claimedUnpackedSize = -1; // a lie about the size, when not -1
};

inline std::string rawDeflate(const std::string& data)
{
    z_stream stream{};
    // A negative window size makes zlib write a raw deflate stream with no zlib header or trailer,
    // the form a zip member holds; level 9 is the highest compression.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives a size that holds the whole output, so a single Z_FINISH call must reach
    // Z_STREAM_END; any other result throws.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

class ZipBuilder
{
public:
    ZipBuilder& add(ZipMember member)
    {
        m_members.push_back(std::move(member));
        return *this;
    }
    ZipBuilder& add(const std::string& name, const std::string& data, std::uint16_t method = 8)
    {
        return add(ZipMember{name, data, method});
    }
    ZipBuilder& comment(const std::string& text)
    {
        m_comment = text;
        return *this;
    }
    // Bytes before the first local header (as in a self-extracting archive).
    ZipBuilder& prefix(const std::string& bytes)
    {
        m_prefix = bytes;
        return *this;
    }

    std::string build() const
    {
        std::string out;
        std::string central;
        for (const ZipMember& m : m_members)
        {
            // Only method 8 is compressed; the CRC below is over the uncompressed data, as zip
            // readers check it after inflating.
            const std::string stored = m.method == 8 ? rawDeflate(m.data) : m.data;
            const std::uint32_t crc =
                crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size()));
            const std::uint32_t unpacked = m.claimedUnpackedSize >= 0
                                               ? static_cast<std::uint32_t>(m.claimedUnpackedSize)
                                               : static_cast<std::uint32_t>(m.data.size());
            // Bit 3 (value 8) is the zip flag for a trailing data descriptor; it is ORed in so the
            // caller's own flags survive.
            const std::uint16_t flags = m.flags | (m.dataDescriptor ? 8 : 0);
            const std::uint32_t offset = static_cast<std::uint32_t>(out.size());

            u32(out, 0x04034b50);
            u16(out, m.version);
            u16(out, flags);
            u16(out, m.method);
            u32(out, 0); // time and date
            u32(out, m.dataDescriptor ? 0 : crc);
            u32(out, m.dataDescriptor ? 0 : static_cast<std::uint32_t>(stored.size()));
            u32(out, m.dataDescriptor ? 0 : unpacked);
            u16(out, static_cast<std::uint16_t>(m.name.size()));
            u16(out, 0);
            out += m.name;
            out += stored;
            if (m.dataDescriptor)
            {
                u32(out, 0x08074b50);
                u32(out, crc);
                u32(out, static_cast<std::uint32_t>(stored.size()));
                u32(out, unpacked);
            }

            u32(central, 0x02014b50);
            u16(central, 20); // made by
            u16(central, m.version);
            u16(central, flags);
            u16(central, m.method);
            u32(central, 0);
            u32(central, crc);
            u32(central, static_cast<std::uint32_t>(stored.size()));
            u32(central, unpacked);
            u16(central, static_cast<std::uint16_t>(m.name.size()));
            u16(central, 0); // extra
            u16(central, 0); // comment
            u16(central, 0); // disk
            u16(central, 0); // internal attributes
            u32(central, 0); // external attributes
            u32(central, offset);
            central += m.name;
        }
        const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
        out += central;
        u32(out, 0x06054b50);
        // Both disk numbers are 0, and the two entry counts (this disk, total) are equal because
        // everything is on one disk; counts above 65535 wrap in the 16-bit fields.
        u16(out, 0);
        u16(out, 0);
        u16(out, static_cast<std::uint16_t>(m_members.size()));
        u16(out, static_cast<std::uint16_t>(m_members.size()));
        u32(out, static_cast<std::uint32_t>(central.size()));
        u32(out, centralOffset);
        u16(out, static_cast<std::uint16_t>(m_comment.size()));
        out += m_comment;
        return m_prefix + out;
    }

private:
    // Takes a 32-bit value but writes only its low two bytes, least significant first; u32 writes
    // the low half then the high half, so 0x11223344 becomes 44 33 22 11.
    static void u16(std::string& out, std::uint32_t v)
    {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    }
    static void u32(std::string& out, std::uint32_t v)
    {
        u16(out, v & 0xFFFF);
        u16(out, v >> 16);
    }

    std::vector<ZipMember> m_members;
    std::string m_comment;
    std::string m_prefix;
};
