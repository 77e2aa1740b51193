#include "gui/controls/CoverageBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

using Vesk::CoverageBlocks;
using Stretch = AggCanvas::CoverageStretches::Stretch;

namespace
{
constexpr int kBlock = 32;

using Found = std::tuple<int, int, bool>; // first, end, full

// The stretches worked out the plain way: runs of 32-byte blocks of the rows that hold any
// coverage, parted where whole blocks of 255 begin and end, cut to the window.
std::vector<std::vector<Found>> expectedStretches(const std::vector<uint8_t>& bytes, int rows, int rowBytes,
                                                  int offset, int width)
{
    std::vector<std::vector<Found>> all(static_cast<size_t>(rows));
    const int end = std::min(offset + width, rowBytes);
    for (int row = 0; row < rows; ++row)
    {
        auto count = [&](int block, auto test)
        {
            int n = 0;
            for (int i = block * kBlock; i < std::min((block + 1) * kBlock, rowBytes); ++i)
                n += test(bytes[size_t(row * rowBytes + i)]) ? 1 : 0;
            return n;
        };
        auto covered = [&](int block) { return count(block, [](uint8_t b) { return b != 0; }) > 0; };
        auto full = [&](int block) { return count(block, [](uint8_t b) { return b == 255; }) == kBlock; };
        for (int block = offset / kBlock; block * kBlock < end;)
        {
            if (!covered(block))
            {
                ++block;
                continue;
            }
            const int first = block;
            const bool isFull = full(block);
            while (block * kBlock < end && covered(block) && full(block) == isFull)
                ++block;
            all[size_t(row)].emplace_back(std::max(first * kBlock, offset) - offset,
                                          std::min(block * kBlock, end) - offset, isFull);
        }
    }
    return all;
}

void expectStretches(const CoverageBlocks& blocks, const std::vector<uint8_t>& bytes, int rows, int rowBytes,
                     int offset, int width, const std::string& what)
{
    AggCanvas::CoverageStretches found;
    blocks.stretches(offset, width, &found);
    ASSERT_EQ(found.rowStarts.size(), size_t(rows) + 1) << what;
    const auto expected = expectedStretches(bytes, rows, rowBytes, offset, width);
    for (int row = 0; row < rows; ++row)
    {
        std::vector<Found> got;
        for (uint32_t i = found.rowStarts[size_t(row)]; i < found.rowStarts[size_t(row) + 1]; ++i)
            got.emplace_back(found.stretches[i].first, found.stretches[i].end, found.stretches[i].full);
        ASSERT_EQ(got, expected[size_t(row)]) << what << ", row " << row << ", window from " << offset;
    }
}
} // namespace

TEST(CoverageBlocks, StretchesAreTheRunsOfCoveredBlocksInTheWindowAcrossWordEnds)
{
    // Rows of 5000 bytes: 157 blocks, three words of bits; runs that cross a word's end, fill a
    // whole word, touch the rows' ends, single bytes and empty rows; full blocks among them.
    constexpr int kRows = 10, kRowBytes = 5000;
    std::vector<uint8_t> bytes(size_t(kRows * kRowBytes), 0);
    auto fill = [&](int row, int from, int to)
    {
        for (int i = from; i < to; ++i)
            bytes[size_t(row * kRowBytes + i)] = uint8_t(1 + i % 200);
    };
    fill(0, 1900, 2200);         // across the first word's end (block 64 starts at 2048)
    fill(1, 2048, 2048 + 2048);  // exactly the second word
    fill(2, 0, kRowBytes);       // everything
    fill(3, 4990, kRowBytes);    // the last, partial block
    bytes[size_t(4 * kRowBytes + 31)] = 7;
    bytes[size_t(4 * kRowBytes + 32)] = 7; // two blocks by one byte each
    bytes[size_t(4 * kRowBytes + 3000)] = 1;
    fill(5, 100, 130);
    fill(5, 160, 170); // blocks 3 to 5: one run
    fill(7, 4000, 4097);
    // Full coverage: whole blocks of it inside a run, one block short of it by a byte, full
    // blocks across a word's end, and the last partial block, which is never full.
    for (int i = 40; i < 300; ++i)
        bytes[size_t(9 * kRowBytes + i)] = 255;
    bytes[size_t(9 * kRowBytes + 200)] = 254;
    for (int i = 1984; i < kRowBytes; ++i)
        bytes[size_t(9 * kRowBytes + i)] = 255;
    CoverageBlocks blocks;
    blocks.reset(kRows, kRowBytes);
    blocks.look(bytes.data(), kRowBytes, 0, kRowBytes);
    for (const auto& [offset, width] : std::vector<std::pair<int, int>>{
             {0, kRowBytes}, {0, 2500}, {17, 2500}, {2047, 2500}, {2500, 2500}, {1000, 40}, {4900, 100}})
        expectStretches(blocks, bytes, kRows, kRowBytes, offset, width, "whole look");

    // Bytes change in part of the rows: only a look at them brings the blocks up to date.
    fill(6, 2300, 2310);
    bytes[size_t(9 * kRowBytes + 2000)] = 3; // a full block no longer full
    for (int i = 1950; i < 2200; ++i)
        bytes[size_t(i)] = 0; // row 0 keeps only 1900 .. 1949
    blocks.look(bytes.data(), kRowBytes, 1950, 2320);
    bytes[size_t(9 * kRowBytes + 200)] = 255; // full again, looked at alone
    blocks.look(bytes.data(), kRowBytes, 200, 201, 9, 10);
    expectStretches(blocks, bytes, kRows, kRowBytes, 0, kRowBytes, "after a look at part");
}

TEST(CoverageBlocks, NothingLookedAtIsTakenForEmpty)
{
    CoverageBlocks blocks;
    blocks.reset(3, 100);
    AggCanvas::CoverageStretches found;
    blocks.stretches(0, 100, &found);
    EXPECT_TRUE(found.stretches.empty());
    EXPECT_EQ(found.rowStarts.size(), 4u);
    blocks.reset(0, 0);
    blocks.stretches(0, 10, &found);
    EXPECT_EQ(found.rowStarts.size(), 1u);
}

TEST(CoverageBlocks, MovedRowsKeepEveryCoveredByteInABlockTakenForCovered)
{
    // Rows moved towards their starts as a scrolling scope's planes are, by whole blocks and by
    // parts of one, the whole buffer at once (a row's end takes the next row's start): every
    // covered byte still lies in a covered block, and blocks far from anything covered stay empty.
    constexpr int kRows = 6, kRowBytes = 300;
    for (const int moved : {32, 45, 150, 299})
    {
        std::vector<uint8_t> bytes(size_t(kRows * kRowBytes), 0);
        for (int row = 0; row < kRows; ++row)
        {
            for (int i = 17 * row; i < 17 * row + 9; ++i)
                bytes[size_t(row * kRowBytes + 100 + i)] = uint8_t(50 + i);
            // Full coverage, parts of which move into blocks with other bytes.
            for (int i = 200 + 5 * row; i < kRowBytes; ++i)
                bytes[size_t(row * kRowBytes + i)] = 255;
        }
        CoverageBlocks blocks;
        blocks.reset(kRows, kRowBytes);
        blocks.look(bytes.data(), kRowBytes, 0, kRowBytes);
        std::memmove(bytes.data(), bytes.data() + moved, bytes.size() - size_t(moved));
        blocks.moveLeft(moved);
        AggCanvas::CoverageStretches found;
        blocks.stretches(0, kRowBytes, &found);
        for (int row = 0; row < kRows; ++row)
        {
            auto covered = [&](int column)
            {
                for (uint32_t i = found.rowStarts[size_t(row)]; i < found.rowStarts[size_t(row) + 1]; ++i)
                    if (column >= found.stretches[i].first && column < found.stretches[i].end)
                        return true;
                return false;
            };
            for (int column = 0; column < kRowBytes; ++column)
            {
                if (bytes[size_t(row * kRowBytes + column)] != 0)
                {
                    ASSERT_TRUE(covered(column)) << "moved " << moved << ", row " << row << ", column " << column;
                }
            }
            // A stretch taken for full holds nothing but full coverage.
            for (uint32_t i = found.rowStarts[size_t(row)]; i < found.rowStarts[size_t(row) + 1]; ++i)
                for (int column = found.stretches[i].first;
                     found.stretches[i].full && column < found.stretches[i].end; ++column)
                    ASSERT_EQ(bytes[size_t(row * kRowBytes + column)], 255)
                        << "moved " << moved << ", row " << row << ", column " << column;
            // The start of each row, before where anything moved to, holds nothing.
            if (moved <= 100)
            {
                EXPECT_FALSE(covered(0)) << "moved " << moved << ", row " << row;
            }
        }
    }
}
