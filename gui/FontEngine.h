#pragma once
// The glyph source of a canvas: FreeType faces loaded from memory and found again by name, the
// size, hinting and shape settings, and one glyph at a time prepared as one-bit scanlines, 8-bit
// coverage scanlines (plain or LCD: three sub-pixel columns per pixel) or an integer outline.
// It offers the operations AGG's font cache manager asks of a font engine (the lower-case names
// below), and caches are keyed by its signature text. Used on the user-interface thread only.

#include <agg_font_cache_manager.h>
#include <agg_path_storage.h>
#include <agg_path_storage_integer.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_bin.h>
#include <agg_scanline_storage_aa.h>
#include <agg_scanline_storage_bin.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <string>
#include <vector>

class FontEngine
{
public:
    using path_adaptor_type = agg::serialized_integer_path_adaptor<agg::int32, 6>;
    using gray8_adaptor_type = agg::serialized_scanlines_adaptor_aa<agg::int8u>;
    using mono_adaptor_type = agg::serialized_scanlines_adaptor_bin;

    enum RenderingMode
    {
        kMono = 0,    // one-bit raster glyphs
        kGray = 1,    // 8-bit coverage glyphs
        kLcd = 2,     // 8-bit coverage at three sub-pixel columns per pixel
        kOutline = 3, // integer outlines, drawn as paths
    };
    enum HintingMode
    {
        kNoHinting = 0,
        kDefaultHinting = 1,
        kAutoHinting = 2, // FreeType's automatic hinter forced
    };
    static constexpr double kLcdFactor = 5.0;

    // Without FreeType the engine stays unusable: every load fails.
    explicit FontEngine(unsigned maxFaces = 32);
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // Makes the face loaded under this name current again, or loads it from the memory block
    // (which must outlive the engine) or, without a block, from the file of that name. At most
    // maxFaces stay loaded: the oldest is closed to make room. The size is not set here.
    bool loadFont(const char* name, unsigned faceIndex, int renderingMode, const char* data, long size);
    // Glyph height and width in pixels (width 0: the same as the height).
    void height(double h);
    void width(double w);
    // Both at once: the face is sized once, for the pair.
    void size(double h, double w);
    void hinting(int mode);
    void flipY(bool flip);
    // Outline thickening in device pixels (negative thins); 0.0625 or less changes nothing.
    void weight(double w);
    // Glyph outlines are narrowed by 1 / s.
    void widthScale(double s);
    // The three tables that spread LCD glyph coverage over neighbouring sub-pixel columns, as
    // factors of the coverage (0.4, 0.2 and 0.1 at construction).
    void setLcdDistribution(double primary, double secondary, double tertiary);

    // The current face's ascender at the current height, in pixels; 0 without a face.
    double ascender() const;
    bool prepareGlyph(unsigned code);
    void writeGlyphTo(unsigned char* data) const;
    // Adds the face's kerning of two glyph indices to *x and *y; false when the face has no
    // kerning or either glyph is 0.
    bool addKerning(unsigned first, unsigned second, double* x, double* y);

    unsigned glyphIndex() const { return glyphIndex_; }
    unsigned dataSize() const { return dataSize_; }
    agg::glyph_data_type dataType() const { return dataType_; }
    const agg::rect_i& glyphBounds() const { return bounds_; }
    double advanceX() const { return advanceX_; }
    double advanceY() const { return advanceY_; }
    const char* signature() const { return signature_.c_str(); }
    int changeStamp() const { return changeStamp_; }

    int renderingMode() const { return renderingMode_; }
    bool flipY() const { return flipY_; }
    const char* currentName() const;
    bool hasFace() const { return currentFace_ != nullptr; }
    unsigned faceCount() const { return unsigned(faces_.size()); }
    int lastError() const { return lastError_; }
    // Spreads a row of count sub-pixel coverages over their neighbours (tertiary, secondary,
    // primary, secondary, tertiary share) into count + 4 columns: column i of the row lands at
    // spread[i + 2]. Used on every row of an LCD glyph.
    void spreadLcdRow(const unsigned char* coverage, size_t count, unsigned char* spread) const;

    // What agg::font_cache_manager calls.
    const char* font_signature() const { return signature(); }
    int change_stamp() const { return changeStamp_; }
    bool prepare_glyph(unsigned code) { return prepareGlyph(code); }
    unsigned glyph_index() const { return glyphIndex_; }
    unsigned data_size() const { return dataSize_; }
    agg::glyph_data_type data_type() const { return dataType_; }
    const agg::rect_i& bounds() const { return bounds_; }
    double advance_x() const { return advanceX_; }
    double advance_y() const { return advanceY_; }
    void write_glyph_to(agg::int8u* data) const { writeGlyphTo(data); }
    bool add_kerning(unsigned first, unsigned second, double* x, double* y)
    {
        return addKerning(first, second, x, y);
    }

private:
    struct LoadedFace
    {
        FT_Face face;
        std::string name;
        // The size last set on the face without an error, in 1/64 pixel (-1: none yet).
        int sizedWidth = -1;
        int sizedHeight = -1;
    };

    // Height and width in 1/64 pixel.
    void setSize(int height, int width);
    void updateCharSize();
    void updateSignature();
    bool prepareMono();
    void prepareOutline();
    void prepareCoverage();
    void storeLcdScanline(const agg::scanline_u8& line);
    void clearGlyph();

    FT_Library library_ = nullptr;
    bool libraryInitialised_ = false;
    int lastError_ = 0;
    std::vector<LoadedFace> faces_;
    unsigned maxFaces_;
    FT_Face currentFace_ = nullptr;
    int currentSlot_ = -1;
    unsigned faceIndex_ = 0;
    int resolution_ = 0;
    int height_ = 0; // 1/64 pixel
    int width_ = 0;
    bool flipY_ = false;
    agg::trans_affine transform_;
    int renderingMode_ = kLcd;
    int hinting_ = kAutoHinting;
    double weight_ = 0.0;
    double extraAdvance_ = 0.0;
    double widthScale_ = 1.0;
    std::string signature_;
    int changeStamp_ = 0;
    // The last states the engine was in, with their signatures and stamps: going back to one
    // (text of another size and back, every frame) finds it rather than writing it again.
    struct State
    {
        std::string name;
        unsigned faceIndex;
        int renderingMode, resolution, height, width, hinting;
        bool flipY;
        double transform[6];
        double weight, extraAdvance, widthScale;
        bool operator==(const State&) const = default;
    };
    struct KnownSignature
    {
        State state;
        std::string text;
        int stamp = 0;
    };
    std::array<KnownSignature, 16> known_;
    size_t nextKnown_ = 0;
    int lastStamp_ = 0;

    unsigned glyphIndex_ = 0;
    unsigned dataSize_ = 0;
    agg::glyph_data_type dataType_ = agg::glyph_data_invalid;
    agg::rect_i bounds_{1, 1, 0, 0};
    double advanceX_ = 0.0;
    double advanceY_ = 0.0;

    unsigned char lcdPrimary_[256];
    unsigned char lcdSecondary_[256];
    unsigned char lcdTertiary_[256];

    agg::path_storage outline_;
    agg::path_storage_integer<agg::int32, 6> integerOutline_;
    agg::rasterizer_scanline_aa<> rasterizer_;
    agg::scanline_u8 coverageLine_;
    agg::scanline_u8 lcdLine_;
    agg::scanline_bin monoLine_;
    agg::scanline_storage_aa8 coverageScanlines_;
    agg::scanline_storage_bin monoScanlines_;
    std::vector<unsigned char> lcdCoverage_;
    std::vector<unsigned char> lcdSpread_;
};
