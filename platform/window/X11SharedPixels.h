#pragma once
// Pixels sent to the X server through a shared memory segment (MIT-SHM) instead of the socket:
// the server reads the area from memory it shares with us, so showing an area costs one copy
// into the segment and no socket traffic. Used where the server offers the extension and can
// attach our segment (a server on this machine); elsewhere put answers false and the caller
// sends the pixels over the socket as before.

#include <cstddef>
#include <cstdint>

struct _XDisplay;
struct _XGC;
struct _XImage;
union _XEvent;

namespace Os
{

class X11Connection;

class X11SharedPixels
{
public:
    explicit X11SharedPixels(X11Connection* connection);
    ~X11SharedPixels();
    X11SharedPixels(const X11SharedPixels&) = delete;
    X11SharedPixels& operator=(const X11SharedPixels&) = delete;

    // Shows the area (left, top, width, height; already inside the image) of an image of 32-bit
    // pixels in the server's own layout at the same place in the window. The server tells when it has
    // read the segment; the next put waits for that (normally long arrived) before writing it
    // again. False when shared memory is not usable; nothing was sent then.
    bool put(unsigned long window, _XGC* gc, const _XImage& pixels, int left, int top, int width, int height);

    // True when the event is the server's word that it has read the segment (taken here);
    // the connection's dispatch hands every event here first.
    bool takeCompletion(const _XEvent& event);

    // False once the server has refused the extension or the segment; for tests.
    bool usable() const { return !refused_; }
    // Stops using shared memory for good, as if the server had refused it; for tests.
    void refuse();

private:
    bool reserve(std::size_t bytes);
    void detach();
    // Until the server has read the last put's pixels: its completion event, or at most
    // kCompletionWaitMs and then a round trip (which any error has also answered).
    void waitUntilRead();
    static int isCompletionFor(_XDisplay* display, _XEvent* event, char* self);

    X11Connection* connection_;
    bool refused_ = false;
    int shmId_ = -1;
    unsigned long segment_ = 0; // the server's id of the attached segment
    std::uint8_t* memory_ = nullptr;
    std::size_t capacity_ = 0;
    int completionType_ = -1; // the server's event type for "read"; -1 until asked
    bool reading_ = false; // the server may still be reading the segment
};

} // namespace Os
