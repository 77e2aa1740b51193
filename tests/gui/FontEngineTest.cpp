/*
 * Tests two things: how the font descriptors hand out the built-in face data, and how FontEngine
 * loads faces, builds signatures and prepares glyphs. defaultFace picks a face on the shared
 * gDefaultFont and reads its bytes. loadRegular then sets up an engine the way a canvas would:
 * loadFont first, then flipY, height and width. A glyph must be prepared with prepareGlyph before
 * dataSize, writeGlyphTo, glyphBounds or advanceX describe it. coverageOf serializes the prepared
 * glyph and sums its coverage bytes, so tests can compare how much ink a glyph has.
 */
#include "gui/FontEngine.h"
#include "gui/FontDesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Pointer and byte count exactly as getFontData reports them; nothing in these tests frees the
// block.
struct FontFile
{
    const char* data = nullptr;
    int size = 0;
};

// Changes the current face of the global gDefaultFont, so every later getFontName or getFontData
// call on it sees this face until someone calls setFace again.
FontFile defaultFace(int face)
{
    FontFile file;
    gDefaultFont->setFace(face);
    gDefaultFont->getFontData(&file.data, &file.size);
    return file;
}

// An engine with the regular face at a size, as a canvas would set it up.
void loadRegular(FontEngine& engine, int mode, double height)
{
    // The name "arial.ttf" is the cache key the engine stores the face under; face index 0 is the
    // regular face.
    const FontFile regular = defaultFace(0);
    ASSERT_TRUE(engine.loadFont("arial.ttf", 0, mode, regular.data, regular.size));
    engine.flipY(true);
    engine.height(height);
    // LCD mode renders at three times the horizontal resolution scaled by kLcdFactor: a height of
    // 12 gives a width of 36 * kLcdFactor. Other modes pass 0.
    engine.width(mode == FontEngine::kLcd ? height * 3 * FontEngine::kLcdFactor : 0.0);
}

// The summed coverage of a prepared coverage glyph.
double coverageOf(FontEngine& engine)
{
    // Only meaningful for gray8 glyphs (kGray or kLcd), since the serialized data is read back
    // through the gray8 adaptor at offset 0,0.
    std::vector<unsigned char> data(engine.dataSize());
    engine.writeGlyphTo(data.data());
    FontEngine::gray8_adaptor_type adaptor;
    adaptor.init(data.data(), unsigned(data.size()), 0, 0);
    FontEngine::gray8_adaptor_type::embedded_scanline line;
    double total = 0;
    if (adaptor.rewind_scanlines())
    {
        line.reset(adaptor.min_x(), adaptor.max_x());
        while (adaptor.sweep_scanline(line))
        {
            // Spans are walked by count rather than to an end marker.
            auto span = line.begin();
            for (unsigned n = line.num_spans(); n > 0; --n)
            {
                for (int i = 0; i < span->len; ++i)
                    total += span->covers[i];
                // The last span is not advanced past, so no header beyond the glyph's data is
                // read.
                if (n > 1)
                    ++span; // advancing reads the next span's header
            }
        }
    }
    // Each cover is a byte from 0 to 255, so a glyph of N fully covered pixels sums to N * 255.
    return total;
}
} // namespace

TEST(FontDescTest, DefaultFontReadsBothFacesFromTheFontArchive)
{
    // The two global descriptors differ in render type, and the default one reports a 12 px
    // height.
    EXPECT_EQ(gDefaultFont->getRenderType(), 2);
    EXPECT_EQ(gGrayscaleFont->getRenderType(), 1);
    EXPECT_DOUBLE_EQ(gDefaultFont->getHeight(), 12.0);

    // The reported font name follows the face chosen last, so each name is checked right after its
    // setFace.
    const FontFile regular = defaultFace(0);
    EXPECT_STREQ(gDefaultFont->getFontName(), "arial.ttf");
    const FontFile bold = defaultFace(1);
    EXPECT_STREQ(gDefaultFont->getFontName(), "arialbd.ttf");
    ASSERT_NE(regular.data, nullptr);
    ASSERT_NE(bold.data, nullptr);
    EXPECT_GT(regular.size, 10000);
    // TrueType files start with the version 1.0 tag.
    EXPECT_EQ(std::memcmp(regular.data, "\x00\x01\x00\x00", 4), 0);
    // Fails only if both faces have the same size and identical bytes.
    EXPECT_FALSE(regular.size == bold.size &&
                 std::memcmp(regular.data, bold.data, size_t(regular.size)) == 0);
    // Puts the shared global back on the regular face so later tests find it as they expect.
    gDefaultFont->setFace(0);
}

TEST(FontDescTest, BoldSharesTheRegularFaceWhenNotNamedApartAndMissingFilesStayEmpty)
{
    // Three descriptors: one names the same file for both faces, one has no bold name, and one
    // names a regular file that does not exist.
    auto* shared = new Vesk::CFontDesc("arial.ttf", "arial.ttf", 1);
    auto* unnamed = new Vesk::CFontDesc("arial.ttf", nullptr, 1);
    auto* missing = new Vesk::CFontDesc("nothere.ttf", "arialbd.ttf", 1);
    for (Vesk::CFontDesc* desc : {shared, unnamed})
    {
        const char* regular = nullptr;
        const char* bold = nullptr;
        int regularSize = 0, boldSize = 0;
        desc->setFace(0);
        desc->getFontData(&regular, &regularSize);
        desc->setFace(1);
        desc->getFontData(&bold, &boldSize);
        EXPECT_NE(regular, nullptr);
        // Equal pointers mean the bold face uses the regular face's block instead of loading a
        // second copy.
        EXPECT_EQ(regular, bold);
        EXPECT_EQ(regularSize, boldSize);
        EXPECT_STREQ(desc->getFontName(), "arial.ttf");
    }
    // A non-null pointer and a non-zero size go in first, so the checks below prove that
    // getFontData overwrites both when the file is missing.
    const char* data = reinterpret_cast<const char*>(1);
    int size = 5;
    missing->getFontData(&data, &size);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    // A face whose file could not be read reports a null name, while the bold face of the same
    // descriptor still reports its own name after setFace(1).
    EXPECT_EQ(missing->getFontName(), nullptr);
    missing->setFace(1);
    EXPECT_STREQ(missing->getFontName(), "arialbd.ttf");
    // Each frees what it owns exactly once (the sanitizer build checks the shared face).
    EXPECT_EQ(shared->forget(), 0);
    // forget returns the count left; reaching 0 here shows that each descriptor goes with a single
    // release, even the one whose two faces share a block.
    EXPECT_EQ(unnamed->forget(), 0);
    EXPECT_EQ(missing->remember(), 1);
    EXPECT_EQ(missing->forget(), 1);
    EXPECT_EQ(missing->forget(), 0);
}

// Before any face is loaded the signature is empty.
TEST(FontEngineTest, SignatureNamesTheFaceAndEveryShapingSetting)
{
    FontEngine engine;
    EXPECT_STREQ(engine.signature(), "");
    loadRegular(engine, FontEngine::kLcd, 12);
    EXPECT_STREQ(engine.signature(), "arial.ttf,0,0,2,0:768x11520,2,1,"
                                     "000100000000000000000000000100000000000000000000,"
                                     "0.000000,0.000000,1.000000");
    // Changing any shaping setting raises the stamp, so a cache keyed by the stamp can tell its
    // glyphs are stale.
    const int stamp = engine.changeStamp();
    engine.widthScale(1.2);
    EXPECT_GT(engine.changeStamp(), stamp);
    const std::string scaled = engine.signature();
    // The width scale is the last field of the signature, printed with six decimals.
    EXPECT_EQ(scaled.substr(scaled.size() - 9), ",1.200000");
    engine.weight(-0.25);
    engine.hinting(FontEngine::kNoHinting);
    engine.flipY(false);
    // Compared with the first signature, weight changes the third field from the end, and turning
    // off hinting and flipY sets the two fields after the size from 2,1 to 0,0.
    EXPECT_STREQ(engine.signature(), "arial.ttf,0,0,2,0:768x11520,0,0,"
                                     "000100000000000000000000000100000000000000000000,"
                                     "-0.250000,0.000000,1.200000");
}

// Faces are cached by name, with at most 32 open at once.
TEST(FontEngineTest, FacesAreFoundByNameAndTheOldestGivesWayToTheThirtyThird)
{
    FontEngine engine;
    const FontFile regular = defaultFace(0);
    const char garbage[64] = {};
    ASSERT_TRUE(engine.loadFont("face0", 0, FontEngine::kGray, regular.data, regular.size));
    // Known names are never read again, so even a broken block loads.
    EXPECT_TRUE(engine.loadFont("face0", 0, FontEngine::kGray, garbage, sizeof(garbage)));
    EXPECT_EQ(engine.faceCount(), 1u);
    // 32 more names on top of face0 make 33, one more than the cache keeps, so the oldest, face0,
    // is closed.
    for (int i = 1; i <= 32; ++i)
        ASSERT_TRUE(engine.loadFont(("face" + std::to_string(i)).c_str(), 0, FontEngine::kGray, regular.data,
                                    regular.size));
    EXPECT_EQ(engine.faceCount(), 32u);
    // face32 is still cached, so the broken block is ignored again.
    EXPECT_TRUE(engine.loadFont("face32", 0, FontEngine::kGray, garbage, sizeof(garbage)));
    // face0 was closed, so its name now has to be read from the (broken) block.
    EXPECT_FALSE(engine.loadFont("face0", 0, FontEngine::kGray, garbage, sizeof(garbage)));
    // A failed load leaves the engine with no current face, and prepareGlyph then reports failure
    // instead of using the previous face.
    EXPECT_FALSE(engine.hasFace());
    EXPECT_FALSE(engine.prepareGlyph('A'));
}

// Each mode gets a fresh engine at 20 px, prepares 'H' and checks which serialized kind of glyph
// that mode produces. LCD shares the gray8 kind with grayscale.
TEST(FontEngineTest, EachRenderingModePreparesItsKindOfGlyph)
{
    struct Case
    {
        int mode;
        agg::glyph_data_type type;
    } cases[] = {{FontEngine::kMono, agg::glyph_data_mono},
                 {FontEngine::kGray, agg::glyph_data_gray8},
                 {FontEngine::kLcd, agg::glyph_data_gray8},
                 {FontEngine::kOutline, agg::glyph_data_outline}};
    for (const Case& c : cases)
    {
        FontEngine engine;
        loadRegular(engine, c.mode, 20);
        ASSERT_TRUE(engine.prepareGlyph('H')) << c.mode;
        EXPECT_EQ(engine.dataType(), c.type) << c.mode;
        EXPECT_GT(engine.dataSize(), 0u);
        EXPECT_NE(engine.glyphIndex(), 0u);
        const agg::rect_i box = engine.glyphBounds();
        // With y flipped the capital stands above the baseline: negative y.
        EXPECT_LT(box.y1, 0) << c.mode;
        // The bottom edge may sit one pixel below the baseline.
        EXPECT_LE(box.y2, 1) << c.mode;
        EXPECT_NEAR(box.y2 - box.y1, 14, 2) << c.mode; // cap height of a 20 px face
        if (c.mode == FontEngine::kLcd)
        {
            // Dividing by 3 * kLcdFactor turns the LCD engine's widened advance back into pixels
            // at the 20 px height.
            EXPECT_NEAR(engine.advanceX() / (3 * FontEngine::kLcdFactor), 20 * 1479.0 / 2048, 0.01);
            EXPECT_GT(box.x2 - box.x1, 3 * 10); // three sub-pixel columns per pixel
        }
        if (c.mode == FontEngine::kOutline)
        {
            // Outline data is checked only for its size being a whole multiple of 8 bytes.
            EXPECT_EQ(engine.dataSize() % 8, 0u);
        }
    }
}

// A space prepares successfully but carries no pixel data.
TEST(FontEngineTest, SpaceIsAnEmptyGlyphWithAnAdvance)
{
    FontEngine engine;
    loadRegular(engine, FontEngine::kGray, 12);
    ASSERT_TRUE(engine.prepareGlyph(' '));
    EXPECT_EQ(engine.dataSize(), 0u);
    EXPECT_GT(engine.advanceX(), 2.0);
    unsigned char untouched = 0xAB;
    // The byte 0xAB must survive, which shows that writeGlyphTo writes nothing when dataSize is 0.
    engine.writeGlyphTo(&untouched);
    EXPECT_EQ(untouched, 0xAB);
}

// spreadLcdRow turns n input columns into n + 4 outputs, two extra on each side.
TEST(FontEngineTest, LcdDistributionSpreadsAFullColumnOverFive)
{
    FontEngine engine;
    const unsigned char one[1] = {255};
    unsigned char spread[5];
    engine.spreadLcdRow(one, 1, spread);
    EXPECT_EQ(std::vector<int>(spread, spread + 5), (std::vector<int>{25, 50, 101, 50, 25}));

    // The tables are the floors of just under 0.4, 0.2 and 0.1.
    const unsigned char five[1] = {5};
    engine.spreadLcdRow(five, 1, spread);
    EXPECT_EQ(std::vector<int>(spread, spread + 5), (std::vector<int>{0, 0, 1, 0, 0}));

    // Two full columns overlap: the middle outputs add 101 from one column to 50 from its
    // neighbour, giving 151, and the second outputs add 50 and 25, giving 75.
    const unsigned char two[2] = {255, 255};
    unsigned char wide[6];
    engine.spreadLcdRow(two, 2, wide);
    EXPECT_EQ(std::vector<int>(wide, wide + 6), (std::vector<int>{25, 75, 151, 151, 75, 25}));
}

// Weights of 1, 0 and 0 leave each column where it is.
TEST(FontEngineTest, LcdGlyphsExtendTwoColumnsBeyondTheirOutline)
{
    FontEngine lcd;
    loadRegular(lcd, FontEngine::kLcd, 12);
    lcd.setLcdDistribution(1.0, 0.0, 0.0); // no spreading
    ASSERT_TRUE(lcd.prepareGlyph('l'));
    const agg::rect_i plain = lcd.glyphBounds();
    FontEngine spread;
    loadRegular(spread, FontEngine::kLcd, 12);
    ASSERT_TRUE(spread.prepareGlyph('l'));
    // The default spreading widens the box by exactly two columns on each side and leaves the top
    // unchanged.
    EXPECT_EQ(spread.glyphBounds().x1, plain.x1 - 2);
    EXPECT_EQ(spread.glyphBounds().x2, plain.x2 + 2);
    EXPECT_EQ(spread.glyphBounds().y1, plain.y1);
}

// Measures coverage and box width of 'H' at 24 px for pairs of weight and width scale.
TEST(FontEngineTest, WeightThickensOnlyBeyondASixteenthAndWidthScaleNarrows)
{
    auto coverage = [](double weight, double widthScale, int* width)
    {
        FontEngine engine;
        loadRegular(engine, FontEngine::kGray, 24);
        engine.weight(weight);
        engine.widthScale(widthScale);
        EXPECT_TRUE(engine.prepareGlyph('H'));
        *width = engine.glyphBounds().x2 - engine.glyphBounds().x1;
        return coverageOf(engine);
    };
    int plainWidth = 0, width = 0;
    const double plain = coverage(0.0, 1.0, &plainWidth);
    // 0.05 is below a sixteenth (0.0625), so the coverage must be bit-for-bit the same as with no
    // weight.
    EXPECT_DOUBLE_EQ(coverage(0.05, 1.0, &width), plain);
    // Heavier and lighter weights must change the ink by more than 5% in their own direction.
    EXPECT_GT(coverage(0.5, 1.0, &width), plain * 1.05);
    EXPECT_LT(coverage(-0.5, 1.0, &width), plain * 0.95);
    coverage(0.0, 1.2, &width);
    EXPECT_LT(width, plainWidth);
    // A width scale of 1.2 must shrink the box to about width / 1.2, within 2 px.
    EXPECT_NEAR(width, plainWidth / 1.2, 2);
}

// Glyph indexes are taken from prepared glyphs, because addKerning works on indexes rather than
// character codes.
TEST(FontEngineTest, KerningComesFromTheFaceAndNeverForGlyphZero)
{
    FontEngine engine;
    loadRegular(engine, FontEngine::kLcd, 12);
    ASSERT_TRUE(engine.prepareGlyph('A'));
    const unsigned a = engine.glyphIndex();
    ASSERT_TRUE(engine.prepareGlyph('V'));
    const unsigned v = engine.glyphIndex();
    double x = 0, y = 0;
    // Glyph 0 on either side gives false and leaves x and y untouched, which the check on x
    // confirms.
    EXPECT_FALSE(engine.addKerning(0, v, &x, &y));
    EXPECT_FALSE(engine.addKerning(a, 0, &x, &y));
    EXPECT_EQ(x, 0);
    // addKerning adds to the values passed in, here starting from 0.
    EXPECT_TRUE(engine.addKerning(a, v, &x, &y));
    EXPECT_LT(x, 0); // A and V move together
    EXPECT_EQ(y, 0);
}

TEST(FontEngineTest, AscenderFollowsTheHeightAndUnmappedCodesGiveGlyphZero)
{
    FontEngine engine;
    // With no face loaded the ascender is 0.
    EXPECT_EQ(engine.ascender(), 0.0);
    loadRegular(engine, FontEngine::kGray, 20);
    // The face's ascender (1854 units) over its line height (2355 units).
    EXPECT_NEAR(engine.ascender(), 20 * 1854.0 / 2355.0, 0.001);
    // A code the face lacks still prepares, as glyph 0, rather than failing.
    ASSERT_TRUE(engine.prepareGlyph(0x4E2D)); // a CJK character the face lacks
    EXPECT_EQ(engine.glyphIndex(), 0u);
}

// Switches one engine between two cached faces and heights, including a repeated step, and
// compares each glyph with one from an engine that only ever saw that face at that size. Any size
// left over from the previous face would show up as a mismatch.
TEST(FontEngineTest, FacesTakenUpAgainGetTheSizeInForceAndTheSignatureMovesOnlyWithTheSettings)
{
    const FontFile regular = defaultFace(0);
    const FontFile bold = defaultFace(1);
    // A glyph's box and advance from an engine given only that face at that size.
    auto fresh = [](const FontFile& file, double height)
    {
        FontEngine engine;
        // The name "face" is unique to each throwaway engine, so every one parses its block
        // afresh.
        engine.loadFont("face", 0, FontEngine::kGray, file.data, file.size);
        engine.height(height);
        engine.prepareGlyph('H');
        return std::tuple{engine.glyphBounds().x2, engine.glyphBounds().y2, engine.advanceX(), coverageOf(engine)};
    };
    FontEngine engine;
    struct Step
    {
        const FontFile* file;
        const char* name;
        double height;
    };
    const Step steps[] = {{&regular, "regular", 12}, {&bold, "bold", 20}, {&regular, "regular", 20},
                          {&regular, "regular", 20}, {&bold, "bold", 12}, {&regular, "regular", 12}};
    for (const Step& step : steps)
    {
        ASSERT_TRUE(engine.loadFont(step.name, 0, FontEngine::kGray, step.file->data, step.file->size));
        engine.height(step.height);
        ASSERT_TRUE(engine.prepareGlyph('H'));
        // Box edges, advance and summed coverage must all match exactly, not just approximately.
        EXPECT_EQ(std::tuple(engine.glyphBounds().x2, engine.glyphBounds().y2, engine.advanceX(), coverageOf(engine)),
                  fresh(*step.file, step.height))
            << step.name << " at " << step.height;
    }
    // Settings made again as they are leave the signature and its stamp.
    const std::string signature = engine.signature();
    const int stamp = engine.changeStamp();
    // After the steps the engine already holds the regular face at 12 px. The test holds only if
    // auto hinting, weight 0 and width scale 1 are also what it already had, so none of these
    // calls counts as a change.
    engine.loadFont("regular", 0, FontEngine::kGray, regular.data, regular.size);
    engine.height(12);
    engine.hinting(FontEngine::kAutoHinting);
    engine.weight(0.0);
    engine.widthScale(1.0);
    EXPECT_EQ(engine.signature(), signature);
    EXPECT_EQ(engine.changeStamp(), stamp);
    engine.height(13);
    EXPECT_NE(engine.signature(), signature);
    EXPECT_GT(engine.changeStamp(), stamp);
}

// Cycles 4 heights with 2 flip settings, 8 states, three times. Each revisit must return the
// signature and stamp that state had before, and no two states may share either.
TEST(FontEngineTest, GoingBackToARecentStateGivesBackItsSignatureAndStampAndNoOtherStateSharesThem)
{
    FontEngine engine;
    loadRegular(engine, FontEngine::kLcd, 12);
    // Sizes in turn, as a frame's title, labels and grid text set them, with other settings
    // between: each state keeps one signature and one stamp, and a stamp names one signature.
    std::map<int, std::string> signatureOfStamp;
    std::map<std::string, int> stampOfSignature;
    for (int round = 0; round < 3; ++round)
        for (const double height : {24.0, 9.0, 12.0, 9.5})
            for (const bool flipped : {true, false})
            {
                // size(h, w) sets both dimensions in one call; the engine named apart sets them
                // one at a time and must end up with the same signature.
                engine.size(height, height * 3.0);
                engine.flipY(flipped);
                const std::string signature = engine.signature();
                const int stamp = engine.changeStamp();
                // emplace keeps the first entry it saw, so a revisit that gives a different stamp
                // or signature fails the check that follows.
                auto [at, added] = stampOfSignature.emplace(signature, stamp);
                EXPECT_EQ(at->second, stamp) << signature;
                auto [named, fresh] = signatureOfStamp.emplace(stamp, signature);
                EXPECT_EQ(named->second, signature) << stamp;
                // Sized in one step or two, the state and its signature are the same.
                FontEngine apart;
                loadRegular(apart, FontEngine::kLcd, 12);
                apart.height(height);
                apart.width(height * 3.0);
                apart.flipY(flipped);
                EXPECT_EQ(apart.signature(), signature);
            }
    // 4 heights times 2 flip settings give exactly 8 distinct signatures.
    EXPECT_EQ(stampOfSignature.size(), 8u);
}
