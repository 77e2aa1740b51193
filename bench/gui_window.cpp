// The window layer's own work: decoding an editor picture, drawing our text field and a popup
// panel, and laying the field over a frame-sized back buffer for a paint.
#include "gui/DrawnTextEdit.h"
#include "gui/PNGDecoder.h"
#include "gui/PopupMenu.h"
#include "gui/TextEditSlot.h"
#include "tests/gui/PNGTestSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Pixel sink for the decoder that keeps its buffer in a vector, so the decoded picture stays
// reachable through pixels after each call.
struct VectorTarget : Vesk::IPNGPixelTarget
{
    // Rows are packed with no padding: for the 600 x 400 picture the stride is 2400 bytes and the
    // zeroed buffer 960000 bytes, reallocated and cleared on every decode.
    uint8_t* allocatePixels(uint32_t width, uint32_t height, int32_t* stride) override
    {
        *stride = int32_t(width * 4);
        pixels.assign(std::size_t(width) * height * 4, 0);
        return pixels.data();
    }
    std::vector<uint8_t> pixels;
};

// An editor background's size with soft gradients and a translucent band.
std::vector<uint8_t> backgroundPNG(bool interlaced)
{
    PNGSpec spec;
    spec.width = 600;
    spec.height = 400;
    spec.interlaced = interlaced;
    // Each row holds RGBA bytes; every channel value fits a byte (x / 3 is at most 199, (x + y) /
    // 4 at most 249), and rows 151 to 199 get alpha 128.
    for (int y = 0; y < spec.height; ++y)
    {
        std::vector<uint8_t> row;
        for (int x = 0; x < spec.width; ++x)
            row.insert(row.end(), {uint8_t(x / 3), uint8_t(y / 2), uint8_t((x + y) / 4),
                                   uint8_t(y > 150 && y < 200 ? 128 : 255)});
        spec.rows.push_back(row);
    }
    return encodePNG(spec);
}

void decodeBackground(benchmark::State& state)
{
    // Argument 0 encodes a plain picture, 1 an interlaced one.
    const std::vector<uint8_t> file = backgroundPNG(state.range(0) != 0);
    VectorTarget target;
    for (auto _ : state)
    {
        // A new stream each iteration, so every decode reads the file from its first byte.
        Vesk::PNGMemoryStream stream(file.data(), file.size());
        benchmark::DoNotOptimize(Vesk::decodePNG(&stream, &target));
    }
    // Counts decoded pixel bytes, not the size of the file, so plain and interlaced rates compare
    // alike.
    state.SetBytesProcessed(int64_t(state.iterations()) * 600 * 400 * 4);
}
BENCHMARK(decodeBackground)->Arg(0)->Arg(1);

// Answers the slot's queries with fixed values: a 100 x 18 field at (200, 150) showing a constant
// string.
struct Field : Vesk::ITextEditCallback
{
    void getBackColor(CColorRGBA* out) override { *out = CColorRGBA{30, 30, 40, 255}; }
    void getFontColor(CColorRGBA* out) override { *out = CColorRGBA{230, 230, 230, 255}; }
    double getFontSize() override { return 12; }
    int32_t getTextAlignment() override { return 1; }
    const char* getText() override { return "-12.5 dB"; }
    void getTextRect(CRectangle* out) override { *out = CRectangle{200, 150, 300, 168}; }
    void getTextInset(CPoint2D* out) override { *out = CPoint2D{}; }
    void editingFinished(bool) override {}
    bool forwardKeyDown(KeyStroke&) override { return false; }
    void toWindowRect(CRectangle*) override {}
};

// One keystroke's worth of work: the field drawn again and laid over the back buffer.
void typeIntoField(benchmark::State& state)
{
    Field field;
    Vesk::CTextEditSlot slot([](const CRectangle&) {});
    Vesk::IOSTextEdit* edit = slot.open(&field);
    // A 600 x 400 RGBA back buffer, every byte 90, with a stride of 2400 bytes.
    std::vector<uint8_t> back(600 * 400 * 4, 90);
    const PixelBufferDesc buffer{back.data(), back.data(), 600, 400, 600 * 4};
    for (auto _ : state)
    {
        slot.keyDown(0, 0, U'5');
        slot.keyDown(1, 0, 0);
        benchmark::DoNotOptimize(slot.compose(&buffer, 150, 20));
    }
    // The benchmark owns the edit returned by open and deletes it here.
    delete edit;
}
BENCHMARK(typeIntoField);

void renderPopupPanel(benchmark::State& state)
{
    Vesk::PopupMenuList menu;
    for (int i = 0; i < 24; ++i)
        menu.entries.push_back(Vesk::PopupMenuEntry{"Entry number " + std::to_string(i)});
    // Twenty-four entries at twelve per column make two columns.
    menu.entriesPerColumn = 12;
    Vesk::CPopupMenuSession session(&menu, 100, 100, 1920, 1080);
    for (auto _ : state)
    {
        session.keyDown(14);
        benchmark::DoNotOptimize(session.renderPanel(0));
    }
}
BENCHMARK(renderPopupPanel);

} // namespace
