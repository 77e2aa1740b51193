/*
 * Keeps one Xlib connection and one mapped top-level window, and reads the window's pixels back
 * through XGetImage. If the constructor fails, window stays 0 and why gives the reason; display
 * may still be open, and only the destructor closes it.
 */
#include "X11HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace host
{

X11HostWindow::X11HostWindow(int width, int height, const std::string& title)
{
    display = XOpenDisplay(nullptr);
    if (!display)
    {
        why = "no X server at DISPLAY";
        return;
    }
    const Window created =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(std::max(width, 1)),
                            unsigned(std::max(height, 1)), 0, 0, BlackPixel(display, DefaultScreen(display)));
    XStoreName(display, created, title.c_str());
    // Without StructureNotifyMask the server would not send the MapNotify that the loop below
    // waits for.
    XSelectInput(display, created, StructureNotifyMask);
    XMapWindow(display, created);
    // Polled every 2 ms. After three seconds the window is destroyed and window stays 0, so isOpen
    // reports false.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;)
    {
        XEvent event;
        if (XCheckTypedWindowEvent(display, created, MapNotify, &event))
            break;
        if (std::chrono::steady_clock::now() > deadline)
        {
            XDestroyWindow(display, created);
            why = "the X server did not show the host's window";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    window = created;
    sync();
}

X11HostWindow::~X11HostWindow()
{
    if (!display)
        return;
    // window is 0 when the constructor gave up after opening the display.
    if (window)
        XDestroyWindow(display, window);
    XCloseDisplay(display);
}

void X11HostWindow::resize(int width, int height)
{
    if (!window)
        return;
    XResizeWindow(display, window, unsigned(std::max(width, 1)), unsigned(std::max(height, 1)));
    sync();
}

void X11HostWindow::sync()
{
    // True also throws away queued events, such as the ConfigureNotify a resize produces under
    // StructureNotifyMask.
    XSync(display, True);
}

bool X11HostWindow::shows(const PixelBufferDesc& pixels)
{
    if (!window || !pixels.firstRow)
        return false;
    XImage* shot = XGetImage(display, window, 0, 0, pixels.width, pixels.height, AllPlanes, ZPixmap);
    if (!shot)
        return false;
    bool same = true;
    for (uint32_t y = 0; y < pixels.height && same; ++y)
    {
        // stride counts bytes. Each pixel takes 4 bytes, and alpha in byte 3 is never read.
        const uint8_t* row = pixels.firstRow + std::ptrdiff_t(y) * pixels.stride;
        for (uint32_t x = 0; x < pixels.width && same; ++x)
        {
            const uint8_t* p = row + 4 * x;
            // The low 24 bits of the server's pixel are compared with bytes 2, 1, 0 packed from
            // high to low, so byte 2 must match bits 16-23.
            same = (XGetPixel(shot, int(x), int(y)) & 0xFFFFFF) ==
                   (unsigned long)(p[2] << 16 | p[1] << 8 | p[0]);
        }
    }
    XDestroyImage(shot);
    return same;
}

RgbaPicture X11HostWindow::capture(int width, int height)
{
    RgbaPicture picture;
    XImage* shot =
        window ? XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap)
               : nullptr;
    if (!shot)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(size_t(width) * size_t(height) * 4);
    uint8_t* out = picture.rgba.data();
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x, out += 4)
        {
            const unsigned long pixel = XGetPixel(shot, x, y);
            // Bits 16-23 go to byte 0, bits 8-15 to byte 1 and bits 0-7 to byte 2, and alpha is
            // fixed at 255.
            out[0] = uint8_t(pixel >> 16);
            out[1] = uint8_t(pixel >> 8);
            out[2] = uint8_t(pixel);
            out[3] = 255;
        }
    }
    XDestroyImage(shot);
    return picture;
}

} // namespace host
