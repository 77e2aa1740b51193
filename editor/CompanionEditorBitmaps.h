#pragma once
// The pictures of the Transmitter's and the Keyrelay's editors: members of the module's resource
// archive, with the sizes the editors' layouts are made for. The asset generator draws them under
// these names and sizes. While a picture is missing from the archive the editors still draw: a
// missing background becomes a plain panel of the listed size, missing meter pictures become the
// meter's own gradient at the listed width.
//
// Shared by every editor of one class: the first editor loads them, the last one frees them.

#include "gui/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

struct EditorBitmapSpec
{
    const char* name;
    int32_t width;
    int32_t height;
};

// Transmitter: name field (88, 9, 353, 31), meters (28, 62, 128, 232) with the second channel
// 8 pixels right of the first, display (128, 77, 704, 229).
inline constexpr EditorBitmapSpec kTransmitterBackground{"TransmitterBack.png", 732, 250};
inline constexpr EditorBitmapSpec kTransmitterMeterRight{"InVU_R.png", 6, 170};
inline constexpr EditorBitmapSpec kTransmitterMeterLeft{"InVU_L.png", 6, 170};
// Keyrelay: name field (76, 12, 339, 34), activity display (42, 57, 535, 96).
inline constexpr EditorBitmapSpec kKeyrelayBackground{"KeyrelayBack.png", 577, 120};

// In the order each editor class loads and frees them.
inline constexpr EditorBitmapSpec kTransmitterEditorBitmaps[] = {kTransmitterBackground, kTransmitterMeterRight,
                                                                 kTransmitterMeterLeft};
inline constexpr EditorBitmapSpec kKeyrelayEditorBitmaps[] = {kKeyrelayBackground};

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
