#pragma once
// The window backend without a display: the window's picture is kept in memory. Painting copies
// the frame's back buffer into it, as a real window's paint does; invalidated areas are
// collected until the next paint. Tests and the offline host drive editors through it, with
// window-style input that goes through the frame as a window's messages would. Text fields are
// drawn over the picture and take the keys (a key's character is what it types) and presses as
// on a real window; popup menus are driven by a test's script; drops are injected.
//
// A popup menu opened while the window handles an input stays open until that input has been
// handled, as a real menu takes the user's next events: then the script acts on it and its end
// is reported.

#include "gui/DragContainer.h"
#include "gui/MouseCodes.h"
#include "gui/OSBitmap.h"
#include "gui/PlatformFrame.h"
#include "gui/PopupMenu.h"
#include "gui/TextEditSlot.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Vesk
{

class CHeadlessFrame : public IFrame, public IPixelSink
{
public:
    CHeadlessFrame(CFrame* frame, const CRectangle* size, void* parentWindow);
    // The platform-frame factory of this backend.
    static IFrame* create(CFrame* frame, const CRectangle* size, void* parentWindow);

    bool getWindowPosition(CPoint2D* out) override;
    bool setWindowSize(const CRectangle* rect) override;
    bool getWindowRect(CRectangle* out) override;
    bool getMousePosition(CPoint2D* out) override;
    // A window without a display cannot poll: false.
    bool getMouseButtons(int* out) override;
    bool setCursor(int cursor) override;
    bool invalidRect(const CRectangle* rect) override;
    IOSTextEdit* createTextEdit(CFrame* frame, ITextEditCallback* callback) override;
    IOSOptionMenu* createOptionMenu(CFrame* frame) override;
    void* getWindowHandle() override { return nullptr; }
    void drawFrame() override;

    void showPixels(const PixelBufferDesc* pixels, const CRectangle* dest, const CRectangle* src) override;

    // The window's paint: the whole back buffer into the picture; the invalid area is cleared.
    void paint();
    // The picture's pixel (blue, green, red, alpha); zero outside.
    uint32_t pixel(int x, int y) const;
    int pictureWidth() const { return pictureWidth_; }
    int pictureHeight() const { return pictureHeight_; }
    const std::vector<uint8_t>& picture() const { return picture_; }
    // What was invalidated since the last paint: how often, the bounding area, and the areas
    // one by one (the first kRecordedInvalidAreas of them).
    static constexpr size_t kRecordedInvalidAreas = 64;
    int invalidCount() const { return invalidCount_; }
    const CRectangle& invalidArea() const { return invalidArea_; }
    const std::vector<CRectangle>& invalidAreas() const { return invalidAreas_; }
    int cursor() const { return cursor_; }

    // Input as the window delivers it (window pixels). A mouse down the frame handles captures
    // the mouse until the mouse up.
    int mouseDown(double x, double y, int buttons);
    int mouseUp(double x, double y, int buttons);
    int mouseMoved(double x, double y, int buttons);
    void mouseLeft(int buttons);
    bool wheel(double x, double y, float distance, int modifiers);
    // True when the frame (or an open text field) used the key.
    bool keyDown(KeyStroke key);
    bool keyUp(KeyStroke key);
    bool hasCapture() const { return capture_; }
    // The window lost the keyboard focus (an open text field ends without commit).
    void focusLost();
    CDrawnTextEdit* activeTextEdit() const { return textEdits_.active(); }

    // What a popup menu does while it is open: the script sends the session mouse and key events
    // (screen pixels; the window's top-left is the screen's). Without a script, or when the
    // script leaves it open, the menu closes without a choice.
    using PopupScript = std::function<void(CPopupMenuSession& session)>;
    void setPopupScript(PopupScript script) { popupScript_ = std::move(script); }
    // The user's turn on the open popup menu (one opened outside the window's input): the script
    // acts, the menu closes and reports its end. False when no menu is open.
    bool runOpenPopup();
    bool hasOpenPopup() const { return openPopup_ != nullptr; }
    // The open menu's session; null when none is open.
    CPopupMenuSession* openPopupSession() const;

    // Files or text dragged over the window by another program (window pixels). A null payload
    // is a drag without data.
    void dragEnter(const Os::DragPayload* payload, double x, double y);
    void dragMove(double x, double y);
    void dragLeave(double x, double y);
    // The frame's answer.
    bool drop(double x, double y);

private:
    class PopupMenu;
    // Bookkeeping of the window's popup menus: the one open, at most.
    void popupOpened(PopupMenu* menu);
    void popupClosed(PopupMenu* menu);
    // After an input: the menu it opened takes the user's turn.
    void serveOpenedPopup();
    CPoint2D toFrame(double x, double y) const;
    void invalidateWindowArea(const CRectangle& r);
    int deliverMouse(double x, double y, int buttons, MouseEventResult (CFrame::*handler)(CPoint2D*, int*));

    CFrame* frame_;
    CRectangle windowRect_;
    CRectangle sizeRect_;
    CPoint2D pointer_;
    int cursor_ = 0;
    int invalidCount_ = 0;
    CRectangle invalidArea_;
    std::vector<CRectangle> invalidAreas_;
    bool capture_ = false;
    std::vector<uint8_t> picture_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    CTextEditSlot textEdits_;
    PopupScript popupScript_;
    PopupMenu* openPopup_ = nullptr; // not counted: an open menu holds the window
    CFrameDragSession drag_;
};

} // namespace Vesk
