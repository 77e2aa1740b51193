/*
 * Loads a descriptor's regular and bold font files from the module's embedded font archive on
 * first use and hands the selected face to a canvas. selectedFace is the only path to the faces:
 * it runs loadFaces once, even across threads, and getFontData, getFontName and selectOn then read
 * the copies it made.
 */
#include "gui/FontDesc.h"

#include "gui/AggCanvas.h"

#include "framework/ModuleResources.h"
#include "framework/ResourceArchive.h"

#include <cstdint>
#include <cstring>

namespace Vesk
{

CFontDesc::~CFontDesc()
{
    delete[] regular_.data;
    // A shared bold face holds the regular face's pointer, so that buffer is freed only once.
    if (!bold_.sharesRegular)
        delete[] bold_.data;
    regular_ = {};
    bold_ = {};
}

void CFontDesc::loadFaces()
{
    // A private reader of the font archive: the module's current archive belongs to whoever has
    // it open, and a first text may be drawn in the middle of such a sequence.
    const Tarsel::EmbeddedArchive embedded = Tarsel::moduleFontArchive();
    Tarsel::CResourceArchive archive;
    archive.open(embedded.data, embedded.size);
    auto load = [&archive](const char* name, Face& face)
    {
        uint32_t size = 0;
        const char* bytes = name ? archive.find(name, &size) : nullptr;
        if (!bytes || size == 0 || size > uint32_t(INT32_MAX))
            return;
        // The bytes are copied because they go back to the archive through release, and the
        // archive is a local that ends with this function. Face::size is an int32_t, hence the
        // size limit.
        face.data = new char[size];
        std::memcpy(face.data, bytes, size);
        archive.release(bytes);
        face.size = int32_t(size);
        face.name = name;
    };
    load(regularName_, regular_);
    // The flag is set before the copy below, so a bold face that shares the regular one carries it
    // into the destructor.
    regular_.sharesRegular = true;
    if (!boldName_ || (regularName_ && std::strcmp(boldName_, regularName_) == 0))
        bold_ = regular_;
    else
    {
        load(boldName_, bold_);
        bold_.sharesRegular = false;
    }
}

const CFontDesc::Face& CFontDesc::selectedFace()
{
    // Once the faces are loaded, the acquire load skips call_once; while one thread runs
    // loadFaces, call_once makes the others wait.
    if (!facesLoaded_.load(std::memory_order_acquire))
    {
        std::call_once(loaded_, [this] { loadFaces(); });
        facesLoaded_.store(true, std::memory_order_release);
    }
    return face_ == 1 ? bold_ : regular_;
}

void CFontDesc::getFontData(const char** data, int* size)
{
    const Face& face = selectedFace();
    *data = face.data;
    *size = face.size;
}

const char* CFontDesc::getFontName()
{
    return selectedFace().name;
}

namespace
{
constinit CFontDesc gDefaultFontDesc("arial.ttf", "arialbd.ttf", 2);
constinit CFontDesc gGrayscaleFontDesc("arial.ttf", "arialbd.ttf", 1);
} // namespace

} // namespace Vesk

Vesk::CFontDesc* const gDefaultFont = &Vesk::gDefaultFontDesc;
Vesk::CFontDesc* const gGrayscaleFont = &Vesk::gGrayscaleFontDesc;

namespace Vesk
{

bool CFontDesc::selectOn(AggCanvas* canvas, double height)
{
    const char* data = nullptr;
    int size = 0;
    getFontData(&data, &size);
    const char* name = getFontName();
    if (canvas == nullptr || data == nullptr || name == nullptr)
        return false;
    canvas->font(name, data, size, height, renderType_, 0.0);
    return true;
}

} // namespace Vesk
