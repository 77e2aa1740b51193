#pragma once
// The pictures of the Transmitter's and the Keyrelay's editors, shared by every editor of one
// class: the first editor loads them, the last one frees them. While a picture is missing from
// the archive the editors still draw: a missing background becomes a plain panel of the listed
// size, missing meter pictures become the meter's own gradient.

#include "editor/CompanionEditorBitmapList.h"
#include "gui/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

// One editor class's pictures and the count of its editors. Holders come and go on any thread
// that creates or destroys plug-ins.
class CCompanionBitmapSet
{
public:
    static constexpr size_t kMaxBitmaps = 4;

    explicit CCompanionBitmapSet(std::span<const EditorBitmapSpec> specs);
    ~CCompanionBitmapSet();
    CCompanionBitmapSet(const CCompanionBitmapSet&) = delete;
    CCompanionBitmapSet& operator=(const CCompanionBitmapSet&) = delete;

    // The first holder loads every picture by name (a missing one gets a plain stand-in of the
    // listed size).
    void acquire();
    // The last holder frees the pictures, in list order.
    void release();

    // Null while no editor holds the set.
    Vesk::CBitmap* get(size_t index) const;
    // True when the picture came from the archive, not a stand-in.
    bool isFromArchive(size_t index) const;
    int32_t getHolderCount() const;

private:
    mutable std::mutex mutex_;
    std::span<const EditorBitmapSpec> specs_;
    Vesk::CBitmap* bitmaps_[kMaxBitmaps] = {};
    bool fromArchive_[kMaxBitmaps] = {};
    int32_t holders_ = 0;
};
