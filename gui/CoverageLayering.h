#pragma once
// Which layer each piece of kept coverage (a glyph, a line) goes to so that painting the layers
// in order blends every pixel as drawing the pieces one after another does: a piece goes to the
// first layer after every layer holding a piece it shares a cell with.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CoverageLayering
{
public:
    static constexpr int kMostLayers = 255;

    CoverageLayering(int columns, int rows) : columns_(columns), next_(size_t(columns) * size_t(rows), 0) {}

    // forEachCell(visit) calls visit(column, row) for every covered cell of one piece, and is
    // called twice. Answers the piece's layer, its cells taken up to it; -1 when the piece would
    // need more than kMostLayers layers (nothing taken).
    template <class ForEachCell> int place(const ForEachCell& forEachCell)
    {
        int layer = 0;
        forEachCell([&](int column, int row) { layer = std::max<int>(layer, next_[index(column, row)]); });
        if (layer >= kMostLayers)
            return -1;
        forEachCell([&](int column, int row) { next_[index(column, row)] = uint8_t(layer + 1); });
        return layer;
    }

private:
    size_t index(int column, int row) const { return size_t(row) * size_t(columns_) + size_t(column); }

    int columns_;
    std::vector<uint8_t> next_; // each cell's next free layer
};
