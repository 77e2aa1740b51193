/*
 * Wraps a FreeType library for the canvas's text. It keeps up to maxFaces_ faces by name, the
 * current face and glyph settings (size in 1/64 pixel, hinting, flip, transform, weight, width
 * scale), and a signature text plus change stamp describing that state. loadFont must succeed
 * before sizes, kerning or ascender mean anything. Every setter that changes a setting rebuilds
 * the signature, and a state seen lately gets its old signature and stamp back from a small ring.
 */
#include "gui/FontEngine.h"

#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_transform.h>
#include <agg_renderer_scanline.h>

#include FT_OUTLINE_H

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace
{
// A length in 1/64 pixel, kept within what FreeType's sizes and our integers can hold.
int toSixtyFourths(double v)
{
    // Values beyond a million pixels are clamped to ±64,000,000 and a NaN gives 0, so the int
    // conversion cannot overflow; 12.5 gives 800.
    if (!(std::fabs(v) < 1e6)) // also a NaN
        return v > 0 ? int(1e6 * 64) : (v < 0 ? -int(1e6 * 64) : 0);
    return int(v * 64);
}

// A transform coefficient as the 16.16 word of the signature.
unsigned fixedWord(double v)
{
    // 1.0 gives 0x00010000 and -0.5 the two's-complement 0xFFFF8000; values outside int range are
    // clamped and a NaN gives 0.
    const double scaled = v * 65536.0;
    if (!(std::fabs(scaled) < 2147483647.0))
        return scaled > 0 ? 0x7FFFFFFFu : (scaled < 0 ? 0x80000000u : 0u);
    return unsigned(int(scaled));
}

// "%f" without the C locale.
void appendFixed(std::string& text, double v)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::fixed, 6);
    text.append(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

void fillDistribution(unsigned char* table, double factor)
{
    for (int coverage = 0; coverage < 256; ++coverage)
    {
        // Each coverage 0..255 maps to floor(factor * coverage), clamped at 255: with factor 2.0,
        // coverage 200 gives 255.
        const double v = std::floor(factor * coverage);
        table[coverage] = (v > 0) ? (unsigned char)std::min(v, 255.0) : 0;
    }
}
} // namespace

FontEngine::FontEngine(unsigned maxFaces) : maxFaces_(std::max(maxFaces, 1u))
{
    // If FreeType fails to start, loadFont refuses every face and the destructor skips
    // FT_Done_FreeType; lastError_ keeps the code.
    lastError_ = FT_Init_FreeType(&library_);
    libraryInitialised_ = lastError_ == 0;
    // The doubles just below 0.4, 0.2 and 0.1: a coverage of 5 gives 1, 0 and 0.
    setLcdDistribution(0.39999999999999997, 0.19999999999999998, 0.09999999999999999);
    faces_.reserve(maxFaces_);
    rasterizer_.filling_rule(agg::fill_non_zero);
}

FontEngine::~FontEngine()
{
    for (LoadedFace& loaded : faces_)
        FT_Done_Face(loaded.face);
    if (libraryInitialised_)
        FT_Done_FreeType(library_);
}

void FontEngine::setLcdDistribution(double primary, double secondary, double tertiary)
{
    fillDistribution(lcdPrimary_, primary);
    fillDistribution(lcdSecondary_, secondary);
    fillDistribution(lcdTertiary_, tertiary);
}

const char* FontEngine::currentName() const
{
    return currentSlot_ >= 0 ? faces_[size_t(currentSlot_)].name.c_str() : nullptr;
}

bool FontEngine::loadFont(const char* name, unsigned faceIndex, int renderingMode, const char* data,
                          long size)
{
    if (!libraryInitialised_)
        return false;
    lastError_ = 0;
    if (!name)
        return false;
    // Faces are looked up by name alone: a known name reuses its loaded face, and the data passed
    // with it is not read.
    auto known =
        std::find_if(faces_.begin(), faces_.end(), [name](const LoadedFace& f) { return f.name == name; });
    // The face in use again, as it was: nothing in the signature changes.
    if (known != faces_.end() && known->face == currentFace_ && faceIndex == faceIndex_ &&
        renderingMode == renderingMode_)
        return true;
    if (known != faces_.end())
    {
        currentFace_ = known->face;
        currentSlot_ = int(known - faces_.begin());
    }
    else
    {
        // When the cache is full, the face loaded earliest is closed, however lately it was used;
        // maxFaces_ is at least 1, so there is always room for the new face.
        if (faces_.size() >= maxFaces_)
        {
            FT_Done_Face(faces_.front().face);
            faces_.erase(faces_.begin());
        }
        FT_Face face = nullptr;
        // A face made from memory reads those bytes in place for as long as it lives, so data must
        // outlive it. Without data, name is opened as a file path.
        if (data && size <= 0)
            lastError_ = FT_Err_Invalid_Argument;
        else if (data)
            lastError_ = FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(data), FT_Long(size),
                                            FT_Long(faceIndex), &face);
        else
            lastError_ = FT_New_Face(library_, name, FT_Long(faceIndex), &face);
        if (lastError_ != 0)
        {
            currentFace_ = nullptr;
            currentSlot_ = -1;
            return false;
        }
        faces_.push_back({face, name});
        currentFace_ = face;
        currentSlot_ = int(faces_.size()) - 1;
    }
    faceIndex_ = faceIndex;
    renderingMode_ = renderingMode;
    updateSignature();
    return true;
}

void FontEngine::updateCharSize()
{
    if (!currentFace_)
        return;
    // Setting a face's size again costs FreeType its scaling work: only a new size is set.
    LoadedFace& loaded = faces_[size_t(currentSlot_)];
    // sizedWidth and sizedHeight remember the pixel size each face was last given, with -1 for
    // none; a resolution-based size always leaves -1, so it is set again on every call.
    if (!resolution_ && loaded.sizedWidth == width_ && loaded.sizedHeight == height_)
        return;
    if (resolution_)
        lastError_ =
            FT_Set_Char_Size(currentFace_, width_, height_, FT_UInt(resolution_), FT_UInt(resolution_));
    else if (width_ < 0 || height_ < 0)
        lastError_ = FT_Err_Invalid_Pixel_Size;
    else
        lastError_ = FT_Set_Pixel_Sizes(currentFace_, FT_UInt(width_ >> 6), FT_UInt(height_ >> 6));
    const bool sized = lastError_ == 0 && !resolution_;
    loaded.sizedWidth = sized ? width_ : -1;
    loaded.sizedHeight = sized ? height_ : -1;
}

void FontEngine::height(double h)
{
    setSize(toSixtyFourths(h), width_);
}

void FontEngine::width(double w)
{
    setSize(height_, toSixtyFourths(w));
}

void FontEngine::size(double h, double w)
{
    setSize(toSixtyFourths(h), toSixtyFourths(w));
}

void FontEngine::setSize(int height, int width)
{
    const bool changed = height != height_ || width != width_;
    height_ = height;
    width_ = width;
    updateCharSize();
    if (changed)
        updateSignature();
}

void FontEngine::hinting(int mode)
{
    if (mode == hinting_)
        return;
    hinting_ = mode;
    updateSignature();
}

void FontEngine::flipY(bool flip)
{
    if (flip == flipY_)
        return;
    flipY_ = flip;
    updateSignature();
}

void FontEngine::weight(double w)
{
    if (w == weight_)
        return;
    weight_ = w;
    updateSignature();
}

void FontEngine::widthScale(double s)
{
    if (s == widthScale_)
        return;
    widthScale_ = s;
    updateSignature();
}

void FontEngine::updateSignature()
{
    if (!currentFace_ || currentSlot_ < 0)
        return;
    const std::string& name = faces_[size_t(currentSlot_)].name;
    State state{name,   faceIndex_, renderingMode_, resolution_,   height_,    width_, hinting_,
                flipY_, {},         weight_,        extraAdvance_, widthScale_};
    transform_.store_to(state.transform);
    // A state seen lately keeps its signature and its stamp: the glyph caches it names are the same.
    for (const KnownSignature& known : known_)
        if (known.stamp != 0 && known.state == state)
        {
            signature_ = known.text;
            changeStamp_ = known.stamp;
            return;
        }
    char numbers[160];
    // The text is the face name, then a literal 0, the face index, rendering mode, resolution,
    // height x width in 1/64 pixel, hinting and flip. After those come the transform as six 16.16
    // hex words and the weight, extra advance and width scale with six decimals.
    std::snprintf(numbers, sizeof(numbers), ",%u,%d,%d,%d:%dx%d,%d,%d", 0u, int(faceIndex_), renderingMode_,
                  resolution_, height_, width_, hinting_, int(flipY_));
    std::string text = name + numbers;
    const double* m = state.transform;
    std::snprintf(numbers, sizeof(numbers), ",%08X%08X%08X%08X%08X%08X", fixedWord(m[0]), fixedWord(m[1]),
                  fixedWord(m[2]), fixedWord(m[3]), fixedWord(m[4]), fixedWord(m[5]));
    text += numbers;
    for (double v : {weight_, extraAdvance_, widthScale_})
    {
        text += ',';
        appendFixed(text, v);
    }
    signature_ = text;
    // A new state always gets a new stamp and overwrites the oldest ring entry; stamp 0 marks an
    // empty entry, which the search above skips.
    changeStamp_ = ++lastStamp_;
    known_[nextKnown_] = KnownSignature{std::move(state), std::move(text), changeStamp_};
    nextKnown_ = (nextKnown_ + 1) % known_.size();
}

double FontEngine::ascender() const
{
    if (!currentFace_ || currentFace_->height == 0)
        return 0.0;
    // The face's ascender in font units times the pixel height over the face's line height:
    // ascender 1600 and height 2000 at height_ 640 (10 px) give 8.
    return currentFace_->ascender * (height_ / 64.0) / currentFace_->height;
}

bool FontEngine::addKerning(unsigned first, unsigned second, double* x, double* y)
{
    if (!currentFace_ || first == 0 || second == 0 || !FT_HAS_KERNING(currentFace_))
        return false;
    FT_Vector delta;
    if (FT_Get_Kerning(currentFace_, first, second, FT_KERNING_DEFAULT, &delta) != 0)
        return false;
    double dx = delta.x / 64.0;
    double dy = delta.y / 64.0;
    // Only the LCD and outline modes turn the delta through the transform's 2x2 part; other modes
    // add it as FreeType gives it.
    if (renderingMode_ == kLcd || renderingMode_ == kOutline)
        transform_.transform_2x2(&dx, &dy);
    *x += dx;
    *y += dy;
    return true;
}

void FontEngine::writeGlyphTo(unsigned char* data) const
{
    // Copies the last prepared glyph in the form dataType_ names; data must hold dataSize_ bytes,
    // and other data types write nothing.
    if (dataSize_ == 0 || !data)
        return;
    switch (dataType_)
    {
    case agg::glyph_data_mono:
        monoScanlines_.serialize(data);
        break;
    case agg::glyph_data_gray8:
        coverageScanlines_.serialize(data);
        break;
    case agg::glyph_data_outline:
        integerOutline_.serialize(data);
        break;
    default:
        break;
    }
}
