#pragma once
// Which 32-byte blocks of a kept coverage plane's rows may hold coverage, and which are fully
// covered, kept up as columns are rasterized again, so that painting reads only the blocks of
// part coverage: a scope's planes are mostly empty, or full inside its bands, and reading those
// bytes cost more than blending the pixels.

#include "gui/AggCanvas.h"

#include <cstdint>
#include <vector>

namespace Vesk
{

class CoverageBlocks
{
public:
    // rows rows of rowBytes bytes, all taken for empty.
    void reset(int rows, int rowBytes);
    // Looks again at the blocks that bytes [from, to) of rows [firstRow, endRow) lie in, as
    // they now are.
    void look(const uint8_t* bytes, int stride, int from, int to, int firstRow = 0, int endRow = INT32_MAX);
    // Every row's bytes moved `bytes` places towards its start, the bytes that come in at the
    // end unknown: a block is taken to hold coverage if any byte that moved into it may have,
    // and every block at the end is; it is full only if every byte that moved into it was.
    void moveLeft(int bytes);
    // The stretches of a plane that is the window of width columns from byte `offset` of each
    // row: the blocks that hold coverage, cut to the window, apart where full blocks begin and end.
    void stretches(int offset, int width, AggCanvas::CoverageStretches* out) const;

private:
    static constexpr int kBlock = 32;
    bool bit(const uint64_t* words, int block) const { return (words[block / 64] >> (block % 64) & 1) != 0; }
    int rows_ = 0;
    int rowBytes_ = 0;
    int words_ = 0; // 64-bit words of block bits a row
    std::vector<uint64_t> bits_; // may hold coverage
    std::vector<uint64_t> full_; // every byte 255
};

} // namespace Vesk
