/*
 * Sends pixels to the X server through segments of the X shared-memory extension. Each segment
 * counts the puts the server has not yet read. put raises that count, and completion events lower
 * it, either in takeCompletion from the connection's dispatch or in waitUntilRead. waitUntilRead
 * must run before a segment is overwritten or let go. Pixels already in a segment from
 * allocateImage are sent as they are; other pixels are copied into copy_, one staging segment
 * reused for them. After a failed attach, refuse turns the extension off for the rest of the
 * object's life.
 */
#include "platform/window/X11SharedPixels.h"

#include "platform/window/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Os
{
namespace
{
// The longest wait for one segment's completions before falling back to a round trip.
constexpr int kCompletionWaitMs = 200;

// The match data passed through XCheckIfEvent's char pointer.
struct CompletionOf
{
    int type;
    unsigned long segment;
};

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
    detach(&copy_);
    for (auto& image : images_)
        detach(image.get());
}

void X11SharedPixels::refuse()
{
    detach(&copy_);
    refused_ = true;
}

bool X11SharedPixels::askServer()
{
    // The server is asked once whether it has the extension.
    if (!refused_ && completionType_ < 0)
    {
        refused_ = !XShmQueryExtension(connection_->display());
        if (!refused_)
            completionType_ = XShmGetEventBase(connection_->display()) + ShmCompletion;
    }
    return !refused_;
}

int X11SharedPixels::isCompletionFor(_XDisplay*, _XEvent* event, char* wanted)
{
    const auto* completion = reinterpret_cast<const CompletionOf*>(wanted);
    return event->type == completion->type &&
           reinterpret_cast<const XShmCompletionEvent*>(event)->shmseg == completion->segment;
}

bool X11SharedPixels::takeCompletion(const _XEvent& event)
{
    // Every completion is swallowed, even one for an unknown or freed segment, so none reaches a
    // window target.
    if (completionType_ < 0 || event.type != completionType_)
        return false;
    const unsigned long id = reinterpret_cast<const XShmCompletionEvent&>(event).shmseg;
    Segment* read = id == copy_.id ? &copy_ : nullptr;
    for (auto& image : images_)
        if (image->id == id)
            read = image.get();
    // The count never goes below zero, so a completion already written off by a timed-out wait
    // changes nothing.
    if (read && read->unread > 0)
        --read->unread;
    return true;
}

void X11SharedPixels::waitUntilRead(Segment* segment)
{
    if (segment->unread <= 0)
        return;
    Display* display = connection_->display();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCompletionWaitMs);
    CompletionOf wanted{completionType_, segment->id};
    XEvent event;
    while (segment->unread > 0)
    {
        // Picks a matching completion out of the queue without blocking and leaves other events in
        // place for dispatchPending.
        if (XCheckIfEvent(display, &event, &X11SharedPixels::isCompletionFor,
                          reinterpret_cast<char*>(&wanted)))
        {
            --segment->unread;
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
        {
            // No word (an event read elsewhere, or the put failed): once the server has answered
            // a round trip, it has done with every earlier request.
            XSync(display, False);
            segment->unread = 0;
            break;
        }
        pollfd watched{ConnectionNumber(display), POLLIN, 0};
        // Waits on the socket for the time that is left, then looks for the completion again.
        poll(&watched, 1, int(left));
    }
}

void X11SharedPixels::waitUntilRead(const std::uint8_t* memory)
{
    if (Segment* image = imageHolding(memory))
        waitUntilRead(image);
}

void X11SharedPixels::detach(Segment* segment)
{
    // The server must finish reading before the segment goes. XShmDetach followed by a sync makes
    // the server let go before shmdt unmaps our side.
    waitUntilRead(segment);
    if (segment->id != 0)
    {
        XShmSegmentInfo info = segmentInfo(segment->id, segment->shmId, segment->memory);
        XShmDetach(connection_->display(), &info);
        XSync(connection_->display(), False);
        segment->id = 0;
    }
    if (segment->memory != nullptr)
        shmdt(segment->memory);
    *segment = Segment{};
}

bool X11SharedPixels::attach(Segment* segment, std::size_t bytes)
{
    // A private segment that only this user can read and write.
    segment->shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->shmId < 0)
        return false;
    void* address = shmat(segment->shmId, nullptr, 0);
    // Marked for removal at once: it goes away when both sides have let go, even if we die.
    shmctl(segment->shmId, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1))
    {
        *segment = Segment{};
        return false;
    }
    segment->memory = static_cast<std::uint8_t*>(address);
    // XAllocID gives the segment an id from the connection's own range.
    XShmSegmentInfo info = segmentInfo(XAllocID(connection_->display()), segment->shmId, segment->memory);
    // The server only reads these pixels.
    info.readOnly = True;
    // A server elsewhere (or in another IPC namespace) cannot attach it: an error, swallowed
    // by the connection and seen here.
    if (!XShmAttach(connection_->display(), &info) || !connection_->syncWithoutErrors())
    {
        shmdt(segment->memory);
        *segment = Segment{};
        return false;
    }
    segment->id = info.shmseg;
    segment->size = bytes;
    return true;
}

bool X11SharedPixels::reserveCopy(std::size_t bytes)
{
    // Example: a 300 x 200 area needs 240,000 bytes and gets a 1,048,576-byte segment. Later areas
    // up to that size reuse it, while a 1.5 MiB area replaces it with a 2 MiB one.
    if (bytes <= copy_.size)
        return true;
    detach(&copy_);
    // Room for the whole area at once, rounded up so that growing areas do not make a new
    // segment at every step.
    return attach(&copy_, (bytes + 0xFFFFF) & ~std::size_t(0xFFFFF));
}

X11SharedPixels::Segment* X11SharedPixels::imageHolding(const void* memory)
{
    const auto* at = static_cast<const std::uint8_t*>(memory);
    // A pointer anywhere inside an image counts, so data that starts partway into an image still
    // finds its segment.
    for (auto& image : images_)
        if (at >= image->memory && at < image->memory + image->size)
            return image.get();
    return nullptr;
}

std::uint8_t* X11SharedPixels::allocateImage(std::size_t bytes)
{
    if (bytes == 0 || !askServer())
        return nullptr;
    auto image = std::make_unique<Segment>();
    if (!attach(image.get(), bytes))
    {
        // One failed attach turns shared memory off for everything, staging copies included.
        refuse();
        return nullptr;
    }
    // A new segment reads as zeros.
    images_.push_back(std::move(image));
    return images_.back()->memory;
}

void X11SharedPixels::freeImage(std::uint8_t* memory)
{
    auto found =
        std::find_if(images_.begin(), images_.end(),
                     [memory](const std::unique_ptr<Segment>& image) { return image->memory == memory; });
    // Pointers that did not come from allocateImage are ignored.
    if (found == images_.end())
        return;
    // detach waits for outstanding puts first, so they are read before the memory goes.
    detach(found->get());
    images_.erase(found);
}

bool X11SharedPixels::put(unsigned long window, _XGC* gc, const _XImage& pixels, int left, int top, int width,
                          int height)
{
    if (width <= 0 || height <= 0 || !askServer())
        return false;
    Display* display = connection_->display();
    // The caller's image is copied so that its fields can be changed here.
    XImage image = pixels;
    Segment* segment = imageHolding(pixels.data);
    int sourceLeft = left, sourceTop = top;
    if (!segment)
    {
        // The area alone, rows one after another, in the pixels' layout.
        segment = &copy_;
        // The previous put from copy_ must be read before its bytes are overwritten.
        waitUntilRead(segment);
        const std::size_t rowBytes = std::size_t(width) * 4;
        if (!reserveCopy(rowBytes * std::size_t(height)))
        {
            refuse();
            return false;
        }
        // Rows are packed with no gap: a 100-pixel-wide area has 400-byte rows at 400 times the
        // row number, whatever the source stride.
        for (int row = 0; row < height; ++row)
            std::memcpy(copy_.memory + rowBytes * std::size_t(row),
                        pixels.data + std::ptrdiff_t(top + row) * pixels.bytes_per_line +
                            std::ptrdiff_t(left) * 4,
                        rowBytes);
        image.width = width;
        image.height = height;
        image.bytes_per_line = int(rowBytes);
        image.data = reinterpret_cast<char*>(copy_.memory);
        sourceLeft = sourceTop = 0;
    }
    XShmSegmentInfo info = segmentInfo(segment->id, segment->shmId, segment->memory);
    // obdata tells XShmPutImage which segment holds the data.
    image.obdata = reinterpret_cast<char*>(&info);
    XInitImage(&image);
    // The final True asks for a completion event, which is what lets the unread count go down.
    XShmPutImage(display, window, gc, &image, sourceLeft, sourceTop, left, top, unsigned(width),
                 unsigned(height), True);
    ++segment->unread;
    return true;
}

} // namespace Os
