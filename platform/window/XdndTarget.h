#pragma once
// The receiving side of XDND (version 5) for one window: files arrive as text/uri-list, text
// as UTF-8 or plain strings. The data is asked for at the first position message; the listener
// hears of the drag once it has arrived (or at once when the drag offers neither kind), so that
// every enter already knows what is dragged. Every position is answered with acceptance of the
// action the source asks for.

#include "platform/window/DragPayload.h"

#include <string>
#include <vector>

union _XEvent;

namespace Os
{

class X11Connection;

class IXdndListener
{
public:
    // Window coordinates. The payload stays valid until the matching leave or drop returns.
    virtual void dragEntered(const DragPayload* payload, int x, int y) = 0;
    virtual void dragMoved(const DragPayload* payload, int x, int y) = 0;
    virtual void dragLeft(const DragPayload* payload, int x, int y) = 0;
    virtual void dropped(const DragPayload* payload, int x, int y) = 0;

protected:
    ~IXdndListener() = default;
};

class XdndTarget
{
public:
    static constexpr long kVersion = 5;

    // Marks the window as a drop target (XdndAware).
    XdndTarget(X11Connection* connection, unsigned long window, IXdndListener* listener);
    ~XdndTarget();
    XdndTarget(const XdndTarget&) = delete;
    XdndTarget& operator=(const XdndTarget&) = delete;

    // Client messages of the protocol and the arrival of the data.
    void handleEvent(_XEvent& event);

    bool dragInProgress() const { return source_ != 0; }

private:
    // The five longs of each client message.
    void enter(const long* data);
    void position(const long* data);
    void leave(const long* data);
    void drop(const long* data);
    void dataArrived(unsigned long property);
    void finishDrop();
    void sendStatus(unsigned long action);
    void sendFinished(bool accepted);
    void reset();
    void send(unsigned long to, unsigned long type, long l1, long l2, long l3, long l4);

    X11Connection* connection_;
    unsigned long window_;
    IXdndListener* listener_;

    unsigned long source_ = 0;
    long version_ = 0;
    unsigned long dataType_ = 0;
    DragPayload payload_;
    bool requested_ = false;
    bool arrived_ = false;
    bool entered_ = false;
    bool dropPending_ = false;
    unsigned long action_ = 0;
    int x_ = 0;
    int y_ = 0;
};

} // namespace Os
