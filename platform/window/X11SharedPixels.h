#pragma once
// Pixels sent to the X server through shared memory segments (MIT-SHM) instead of the socket:
// the server reads the pixels from memory it shares with us. A window's back buffer can live in
// a segment of its own (allocateImage), so showing an area of it costs no copy at all; other
// pixels are copied into one segment the connection keeps for that. Used where the server offers
// the extension and can attach our segments (a server on this machine); elsewhere put answers
// false and the caller sends the pixels over the socket as before.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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
    // pixels in the server's own layout at the same place in the window. An image in memory of
    // allocateImage is read where it lies; any other is copied into the connection's segment,
    // after the server has read what the last put left there. Queued: the caller flushes. False
    // when shared memory is not usable; nothing was sent then.
    bool put(unsigned long window, _XGC* gc, const _XImage& pixels, int left, int top, int width, int height);

    // Zeroed memory for a whole image that the server can read in place; null where shared
    // memory is not usable (plain memory serves then). Freed with freeImage, which waits until
    // the server has read it.
    std::uint8_t* allocateImage(std::size_t bytes);
    void freeImage(std::uint8_t* memory);
    // Returns once the server has read every area put from the image, so that it may be drawn
    // into again: its word that it has, normally long arrived, or at most kCompletionWaitMs and
    // then a round trip (which any error has also answered).
    void waitUntilRead(const std::uint8_t* memory);
    // True when the memory lies in an image of allocateImage, shown without a copy.
    bool readsInPlace(const void* memory) { return imageHolding(memory) != nullptr; }

    // True when the event is the server's word that it has read a segment (taken here); the
    // connection's dispatch hands every event here first.
    bool takeCompletion(const _XEvent& event);

    // False once the server has refused the extension or a segment; for tests.
    bool usable() const { return !refused_; }
    // Stops sending through shared memory for good, as if the server had refused it; for tests.
    // Images already allocated stay usable memory, shown over the socket.
    void refuse();

private:
    struct Segment
    {
        int shmId = -1;
        unsigned long id = 0; // the server's id of the attached segment
        std::uint8_t* memory = nullptr;
        std::size_t size = 0;
        int unread = 0; // puts the server has not yet said it has read
    };

    bool askServer();
    bool attach(Segment* segment, std::size_t bytes);
    void detach(Segment* segment);
    bool reserveCopy(std::size_t bytes);
    void waitUntilRead(Segment* segment);
    Segment* imageHolding(const void* memory);
    static int isCompletionFor(_XDisplay* display, _XEvent* event, char* segment);

    X11Connection* connection_;
    bool refused_ = false;
    int completionType_ = -1; // the server's event type for "read"; -1 until asked
    Segment copy_;
    std::vector<std::unique_ptr<Segment>> images_;
};

} // namespace Os
