#pragma once
// The X11 window of a frame: a child of the host's window (the parent is an X11 window id) that
// shows the frame's back buffer and passes the server's mouse, wheel, key, leave and drop events
// to the frame. Our text field and popup menu stand in for native controls: the field is drawn
// over the back buffer when the window paints, the menu opens in windows of its own.

#include "gui/DragContainer.h"
#include "gui/OSBitmap.h"
#include "gui/PlatformFrame.h"
#include "gui/TextEditSlot.h"
#include "platform/window/X11Window.h"
#include "platform/window/XdndTarget.h"

#include <memory>

namespace Vesk
{

class CFrameX11 : public IFrame,
                  private IPixelMemory,
                  private Os::IX11WindowListener,
                  private Os::IXdndListener
{
public:
    CFrameX11(CFrame* frame, const CRectangle* size, void* parentWindow);
    ~CFrameX11() override;

    // The platform-frame factory of this backend: an X11 frame when the parent is an X11 window
    // of a reachable server, else the headless frame.
    static IFrame* create(CFrame* frame, const CRectangle* size, void* parentWindow);

    bool getWindowPosition(CPoint2D* out) override;
    bool setWindowSize(const CRectangle* rect) override;
    bool getWindowRect(CRectangle* out) override;
    bool getMousePosition(CPoint2D* out) override;
    bool getMouseButtons(int* out) override;
    bool setCursor(int cursor) override;
    bool invalidRect(const CRectangle* rect) override;
    IOSTextEdit* createTextEdit(CFrame* frame, ITextEditCallback* callback) override;
    IOSOptionMenu* createOptionMenu(CFrame* frame) override;
    void* getWindowHandle() override;
    void drawFrame() override;
    // The back buffer in memory shared with the server, where it can attach it.
    IPixelMemory* pixelMemory() override { return this; }

    bool hasWindow() const { return window_->isOpen(); }
    Os::X11Window* window() const { return window_.get(); }
    CDrawnTextEdit* activeTextEdit() const { return textEdits_.active(); }

private:
    uint8_t* allocatePixels(size_t bytes) override;
    void freePixels(uint8_t* pixels) override;
    void waitUntilShown(const uint8_t* pixels) override;
    // Window events.
    void paint(int x, int y, int width, int height) override;
    int mouseDown(double x, double y, std::int32_t buttons) override;
    void mouseUp(double x, double y, std::int32_t buttons) override;
    void mouseMoved(double x, double y, std::int32_t buttons) override;
    void mouseExited(double x, double y, std::int32_t buttons) override;
    void wheel(double x, double y, float distance, std::int32_t modifiers) override;
    bool keyDown(const Os::X11Key& key) override;
    bool keyUp(const Os::X11Key& key) override;
    void focusLost() override;
    // Drops.
    void dragEntered(const Os::DragPayload* payload, int x, int y) override;
    void dragMoved(const Os::DragPayload* payload, int x, int y) override;
    void dragLeft(const Os::DragPayload* payload, int x, int y) override;
    void dropped(const Os::DragPayload* payload, int x, int y) override;
    bool ready() const;
    CPoint2D toFrame(double x, double y) const;
    void invalidateWindowArea(const CRectangle& r);

    CFrame* frame_;
    CRectangle windowRect_;
    CRectangle sizeRect_;
    std::unique_ptr<Os::X11Window> window_;
    CTextEditSlot textEdits_;
    CFrameDragSession drag_;
};

// Where an option menu opens, in screen pixels: below its view, or over it (style bit 0x200);
// viewRect is in window pixels, (screenX, screenY) the window's top-left on the screen.
CPoint2D optionMenuPosition(const CRectangle& viewRect, int32_t style, double screenX, double screenY);

} // namespace Vesk
