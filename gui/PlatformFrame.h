#pragma once
// The window behind a frame: what the frame asks of the platform's window layer. Every frame
// makes one at construction (createPlatformFrame) and forgets it at destruction. The window only
// shows the frame's back buffer; all drawing into that buffer happens in the frame's idle.
// Backends: the X11 child window inside the host's window, and a headless one that keeps the
// window's picture in memory (HeadlessFrame.h).

#include "framework/EditorRecords.h"
#include "gui/BaseObject.h"

namespace Vesk
{

class CFrame;
class IOSOptionMenu;
class IPixelMemory;
class IOSTextEdit;
class ITextEditCallback;

// Cursor shapes for setCursor; 0, 7 and any unknown value give the arrow.
enum CursorType : int32_t
{
    kCursorDefault = 0,
    kCursorWait = 1,
    kCursorSizeWestEast = 2,
    kCursorSizeNorthSouth = 3,
    kCursorSizeAll = 4,
    kCursorSizeNorthEastSouthWest = 5,
    kCursorSizeNorthWestSouthEast = 6,
    kCursorNotAllowed = 8,
    kCursorHand = 9,
};

class IFrame : public CBaseObject
{
public:
    // The window's top-left corner on the screen.
    virtual bool getWindowPosition(CPoint2D* out) = 0;
    // Resizes the window (width right - left, height bottom - top) and shows it again.
    virtual bool setWindowSize(const CRectangle* rect) = 0;
    // The window's rectangle with its top-left corner in its own client coordinates.
    virtual bool getWindowRect(CRectangle* out) = 0;
    // The pointer in frame units relative to the window; false when it cannot be told.
    virtual bool getMousePosition(CPoint2D* out) = 0;
    // The polled button and modifier word (MouseButtons); false when the window cannot poll.
    virtual bool getMouseButtons(int* out) = 0;
    virtual bool setCursor(int cursor) = 0;
    // Has the window show the back buffer again there (frame units). Draws nothing.
    virtual bool invalidRect(const CRectangle* rect) = 0;
    // The platform's text field and popup menu for this window; null where there is none.
    virtual IOSTextEdit* createTextEdit(CFrame* frame, ITextEditCallback* callback) = 0;
    virtual IOSOptionMenu* createOptionMenu(CFrame* frame) = 0;
    // The native window (an X11 window id); null without one.
    virtual void* getWindowHandle() = 0;
    // Draws the frame's dirty areas into its back buffer through a new drawing context.
    virtual void drawFrame() = 0;
    // Where the back buffer's pixels can live for the window to show them without a copy; null
    // where plain memory serves.
    virtual IPixelMemory* pixelMemory() { return nullptr; }
};

// The window's area at creation: the editor's rect (window pixels) when the frame has an editor,
// else the frame's size.
CRectangle initialWindowRect(CFrame* frame, const CRectangle* size);

// What both backends' drawFrame do: the frame draws its recorded areas through a new drawing
// context; an idle tick with nothing recorded makes no context at all.
void drawRecordedAreas(CFrame* frame);

// Makes the window for a frame of that size inside the parent window.
using PlatformFrameFactory = IFrame* (*)(CFrame* frame, const CRectangle* size, void* parentWindow);

// Chooses the backend new frames get; null restores the default: an X11 window when the parent
// is a window of a reachable X server, else the headless backend.
void setPlatformFrameFactory(PlatformFrameFactory factory);
IFrame* createPlatformFrame(CFrame* frame, const CRectangle* size, void* parentWindow);

} // namespace Vesk
