#pragma once
// A popup menu on an X11 screen: each open panel of the session in a popup window, the pointer
// and keyboard grabbed while it is open. It runs no loop of its own, so the host's
// user-interface thread never waits for the user: the connection's events, dispatched by the
// interface timers or the host's run loop like every other window's, reach the panels, and the
// menu reports its end from there.

#include "gui/OSOptionMenu.h"
#include "platform/window/X11PopupWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk
{

class CX11PopupMenu final : public IOSOptionMenu, private Os::IX11PopupListener
{
public:
    CX11PopupMenu() = default;
    ~CX11PopupMenu() override;

    // Needs the module's connection already open (an editor window holds it); false when it is
    // not, when the menu has no entries or when another program holds the pointer.
    bool open(const PopupMenuList* menu, const CPoint2D* screenPoint, Done done) override;
    void close() override;
    bool isOpen() const override { return session_ != nullptr; }

    // The open panels' windows, the menu's first; for tests.
    std::vector<unsigned long> panelWindows() const;

private:
    void pointerMoved(int x, int y) override;
    void pointerPressed(int x, int y) override;
    void pointerReleased(int x, int y) override;
    void keyPressed(std::uint8_t key) override;
    void grabLost() override;
    // After each input: the panels follow the session, and a finished session is reported.
    void update();
    void showPanels();
    void takeDown();

    Os::X11Connection* connection_ = nullptr;
    std::unique_ptr<CPopupMenuSession> session_;
    std::vector<std::unique_ptr<Os::X11PopupWindow>> windows_;
    Done done_;
    std::uint32_t shown_ = 0;
};

} // namespace Vesk
