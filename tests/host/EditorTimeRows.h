#pragma once
// The rows of the effect editor's picture between the preset bar and the status line: the
// displays, the knobs and their texts, where every tempo-derived time shows.

#include "PngWriter.h"

#include <cstdint>
#include <vector>

// None when the picture is shorter than the editor.
inline std::vector<uint8_t> editorTimeRows(const host::RgbaPicture& picture)
{
    constexpr int kTop = 45, kBottom = 650;
    if (picture.height < kBottom)
        return {};
    const size_t row = size_t(picture.width) * 4;
    return std::vector<uint8_t>(picture.rgba.begin() + long(row * kTop), picture.rgba.begin() + long(row * kBottom));
}
