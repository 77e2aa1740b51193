#pragma once
// The effect editor's frequency display: on a logarithmic axis from 22 Hz to 22,050 Hz a cached
// grid, the combined response of the effect's peaking EQ bands as a filled curve, a draggable
// handle per band (frequency across, gain up and down, bandwidth on a ring around the handle),
// a read-out for the hovered handle, bars with the current ducking of the low and the high band
// left and right of the split frequency, and last the spectrum of the effect's audio. It edits
// the bands' parameters directly and follows every change of them; its position parameter
// places it in one of nine regions of its construction rectangle, or hides it.

#include "gui/Control.h"
#include "gui/ObjectConstructorInfo.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tarsel
{
class CPropertyManager;
}

namespace Vesk
{
class CBitmap;
class CFFTRenderer;
} // namespace Vesk

namespace EQDISPLAY
{

constexpr int32_t kMaxBands = 10;

struct EQControlInfo : Vesk::Vesk_ObjectConstructorInfoBase
{
    // Makes the display into view.
    void create() override;

    struct BandParameters
    {
        Tarsel::ParameterProperty* frequency = nullptr;
        Tarsel::ParameterProperty* gain = nullptr;
        Tarsel::ParameterProperty* width = nullptr;
    };

    // The rectangle also is the construction rectangle the layouts are cut from. The base
    // record's hint parameter, when set, receives the hover text.
    Tarsel::CPropertyManager* manager = nullptr;
    Tarsel::ParameterProperty* positionParameter = nullptr;
    int32_t bandCount = 0;
    BandParameters bands[kMaxBands];
    // Drawn last; without one the display draws nothing.
    Vesk::CFFTRenderer* spectrum = nullptr;
};

class CEQDisplay : public Vesk::CControl
{
public:
    // Plain-value range of the curve: +20 dB at the top edge, -20 dB at the bottom.
    static constexpr float kDisplayRangeDb = 20.0f;
    static constexpr float kPointStep = 2.0f;
    static constexpr double kHandleHalfSize = 5.0;
    // The list positions of the manager the display listens to.
    static constexpr int32_t kListenedPositions = 45;

    explicit CEQDisplay(const EQControlInfo* info);
    // The same settings and state, with arrays and caches of its own.
    CEQDisplay(const CEQDisplay& other);
    ~CEQDisplay() override;

    void draw(Vesk::CDrawContext* context) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    bool isTypeOf(const char* name) const override;
    Vesk::CView* newCopy() const override;
    const char* getClassName() const override;
    // The frame's gesture only; the focus stays.
    void beginEditParameter(Tarsel::ParameterProperty* parameter) override;
    void endEditParameter(Tarsel::ParameterProperty* parameter) override;
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    // except through a layout change
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    // Each band's gain (1 = no ducking); asks for no redraw.
    // called on the audio thread; no allocation
    void setBandLevels(float low, float high);
    // New per-band state for count bands; the band parameters stay.
    virtual void setNumBands(int32_t count);

    // For the editor and tests.
    int32_t getNumBands() const { return int32_t(bands_.size()); }
    int32_t getLayoutCode() const { return layoutCode_; }
    int32_t getPointCount() const { return pointCount_; }
    float getSplitFrequency() const { return splitFrequency_; }
    float getBandFrequency(int32_t band) const { return bands_[size_t(band)].frequency; }
    float getBandGain(int32_t band) const { return bands_[size_t(band)].gain; }
    float getBandWidth(int32_t band) const { return bands_[size_t(band)].width; }
    const CRectangle& getHandleRect(int32_t band) const { return bands_[size_t(band)].handle; }
    // The band's response in dB at each curve point (empty until drawn once).
    const std::vector<float>& getBandResponse(int32_t band) const { return bands_[size_t(band)].response; }
    // The frequency of curve point j of the current layout.
    float pointFrequency(int32_t j) const;
    // The pixel of a frequency in the current layout.
    float frequencyToX(float frequency) const;
    // The read-out's band, -1 while none is hovered.
    int32_t getReadoutBand() const { return readoutBand_; }
    float getBandDepth(int32_t band) const { return depth_[band].load(std::memory_order_relaxed); }
    float getDepthPeak(int32_t band) const { return depthPeak_[band]; }

private:
    struct Band
    {
        float frequency = 0.0f;
        float gain = 0.0f;
        float width = 0.0f;
        float widthPosition = 0.0f;
        std::vector<float> response;
        bool stale = true;
        CRectangle handle;
    };

    enum class DragMode
    {
        Move,
        Width,
    };

    void listenToAll();
    void applyLayout(int32_t code);
    void bandParameterChanged(Tarsel::ParameterProperty* parameter);
    void updateHover(const CPoint2D* where, int buttons);
    bool hitsCentre(const Band& band, const CPoint2D* where) const;
    bool hitsRing(const Band& band, const CPoint2D* where) const;
    Tarsel::ParameterProperty* findBandParameter(int32_t band, const char* what) const;
    void beginHoverEdits();
    void endHoverEdits();
    MouseEventResult moveDrag(const CPoint2D* where, int buttons);
    MouseEventResult widthDrag(const CPoint2D* where);

    // Drawing (EQDisplayDrawing.cpp).
    void rebuildGrid(Vesk::CDrawContext* context);
    void drawCurve(Vesk::CDrawContext* context);
    void drawHandles(Vesk::CDrawContext* context);
    void drawReadout(Vesk::CDrawContext* context);
    void drawBandBars(Vesk::CDrawContext* context);

    EQControlInfo::BandParameters descriptors_[kMaxBands];
    std::vector<Band> bands_;
    Tarsel::CPropertyManager* manager_ = nullptr;
    Tarsel::ParameterProperty* positionParameter_ = nullptr;
    Tarsel::ParameterProperty* splitParameter_ = nullptr;
    Vesk::CFFTRenderer* spectrum_ = nullptr;
    int32_t pointCount_ = 0;
    std::vector<CPoint2D> points_;
    bool pointsMustGrow_ = true;
    Vesk::CBitmap* grid_ = nullptr;
    bool gridStale_ = true;
    int32_t layoutCode_ = 1;
    CRectangle constructionRect_;
    float splitFrequency_ = 0.0f;
    std::atomic<float> depth_[2] = {0.0f, 0.0f};
    float depthPeak_[2] = {0.0f, 0.0f};
    Tarsel::ParameterProperty* hover_[2] = {nullptr, nullptr};
    int32_t readoutBand_ = -1;
    Tarsel::ParameterProperty* readout_[3] = {nullptr, nullptr, nullptr};
    int32_t activeBand_ = -1;
    DragMode dragMode_ = DragMode::Move;
    CPoint2D dragOffset_;
    CPoint2D mouseDown_;
    int32_t mouseDownY_ = 0;
    CPoint2D lastPosition_;
    float widthAtMouseDown_ = 0.0f;
    char hoverText_[512] = {};
};

} // namespace EQDISPLAY
