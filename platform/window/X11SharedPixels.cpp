#include "platform/window/X11SharedPixels.h"

#include "platform/window/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstring>

namespace Os
{
namespace
{
constexpr int kCompletionWaitMs = 200;

XShmSegmentInfo segmentInfo(unsigned long segment, int shmId, std::uint8_t* memory)
{
    XShmSegmentInfo info{};
    info.shmseg = segment;
    info.shmid = shmId;
    info.shmaddr = reinterpret_cast<char*>(memory);
    return info;
}
} // namespace

X11SharedPixels::X11SharedPixels(X11Connection* connection) : connection_(connection) {}

X11SharedPixels::~X11SharedPixels()
{
    detach();
}

void X11SharedPixels::refuse()
{
    detach();
    refused_ = true;
}

int X11SharedPixels::isCompletionFor(_XDisplay*, _XEvent* event, char* self)
{
    const auto* shared = reinterpret_cast<const X11SharedPixels*>(self);
    return event->type == shared->completionType_ &&
           reinterpret_cast<const XShmCompletionEvent*>(event)->shmseg == shared->segment_;
}

bool X11SharedPixels::takeCompletion(const _XEvent& event)
{
    if (completionType_ < 0 || event.type != completionType_)
        return false;
    if (reinterpret_cast<const XShmCompletionEvent&>(event).shmseg == segment_)
        reading_ = false;
    return true;
}

void X11SharedPixels::waitUntilRead()
{
    if (!reading_)
        return;
    Display* display = connection_->display();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCompletionWaitMs);
    XEvent event;
    while (reading_)
    {
        if (XCheckIfEvent(display, &event, &X11SharedPixels::isCompletionFor, reinterpret_cast<char*>(this)))
        {
            reading_ = false;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
        {
            // No word (an event read elsewhere, or the put failed): once the server has answered
            // a round trip, it has done with every earlier request.
            XSync(display, False);
            reading_ = false;
            break;
        }
        pollfd watched{ConnectionNumber(display), POLLIN, 0};
        poll(&watched, 1, int(left));
    }
}

void X11SharedPixels::detach()
{
    waitUntilRead();
    if (segment_ != 0)
    {
        XShmSegmentInfo info = segmentInfo(segment_, shmId_, memory_);
        XShmDetach(connection_->display(), &info);
        XSync(connection_->display(), False);
        segment_ = 0;
    }
    if (memory_ != nullptr)
        shmdt(memory_);
    memory_ = nullptr;
    shmId_ = -1;
    capacity_ = 0;
}

bool X11SharedPixels::reserve(std::size_t bytes)
{
    if (bytes <= capacity_)
        return true;
    detach();
    // Room for the whole area at once, rounded up so that growing areas do not make a new
    // segment at every step.
    const std::size_t size = (bytes + 0xFFFFF) & ~std::size_t(0xFFFFF);
    shmId_ = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shmId_ < 0)
        return false;
    void* address = shmat(shmId_, nullptr, 0);
    // Marked for removal at once: it goes away when both sides have let go, even if we die.
    shmctl(shmId_, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1))
    {
        shmId_ = -1;
        return false;
    }
    memory_ = static_cast<std::uint8_t*>(address);
    XShmSegmentInfo info = segmentInfo(XAllocID(connection_->display()), shmId_, memory_);
    info.readOnly = True;
    // A server elsewhere (or in another IPC namespace) cannot attach it: an error, swallowed
    // by the connection and seen here.
    if (!XShmAttach(connection_->display(), &info) || !connection_->syncWithoutErrors())
    {
        shmdt(memory_);
        memory_ = nullptr;
        shmId_ = -1;
        return false;
    }
    segment_ = info.shmseg;
    capacity_ = size;
    return true;
}

bool X11SharedPixels::put(unsigned long window, _XGC* gc, const _XImage& pixels, int left, int top, int width,
                          int height)
{
    if (refused_ || width <= 0 || height <= 0)
        return false;
    Display* display = connection_->display();
    // The server is asked once whether it has the extension.
    if (completionType_ < 0)
    {
        refused_ = !XShmQueryExtension(display);
        if (refused_)
            return false;
        completionType_ = XShmGetEventBase(display) + ShmCompletion;
    }
    waitUntilRead();
    const std::size_t rowBytes = std::size_t(width) * 4;
    if (!reserve(rowBytes * std::size_t(height)))
    {
        refuse();
        return false;
    }
    for (int row = 0; row < height; ++row)
        std::memcpy(memory_ + rowBytes * std::size_t(row),
                    pixels.data + std::ptrdiff_t(top + row) * pixels.bytes_per_line + std::ptrdiff_t(left) * 4,
                    rowBytes);
    // The area alone, rows one after another, in the pixels' layout.
    XImage image = pixels;
    image.width = width;
    image.height = height;
    image.bytes_per_line = int(rowBytes);
    image.data = reinterpret_cast<char*>(memory_);
    XShmSegmentInfo info = segmentInfo(segment_, shmId_, memory_);
    image.obdata = reinterpret_cast<char*>(&info);
    XInitImage(&image);
    XShmPutImage(display, window, gc, &image, 0, 0, left, top, unsigned(width), unsigned(height), True);
    XFlush(display);
    reading_ = true;
    return true;
}

} // namespace Os
