#pragma once
// The library's editable envelope: a chain of points whose times, levels and curve shapes live in
// the parameters the points are bound to. The control lays the points out inside an inner
// rectangle, draws the segments between them, and turns drags of points and curve handles into
// parameter writes inside edit gestures; every change of a bound parameter, whoever made it,
// comes back through the listener and moves the points. Product displays derive from it and
// replace single steps of the geometry and the drawing.
//
// Times are plain parameter values in milliseconds (at the 128 BPM reference with tempo scaling),
// levels the parameters' normalised values. User-interface thread only.

#include "framework/ParameterProperty.h"
#include "gui/Color.h"
#include "gui/Control.h"
#include "gui/KeptLines.h"
#include "gui/KeptPath.h"
#include "gui/ObjectConstructorInfo.h"
#include "gui/controls/EnvelopeCurves.h"

#include <cstdint>
#include <vector>

namespace Vesk
{

class CBitmap;

enum EnvelopePointKind : int32_t
{
    kEnvelopeStartPoint = 0,
    kEnvelopeCurveHandle = 1,
    kEnvelopeTimedPoint = 2,
    kEnvelopeTimedPointFixedLevel = 3, // the level is not dragged
    kEnvelopeTimedPointFixedTime = 4,  // the time is not dragged
};

// One point, passed to addPoint and kept by value.
struct EnvelopePointDesc
{
    int32_t kind = kEnvelopeTimedPoint;
    Tarsel::ParameterProperty* timeParameter = nullptr;
    Tarsel::ParameterProperty* levelParameter = nullptr;
    Tarsel::ParameterProperty* curveParameter = nullptr;
    // A curve handle's drag is bent by curveRational with this amount (0 = none).
    float skew = 0.0f;
    // A dragged point snaps to this time (ms; -1 none) while the flag is set.
    float fixedTime = -1.0f;
    bool fixedTimeSnap = false;
    // ... and to this normalised level.
    float snapLevel = 0.0f;
    bool levelSnap = false;
    // A curve handle's dead zone of the normalised drag value around the centre.
    float detentWidth = 0.0f;
    float detentCentre = 0.0f;
    bool detent = false;

    // Computed: position relative to the inner rectangle's top-left, handle box in view
    // coordinates.
    double x = 0;
    double y = 0;
    CRectangle handleBox;
    // The curve parameter's plain value, on a curve handle and on the point after it.
    float curveValue = 0.0f;
    // On a curve handle: +1 when the next point lies lower on screen than the previous one.
    float direction = 1.0f;
    int32_t previousIndex = -1;
    int32_t nextIndex = -1;
    float startTime = 0.0f; // ms: the sum of the earlier durations
    float duration = 0.0f;  // ms: the point's own time
    float fixedLevel = 0.0f; // used without a level parameter
    int32_t fineDirection = 1;
};

// Who knows where playback is: the fraction of the segment after point index.
class IEnvelopePlayPositionSource
{
public:
    virtual void getPlayPosition(float* fraction, int32_t* index) = 0;

protected:
    ~IEnvelopePlayPositionSource() = default;
};

class Vesk_EnvelopeDisplay : public CControl
{
public:
    struct CInfo : Vesk_ObjectConstructorInfoBase
    {
        void create() override;

        CBitmap* handleBitmap = nullptr;
        // Parameters the owner has the display listen to (copied into the control).
        std::vector<Tarsel::ParameterProperty*> parameters;
        bool tempoScaling = false;
        // The handle bitmap stacks three states instead of two.
        bool threeStateHandle = false;
        // The value pop-up shows a point's absolute time.
        bool absoluteTime = false;
        IEnvelopePlayPositionSource* playPositionSource = nullptr;
    };

    static constexpr int32_t kHintBufferSize = 200;
    static constexpr int32_t kFlashCounters = 4;
    // The play index that belongs to no segment.
    static constexpr int32_t kNoPlayIndex = 4;

    explicit Vesk_EnvelopeDisplay(const CInfo& info);
    Vesk_EnvelopeDisplay(const Vesk_EnvelopeDisplay& other);
    ~Vesk_EnvelopeDisplay() override;

    void draw(CDrawContext* context) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseExited(CPoint2D* where, int* buttons) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;
    void showHint() override;

    // Drawing steps (rect is the inner rectangle where one is passed).
    virtual void drawGrid(CDrawContext* context, const CRectangle& rect);
    virtual void drawTimeGrid(CDrawContext* context);
    virtual void drawLevelLabels(CDrawContext* context, const CRectangle& rect);
    virtual void drawHandles(CDrawContext* context, const CRectangle& rect);
    virtual void drawCurve(CDrawContext* context, const CRectangle& rect);
    virtual void drawValuePopup(CDrawContext* context, const EnvelopePointDesc& point);

    // Appends a point, after a curve handle of its own when it has a curve parameter, listens to
    // its parameters (each notifies at once) and links it to the previous point.
    virtual void addPoint(const EnvelopePointDesc& desc);
    // Stops listening to the points' parameters and forgets them.
    virtual void removeAllPoints();
    // With tempo scaling the span is stored x 128 / tempo.
    virtual void setTimeSpan(float ms);
    virtual float getTimeSpan() const { return timeSpan_; }
    // Clamped to 10..1000; re-fits and redraws.
    virtual void setTempo(float bpm);
    virtual float getTempo() const { return tempo_; }
    // Pixels and times relative to the inner rectangle's top-left corner.
    virtual float timeToX(float ms) const;
    virtual float xToTime(float px) const;
    virtual float yToLevel(float px) const;
    virtual float levelToY(float level) const;
    // Bit 1 re-fits the span; then every point is placed from its parameters.
    virtual void updateFromParameters(int32_t flags);
    // The plain level and the time (relative to the point's start) at a position relative to the
    // inner top-left; outputs without their parameter are left alone.
    virtual void pointValuesFromPosition(const EnvelopePointDesc& point, const CPoint2D& position, float* time,
                                         float* level);
    virtual void beginEditPoint(const EnvelopePointDesc& point);
    virtual void endEditPoint(const EnvelopePointDesc& point);
    virtual void setPlayPosition(int32_t index, float fraction);
    virtual void setMeterLevel(float level);
    // 0 rational, 1 power, 2 cubic blend; another value is stored and changes nothing else.
    virtual void setCurveShape(int32_t shape);
    virtual void setTimeOffset(float ms);
    virtual void pollPlayPosition();
    // Keeps a dragged point right of the previous point and off its handle.
    virtual void constrainDragPosition(CPoint2D* position, const EnvelopePointDesc& point);
    virtual void snapTime(const EnvelopePointDesc& point, float* time);
    virtual double getRightMargin() const { return 150.0; }
    virtual void setZoom(float zoom);
    // normalised = start + direction x (start.y - current.y) x 0.0005, written and performed.
    virtual void applyFineDrag(const CPoint2D& start, const CPoint2D& current, float startValue,
                               Tarsel::ParameterProperty* parameter, int32_t axis, float direction);
    virtual void setEditable(bool editable);

    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    void setExactCurveHandleHit(bool exact) { exactCurveHandleHit_ = exact; }
    void setFillMode(bool fill, bool centreBaseline, bool topBaseline, float alpha);
    void setCurveColor(const CColorRGBA* colour);
    int32_t getPointCount() const { return int32_t(points_.size()); }
    EnvelopePointDesc* getPoint(int32_t index);
    int32_t indexOfPoint(const EnvelopePointDesc* point) const;
    // The timed point or curve handle under the position (view coordinates), or null.
    EnvelopePointDesc* hitTestPoint(const CPoint2D& position);
    // Every point's parameters back to their defaults.
    void resetPointParameters();
    // The view rectangle shrunk by 10 px, edges on pixel centres; views that move recompute it.
    void updateInnerRect();

    const CRectangle& getInnerRect() const { return inner_; }
    EnvelopePointDesc* getFocusPoint() { return getPoint(focusIndex_); }
    EnvelopePointDesc* getGrabbedPoint() { return getPoint(grabbedIndex_); }
    const CPoint2D& getPlayDotPosition() const { return playDot_; }
    int32_t getPlayIndex() const { return playIndex_; }
    float getPlayFraction() const { return playFraction_; }
    int32_t getCurveShape() const { return curveShape_; }
    float getMeterLevel() const { return meterLevel_; }
    float getTimeOffset() const { return timeOffset_; }
    float getZoom() const { return zoom_; }
    bool isEditable() const { return editable_; }
    double getHandleWidth() const { return handleWidth_; }
    double getHandleHeight() const { return handleHeight_; }
    const char* getHintBuffer() const { return hint_; }
    void setAutoFit(int32_t flags) { autoFit_ = flags; }
    void setGuideLineColor(const CColorRGBA& colour) { guideLineColor_ = colour; }
    void setLineWidth(float width) { lineWidth_ = width; }
    const std::vector<Tarsel::ParameterProperty*>& getParameters() const { return parameters_; }

protected:
    // The curve-shape interpolator between two points (inner coordinates or view coordinates).
    CPoint2D interpolate(const CPoint2D& p0, const CPoint2D& p1, float k, double t) const
    {
        return interpolator_(p0, p1, k, t);
    }
    // A curve handle's place between its neighbours, its direction and its shrunk box.
    void placeCurveHandle(int32_t index);
    // The handle box around (x, y) relative to the inner top-left, in view coordinates.
    CRectangle handleBoxAt(double x, double y) const;
    float tempoFactor() const { return tempoScaling_ ? 128.0f / tempo_ : 1.0f; }
    void dragTimedPoint(EnvelopePointDesc& point, const CPoint2D& position, int buttons);
    void dragCurveHandle(int32_t index, const CPoint2D& position, int buttons);
    void stopListening();
    // The focus point's values (time and level, or the curve) into the hint buffer; answers the
    // cursor that goes with them (3 over a curve handle, else 0).
    int composeHint();
    // Per-draw flash state of the handle at index; counts the timed points after the first.
    bool flashing(int32_t index);

    CBitmap* handleBitmap_ = nullptr;
    double handleWidth_ = 8.0;
    double handleHeight_ = 8.0;
    std::vector<Tarsel::ParameterProperty*> parameters_;
    CRectangle inner_;
    bool tempoScaling_ = false;
    float tempo_ = 1.0f;
    bool absoluteTime_ = false;
    float timeOffset_ = 0.0f;
    float timeSpan_ = 1000.0f;
    std::vector<EnvelopePointDesc> points_;

    // Mouse state.
    bool mouseDown_ = false;
    int32_t grabbedIndex_ = -1;
    int32_t focusIndex_ = -1;
    bool gesturesOpen_ = false;
    CPoint2D lastMouse_;
    CPoint2D dragStart_;
    CPoint2D grabOffset_;
    float handleBase_ = 0.0f;
    float handleDirection_ = 1.0f;
    float handleStep_ = 0.005f;
    int32_t stepButtons_ = 0;
    bool shiftHeld_ = false;
    double shiftStartY_ = 0;
    float shiftStartLevel_ = 0.0f;
    bool altHeld_ = false;
    double altStartX_ = 0; // negated
    float altStartTime_ = 0.0f;

    char hint_[kHintBufferSize] = {};
    bool editable_ = true;
    int32_t playIndex_ = kNoPlayIndex;
    float playFraction_ = 0.0f;
    int32_t flashCounters_[kFlashCounters] = {};
    CPoint2D playDot_;
    float meterLevel_ = 0.0f;
    int32_t curveShape_ = kCurveShapeRational;
    IEnvelopePlayPositionSource* playPositionSource_ = nullptr;
    CColorRGBA guideLineColor_;
    CColorRGBA curveColor_;
    float lineWidth_ = 2.0f;
    bool exactCurveHandleHit_ = true;
    float zoom_ = 1.0f;
    int32_t autoFit_ = 1;
    bool fill_ = false;
    bool centreBaseline_ = false;
    bool topBaseline_ = false;
    float fillAlpha_ = 1.0f;
    EnvelopePointInterpolator interpolator_ = interpolateRational;
    EnvelopeCurveFunction curve_ = curveRational;
    // Walks the timed points while drawing the handles.
    int32_t flashWalk_ = 0;

    // The time grid's lines, kept: the grid stays while the span, tempo and size do.
    CKeptLines keptTimeLines_;

private:
    // The curve's segments and its fill, kept between draws (a copy keeps none).
    std::vector<CKeptPath> keptSegments_;
    CKeptPath keptFill_;
    CKeptPath keptFrame_;
};

} // namespace Vesk
