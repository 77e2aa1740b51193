/*
 * Implements a film-strip knob driven by vertical drags, the wheel and arrow keys, with an
 * optional snap zone and stepped positions that map to whole parameter steps. A second parameter's
 * value is stored, and other listened parameters are passed to CControl. Drawing renders the frame
 * for shownValue_ into a private 32-bit pixel buffer. Between two frames it blends them by the
 * fractional position, and without a strip it paints a vector knob instead. The buffer is
 * re-rendered only when the frames or values it depends on change (rendered_), and is then blended
 * into the target at full or reduced opacity. With animate_ set, shownValue_ glides towards value_
 * over successive whole draws.
 */
#include "gui/controls/VeskAnimKnob.h"

#include "gui/AggCanvas.h"
#include "gui/Bitmap.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/controls/ParameterBinding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vesk
{
namespace
{
// Opacity, out of 255, used to blend the knob while it is not active.
constexpr unsigned kInactiveAlpha = 60;

// value x alpha / 255, rounded (exact for bytes).
inline uint8_t scaled(uint8_t value, unsigned alpha)
{
    // Adding t>>8 before the final shift divides by 255 with rounding. Example: 255 × 255 gives
    // 255, and 128 × 128 gives 64.
    const unsigned t = unsigned(value) * alpha + 128u;
    return uint8_t((t + (t >> 8)) >> 8);
}

#if defined(__SSE2__)
// scaled on sixteen bytes at once, in 16-bit lanes (every sum fits sixteen bits).
inline __m128i scaled16(__m128i bytes, __m128i alpha)
{
    // Bytes are widened to 16-bit lanes against zero. With alpha at most 255, the largest
    // intermediate is 65407, so the unsigned lanes never overflow, and packus narrows the results
    // back to bytes.
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    auto lanes = [&](__m128i v)
    {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, alpha), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    return _mm_packus_epi16(lanes(_mm_unpacklo_epi8(bytes, zero)), lanes(_mm_unpackhi_epi8(bytes, zero)));
}
#endif

// out = scaled(first, alpha), plus scaled(second, nextAlpha) with the sum held at 255 where a
// second row is given.
void weighRow(uint8_t* out, const uint8_t* first, unsigned alpha, const uint8_t* second, unsigned nextAlpha,
              int bytes)
{
    // Sixteen bytes go through SSE2 at a time and the scalar loop finishes the rest from the same
    // i. For example, 42 bytes is two vector steps and then ten scalar ones. adds_epu8 saturates
    // at 255 just as the scalar clamp does.
    int i = 0;
#if defined(__SSE2__)
    const __m128i firstAlpha = _mm_set1_epi16(short(alpha));
    const __m128i secondAlpha = _mm_set1_epi16(short(nextAlpha));
    for (; i + 16 <= bytes; i += 16)
    {
        __m128i sum = scaled16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i)), firstAlpha);
        if (second)
            sum = _mm_adds_epu8(sum, scaled16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(second + i)), secondAlpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
    }
#endif
    for (; i < bytes; ++i)
    {
        const unsigned sum = unsigned(scaled(first[i], alpha)) + (second ? scaled(second[i], nextAlpha) : 0u);
        out[i] = uint8_t(sum > 255u ? 255u : sum);
    }
}
} // namespace

void Vesk_AnimKnob::CInfo::create()
{
    view = new Vesk_AnimKnob(this);
}

Vesk_AnimKnob::Vesk_AnimKnob(const CRectangle* size, CControlListener* listener, int32_t tag,
                             int32_t frameCount, double frameHeight, CBitmap* strip, const CPoint2D* offset,
                             Tarsel::ParameterProperty* parameter)
    : CAnimKnob(size, listener, tag, frameCount, frameHeight, strip, offset),
      hitRadius_(int((size->right - size->left) * 0.5)), canvas_(std::make_unique<AggCanvas>())
{
    allocateBuffer();
    if (parameter)
    {
        setParameter(parameter);
        // A bound parameter's id becomes the tag.
        tag_ = parameter->getId();
    }
}

Vesk_AnimKnob::Vesk_AnimKnob(const CInfo* info)
    : CAnimKnob(&info->rect, nullptr, info->tag, info->frameCount, info->frameHeight, info->bitmap,
                &info->offset),
      snapValue_(info->snapValue), snapWidth_(info->snapWidth), snapEnabled_(info->snapEnabled != 0),
      hitRadius_(info->hitRadius != 0 ? int(info->hitRadius)
                                      : int((info->rect.right - info->rect.left) * 0.5)),
      circularHitArea_(info->circularHitArea != 0), resetOnRelease_(info->resetOnRelease != 0),
      canvas_(std::make_unique<AggCanvas>()), stepped_(info->stepped != 0), stepCount_(info->stepCount),
      animate_(info->animate != 0)
{
    // The record's fineFactor is the multiplier used for fine drags.
    zoomFactor_ = info->fineFactor;
    allocateBuffer();
    setSecondParameter(info->secondParameter);
    activityParameter_ = info->activityParameter;
    if (activityParameter_)
        activityParameter_->addListener(this, true);
    if (info->parameter)
    {
        setParameter(info->parameter);
        tag_ = info->parameter->getId();
        // The snap value doubles as the default only when a parameter is bound.
        defaultValue_ = snapValue_;
    }
}

Vesk_AnimKnob::Vesk_AnimKnob(const Vesk_AnimKnob& other)
    : CAnimKnob(other), snapValue_(other.snapValue_), snapWidth_(other.snapWidth_),
      snapEnabled_(other.snapEnabled_), dragRange_(other.dragRange_), hitRadius_(other.hitRadius_),
      circularHitArea_(other.circularHitArea_), resetOnRelease_(other.resetOnRelease_),
      canvas_(std::make_unique<AggCanvas>()), shownValue_(other.shownValue_), stepped_(other.stepped_),
      stepCount_(other.stepCount_), animate_(other.animate_)
{
    // The copy gets its own canvas and pixel buffer, so two knobs never render into the same
    // memory.
    allocateBuffer();
}

Vesk_AnimKnob::~Vesk_AnimKnob()
{
    // Releases the attached object and unregisters from both listened parameters.
    if (attachedObject_)
        attachedObject_->forget();
    if (parameter_)
        parameter_->removeListener(this);
    if (secondParameter_)
        secondParameter_->removeListener(this);
}

void Vesk_AnimKnob::allocateBuffer()
{
    // Sizes are floored to whole pixels, with 4 bytes per pixel. Example: 40.7 × 40.2 gives 40 ×
    // 40, a stride of 160 and 6400 bytes.
    const double width = std::max(0.0, std::floor(size_.right - size_.left));
    const double height = std::max(0.0, std::floor(size_.bottom - size_.top));
    desc_.width = uint32_t(width);
    desc_.height = uint32_t(height);
    desc_.stride = int32_t(desc_.width * 4);
    // Swapping with a fresh vector both resizes and zero-fills the buffer.
    std::vector<uint8_t>(size_t(desc_.stride) * desc_.height).swap(pixels_);
    // A zero-sized view leaves pixels null. The canvas is then never attached, and draw skips
    // rendering and blitting.
    desc_.pixels = desc_.firstRow = pixels_.empty() ? nullptr : pixels_.data();
    if (desc_.pixels)
        canvas_->attach(&desc_);
    // Clearing the cache forces the next draw to render into the new buffer.
    rendered_ = RenderedFrames{};
}

void Vesk_AnimKnob::resize(const CRectangle* size)
{
    setViewSize(size, true);
    radius_ = float((size->right - size->left) * 0.5);
    // The buffer follows the new size.
    allocateBuffer();
    setDirty(true);
}

void Vesk_AnimKnob::setAttachedObject(CBaseObject* object)
{
    if (!object)
        return;
    // The new object is remembered before the old one is forgotten, so passing the current object
    // again cannot release it. A null object is ignored and never clears the attachment.
    object->remember();
    if (attachedObject_)
        attachedObject_->forget();
    attachedObject_ = object;
}

void Vesk_AnimKnob::setStepped(int stepped)
{
    stepped_ = stepped != 0;
    setDirty(true);
}

void Vesk_AnimKnob::setSecondParameter(Tarsel::ParameterProperty* parameter)
{
    // The old parameter stops notifying this knob before the new one is hooked up.
    if (secondParameter_)
        secondParameter_->removeListener(this);
    secondParameter_ = parameter;
    if (parameter)
        parameter->addListener(this, true);
}

void Vesk_AnimKnob::setParameter(Tarsel::ParameterProperty* parameter)
{
    bindListenedParameter(this, parameter);
}

void Vesk_AnimKnob::parameterChanged(Tarsel::ParameterProperty* parameter)
{
    if (!parameter)
        return;
    if (parameter == parameter_)
    {
        // In stepped mode, the parameter's offset from its minimum is rounded and spread over
        // stepCount_ - 1. Example: min 0, 5 steps and value 3 give 0.75.
        if (steps())
            setValue(float(std::floor(parameter->getValue() - parameter->getMin() + 0.5f)) /
                     float(stepCount_ - 1));
        else
            setValue(parameter->getNormalizedValue());
    }
    else if (parameter == secondParameter_)
        secondValue_ = parameter->getValue();
    else
        CControl::parameterChanged(parameter);
    setDirty(true);
}

void Vesk_AnimKnob::setValue(float value)
{
    // Only value_ changes. shownValue_ is left alone, so draw can glide towards the new value.
    value_ = double(value);
    setDirty(true);
}

void Vesk_AnimKnob::setVisible(bool visible)
{
    // Snapping the shown value means a knob that appears does not glide from a stale position.
    shownValue_ = float(value_);
    CAnimKnob::setVisible(visible);
}

bool Vesk_AnimKnob::hitTest(const CPoint2D* where, int buttons)
{
    if (!circularHitArea_)
        return CView::hitTest(where, buttons);
    // The point must first lie in the mouseable rectangle and then within hitRadius_ of the
    // centre, which is truncated to whole pixels. Example: a 40-wide knob at 0 has its centre at
    // 20, and (35,35) lies about 21.2 away, outside radius 20.
    const CRectangle& area = mouseableArea_;
    if (where->x < area.left || where->x > area.right || where->y < area.top || where->y > area.bottom)
        return false;
    const float centreX = float(int(size_.left + (size_.right - size_.left) * 0.5));
    const float centreY = float(int(size_.top + (size_.bottom - size_.top) * 0.5));
    const float dx = float(where->x) - centreX;
    const float dy = float(where->y) - centreY;
    return std::sqrt(dx * dx + dy * dy) <= float(hitRadius_);
}

MouseEventResult Vesk_AnimKnob::onMouseDown(CPoint2D* where, int* buttons)
{
    dragging_ = true;
    // When checkDefaultValue handles the click, the drag ends at once and shownValue_ is snapped
    // to the new value.
    if (checkDefaultValue(*buttons)) // one whole edit to the default
    {
        shownValue_ = float(value_);
        dragging_ = false;
        showHint();
        setDirty(true);
        return kMouseEventHandledNoCapture;
    }
    beginEdit();
    firstPoint_ = *where;
    lastPoint_ = CPoint2D{-1, -1};
    entryValue_ = float(value_);
    // Example: snap 0.5, width 0.05 and value 0.3 give an entry of 0.25. The move's +0.05 below
    // the zone brings a zero-distance drag back to exactly 0.3.
    if (snapEnabled_ && std::fabs(float(value_) - snapValue_) >= 1e-5f)
    {
        // The snap zone's width is added back, so the first step does not jump.
        entryValue_ = float(value_) < snapValue_ ? float(value_) - snapWidth_ : float(value_) + snapWidth_;
    }
    // A zero dragRange_ means 200 pixels for the whole range. A fine drag multiplies the distance
    // by zoomFactor_.
    range_ = dragRange_ != 0.0f ? dragRange_ : 200.0f;
    coefficient_ = (max_ - min_) / range_;
    oldButtons_ = *buttons;
    if (*buttons & (kMouseLeft | kMouseRight))
    {
        if (isFineDrag(*buttons))
        {
            range_ *= zoomFactor_;
            coefficient_ = (max_ - min_) / range_;
        }
        lastPoint_ = *where;
    }
    // With a button held, lastPoint_ already equals where, so this only returns handled. Without
    // one, it shows the hover hint.
    return onMouseMoved(where, buttons);
}

MouseEventResult Vesk_AnimKnob::onMouseMoved(CPoint2D* where, int* buttons)
{
    // Moves outside a drag only show the hint while the pointer is over the knob.
    if (!dragging_ || !(*buttons & (kMouseLeft | kMouseRight)))
    {
        if (hitTest(where, -1))
        {
            showHint();
            return kMouseEventHandled;
        }
        return kMouseEventNotHandled;
    }
    if (where->x == lastPoint_.x && where->y == lastPoint_.y)
        return kMouseEventHandled;
    lastPoint_ = *where;
    const float distance = getDragDistance(&firstPoint_, where);
    if (*buttons != oldButtons_)
    {
        // Re-based so that the knob does not jump when the rate changes.
        range_ = (dragRange_ != 0.0f ? dragRange_ : 200.0f) * (isFineDrag(*buttons) ? zoomFactor_ : 1.0f);
        const float coefficient = (max_ - min_) / range_;
        // Example: going from 1/200 to 1/2000 per pixel at distance 50 adds 0.225 to entry. Both
        // rates then give entry + 0.25, so the value holds still.
        entryValue_ += (coefficient_ - coefficient) * distance;
        coefficient_ = coefficient;
        oldButtons_ = *buttons;
    }
    double v = double(entryValue_) + double(distance) * double(coefficient_);
    if (snapEnabled_)
    {
        // Raw values within snapWidth of the snap value stick to it. Values beyond are pulled in
        // by snapWidth, so the drag passes through a dead zone twice snapWidth wide.
        if (v >= double(snapValue_ - snapWidth_) && v <= double(snapValue_ + snapWidth_))
            v = double(snapValue_);
        else if (v < double(snapValue_))
            v += double(snapWidth_);
        else
            v -= double(snapWidth_);
    }
    value_ = std::clamp(v, 0.0, 1.0);
    bounceValue();
    // The parameter and listener hear only of real changes.
    if (float(value_) != oldValue_)
    {
        if (steps())
        {
            // Example: 5 steps and value 0.6 give position 2 (2.4 rounded) and a value of 0.5. The
            // parameter is set to min + 2.
            const int position = int(std::floor(value_ * double(stepCount_ - 1) + 0.5));
            value_ = double(float(position) / float(stepCount_ - 1));
            shownValue_ = float(value_);
            if (parameter_)
                parameter_->setValue(parameter_->getMin() + float(position));
        }
        else
        {
            shownValue_ = float(value_);
            if (parameter_)
                parameter_->setNormalizedValue(float(value_));
        }
        performEdit();
        if (listener_)
            listener_->valueChanged(this);
    }
    showHint();
    setDirty(true);
    return kMouseEventHandled;
}

MouseEventResult Vesk_AnimKnob::onMouseUp(CPoint2D* where, int* buttons)
{
    if (resetOnRelease_ && parameter_)
    {
        // The reset is reported as part of the same edit, before endEdit closes it.
        parameter_->resetToDefault();
        performEditParameter(parameter_);
    }
    endEdit();
    // Releasing outside the view ends the hover state.
    if (where->x < size_.left || where->x > size_.right || where->y < size_.top || where->y > size_.bottom)
        CControl::onMouseExited(where, buttons);
    dragging_ = false;
    return kMouseEventHandled;
}

void Vesk_AnimKnob::stepAsOneEdit(float count, bool fine)
{
    stepValue(count, fine);
    shownValue_ = float(value_); // no glide
    // The change is wrapped in begin and end so it is reported as one edit.
    beginEdit();
    if (parameter_)
    {
        parameter_->setNormalizedValue(float(value_));
        performEdit();
    }
    if (listener_)
        listener_->valueChanged(this);
    endEdit();
    showHint();
    setDirty(true);
}

bool Vesk_AnimKnob::onWheel(const CPoint2D* where, const float* distance, int* buttons)
{
    if (!mouseEnabled_ || !hitTest(where, *buttons) || !active_)
        return false;
    // Shift selects the fine wheel step.
    stepAsOneEdit(*distance, (*buttons & kMouseShift) != 0);
    return true;
}

int Vesk_AnimKnob::onKeyDown(KeyStroke* key)
{
    // Keys reach only the focused knob; -1 lets others handle them.
    if (!parentFrame_ || parentFrame_->getFocusView() != this)
        return -1;
    const float count = arrowKeyCount(key->virtualKey);
    if (count == 0)
        return -1;
    // Unlike the plain knob's keys, these reach the parameter: the next change of the
    // parameter would otherwise put the knob back.
    stepAsOneEdit(count, (key->modifiers & 1) != 0);
    return 1;
}

void Vesk_AnimKnob::renderFrames(const PixelBufferDesc& strip, double top, unsigned alpha, double nextTop,
                                 unsigned nextAlpha)
{
    // The rows of a frame starting at top, as many as the view is tall; null outside the strip.
    const int rows = int(desc_.height);
    auto sourceRow = [&](double frameTop, int row) -> const uint8_t*
    {
        const int first = int(frameTop);
        const int last = int(frameTop - 0.5 + double(rows));
        const int at = first + row;
        // Rows before the strip's start or past its end give null. Those output rows stay
        // transparent or take only the other frame.
        if (at > last || at < 0 || at >= int(strip.height) || !strip.firstRow)
            return nullptr;
        return strip.firstRow + std::ptrdiff_t(at) * strip.stride;
    };
    // Only the columns both images have are copied; wider buffer columns stay zero.
    const int bytes = int(std::min(desc_.width, strip.width)) * 4;
    // The buffer is cleared first, since rows without a source are skipped.
    std::fill(pixels_.begin(), pixels_.end(), uint8_t(0));
    // Both frames weighted and added, as premultiplied pixels blend onto transparent black.
    for (int row = 0; row < rows; ++row)
    {
        uint8_t* out = desc_.firstRow + std::ptrdiff_t(row) * desc_.stride;
        const uint8_t* first = sourceRow(top, row);
        const uint8_t* second = nextAlpha != 0 ? sourceRow(nextTop, row) : nullptr;
        if (first)
            weighRow(out, first, alpha, second, nextAlpha, bytes);
        else if (second)
            weighRow(out, second, nextAlpha, nullptr, 0, bytes);
    }
}

void Vesk_AnimKnob::renderFallback()
{
    canvas_->clearAll(0, 0, 0, 0);
    const double width = double(desc_.width);
    const double height = double(desc_.height);
    const double centreX = width * 0.5;
    const double centreY = height * 0.5;
    // Example: a 40 × 40 buffer gives radius 18.5, leaving room for the 1.5-wide outline.
    const double radius = std::max(1.0, std::min(width, height) * 0.5 - 1.5);
    canvas_->lineWidth(1.5);
    canvas_->fillColor(CColorRGBA{48, 48, 56, 255});
    canvas_->lineColor(CColorRGBA{140, 140, 155, 255});
    canvas_->ellipse(centreX, centreY, radius, radius);
    // The pointer at the shown value, along the knob's angles.
    const double angle = double((shownValue_ - bCoef_) / aCoef_);
    const double reach = radius * 0.8;
    canvas_->lineWidth(2.0);
    canvas_->lineColor(CColorRGBA{235, 235, 240, 255});
    // The y offset is subtracted because screen y grows downwards.
    canvas_->line(centreX, centreY, centreX + std::cos(angle) * reach, centreY - std::sin(angle) * reach);
}

void Vesk_AnimKnob::draw(CDrawContext* context)
{
    // The glide moves on only with a draw of the whole knob: a draw of a part (where another
    // view changed) shows what the rest of the knob shows.
    CRectangle clip;
    context->getLocalClipRect(&clip);
    const bool whole = clip.left <= size_.left && clip.top <= size_.top && clip.right >= size_.right &&
                       clip.bottom >= size_.bottom;
    const float difference = float(value_) - shownValue_;
    bool gliding = false;
    if (std::fabs(difference) > 0.001f && animate_)
    {
        // Each whole draw closes 40% of the gap. Example: 0 towards 1 goes 0.4, 0.64, 0.784 and so
        // on, until the gap is at most 0.001 and the value is set exactly.
        if (whole)
            shownValue_ = shownValue_ + 0.4f * difference + 1e-19f;
        gliding = true;
    }
    else if (whole)
        shownValue_ = float(value_);

    if (desc_.pixels)
    {
        const int frames = std::max(1, int(frameCount_));
        // Example: 64 frames at 0.5 give position 31.5, so frame 31 is weighted 127 and frame 32
        // is weighted 127.
        const float position = float(frames - 1) * shownValue_;
        const int index = std::clamp(int(std::floor(position)), 0, frames - 1);
        const float fraction = std::clamp((position - float(index)) * 255.0f, 0.0f, 255.0f);
        // The buffer keeps its picture until what it shows changes: redrawing over it is a blit.
        if (background_ && background_->isValid() && frameHeight_ > 0)
        {
            const PixelBufferDesc& strip = *background_->getPixelBuffer();
            const double y = double(index) * frameHeight_;
            // The last frame, or an exact frame position, is rendered alone.
            const bool blend = index + 1 < frames && fraction != 0.0f;
            RenderedFrames wanted;
            wanted.valid = true;
            // The strip's row pointer is part of the key, so a different strip re-renders even at
            // the same frame.
            wanted.strip = strip.firstRow;
            wanted.top = y;
            wanted.alpha = unsigned(int(255.0f - fraction));
            wanted.nextAlpha = blend ? unsigned(int(fraction)) : 0u;
            if (!(wanted == rendered_))
            {
                renderFrames(strip, y, wanted.alpha, y + frameHeight_, wanted.nextAlpha);
                rendered_ = wanted;
            }
        }
        else
        {
            RenderedFrames wanted;
            wanted.valid = true;
            // The vector knob depends only on the shown value and the angle coefficients, so these
            // form its cache key.
            wanted.shownValue = shownValue_;
            wanted.aCoef = aCoef_;
            wanted.bCoef = bCoef_;
            if (!(wanted == rendered_))
            {
                renderFallback();
                rendered_ = wanted;
            }
        }
    }
    valueToPoint(&lastDrawnPoint_);

    CRectangle inner;
    // The buffer is blended in at the view's position relative to the context offset, only inside
    // the clip that clipInside sets up. restoreClip puts that clip back afterwards.
    if (AggCanvas* target = context->getCanvas(); target && desc_.pixels && CBitmap::clipInside(context, &inner))
    {
        const CPoint2D origin = context->getOffset();
        target->blendImageAt(&desc_, origin.x + size_.left, origin.y + size_.top,
                             active_ ? 255u : kInactiveAlpha);
        CBitmap::restoreClip(context, &inner);
    }
    // Still short of the value: drawn again at the next idle.
    setDirty(gliding);
}

bool Vesk_AnimKnob::isTypeOf(const char* name) const
{
    return std::strcmp(name, "Vesk_AnimKnob") == 0 || CAnimKnob::isTypeOf(name);
}

CView* Vesk_AnimKnob::newCopy() const
{
    return new Vesk_AnimKnob(*this);
}

const char* Vesk_AnimKnob::getClassName() const
{
    return "Vesk_AnimKnob";
}

} // namespace Vesk
