/*
 * Receives drags from other programs over the XDND protocol for one window and reports them to a
 * listener. handleEvent routes the source's client messages to enter, position, leave and drop,
 * and the SelectionNotify that answers the data request to dataArrived. enter chooses a data type,
 * preferring a file list to text, and the first position or a drop requests the data once. The
 * listener hears dragEntered only after the data has arrived, then dragMoved, dragLeft or dropped.
 * reset clears the per-drag state between drags.
 */
#include "platform/window/XdndTarget.h"

#include "platform/window/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace Os
{
namespace
{

// Larger transfers would come in pieces (INCR); a drop of that size is refused.
constexpr long kMaxDataLongs = 4 * 1024 * 1024;

// The text types in order of preference; the first one the source offers is chosen.
const char* const kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING", "TEXT"};

} // namespace

XdndTarget::XdndTarget(X11Connection* connection, unsigned long window, IXdndListener* listener)
    : connection_(connection), window_(window), listener_(listener)
{
    const long version = kVersion;
    // The XdndAware property tells sources which protocol version the window speaks; a 32-bit
    // property is passed to Xlib as an array of long.
    XChangeProperty(connection_->display(), window_, connection_->atom("XdndAware"), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
}

XdndTarget::~XdndTarget()
{
    XDeleteProperty(connection_->display(), window_, connection_->atom("XdndAware"));
}

void XdndTarget::handleEvent(XEvent& event)
{
    if (event.type == SelectionNotify)
    {
        if (event.xselection.requestor == window_ &&
            event.xselection.selection == connection_->atom("XdndSelection"))
            dataArrived(event.xselection.property);
        return;
    }
    // XDND messages always use 32-bit data; other client messages are not for this target.
    if (event.type != ClientMessage || event.xclient.format != 32)
        return;
    const Atom type = event.xclient.message_type;
    const long* data = event.xclient.data.l;
    if (type == connection_->atom("XdndEnter"))
        enter(data);
    else if (type == connection_->atom("XdndPosition"))
        position(data);
    else if (type == connection_->atom("XdndLeave"))
        leave(data);
    else if (type == connection_->atom("XdndDrop"))
        drop(data);
}

void XdndTarget::enter(const long* data)
{
    // A new enter ends whatever drag was still open.
    if (source_ != 0 && entered_)
        listener_->dragLeft(&payload_, x_, y_);
    reset();
    source_ = Window(data[0]);
    // The high byte of data[1] is the source's protocol version; bit 0 says the types are in the
    // source's XdndTypeList property rather than in data[2] to data[4].
    version_ = (data[1] >> 24) & 0xFF;
    std::vector<Atom> types;
    if (data[1] & 1)
    {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* list = nullptr;
        if (XGetWindowProperty(connection_->display(), source_, connection_->atom("XdndTypeList"), 0, 1024,
                               False, XA_ATOM, &actualType, &actualFormat, &count, &after,
                               &list) == Success &&
            actualFormat == 32 && list)
        {
            const auto* atoms = reinterpret_cast<const Atom*>(list);
            types.assign(atoms, atoms + count);
        }
        if (list)
            XFree(list);
    }
    else
    {
        for (int i = 2; i < 5; ++i)
            if (data[i] != None)
                types.push_back(Atom(data[i]));
    }
    auto offered = [&](const char* name)
    {
        const Atom a = connection_->atom(name);
        for (Atom t : types)
            if (t == a)
                return true;
        return false;
    };
    // The file list wins over text: a source offering UTF8_STRING and text/uri-list gives kFiles.
    // With neither, dataType_ stays None and the kind stays kNone.
    if (offered("text/uri-list"))
    {
        dataType_ = connection_->atom("text/uri-list");
        payload_.kind = DragPayload::kFiles;
        return;
    }
    for (const char* name : kTextTypes)
        if (offered(name))
        {
            dataType_ = connection_->atom(name);
            payload_.kind = DragPayload::kText;
            return;
        }
}

void XdndTarget::position(const long* data)
{
    if (source_ == 0 || Window(data[0]) != source_)
        return;
    // data[2] packs root x in the high 16 bits and y in the low ones: 0x00640032 gives (100, 50).
    const int rootX = int((data[2] >> 16) & 0xFFFF);
    const int rootY = int(data[2] & 0xFFFF);
    Window child = 0;
    XTranslateCoordinates(connection_->display(), DefaultRootWindow(connection_->display()), window_, rootX,
                          rootY, &x_, &y_, &child);
    // Sources older than version 2 send no action; copy is assumed.
    action_ = version_ >= 2 ? Atom(data[4]) : connection_->atom("XdndActionCopy");
    if (dataType_ != None && !requested_)
    {
        requested_ = true;
        const Time time = version_ >= 1 ? Time(data[3]) : CurrentTime;
        XConvertSelection(connection_->display(), connection_->atom("XdndSelection"), dataType_,
                          connection_->atom("YUF_DROP_DATA"), window_, time);
    }
    else if (dataType_ == None)
        arrived_ = true; // nothing to fetch
    // Until the data has arrived the listener hears nothing, though each position is still
    // answered with a status.
    if (arrived_)
    {
        if (!entered_)
        {
            entered_ = true;
            listener_->dragEntered(&payload_, x_, y_);
        }
        else
            listener_->dragMoved(&payload_, x_, y_);
    }
    sendStatus(action_);
}

void XdndTarget::leave(const long* data)
{
    if (source_ == 0 || Window(data[0]) != source_)
        return;
    if (entered_)
        listener_->dragLeft(&payload_, x_, y_);
    reset();
}

void XdndTarget::drop(const long* data)
{
    if (source_ == 0 || Window(data[0]) != source_)
        return;
    dropPending_ = true;
    // With the data in hand the drop finishes now; otherwise dataArrived finishes it when the data
    // comes.
    if (arrived_ || dataType_ == None)
        finishDrop();
    else if (!requested_)
    {
        // A drop without any position before it.
        requested_ = true;
        XConvertSelection(connection_->display(), connection_->atom("XdndSelection"), dataType_,
                          connection_->atom("YUF_DROP_DATA"), window_, Time(data[2]));
    }
}

void XdndTarget::dataArrived(unsigned long property)
{
    if (source_ == 0 || !requested_ || arrived_)
        return;
    arrived_ = true;
    std::string bytesRead;
    // A property of None means the source did not convert the data; the payload then stays empty,
    // and its kind is unchanged.
    if (property != None)
    {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* bytes = nullptr;
        // Lengths count 32-bit units, so at most 16 MiB is read; True deletes the property once
        // read. Data that is not 8-bit, is larger than that, or comes as INCR is left empty.
        if (XGetWindowProperty(connection_->display(), window_, property, 0, kMaxDataLongs, True,
                               AnyPropertyType, &actualType, &actualFormat, &count, &after,
                               &bytes) == Success &&
            actualFormat == 8 && after == 0 && actualType != connection_->atom("INCR") && bytes)
            bytesRead.assign(reinterpret_cast<const char*>(bytes), count);
        if (bytes)
            XFree(bytes);
    }
    if (payload_.kind == DragPayload::kFiles)
        payload_.files = pathsFromUriList(bytesRead);
    else
    {
        // Text ends at its first NUL, as a C string would.
        payload_.text = bytesRead.substr(0, std::strlen(bytesRead.c_str()));
    }
    if (dropPending_)
        finishDrop();
    else if (!entered_)
    {
        entered_ = true;
        listener_->dragEntered(&payload_, x_, y_);
    }
}

void XdndTarget::finishDrop()
{
    // dragEntered always comes before dropped, even when no position was seen.
    if (!entered_)
    {
        entered_ = true;
        listener_->dragEntered(&payload_, x_, y_);
    }
    listener_->dropped(&payload_, x_, y_);
    // The drop counts as accepted when a usable type was chosen, even if no bytes arrived.
    sendFinished(payload_.kind != DragPayload::kNone);
    reset();
}

void XdndTarget::sendStatus(unsigned long action)
{
    // Accepted anywhere in the window; no rectangle to stay quiet in.
    send(source_, connection_->atom("XdndStatus"), 1 | 2, 0, 0, version_ >= 2 ? long(action) : 0);
}

void XdndTarget::sendFinished(bool accepted)
{
    send(source_, connection_->atom("XdndFinished"), accepted ? 1 : 0, accepted ? long(action_) : 0, 0, 0);
}

// Every message carries this window in data[0]; sending with no event mask delivers it to the
// client that created the target window.
void XdndTarget::send(unsigned long to, unsigned long type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = connection_->display();
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(window_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(connection_->display(), to, False, NoEventMask, &event);
    XFlush(connection_->display());
}

void XdndTarget::reset()
{
    // Clears every per-drag field, so a new enter or a late message for an old drag starts from
    // nothing.
    source_ = 0;
    version_ = 0;
    dataType_ = None;
    payload_ = DragPayload{};
    requested_ = false;
    arrived_ = false;
    entered_ = false;
    dropPending_ = false;
    action_ = None;
}

} // namespace Os
