#pragma once
// Font descriptors: the regular and bold font files of the GUI's one font family, read from the
// module's font archive, with a default height and the render type the canvas draws them with.
// The two module-wide descriptors are constant-initialised and read their files on first use,
// so no static initialiser depends on another; they live until the module is unloaded (every
// canvas's FreeType faces read their bytes).

#include "gui/BaseObject.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class AggCanvas;

namespace Vesk
{

class CFontDesc : public CBaseObject
{
public:
    // A null bold name, or the regular name again, makes the bold face share the regular one.
    constexpr CFontDesc(const char* regularName, const char* boldName, int renderType)
        : regularName_(regularName), boldName_(boldName), renderType_(renderType)
    {
    }
    ~CFontDesc() override;

    // 0 regular, 1 bold: which face getFontData and getFontName answer for.
    void setFace(int face) { face_ = face; }
    int getFace() const { return face_; }
    void setHeight(double height) { height_ = height; }
    double getHeight() const { return height_; }
    // 1 plain coverage glyphs, 2 LCD sub-pixel glyphs (the canvas's render types).
    int getRenderType() const { return renderType_; }

    // The selected face's font file, or null and 0 when it is missing from the archive.
    void getFontData(const char** data, int* size);
    // The selected face's file name, or null when it is missing.
    const char* getFontName();
    // Selects the face on the canvas at the height with this descriptor's render type; false
    // (and the canvas unchanged) when the face is missing.
    bool selectOn(AggCanvas* canvas, double height);

private:
    struct Face
    {
        char* data = nullptr;
        int32_t size = 0;
        const char* name = nullptr;
        bool sharesRegular = false;
    };

    void loadFaces();
    const Face& selectedFace();

    const char* regularName_;
    const char* boldName_;
    int renderType_;
    double height_ = 12.0;
    int face_ = 0;
    Face regular_;
    Face bold_;
    std::once_flag loaded_;
    // Set once the faces are loaded: every drawing context asks, and call_once is dear to ask.
    std::atomic<bool> facesLoaded_{false};
};

} // namespace Vesk

// The font every view draws text with (LCD glyphs) and a grey-scale twin.
extern Vesk::CFontDesc* const gDefaultFont;
extern Vesk::CFontDesc* const gGrayscaleFont;
