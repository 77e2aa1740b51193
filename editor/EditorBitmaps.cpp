#include "editor/EditorBitmaps.h"

#include "framework/ModuleResources.h"
#include "gui/Bitmap.h"

#include <mutex>

namespace
{
// Editors belong to the user-interface thread; hosts that make plug-ins elsewhere still get one
// load and one release.
std::mutex gBitmapLock;
Vesk::CBitmap* gBitmaps[kEditorBitmapCount] = {};
int32_t gLiveEditors = 0;
int32_t gLoads = 0;

bool heldByEditors(int32_t index)
{
    return index < kBitmapArrowLeft;
}
} // namespace

const char* const kEditorBitmapNames[kEditorBitmapCount] = {
    "Background.png", "BigDial.png",      "SmallDial.png",     "ButtonBar.png",
    "OutVU_R.png",    "OutVU_L.png",      "InVU_R.png",        "InVU_L.png",
    "LED_off.png",    "LED_on.png",       "MemoryButton.png",  "MiniDial.png",
    "LinkButton.png", "ArrowLeftBig.png", "ArrowRightBig.png", "ArrowDownBig.png",
};

void acquireEditorBitmaps()
{
    std::lock_guard<std::mutex> hold(gBitmapLock);
    ++gLiveEditors;
    if (gBitmaps[kBitmapBackground] == nullptr)
    {
        const Tarsel::ModuleResourceSequence sequence;
        const Tarsel::EmbeddedArchive archive = Tarsel::moduleResourceArchive();
        Tarsel::loadResourceBundle(archive.data, archive.size);
        for (int32_t i = 0; i < kEditorBitmapCount; ++i)
            gBitmaps[i] = new Vesk::CBitmap(kEditorBitmapNames[i], false);
        Tarsel::freeResourceBundles();
        ++gLoads;
    }
    for (int32_t i = 0; i < kEditorBitmapCount; ++i)
    {
        if (heldByEditors(i))
            gBitmaps[i]->remember();
    }
}

void releaseEditorBitmaps()
{
    std::lock_guard<std::mutex> hold(gBitmapLock);
    if (gLiveEditors == 0)
        return;
    // The references the editor took go with it.
    for (int32_t i = 0; i < kEditorBitmapCount; ++i)
    {
        if (heldByEditors(i) && gBitmaps[i])
            gBitmaps[i]->forget();
    }
    if (--gLiveEditors == 0 && gBitmaps[kBitmapBackground])
    {
        // The first reference goes with the last editor; a view someone still keeps holds its
        // own reference, so nothing it draws is freed under it.
        for (Vesk::CBitmap*& bitmap : gBitmaps)
        {
            if (bitmap)
                bitmap->forget();
            bitmap = nullptr;
        }
    }
}

Vesk::CBitmap* getEditorBitmap(EditorBitmap which)
{
    return which >= 0 && which < kEditorBitmapCount ? gBitmaps[which] : nullptr;
}

int32_t getLiveEditorCount()
{
    return gLiveEditors;
}

int32_t getEditorBitmapLoadCount()
{
    return gLoads;
}
