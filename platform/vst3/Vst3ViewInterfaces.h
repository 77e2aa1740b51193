/*
 * Declares the editor view and frame interfaces, and the Linux run loop with its two handler
 * interfaces. Each interface is an identifier plus pure virtual methods whose declaration order is
 * the table layout a host calls through. A view receives its frame through setFrame, and the
 * frame's resizeView takes that view together with a new rectangle. Handlers are registered with
 * the run loop for a file descriptor or a timer interval, and are called back through onFDIsSet
 * and onTimer.
 */
#pragma once
// The editor view, the host's frame around it, and Linux's run loop through which a view gets
// file-descriptor events and timers on the host's user-interface thread.

#include "platform/vst3/Vst3Unknown.h"

namespace Vst3
{

struct ViewRect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
// The record is four 32-bit edges with no padding; the assertion guards the 16-byte layout
// exchanged through getSize, onSize, checkSizeConstraint and resizeView.
static_assert(sizeof(ViewRect) == 16);

// Declared ahead because IPlugView::setFrame takes it before its definition below.
class IPlugFrame;

class IPlugView : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

protected:
    ~IPlugView() = default;
};

class IPlugFrame : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
    ~IPlugFrame() = default;
};

namespace Linux
{

using FileDescriptor = int;
using TimerInterval = uint64_t;

class IEventHandler : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

    virtual void onFDIsSet(FileDescriptor fd) = 0;

protected:
    ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

    virtual void onTimer() = 0;

protected:
    ~ITimerHandler() = default;
};

class IRunLoop : public FUnknown
{
public:
    static constexpr Uid iid = Uid::fromWords(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

    // Each register call takes a handler pointer, and the matching unregister call is keyed by
    // that handler alone, not by descriptor or interval.
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;

protected:
    ~IRunLoop() = default;
};

} // namespace Linux

} // namespace Vst3
