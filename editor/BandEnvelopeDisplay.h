#pragma once
// The ducking envelope of one band of the effect, shown and edited over a scope of the band:
// attack, hold and release times, the attack and release curves and the strength, all bound to
// the effect's parameters. Level 0 is at the top, full strength at the bottom; the time axis
// spans two beats at the host's tempo with a grid of tenths and of note values; the trigger
// threshold shows as two bands in level detection. The band's display-position parameter places
// it in a region of its home rectangle, or hides it.

#include "gui/controls/EnvelopeDisplay.h"
#include "gui/controls/ScopeRenderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarsel
{
class CPropertyManager;
}

class CEnvelopeDisplay : public Vesk::Vesk_EnvelopeDisplay
{
public:
    struct CInfo : Vesk::Vesk_EnvelopeDisplay::CInfo
    {
        // Makes the display into view.
        void create() override;

        Tarsel::CPropertyManager* manager = nullptr;
        // List positions in the manager.
        int32_t attackTimeIndex = 0;
        int32_t attackCurveIndex = 0;
        int32_t holdTimeIndex = 0;
        int32_t releaseTimeIndex = 0;
        int32_t releaseCurveIndex = 0;
        int32_t strengthIndex = 0;
        // Parameter ids.
        int32_t overlayId = 0;
        int32_t positionId = 0;
        int32_t sensitivityId = 0;
        int32_t triggerModeId = 0;
        const char* title = nullptr;
        Vesk::CNewScopeRenderer* scope = nullptr;
    };

    // One line of the time grid: its x and its label.
    struct GridMark
    {
        double x = 0;
        std::string label;
    };

    static constexpr int32_t kScopeSourceId = 37;

    explicit CEnvelopeDisplay(const CInfo& info);
    // Member-wise; like every copy of an envelope display it listens to nothing.
    CEnvelopeDisplay(const CEnvelopeDisplay& other);
    ~CEnvelopeDisplay() override;

    void draw(Vesk::CDrawContext* context) override;
    // The scope box the last drawing covered with its opaque picture: left the backdrop there,
    // the next drawing paints it whatever the scope does.
    bool backdropArea(CRectangle* area) const override;
    void leaveBackdrop(bool left) override;
    bool isTypeOf(const char* name) const override;
    Vesk::CView* newCopy() const override;
    const char* getClassName() const override;
    // The focus point's values (or nothing) in the frame's hint line.
    void showHint() override;
    void drawGrid(Vesk::CDrawContext* context, const CRectangle& rect) override;
    void drawTimeGrid(Vesk::CDrawContext* context) override;
    void drawLevelLabels(Vesk::CDrawContext* context, const CRectangle& rect) override;
    // The argument is ignored: the span is two beats at the current tempo.
    void setTimeSpan(float ms) override;
    float getTimeSpan() const override;
    void setTempo(float bpm) override;
    float timeToX(float ms) const override;
    float xToTime(float px) const override;
    float yToLevel(float px) const override;
    float levelToY(float level) const override;
    // Ends of dragged points snap to sixteenth notes within 8 pixels.
    void snapTime(const Vesk::EnvelopePointDesc& point, float* time) override;
    // No constraint against the previous point.
    void constrainDragPosition(CPoint2D*, const Vesk::EnvelopePointDesc&) override {}
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    // The four points again (existing ones stay).
    virtual void buildPoints();
    virtual void relayoutPoints();
    void setTimeMultiplier(float multiplier);
    void setAudioTriggerMode(int32_t mode);

    // What the time grid draws: tenths of the span along the bottom, note values along the top.
    std::vector<GridMark> spanMarks() const;
    std::vector<GridMark> noteMarks() const;
    // The height of each threshold band; 0 while no bands show.
    float thresholdBandHeight() const;
    bool showsThreshold() const { return thresholdFlag_ != 0; }
    int32_t getReleaseNoteType() const { return releaseNoteType_; }
    float getTimeMultiplier() const { return timeMultiplier_; }
    const CRectangle& getHomeRect() const { return homeRect_; }
    float getReleaseFixedTime() const;

private:
    void addEnvelopePoints();
    void listenToListedParameters(bool notifyNow);
    void applyPosition(int32_t position);
    void updateThresholdFlag(float scopeSource);

    Tarsel::CPropertyManager* manager_ = nullptr;
    int32_t attackTimeIndex_ = 0;
    int32_t attackCurveIndex_ = 0;
    int32_t holdTimeIndex_ = 0;
    int32_t releaseTimeIndex_ = 0;
    int32_t releaseCurveIndex_ = 0;
    int32_t strengthIndex_ = 0;
    Tarsel::ParameterProperty* overlay_ = nullptr;
    Tarsel::ParameterProperty* position_ = nullptr;
    Tarsel::ParameterProperty* sensitivityParameter_ = nullptr;
    Tarsel::ParameterProperty* triggerModeParameter_ = nullptr;
    Tarsel::ParameterProperty* scopeSource_ = nullptr;
    float sensitivity_ = 1.0f;
    int32_t triggerMode_ = 0;
    const char* title_ = nullptr;
    CRectangle homeRect_;
    int32_t releaseIndex_ = -1;
    int32_t releaseNoteType_ = 5;
    float timeMultiplier_ = 1.0f;
    int32_t timeMultiplierIndex_ = 2;
    Vesk::CNewScopeRenderer* scope_ = nullptr;
    Vesk::ScopeBackdropArea scopeBackdrop_;
    uint8_t thresholdFlag_ = 0;
    int32_t audioTriggerMode_ = 0;
    // The time grid's marks, made again only when what places and names them changed: they
    // are drawn at every frame, under a scope that moves.
    struct GridMarkCache
    {
        float key[6] = {};
        bool valid = false;
        std::vector<GridMark> spans;
        std::vector<GridMark> notes;
    };
    const GridMarkCache& gridMarks();
    GridMarkCache gridMarks_;
};
