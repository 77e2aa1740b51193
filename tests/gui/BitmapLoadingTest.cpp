/*
 * Tests CBitmap loading from files, memory streams, registered module resources and a resource
 * archive, and drawing bitmaps into a CDrawContext. Pictures are encoded in memory by samplePNG or
 * encodePNG, and TempFile writes one to disk when a path is needed. Pixels are read back two ways:
 * bytesAt reads the bitmap's stored bytes, and colourAt asks a context for a colour. Every bitmap
 * and context is made with new and ended with forget.
 */
#include "PNGTestSupport.h"
#include "gui/AggCanvas.h"
#include "gui/Bitmap.h"
#include "platform/os/ModuleResources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using Vesk::CBitmap;
using Vesk::CDrawContext;

namespace
{

// A 4 x 2 picture: (255, 128, 0) opaque, half-transparent red, transparent, then white.
std::vector<std::uint8_t> samplePNG()
{
    PNGSpec spec;
    spec.width = 4;
    spec.height = 2;
    spec.rows = {{255, 128, 0, 255, 255, 0, 0, 128, 9, 9, 9, 0, 255, 255, 255, 255},
                 {0, 0, 255, 255, 0, 255, 0, 255, 10, 20, 30, 255, 1, 2, 3, 4}};
    return encodePNG(spec);
}

struct TempFile
{
    explicit TempFile(const std::vector<std::uint8_t>& bytes)
    {
        // The folder name carries the process id, so separate test processes never share it. The
        // destructor removes the whole folder.
        folder = std::filesystem::temp_directory_path() / ("bitmap-loading-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "picture.png").string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~TempFile() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    std::string path;
};

std::string bytesAt(const CBitmap* bitmap, int x, int y)
{
    const PixelBufferDesc* d = bitmap->getPixelBuffer();
    // Assumes 4 bytes per pixel with rows stride bytes apart. The bytes are printed in storage
    // order, which the first test shows to be blue, green, red, alpha.
    const std::uint8_t* p = d->firstRow + y * d->stride + x * 4;
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", p[0], p[1], p[2], p[3]);
    return text;
}

std::string colourAt(CDrawContext* context, int x, int y)
{
    CColorRGBA c;
    context->getPoint(&c, x, y);
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", c.red, c.green, c.blue, c.alpha);
    return text;
}

} // namespace

TEST(BitmapLoadingTest, FilesDecodeIntoPremultipliedBlueGreenRedAlpha)
{
    TempFile file(samplePNG());
    auto* bitmap = new CBitmap(file.path.c_str(), true);
    ASSERT_TRUE(bitmap->isValid());
    EXPECT_EQ(bitmap->getWidth(), 4.0);
    EXPECT_EQ(bitmap->getHeight(), 2.0);
    // The opaque (255, 128, 0) is stored blue first as 0,127,254. The half-transparent red at
    // alpha 128 keeps only 127 of its red, because it is premultiplied.
    EXPECT_EQ(bytesAt(bitmap, 0, 0), "0,127,254,255");
    EXPECT_EQ(bytesAt(bitmap, 1, 0), "0,0,127,128");
    EXPECT_EQ(bytesAt(bitmap, 2, 0), "0,0,0,0");
    EXPECT_EQ(bytesAt(bitmap, 0, 1), "254,0,0,255");
    // The bitmap can be drawn into: its canvas sees the picture.
    PixelBufferDesc seen;
    bitmap->getCanvas()->getBuffer(&seen);
    EXPECT_EQ(seen.pixels, bitmap->getPixelBuffer()->pixels);
    bitmap->forget();

    // A missing file leaves the bitmap invalid with width 0. Loading from a null path answers
    // false.
    auto* missing = new CBitmap((file.folder / "none.png").string().c_str(), true);
    EXPECT_FALSE(missing->isValid());
    EXPECT_EQ(missing->getWidth(), 0.0);
    EXPECT_FALSE(missing->loadFromFile(nullptr));
    missing->forget();
}

TEST(BitmapLoadingTest, BadDataAnswersFalseAndNeverShowsAnEarlierPicture)
{
    TempFile file(samplePNG());
    auto* bitmap = new CBitmap();
    ASSERT_TRUE(bitmap->loadFromFile(file.path.c_str()));
    const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', 0, 0, 0};
    Vesk::PNGMemoryStream stream(junk, sizeof junk);
    // A failed decode does not keep the earlier picture. The bitmap stays valid at 0 x 0 with no
    // pixels, while a null stream makes it invalid.
    EXPECT_FALSE(bitmap->loadFromStream(&stream));
    EXPECT_TRUE(bitmap->isValid()); // a valid 0 x 0 bitmap
    EXPECT_EQ(bitmap->getWidth(), 0.0);
    EXPECT_EQ(bitmap->getPixelBuffer()->pixels, nullptr);
    EXPECT_FALSE(bitmap->loadFromStream(nullptr));
    EXPECT_FALSE(bitmap->isValid());

    // Cut in the middle: the rows that arrived stay.
    std::vector<std::uint8_t> cut = samplePNG();
    // Dropping the last 20 bytes cuts the data short. The load answers false, yet the bitmap stays
    // valid and 4 pixels wide.
    cut.resize(cut.size() - 20);
    Vesk::PNGMemoryStream partial(cut.data(), cut.size());
    EXPECT_FALSE(bitmap->loadFromStream(&partial));
    EXPECT_TRUE(bitmap->isValid());
    EXPECT_EQ(bitmap->getWidth(), 4.0);
    bitmap->forget();
}

TEST(BitmapLoadingTest, ModuleBlocksAndArchiveMembers)
{
    const std::vector<std::uint8_t> png = samplePNG();
    // After the resource is unregistered, the same name fails to load and leaves the bitmap
    // invalid.
    Os::registerModuleResource("BitmapLoadingTest.png", png.data(), png.size());
    auto* bitmap = new CBitmap();
    EXPECT_TRUE(bitmap->loadFromModuleResource("BitmapLoadingTest.png"));
    EXPECT_EQ(bitmap->getWidth(), 4.0);
    Os::unregisterModuleResource("BitmapLoadingTest.png");
    EXPECT_FALSE(bitmap->loadFromModuleResource("BitmapLoadingTest.png"));
    EXPECT_FALSE(bitmap->isValid());
    bitmap->loadFromResourceArchive("no such picture.png");
    EXPECT_FALSE(bitmap->isValid());
    bitmap->forget();

    auto* named = new CBitmap("no such picture.png", false);
    EXPECT_FALSE(named->isValid());
    named->forget();
}

TEST(BitmapLoadingTest, AlphaBlendScaledDrawingAndCopies)
{
    auto* bitmap = new CBitmap();
    bitmap->create(2, 2);
    bitmap->getCanvas()->clearAll(255, 255, 255, 255);
    auto* context = new CDrawContext(nullptr, nullptr, nullptr);
    context->getCanvas()->clearAll(0, 0, 0, 255);

    const CRectangle dest{10, 10, 12, 12};
    const CPoint2D from{0, 0};
    // White drawn at alpha 128 over black gives grey 128. The destination's right and bottom edges
    // are exclusive, so (12, 12) stays black.
    bitmap->drawAlphaBlend(context, &dest, &from, 128);
    EXPECT_EQ(colourAt(context, 10, 10), "128,128,128,255");
    EXPECT_EQ(colourAt(context, 11, 11), "128,128,128,255");
    EXPECT_EQ(colourAt(context, 12, 12), "0,0,0,255");

    const CRectangle source{0, 0, 2, 2};
    const CRectangle scaled{20, 20, 28, 28};
    // The 2 x 2 bitmap is stretched over 20..28, so (30, 24) lies outside and stays black.
    // Afterwards the clip still reaches 1000 on the right.
    bitmap->drawScaled(context, &source, &scaled);
    EXPECT_EQ(colourAt(context, 24, 24), "255,255,255,255");
    EXPECT_EQ(colourAt(context, 30, 24), "0,0,0,255");
    CRectangle clip;
    context->getClipRect(&clip);
    EXPECT_EQ(clip.right, 1000.0); // restored

    // Grab a corner of the context's buffer into the bitmap.
    context->getCanvas()->clearAll(10, 20, 30, 255);
    const CRectangle area{0, 0, 1, 1};
    const CPoint2D at{0, 0};
    // The context's colour (10, 20, 30) reads back blue first as 30,20,10. The expectations show
    // both (0, 0) and (1, 1) taking it.
    bitmap->copyFrom(context, &area, &at);
    EXPECT_EQ(bytesAt(bitmap, 0, 0), "30,20,10,255");
    EXPECT_EQ(bytesAt(bitmap, 1, 1), "30,20,10,255");
    context->forget();
    bitmap->forget();
}

TEST(BitmapLoadingTest, APlainPictureDrawnIntoShowsWhatWasDrawnNotItsRunsAsDecoded)
{
    // A picture of one opaque colour, long enough for its rows to be kept as runs.
    const PNGSpec spec = rgbaSpec(64, 2,
                                  [](int, int) {
                                      return std::array<std::uint8_t, 4>{40, 80, 120, 255};
                                  });
    const std::vector<std::uint8_t> png = encodePNG(spec);
    struct Change
    {
        const char* name;
        void (*apply)(CBitmap* bitmap);
    };
    const Change changes[] = {
        {"through its canvas", [](CBitmap* b) { b->getCanvas()->clearAll(200, 10, 10, 255); }},
        {"through its context",
         [](CBitmap* b) { b->getDrawContext()->getCanvas()->clearAll(200, 10, 10, 255); }},
    };
    const CRectangle dest{0, 0, 64, 2};
    const CPoint2D from{0, 0};
    // What a picture made in memory (never decoded, so never kept as runs) shows.
    auto drawnColour = [&](CBitmap* bitmap)
    {
        auto* context = new CDrawContext(nullptr, nullptr, nullptr);
        bitmap->draw(context, &dest, &from);
        const std::string colour = colourAt(context, 30, 1);
        context->forget();
        return colour;
    };
    auto* made = new CBitmap();
    made->create(64, 2);
    made->getCanvas()->clearAll(200, 10, 10, 255);
    const std::string changed = drawnColour(made);
    made->forget();
    for (const Change& change : changes)
    {
        auto* bitmap = new CBitmap();
        Vesk::PNGMemoryStream stream(png.data(), png.size());
        ASSERT_TRUE(bitmap->loadFromStream(&stream));
        const std::string decoded = drawnColour(bitmap);
        // The decoded colour must differ from the painted red. Otherwise the next check could pass
        // without the drawing being seen.
        EXPECT_NE(decoded, changed);
        change.apply(bitmap);
        EXPECT_EQ(drawnColour(bitmap), changed) << change.name;
        bitmap->forget();
    }
}
