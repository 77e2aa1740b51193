#pragma once
// The effect editor's bitmaps, decoded once per process from the module's first resource archive
// and shared by every editor instance: loaded by the first editor, let go with the last one.
// Acquired and released by editor construction and destruction (under a lock of their own).

#include <cstdint>

namespace Vesk
{
class CBitmap;
}

enum EditorBitmap : int32_t
{
    kBitmapBackground,
    kBitmapBigDial,
    kBitmapSmallDial,
    kBitmapButtonBar,
    kBitmapOutVuRight,
    kBitmapOutVuLeft,
    kBitmapInVuRight,
    kBitmapInVuLeft,
    kBitmapLedOff,
    kBitmapLedOn,
    kBitmapMemoryButton,
    kBitmapMiniDial,
    kBitmapLinkButton,
    kBitmapArrowLeft,
    kBitmapArrowRight,
    kBitmapArrowDown,
    kEditorBitmapCount,
};

// The member names, in the order the bitmaps load.
extern const char* const kEditorBitmapNames[kEditorBitmapCount];

// One more live editor; the first loads every bitmap. The editor then holds a reference to each
// bitmap but the three arrows.
void acquireEditorBitmaps();
// One editor fewer; the last lets the bitmaps go.
void releaseEditorBitmaps();
// Null before the first editor and after the last.
Vesk::CBitmap* getEditorBitmap(EditorBitmap which);
int32_t getLiveEditorCount();
// How often the bitmaps have been decoded in this process (one per first editor).
int32_t getEditorBitmapLoadCount();
