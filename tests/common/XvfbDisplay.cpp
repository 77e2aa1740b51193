/*
 * The constructor starts Xvfb with -displayfd, so the server picks a free display and writes its
 * number down a pipe. It then points DISPLAY at that display, opens a connection and loads
 * libXtst, and the destructor undoes these steps in reverse. The input methods look up their XTEST
 * function on each call and sync, so the event reaches the server before they return. windowShows
 * compares a screenshot with expected pixels, and pumpUntil polls a condition while dispatching
 * events.
 */
#include "common/XvfbDisplay.h"

#include <X11/Xutil.h>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// Passed to posix_spawnp so the server inherits this process's environment.
extern char** environ;

namespace
{
using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using FakeButton = int (*)(Display*, unsigned, int, unsigned long);
using FakeKey = int (*)(Display*, unsigned, int, unsigned long);
} // namespace

XvfbDisplay::XvfbDisplay(const char* screen)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        failure_ = "no pipe";
        return;
    }
    // The write end's descriptor number, as text, is where Xvfb writes its display number followed
    // by a newline.
    const std::string fdText = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only the write end.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Quiet: the server's start-up chatter goes nowhere.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1 /* O_WRONLY */, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a server that dies makes read return 0 instead of
    // blocking, which ends the loop below.
    close(fds[1]);
    // posix_spawnp reports failure through its return value, not errno.
    if (spawned != 0)
    {
        close(fds[0]);
        failure_ = "Xvfb is not installed";
        return;
    }
    pid_ = pid;
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    // poll waits at most 100 ms, so the 20-second deadline is checked at least that often.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        if (poll(&readable, 1, 100) <= 0)
            continue;
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        // End of file or an error stops reading; without a newline the constructor then reports
        // that Xvfb did not start.
        if (n <= 0)
            break;
        number.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos)
    {
        failure_ = "Xvfb did not start";
        return;
    }
    // Drops the newline, so "1\n" becomes the display name ":1".
    number.pop_back();
    const std::string name = ":" + number;
    // Kept so the destructor can restore DISPLAY exactly as it found it.
    if (const char* previous = std::getenv("DISPLAY"))
    {
        hadDisplay_ = true;
        previousDisplay_ = previous;
    }
    // Set before connecting, so anything in this process that opens the default display reaches
    // this server.
    setenv("DISPLAY", name.c_str(), 1);
    // On failure pid_ stays set, so the destructor still stops the server.
    display_ = XOpenDisplay(name.c_str());
    if (display_ == nullptr)
    {
        failure_ = "cannot connect to Xvfb";
        return;
    }
    // A failed dlopen leaves xtest_ null; that is not a failure_, only hasInput() turning false.
    xtest_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
}

XvfbDisplay::~XvfbDisplay()
{
    // The connection closes before the server is terminated; waitpid then reaps the child.
    if (display_)
        XCloseDisplay(display_);
    if (xtest_)
        dlclose(xtest_);
    if (pid_ > 0)
    {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (hadDisplay_)
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

Window XvfbDisplay::createTopLevel(int x, int y, int width, int height, long eventMask)
{
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x203040;
    attributes.event_mask = eventMask;
    const Window window =
        XCreateWindow(display_, root(), x, y, unsigned(width), unsigned(height), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

std::vector<Window> XvfbDisplay::childrenOf(Window window) const
{
    XSync(display_, False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    // XQueryTree returns zero on failure and may give a null list when there are no children; the
    // list is freed only when one was allocated.
    if (XQueryTree(display_, window, &root, &parent, &children, &count) && children)
    {
        found.assign(children, children + count);
        XFree(children);
    }
    return found;
}

bool XvfbDisplay::hasInput() const
{
    // The button function stands for the whole extension; callers check this before movePointer,
    // button or key, which call the looked-up pointer unchecked.
    return xtest_ != nullptr && dlsym(xtest_, "XTestFakeButtonEvent") != nullptr;
}

std::string XvfbDisplay::inputMissing() const
{
    // A missing server takes precedence over a missing extension.
    if (!running())
        return failure_;
    return hasInput() ? std::string() : std::string("no XTEST");
}

void XvfbDisplay::movePointer(int rootX, int rootY)
{
    reinterpret_cast<FakeMotion>(dlsym(xtest_, "XTestFakeMotionEvent"))(display_, 0, rootX, rootY, 0);
    XSync(display_, False);
}

void XvfbDisplay::button(unsigned button, bool press)
{
    reinterpret_cast<FakeButton>(dlsym(xtest_, "XTestFakeButtonEvent"))(display_, button, press, 0);
    XSync(display_, False);
}

void XvfbDisplay::key(unsigned long keySym, bool press)
{
    // Uses the server's current keyboard map.
    const unsigned code = XKeysymToKeycode(display_, KeySym(keySym));
    reinterpret_cast<FakeKey>(dlsym(xtest_, "XTestFakeKeyEvent"))(display_, code, press, 0);
    XSync(display_, False);
}

void XvfbDisplay::tap(unsigned long keySym)
{
    key(keySym, true);
    key(keySym, false);
}

bool XvfbDisplay::windowShows(Window window, const unsigned char* pixels, int width, int height,
                              int stride) const
{
    // XGetImage returns null when the area cannot be read, which counts as not showing the pixels.
    XImage* shot = XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!shot)
        return false;
    bool same = true;
    for (int y = 0; y < height && same; ++y)
    {
        for (int x = 0; x < width && same; ++x)
        {
            const unsigned char* p = pixels + y * stride + x * 4;
            // Bytes are blue, green, red, so {0x40, 0x30, 0x20, 0xFF} packs to 0x203040; only the
            // low 24 bits of the server pixel are compared, and the loops stop at the first
            // mismatch.
            const unsigned long expected = (unsigned long)p[2] << 16 | (unsigned long)p[1] << 8 | p[0];
            same = (XGetPixel(shot, x, y) & 0xFFFFFF) == expected;
        }
    }
    XDestroyImage(shot);
    return same;
}

bool XvfbDisplay::pumpUntil(const std::function<void()>& pump, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Flushing first lets replies and events caused by earlier requests be queued before pump
        // dispatches them; the 1 ms sleep keeps the loop from spinning.
        XSync(display_, False);
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
