#pragma once
// The grid of the spectrum displays: frequency lines on a logarithmic axis (or third-octave band
// labels) and level lines, with their labels. Drawn straight onto a context, or once into a
// bitmap over what lies under it and then only copied. User-interface thread only.

#include "framework/EditorRecords.h"
#include "gui/Color.h"

#include <cstdint>

namespace Vesk
{

class CBitmap;
class CDrawContext;

// What a spectrum grid shows.
enum SpectrumGridFlags : int32_t
{
    kGridDbLabels = 1,
    kGridDbLines = 2,
    kGridDbLabelsInside = 4,
    kGridFrequencyLabels = 8,
    kGridFrequencyLabelsInside = 16,
};

inline constexpr int32_t kThirdOctaveBandCount = 31;
// The strip below the grid that holds the frequency labels (unless they stand inside).
inline constexpr double kSpectrumGridLabelHeight = 12.0;

struct SpectrumGridStyle
{
    int32_t flags = kGridDbLines | kGridFrequencyLabels;
    // The frequency axis: 2 % steps from the minimum at the left edge to the maximum.
    float minimumFrequency = 22.0f;
    float maximumFrequency = 22050.0f;
    // dB from the top edge (0 dB) to the bottom edge.
    float range = 90.0f;
    // Third-octave band labels in place of the frequency lines.
    bool bandMode = false;
    CColorRGBA gridColour;
    CColorRGBA frequencyLineColour;
    CColorRGBA labelColour;
};

// The grid in the rectangle of the context (labels may stand outside it).
void drawSpectrumGrid(CDrawContext* context, const CRectangle& grid, const SpectrumGridStyle& style);

class CSpectrumGridCache
{
public:
    CSpectrumGridCache() = default;
    ~CSpectrumGridCache();
    CSpectrumGridCache(const CSpectrumGridCache&) = delete;
    CSpectrumGridCache& operator=(const CSpectrumGridCache&) = delete;

    // The next draw rebuilds the bitmap.
    void setDirty() { dirty_ = true; }
    bool isDirty() const { return dirty_; }
    // When dirty (or forced), the bitmap is made anew over rect extended downwards by the label
    // strip, with the context's pixels there as its background and the grid over them; then the
    // bitmap is drawn there. A size change alone rebuilds nothing.
    void draw(CDrawContext* context, const CRectangle& rect, bool force, const SpectrumGridStyle& style);
    CBitmap* getBitmap() const { return bitmap_; }

private:
    bool dirty_ = true;
    CBitmap* bitmap_ = nullptr;
};

} // namespace Vesk
