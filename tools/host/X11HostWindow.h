#pragma once
// A top-level window of the host on the X server at $DISPLAY, on a connection of the host's own,
// for editors to open in, and what the screen shows of it.

#include "PngWriter.h"

#include "gui/PixelBufferDesc.h"

#include <string>

struct _XDisplay;

namespace host
{

class X11HostWindow
{
public:
    // Opens the connection and maps a window of width x height, waiting (up to three seconds)
    // until the server shows it; isOpen false with the reason otherwise.
    X11HostWindow(int width, int height, const std::string& title);
    ~X11HostWindow();
    X11HostWindow(const X11HostWindow&) = delete;
    X11HostWindow& operator=(const X11HostWindow&) = delete;

    bool isOpen() const { return window != 0; }
    const std::string& failure() const { return why; }
    // The X11 window id, as editors take it for their parent.
    unsigned long id() const { return window; }

    void resize(int width, int height);
    // Waits until the server has handled all the host's requests, and drops the window's events.
    void sync();
    // True when the window's top-left shows the pixels (colours compared, alpha not).
    bool shows(const PixelBufferDesc& pixels);
    // The window's top-left width x height as the screen shows it, opaque.
    RgbaPicture capture(int width, int height);

private:
    _XDisplay* display = nullptr;
    unsigned long window = 0;
    std::string why;
};

} // namespace host
