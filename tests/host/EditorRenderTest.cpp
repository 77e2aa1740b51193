// The test host pictures a plug-in's editor through each road: headless from the editor's back
// buffer, and in a window of a private X server from what the screen shows. A module built like
// the real one, whose plug-in has a small test editor, stands in until the product editors exist.

#include <gtest/gtest.h>

#include "HostRun.h"

#include "common/TestEditor.h"
#include "common/XvfbDisplay.h"
#include "core/TempFolder.h"
#include "gui/PNGDecoder.h"
#include "gui/PNGStream.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The module every case hands to the host, its path fixed when the tests are built.
const std::string kEditorModule = YUF_EDITOR_TEST_MODULE;

// A decoded picture (bytes blue, green, red, alpha).
struct Picture : Vesk::IPNGPixelTarget
{
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t stride = 0;
    std::vector<uint8_t> pixels;

    // Called by the decoder once it knows the size; rows are packed with no padding, so a 240 x
    // 160 picture gets a stride of 960 and 153,600 zeroed bytes for the decoder to fill.
    uint8_t* allocatePixels(uint32_t w, uint32_t h, int32_t* rowBytes) override
    {
        width = w;
        height = h;
        stride = int32_t(w * 4);
        *rowBytes = stride;
        pixels.assign(size_t(h) * size_t(stride), 0);
        return pixels.data();
    }
    // The four bytes at column x of row y as one value, copied so the address need not be aligned;
    // x and y must lie inside the picture.
    uint32_t at(int x, int y) const
    {
        uint32_t value = 0;
        std::memcpy(&value, pixels.data() + y * stride + x * 4, 4);
        return value;
    }
};

bool load(const std::string& path, Picture* picture)
{
    Vesk::PNGFileStream stream;
    // The decoder runs only on a stream that opened; either failing gives false.
    return stream.open(path.c_str()) && Vesk::decodePNG(&stream, picture);
}

// The colour as the decoder gives it back: premultiplied as (c x a) >> 8.
uint32_t decoded(CColorRGBA c)
{
    // Worked: alpha 128 and red 200 give 200 x 128 >> 8 = 100, and even an opaque 255 comes back
    // as 254, so expected pixels are derived here rather than taken from the raw colours.
    auto times = [&](uint8_t v) { return uint32_t(v * c.alpha) >> 8; };
    return times(c.blue) | times(c.green) << 8 | times(c.red) << 16 | uint32_t(c.alpha) << 24;
}

HostRun pictureEditor(const std::string& road, const std::string& png, bool inWindow = false)
{
    // The road picks which entry of the module the host goes through; the in-window flag is added
    // only when asked for.
    std::vector<std::string> arguments = {"--road", road, "--plugin", "YUF Editor Test", "--editor-png", png};
    if (inWindow)
        arguments.push_back("--editor-window");
    return runHost(arguments, kEditorModule);
}

// Only the headless case takes all four; the window case leaves out the in-house road, which
// refuses a window.
const char* const kEditorRoads[] = {"inhouse", "vst2", "vst3", "aax"};

} // namespace

TEST(EditorPicture, EveryRoadPicturesTheEditorHeadless)
{
    TempFolder folder;
    for (const char* road : kEditorRoads)
    {
        SCOPED_TRACE(road);
        const std::string png = folder / (std::string(road) + ".png");
        // Each road writes its own file in the folder, so one road's picture cannot pass for
        // another's.
        const HostRun run = pictureEditor(road, png);
        ASSERT_EQ(run.code, 0) << run.errors;
        EXPECT_NE(run.report.find("editor of YUF Editor Test, 240 x 160 pixels, written to " + png),
                  std::string::npos)
            << run.report;
        Picture picture;
        ASSERT_TRUE(load(png, &picture));
        EXPECT_EQ(picture.width, uint32_t(testeditor::kWidth));
        EXPECT_EQ(picture.height, uint32_t(testeditor::kHeight));
        // Two background points near opposite corners, and one inside each of the button and the
        // panel.
        EXPECT_EQ(picture.at(2, 2), decoded(testeditor::kBackground));
        EXPECT_EQ(picture.at(60, 50), decoded(testeditor::kButton));
        EXPECT_EQ(picture.at(180, 130), decoded(testeditor::kPanel));
        EXPECT_EQ(picture.at(230, 150), decoded(testeditor::kBackground));
    }
}

TEST(EditorPicture, FailuresAreReported)
{
    TempFolder folder;
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        std::string module;
        const char* message;
    };
    // Each case has to end with exit code 1 and its message among the errors; the third points
    // into a subfolder that is never made.
    const Case cases[] = {
        {"a plug-in without an editor (VST 2)",
         {"--road", "vst2", "--plugin", "YUF Plain Test", "--editor-png", folder / "t.png"},
         kEditorModule,
         "claims no editor"},
        {"a plug-in without an editor (in-house)",
         {"--plugin", "YUF Plain Test", "--editor-png", folder / "t.png"},
         kEditorModule,
         "has no editor"},
        {"a picture that cannot be written",
         {"--plugin", "YUF Editor Test", "--editor-png", folder / "missing/editor.png"},
         kEditorModule,
         "cannot write"},
        {"a window through the in-house road",
         {"--plugin", "YUF Editor Test", "--editor-png", folder / "w.png", "--editor-window"},
         kEditorModule,
         "use --road vst2, vst3 or aax"},
    };
    for (const Case& c : cases)
    {
        const HostRun run = runHost(c.arguments, c.module);
        EXPECT_EQ(run.code, 1) << c.what;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
    }
    // The flag given last, with nothing after it, is its own failure.
    EXPECT_NE(
        runHost({"--plugin", "YUF Editor Test", "--editor-png"}, kEditorModule).errors.find("needs a value"),
        std::string::npos);
}

TEST(EditorPicture, InAWindowTheScreenShowsWhatTheEditorDrew)
{
    XvfbDisplay x;
    if (!x.running())
        GTEST_SKIP() << x.failure();
    TempFolder folder;
    // A headless picture never reaches the server at DISPLAY (there the VST 2 window would refuse
    // a parent that is no window of it).
    const std::string display = std::getenv("DISPLAY");
    // One headless picture through VST 2 is what every road's window has to match.
    const std::string headless = folder / "headless.png";
    ASSERT_EQ(pictureEditor("vst2", headless).code, 0);
    EXPECT_EQ(std::getenv("DISPLAY"), display) << "the host puts DISPLAY back";
    Picture expected;
    ASSERT_TRUE(load(headless, &expected));
    for (const char* road : {"vst2", "vst3", "aax"})
    {
        SCOPED_TRACE(road);
        const std::string png = folder / (std::string(road) + "-window.png");
        const HostRun run = pictureEditor(road, png, true);
        ASSERT_EQ(run.code, 0) << run.errors;
        EXPECT_NE(run.report.find("240 x 160 pixels on screen"), std::string::npos) << run.report;
        Picture shown;
        ASSERT_TRUE(load(png, &shown));
        // Byte for byte, not a few sample points: the screen has to show the whole editor as
        // drawn.
        EXPECT_EQ(shown.pixels, expected.pixels);
        // The host window is gone with the editor.
        XSync(x.display(), False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // The root's children after each road's run: none may be left, so a window left over by
        // one road also fails the checks of every road after it.
        XQueryTree(x.display(), x.root(), &root, &parent, &children, &count);
        if (children)
            XFree(children);
        EXPECT_EQ(count, 0u);
    }
}
