/*
 * Tracks two bits for each 32-byte block of every row: one for blocks that may hold coverage and
 * one for fully covered blocks, stored as words_ 64-bit words per row. reset sizes both bit sets
 * as empty, look rereads blocks from the plane's bytes, and moveLeft shifts the bits as the plane
 * scrolls. stretches turns the bits into runs of covered bytes, split by fullness, for painting.
 */
#include "gui/controls/CoverageBlocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Vesk
{
namespace
{
// Whether the 32 bytes are all 255.
bool allFull(const uint8_t* bytes)
{
    uint64_t words[4];
    // The AND of the four words is all ones only when every byte is 255. memcpy reads the words
    // without any alignment demands.
    std::memcpy(words, bytes, sizeof(words));
    return (words[0] & words[1] & words[2] & words[3]) == ~uint64_t(0);
}
} // namespace

void CoverageBlocks::reset(int rows, int rowBytes)
{
    rows_ = std::max(rows, 0);
    rowBytes_ = std::max(rowBytes, 0);
    // Example: 5000 bytes per row make 157 blocks, held in (5000 + 2047) / 2048 = 3 words.
    words_ = (rowBytes_ + kBlock * 64 - 1) / (kBlock * 64);
    bits_.assign(size_t(rows_) * size_t(words_), 0);
    full_.assign(size_t(rows_) * size_t(words_), 0);
}

void CoverageBlocks::look(const uint8_t* bytes, int stride, int from, int to, int firstRow, int endRow)
{
    from = std::max(from, 0);
    to = std::min(to, rowBytes_);
    if (from >= to || !bytes)
        return;
    // Example: bytes 40 to 99 touch blocks 1 to 3.
    const int firstBlock = from / kBlock, lastBlock = (to - 1) / kBlock;
    for (int row = std::max(firstRow, 0); row < std::min(endRow, rows_); ++row)
    {
        const uint8_t* rowBytes = bytes + std::ptrdiff_t(row) * stride;
        uint64_t* words = bits_.data() + size_t(row) * size_t(words_);
        uint64_t* fullWords = full_.data() + size_t(row) * size_t(words_);
        for (int block = firstBlock; block <= lastBlock; ++block)
        {
            const int start = block * kBlock, end = std::min(start + kBlock, rowBytes_);
            const bool covered = AggCanvas::CoveragePlane::firstCovered(rowBytes + start, end - start) < end - start;
            // A shorter last block at the end of a row never counts as full.
            const bool full = covered && end - start == kBlock && allFull(rowBytes + start);
            const uint64_t bit = uint64_t(1) << (block % 64);
            // Bits are cleared as well as set, so a block that has gone empty stops being painted.
            words[block / 64] = covered ? words[block / 64] | bit : words[block / 64] & ~bit;
            fullWords[block / 64] = full ? fullWords[block / 64] | bit : fullWords[block / 64] & ~bit;
        }
    }
}

void CoverageBlocks::moveLeft(int bytes)
{
    if (bytes <= 0)
        return;
    const int blocks = (rowBytes_ + kBlock - 1) / kBlock;
    const int skipped = bytes / kBlock;
    const bool straddles = bytes % kBlock != 0;
    std::vector<uint64_t> moved(size_t(words_), 0), movedFull(size_t(words_), 0);
    for (int row = 0; row < rows_; ++row)
    {
        uint64_t* words = bits_.data() + size_t(row) * size_t(words_);
        uint64_t* fullWords = full_.data() + size_t(row) * size_t(words_);
        std::fill(moved.begin(), moved.end(), 0);
        std::fill(movedFull.begin(), movedFull.end(), 0);
        for (int block = 0; block < blocks; ++block)
        {
            // New block `block` holds the old bytes from block + skipped on, across into the
            // next block when the move is not a whole number of blocks.
            const int from = block + skipped, last = from + (straddles ? 1 : 0);
            // Example: a move of 40 bytes skips one block and straddles, so new block 0 comes from
            // old blocks 1 and 2. A new block whose sources run past the row's end is taken as
            // covered but not full.
            const bool covered = last >= blocks || bit(words, from) || (straddles && bit(words, last));
            const bool full = last < blocks && bit(fullWords, from) && (!straddles || bit(fullWords, last));
            if (covered)
                moved[size_t(block / 64)] |= uint64_t(1) << (block % 64);
            if (full)
                movedFull[size_t(block / 64)] |= uint64_t(1) << (block % 64);
        }
        // The new bits are built in the scratch vectors and copied over once the row is done.
        std::copy(moved.begin(), moved.end(), words);
        std::copy(movedFull.begin(), movedFull.end(), fullWords);
    }
}

void CoverageBlocks::stretches(int offset, int width, AggCanvas::CoverageStretches* out) const
{
    out->rowStarts.clear();
    out->stretches.clear();
    out->packed.clear(); // the plane's bytes are read, as they change
    out->rowStarts.reserve(size_t(rows_) + 1);
    const int end = std::min(offset + width, rowBytes_);
    for (int row = 0; row < rows_; ++row)
    {
        // Row r's stretches run from rowStarts[r] to rowStarts[r + 1], which is why one more start
        // is pushed after the last row.
        out->rowStarts.push_back(uint32_t(out->stretches.size()));
        const uint64_t* words = bits_.data() + size_t(row) * size_t(words_);
        // Runs of set bits, a word at a time; a run becomes one stretch.
        int block = std::max(offset, 0) / kBlock;
        const int endBlock = (end + kBlock - 1) / kBlock;
        while (block < endBlock)
        {
            const uint64_t set = words[block / 64] >> (block % 64);
            if (set == 0)
            {
                // A word with no set bits from here on is skipped, jumping to the next word's
                // first block.
                block = (block / 64 + 1) * 64;
                continue;
            }
            block += std::countr_zero(set);
            if (block >= endBlock)
                break;
            const int first = block;
            for (;;)
            {
                // The set bits from this one on; past the word's end they read as clear.
                const int bit = block % 64;
                // Example: with bits 5 to 9 set and block at 5, the inverse of the shifted word
                // has 5 trailing zeros, so the run ends at block 10. A run that reaches bit 63
                // carries on into the next word.
                const int run = std::countr_zero(~(words[block / 64] >> bit));
                block += run;
                if (run < 64 - bit || block >= endBlock)
                    break;
            }
            // The run of covered blocks, parted where full blocks begin and end.
            const uint64_t* fullWords = full_.data() + size_t(row) * size_t(words_);
            for (int part = first; part < block;)
            {
                const bool full = bit(fullWords, part);
                int partEnd = part + 1;
                while (partEnd < block && bit(fullWords, partEnd) == full)
                    ++partEnd;
                // Offsets are in window columns. With offset 40, width 100 and covered blocks 1 to
                // 4 of one fullness, the stretch runs from 0 to 100.
                const int from = std::max(part * kBlock, offset) - offset;
                const int to = std::min(partEnd * kBlock, end) - offset;
                if (from < to)
                    out->stretches.push_back(AggCanvas::CoverageStretches::Stretch{from, to, full});
                part = partEnd;
            }
        }
    }
    out->rowStarts.push_back(uint32_t(out->stretches.size()));
}

} // namespace Vesk
