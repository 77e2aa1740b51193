// Painting of the envelope display: grid and labels, level bar, curve segments with their area
// fill and play dot, point handles with their flash, and the value pop-up.

#include "framework/ParameterValueText.h"
#include "gui/AggCanvas.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/KeptPath.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/EnvelopeDisplay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace Vesk
{
namespace
{
constexpr double kLabelFontHeight = 9.0;
// Includes the terminating null; copyPopupText cuts anything longer to fit.
constexpr size_t kPopupTextSize = 101; // 100 characters

// Sets the 9-unit default font with face 0. The time grid, the level labels and the value pop-up
// all measure and draw their text through it, so their widths come out in the same font.
void selectLabelFont(CDrawContext* context)
{
    const double height = kLabelFontHeight;
    const int face = 0;
    context->setFont(gDefaultFont, &height, &face);
}

// Touching edges count as overlap.
bool overlaps(const CRectangle& a, const CRectangle& b)
{
    return !(a.left > b.right || b.left > a.right || a.top > b.bottom || b.top > a.bottom);
}

bool boxContains(const CRectangle& box, const CPoint2D& p)
{
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

// The "%s" format keeps any percent signs in the text literal, and snprintf always
// null-terminates, cutting the text at 100 characters.
void copyPopupText(char* out, const char* text)
{
    std::snprintf(out, kPopupTextSize, "%s", text);
}
} // namespace

// Paints in layers, each over the one before: grid and labels, the level bar, the curve with its
// fill and handles, then the focused point's pop-up on top. The bar rises from the bottom by
// meterLevel_ of the inner height, so with a height of 120 and a level of 0.25 it covers the
// lowest 30 units. Clearing the dirty flag at the end marks the view as painted.
void Vesk_EnvelopeDisplay::draw(CDrawContext* context)
{
    drawGrid(context, inner_);
    const double h = inner_.bottom - inner_.top;
    context->setFillColor(&kColorLine60);
    const CRectangle bar{inner_.left, inner_.bottom - h * double(meterLevel_), inner_.right, inner_.bottom};
    context->drawRect(&bar, kDrawFilled);
    drawCurve(context, inner_);
    if (const EnvelopePointDesc* focus = getPoint(focusIndex_))
        drawValuePopup(context, *focus);
    setDirty(false);
}

// Strokes a thin frame around rect, then the time lines and labels, which use inner_ rather than
// rect, and then the level lines and labels.
void Vesk_EnvelopeDisplay::drawGrid(CDrawContext* context, const CRectangle& rect)
{
    context->setLineWidth(0.3);
    context->setFrameColor(&kColorLine200);
    // The frame's long edges, kept rather than rasterized at every drawing (where its corners
    // are the same in single precision, as the kept path holds them).
    auto single = [](double v) { return double(float(v)) == v; };
    // A coordinate that a float cannot hold exactly, such as 0.1, sends the frame to drawRect
    // instead, which draws it anew each time.
    if (single(rect.left) && single(rect.top) && single(rect.right) && single(rect.bottom))
    {
        keptFrame_.begin(context);
        keptFrame_.moveTo(float(rect.left), float(rect.top));
        keptFrame_.lineTo(float(rect.right), float(rect.top));
        keptFrame_.lineTo(float(rect.right), float(rect.bottom));
        keptFrame_.lineTo(float(rect.left), float(rect.bottom));
        keptFrame_.closePath();
        keptFrame_.draw(kDrawStroked);
    }
    else
        context->drawRect(&rect, kDrawStroked);
    drawTimeGrid(context);
    drawLevelLabels(context, rect);
}

// Draws vertical lines at fixed times from 1 to 600, with the numbers centred under them below the
// bottom edge. A line within one unit of the last drawn line is skipped, and a label that would
// touch the previous kept label is dropped while its line stays.
void Vesk_EnvelopeDisplay::drawTimeGrid(CDrawContext* context)
{
    static constexpr int kTimes[] = {1, 2, 5, 10, 17, 25, 35, 50, 70, 100, 140, 200, 300, 400, 600};
    const double L = inner_.left, T = inner_.top, R = inner_.right, B = inner_.bottom;
    context->setFrameColor(&kColorLine60);
    context->setLineWidth(0.3);
    selectLabelFont(context);
    context->setFontColor(&kColorTextDim);
    double lastLineX = -10.0;
    CRectangle lastLabel;
    bool haveLabel = false;
    // The labels lie below the lines, apart from them: the lines go first, all at once.
    struct Label
    {
        char text[16];
        CRectangle box;
    };
    // There is at most one label per time, so the array cannot run out of slots.
    Label labels[std::size(kTimes)];
    size_t labelCount = 0;
    keptTimeLines_.begin(context);
    for (int t : kTimes)
    {
        // Floors to a whole pixel and adds 0.5 so the thin line lies on a pixel centre: timeToX
        // giving 12.7 with a left edge of 10 gives 22.5.
        const double x = double(float(std::floor(double(timeToX(float(t))) + L) + 0.5));
        // Stops at the first time past the right edge; the rest of the list is not tried.
        if (x > R)
            break;
        // lastLineX starts at -10, so a first line at any x above -9 passes this test.
        if (x - lastLineX <= 1.0)
            continue;
        keptTimeLines_.add(x, T + 1.0, x, B - 1.0);
        lastLineX = x;
        // The next free slot is filled on trial. labelCount advances only when the label is kept,
        // so a dropped label is overwritten by the next one.
        Label& label = labels[labelCount];
        std::snprintf(label.text, sizeof(label.text), "%i", t);
        const double w = context->getStringWidth(label.text);
        // A 12-unit-high box hangs below the bottom edge, centred on the line.
        label.box = CRectangle{x - w / 2, B, x + w / 2, B + 12.0};
        // The label is compared only with the last kept label: if 17 and 25 fall too close, 25 is
        // dropped and 35 is then tested against the box of 17.
        if (haveLabel && overlaps(label.box, lastLabel))
            continue;
        lastLabel = label.box;
        haveLabel = true;
        ++labelCount;
    }
    // All lines go out in one stroke before any text is drawn.
    keptTimeLines_.draw();
    for (size_t i = 0; i < labelCount; ++i)
        context->drawString(labels[i].text, &labels[i].box, true, kAlignCenter);
}

// Draws horizontal lines and percentage labels at 75, 50 and 25 percent of rect's height, plus a
// 0% label at the bottom. Drawing is clipped to rect within the existing clip, which is restored
// at the end.
void Vesk_EnvelopeDisplay::drawLevelLabels(CDrawContext* context, const CRectangle& rect)
{
    static constexpr float kLevels[] = {0.0f, 0.75f, 0.5f, 0.25f};
    const double L = rect.left, T = rect.top, R = rect.right;
    const float h = float(rect.bottom - rect.top);
    CRectangle saved;
    context->getLocalClipRect(&saved);
    CRectangle clip = rect;
    clip.intersect(&saved);
    context->setClipRect(&clip);
    selectLabelFont(context);
    context->setFontColor(&kColorTextDim);
    context->setLineWidth(0.5);
    context->setFrameColor(&kColorLine20);
    for (float g : kLevels)
    {
        // y is measured down from the top: with h = 200, the 75% level gives 50. The 0% level
        // gives y = h, which draws no line, as the frame already marks the bottom.
        const float y = (1.0f - g) * h;
        if (y > 0.0f && y < h)
        {
            const double lineY = std::floor(T + double(y)) + 0.5;
            context->drawLine(std::floor(L + 1.0) + 0.5, lineY, std::floor(R - 1.0) + 0.5, lineY);
        }
        char label[16];
        // int(g * 100) gives 75, 50, 25 or 0, and %% adds the percent sign.
        std::snprintf(label, sizeof(label), "%i%%", int(g * 100.0f));
        // The 8-unit label box sits just above its line. It is pushed down to the top edge if it
        // would rise past it.
        double top = T + double(y) - 8.0;
        if (top < T)
            top = T;
        const CRectangle box{L + 3.0, top, L + 43.0, top + 8.0};
        context->drawString(label, &box, true, kAlignLeft);
    }
    context->setClipRect(&saved);
}

// Strokes one curve segment between each pair of consecutive non-handle points and marks the play
// position with a red dot. It can also fill the area between the curve and a baseline with a
// vertical gradient, and then draws the handles. Point coordinates are relative to rect's top left
// corner.
void Vesk_EnvelopeDisplay::drawCurve(CDrawContext* context, const CRectangle& rect)
{
    CRectangle saved;
    context->getLocalClipRect(&saved);
    // The clip is grown only when rect lies within the current clip horizontally. It then grows by
    // the line width on every side, still bounded by the old clip, so strokes along rect's edges
    // keep their full width.
    if (!(rect.right > saved.right) && !(saved.left > rect.left))
    {
        const double grow = double(lineWidth_);
        CRectangle clip{rect.left - grow, rect.top - grow, rect.right + grow, rect.bottom + grow};
        clip.intersect(&saved);
        context->setClipRect(&clip);
    }
    context->setLineWidth(double(lineWidth_));
    // Cleared first; only the segment at playIndex_ sets it again, and flashing compares handles
    // with it later in this drawing.
    playDot_ = CPoint2D{};

    const CPoint2D origin{rect.left, rect.top};
    const EnvelopePointDesc* focus = getPoint(focusIndex_);
    auto at = [&](const EnvelopePointDesc& point) { return CPoint2D{point.x + origin.x, point.y + origin.y}; };

    // Consecutive points that are not curve handles form the segments.
    std::vector<int32_t> chain;
    // For the points start, timed, curve handle, timed, the chain is 0, 1, 3, which gives the
    // segments 0 to 1 and 1 to 3.
    chain.reserve(points_.size());
    for (int32_t i = 0; i < int32_t(points_.size()); ++i)
        if (points_[size_t(i)].kind != kEnvelopeCurveHandle)
            chain.push_back(i);

    // The segments and the fill keep their coverage while they stay where they are: a redraw for
    // the play position or the meter paints them without rasterizing them again.
    if (chain.size() > keptSegments_.size() + 1)
        keptSegments_.resize(chain.size() - 1);
    // keptSegments_ only ever grows, keeping one path per segment, and segment s always reuses
    // path s.
    for (size_t s = 0; s + 1 < chain.size(); ++s)
    {
        const EnvelopePointDesc& first = points_[size_t(chain[s])];
        const EnvelopePointDesc& second = points_[size_t(chain[s + 1])];
        const CPoint2D p0 = at(first), p1 = at(second);
        // The segment's bend is taken from its end point.
        const float k = second.curveValue;
        // The segment is drawn in the highlight colour while the focused point is the curve handle
        // whose next point ends this segment.
        const bool highlighted = focus && focus->kind == kEnvelopeCurveHandle && focus->nextIndex == chain[s + 1];
        context->setFrameColor(highlighted ? &kColorHighlight : &curveColor_);
        // There is one vertex per whole unit of horizontal span: from x 10 to 14.6, n is 4 and the
        // curve is sampled at the fractions 0, 0.25, 0.5, 0.75 and 1. A span under one unit,
        // whether vertical or running left, becomes a straight line.
        const int n = int(p1.x - p0.x);
        CKeptPath& path = keptSegments_[s];
        path.begin(context);
        if (n < 1)
        {
            path.moveTo(p0);
            path.lineTo(p1);
        }
        else
        {
            path.moveTo(interpolate(p0, p1, k, 0.0));
            for (int i = 0; i <= n; ++i)
                path.lineTo(interpolate(p0, p1, k, double(i) / double(n)));
        }
        path.draw(kDrawStroked);
        // Clears the canvas path so the next segment does not stroke this one again.
        if (AggCanvas* canvas = context->getCanvas())
            canvas->resetPath();
        // playIndex_ counts segments, not points.
        if (int32_t(s) == playIndex_)
        {
            // The dot is placed playFraction_ of the way along the same bent curve as a filled
            // circle 6 units across. Its centre is stored for the handle flash.
            const CPoint2D dot = interpolate(p0, p1, k, double(playFraction_));
            const CColorRGBA red{255, 0, 0, 255};
            context->setFillColor(&red);
            const CRectangle square{dot.x - 3.0, dot.y - 3.0, dot.x + 3.0, dot.y + 3.0};
            context->drawEllipse(&square, kDrawFilled);
            playDot_ = dot;
        }
    }

    if (fill_ && chain.size() >= 2)
    {
        const double L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
        // A centre baseline wins over a top baseline; with neither, the fill reaches down to the
        // bottom edge.
        const double baseline = centreBaseline_ ? (T + B) * 0.5 : topBaseline_ ? T : B;
        CKeptPath& path = keptFill_;
        path.begin(context);
        // The outline starts 2 units left of rect at the baseline and follows the curve, one
        // vertex per unit as for the strokes. It then runs 2 units past the last point at its
        // level and drops to the baseline 2 units right of rect.
        path.moveTo(float(L - 2.0), float(baseline));
        path.lineTo(float(L), float(baseline));
        CPoint2D last;
        for (size_t s = 0; s + 1 < chain.size(); ++s)
        {
            const EnvelopePointDesc& first = points_[size_t(chain[s])];
            const EnvelopePointDesc& second = points_[size_t(chain[s + 1])];
            const CPoint2D p0 = at(first), p1 = at(second);
            const int n = int(p1.x - p0.x);
            // For a span under one unit only its start is added; its end arrives as the next
            // segment's start or as last.
            if (n < 1)
                path.lineTo(p0);
            else
                for (int i = 0; i <= n; ++i)
                    path.lineTo(interpolate(p0, p1, second.curveValue, double(i) / double(n)));
            last = p1;
        }
        path.lineTo(float(last.x + 2.0), float(last.y));
        path.lineTo(float(R + 2.0), float(baseline));
        // The alphas 110 and 50 are scaled by fillAlpha_, so at 0.5 the gradient runs from 55 at
        // the top to 25 at the bottom. They are swapped for a top baseline, so the denser end
        // always lies away from the baseline.
        CColorRGBA c1 = curveColor_, c2 = curveColor_;
        c1.alpha = uint8_t(int(110.0f * fillAlpha_));
        c2.alpha = uint8_t(int(50.0f * fillAlpha_));
        if (topBaseline_)
            std::swap(c1, c2);
        // The gradient runs from rect's top to its bottom in canvas coordinates, so the context
        // offset is added.
        const CPoint2D& offset = context->getOffset();
        if (AggCanvas* canvas = context->getCanvas())
            canvas->fillLinearGradient(L + offset.x, T + offset.y, L + offset.x, B + offset.y, c1, c2, 1.0);
        path.draw(kDrawFilled);
        if (AggCanvas* canvas = context->getCanvas())
            canvas->resetPath();
        // Re-applies the current fill colour so that later solid fills use it rather than the
        // gradient.
        context->setFillColor(&context->getFillColor());
    }

    // Handles go on top of the curve and fill, inside the grown clip; the caller's clip is
    // restored afterwards.
    drawHandles(context, rect);
    context->setClipRect(&saved);
}

// Reports whether the handle of point index should flash, which applies only to timed points other
// than the first. Each call for such a point uses the next of kFlashCounters counters, starting
// from flashWalk_, so counter k belongs to the k-th such point and points past the last counter
// never flash. While the play dot lies in the handle, the counter is set to 3. The flash then
// shows while the dot is there and for two more drawings after it leaves, as 2 and 1 still return
// true.
bool Vesk_EnvelopeDisplay::flashing(int32_t index)
{
    const EnvelopePointDesc& point = points_[size_t(index)];
    if (index == 0 || point.kind != kEnvelopeTimedPoint)
        return false;
    const int32_t counter = flashWalk_++;
    if (counter >= kFlashCounters)
        return false;
    const int32_t value = boxContains(point.handleBox, playDot_) ? 3 : flashCounters_[counter];
    // Held at 0 once out: the flash is off either way.
    flashCounters_[counter] = value > 0 ? value - 1 : 0;
    return value > 0;
}

// Draws each timed handle whose centre lies in rect, faintly when the display is not editable.
// flashing runs for every point before the skips, so the counter walk stays tied to point order
// even for handles outside rect.
void Vesk_EnvelopeDisplay::drawHandles(CDrawContext* context, const CRectangle& rect)
{
    const uint8_t alpha = editable_ ? 200 : 50;
    flashWalk_ = 0;
    for (int32_t i = 0; i < int32_t(points_.size()); ++i)
    {
        const EnvelopePointDesc& point = points_[size_t(i)];
        const bool flash = flashing(i);
        if (point.kind == kEnvelopeStartPoint || point.kind == kEnvelopeCurveHandle)
            continue;
        const CPoint2D centre{(point.handleBox.left + point.handleBox.right) * 0.5,
                              (point.handleBox.top + point.handleBox.bottom) * 0.5};
        if (!(centre.x >= rect.left && centre.x <= rect.right && centre.y >= rect.top && centre.y <= rect.bottom))
            continue;
        // Without a handle bitmap, each handle is a plain filled circle with no focus or flash
        // marking.
        if (!handleBitmap_)
        {
            context->setFillColor(&kColorText);
            context->drawEllipse(&point.handleBox, kDrawFilled);
            continue;
        }
        const CPoint2D firstState{0, 0};
        // The handle frames are stacked vertically in the bitmap, and offset 0 is the plain
        // handle.
        handleBitmap_->drawAlphaBlend(context, &point.handleBox, &firstState, alpha);
        AggCanvas* canvas = context->getCanvas();
        // The focused handle gets the same frame again in blend mode 19 at alpha 200. Alpha
        // blending is then restored so later drawing is unaffected.
        if (i == focusIndex_ && canvas)
        {
            canvas->blendMode(19); // colour dodge
            handleBitmap_->drawAlphaBlend(context, &point.handleBox, &firstState, 200);
            canvas->blendMode(AggCanvas::kBlendAlpha);
        }
        if (flash)
        {
            // The flash frame lies two handle heights down.
            const CPoint2D thirdState{0, 2.0 * handleHeight_};
            handleBitmap_->drawAlphaBlend(context, &point.handleBox, &thirdState, alpha);
        }
    }
}

// Shows the focused point's values in a dark rounded box to the right of its handle, with faint
// guide lines from the edges of the inner area to the point. Time goes on the first line and level
// on the second. A curve value is shown alone, and only when there is no time or level parameter.
void Vesk_EnvelopeDisplay::drawValuePopup(CDrawContext* context, const EnvelopePointDesc& point)
{
    const CRectangle& box0 = point.handleBox;
    // One line is 12 units high, and the box is sized to the text below.
    CRectangle box{box0.right, box0.top, box0.right + 100.0, box0.top + 12.0};
    CRectangle textRect = box;
    char first[kPopupTextSize] = {};
    char second[kPopupTextSize] = {};
    char text[Tarsel::kValueTextSize] = {};
    // This is the pixel centre of the point's x in context coordinates, and both guide lines use
    // it.
    const double x = std::floor(inner_.left + point.x) + 0.5;
    if (point.timeParameter)
    {
        context->setLineWidth(0.3);
        context->setFrameColor(&guideLineColor_);
        context->drawLine(x, inner_.top, x, inner_.bottom - 1.0);
        // In absolute mode the time is the start time plus the duration, formatted as that
        // parameter would format it; otherwise the parameter's own value is shown.
        if (absoluteTime_)
            Tarsel::formatValueAsParameter(text, point.duration + point.startTime, point.timeParameter);
        else
            Tarsel::formatParameterValue(point.timeParameter, text, true, true, true);
        // text is reused for each value, so each result is copied out before the next formatting.
        copyPopupText(first, text);
    }
    if (point.levelParameter)
    {
        context->setLineWidth(0.3);
        context->setFrameColor(&guideLineColor_);
        const double y = std::floor(inner_.top + point.y) + 0.5;
        context->drawLine(inner_.left + 1.0, y, x, y);
        Tarsel::formatParameterValue(point.levelParameter, text, true, true, true);
        copyPopupText(second, text);
    }
    if (point.curveParameter && !point.timeParameter && !point.levelParameter)
    {
        Tarsel::formatParameterValue(point.curveParameter, text, true, true, true);
        copyPopupText(first, text);
    }

    selectLabelFont(context);
    double w = double(int(context->getStringWidth(first)));
    if (second[0])
    {
        w = std::max(w, double(int(context->getStringWidth(second))));
        box.bottom = box.top + 24.0;
    }
    box.right = box.left + w + 4.0;
    const double leftBeforeShift = box.left;
    CPoint2D shift;
    // keepInside moves the box within size_ and reports the move. The text rectangle then follows
    // that move, inset 2 units from the box's left edge.
    box.keepInside(&shift, &size_);
    textRect.left = leftBeforeShift + 2.0 + shift.x;
    textRect.right = textRect.left + w;
    textRect.top += shift.y;
    textRect.bottom += shift.y;

    const CColorRGBA back{0, 0, 0, 200};
    context->setFrameColor(&kColorText);
    context->setFillColor(&back);
    context->setLineWidth(0.5);
    context->drawRoundRect(&box, 2.0f, kDrawFilledAndStroked);
    context->setFontColor(&kColorText);
    context->drawString(first, &textRect, true, kAlignCenter);
    const double height = textRect.bottom - textRect.top;
    // textRect is still 12 high, so the second line sits one line below the first.
    textRect.top += height;
    textRect.bottom += height;
    context->drawString(second, &textRect, true, kAlignCenter);
}

} // namespace Vesk
