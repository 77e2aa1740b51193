#pragma once
// Widgets in an editor's frame whose window is the headless one: input goes through the window
// as a user's would, edits reach a recording host, and drawing lands in the window's picture.

#include "ViewTestSupport.h"
#include "gui/Bitmap.h"
#include "gui/HeadlessFrame.h"
#include "gui/VeskaneEditor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

// A listener that logs what controls tell it.
class LoggingControlListener : public Vesk::CControlListener
{
public:
    explicit LoggingControlListener(EventLog* log) : log_(log) {}
    void valueChanged(Vesk::CControl* control) override
    {
        log_->add("listener", std::string("valueChanged ") + control->getClassName());
    }
    void editStarted(Vesk::CControl*) override { log_->add("listener", "editStarted"); }
    void editFinished(Vesk::CControl*) override { log_->add("listener", "editFinished"); }

private:
    EventLog* log_;
};

// An editor with a plug-in whose host records the gestures, and its frame on the headless
// window. The frame holds the views; TearDown releases everything.
class WidgetFixture
{
public:
    explicit WidgetFixture(double width = 400, double height = 300)
    {
        editor.setSize(int(width), int(height)); // the window's size
        frame = new HintFrame(rect(0, 0, width, height), &editor);
        window = static_cast<Vesk::CHeadlessFrame*>(frame->getPlatformFrame());
    }
    ~WidgetFixture()
    {
        frame->removeAll(true);
        frame->forget();
    }
    WidgetFixture(const WidgetFixture&) = delete;
    WidgetFixture& operator=(const WidgetFixture&) = delete;

    // The frame's idle redraw and the window's paint.
    void redraw()
    {
        frame->idle();
        window->paint();
    }
    // Everything again, from a clear back buffer.
    void redrawAll()
    {
        frame->setDirty(true);
        redraw();
    }
    uint32_t pixel(int x, int y) const { return window->pixel(x, y); }
    // A click: down and up at the same point.
    void click(double x, double y, int buttons = kMouseLeft)
    {
        window->mouseDown(x, y, buttons);
        window->mouseUp(x, y, 0);
    }
    // Down at the start, moves one pixel at a time to the end, up there.
    void drag(double x, double y, double toX, double toY, int buttons = kMouseLeft)
    {
        window->mouseDown(x, y, buttons);
        dragTo(x, y, toX, toY, buttons);
        window->mouseUp(toX, toY, 0);
    }
    void dragTo(double x, double y, double toX, double toY, int buttons)
    {
        const int steps = int(std::max(std::abs(toX - x), std::abs(toY - y)));
        for (int i = 1; i <= steps; ++i)
            window->mouseMoved(x + (toX - x) * i / steps, y + (toY - y) * i / steps, buttons);
    }
    bool key(uint8_t virtualKey, int32_t character = 0, uint8_t modifiers = 0)
    {
        KeyStroke stroke;
        stroke.virtualKey = virtualKey;
        stroke.character = character;
        stroke.modifiers = modifiers;
        return window->keyDown(stroke);
    }
    void type(const char* text)
    {
        for (const char* p = text; *p; ++p)
            key(0, *p);
    }
    Tarsel::ParameterProperty& newParameter() { return parameters.emplace_back(); }
    // Only the host's lines of the log.
    std::vector<std::string> hostEvents() const
    {
        std::vector<std::string> out;
        for (const std::string& event : log.events)
            if (event.rfind("host:", 0) == 0)
                out.push_back(event);
        return out;
    }

    EventLog log;
    RecordingHost host{&log};
    SmallPlugin plugin{&host};
    Vesk::CVeskaneEditor editor{&plugin};
    // Parameters outlive the views bound to them.
    std::deque<Tarsel::ParameterProperty> parameters;
    HintFrame* frame = nullptr;
    Vesk::CHeadlessFrame* window = nullptr;
};

// A bitmap of frames stacked vertically, frame k filled opaque with colourOf(k).
inline uint32_t stripColour(int frame)
{
    return 0xFF000000u | uint32_t(10 + frame * 20) << 16 | uint32_t(200 - frame * 10) << 8 | 40u;
}

inline Vesk::CBitmap* makeStrip(int width, int frameHeight, int frames)
{
    auto* strip = new Vesk::CBitmap();
    strip->create(uint32_t(width), uint32_t(frameHeight * frames));
    const PixelBufferDesc* desc = strip->getPixelBuffer();
    for (int y = 0; y < frameHeight * frames; ++y)
    {
        const uint32_t colour = stripColour(y / frameHeight);
        for (int x = 0; x < width; ++x)
            std::memcpy(desc->firstRow + y * desc->stride + x * 4, &colour, 4);
    }
    return strip;
}

// Pixels as 0xAARRGGBB; the red byte alone.
inline int redOf(uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF);
}
inline int greenOf(uint32_t pixel)
{
    return int((pixel >> 8) & 0xFF);
}
inline int blueOf(uint32_t pixel)
{
    return int(pixel & 0xFF);
}

// How many pixels of the window's picture in [x1, x2) x [y1, y2) pass the test.
template <typename Test>
int countPixels(const Vesk::CHeadlessFrame* window, int x1, int y1, int x2, int y2, Test test)
{
    int count = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            count += test(window->pixel(x, y)) ? 1 : 0;
    return count;
}

// Colour tests for pixels drawn in one strong colour over black or another.
inline bool mostlyRed(uint32_t p)
{
    return redOf(p) > 60 && redOf(p) > greenOf(p) + 30 && redOf(p) > blueOf(p) + 20;
}
inline bool mostlyGreen(uint32_t p)
{
    return greenOf(p) > 60 && greenOf(p) > redOf(p) + 30 && greenOf(p) > blueOf(p) + 30;
}
inline bool notBlack(uint32_t p)
{
    return (p & 0x00FFFFFFu) != 0;
}

// The first and last rows (inclusive) of the area with a pixel passing the test; -1 for none.
template <typename Test>
std::pair<int, int> litRows(const Vesk::CHeadlessFrame* window, int x1, int y1, int x2, int y2, Test test)
{
    int first = -1, last = -1;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if (test(window->pixel(x, y)))
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}
