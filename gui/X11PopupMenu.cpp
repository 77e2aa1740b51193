#include "gui/X11PopupMenu.h"

#include "platform/os/UiTimers.h"
#include "platform/window/X11Connection.h"
#include "platform/window/X11PopupWindow.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Vesk
{
namespace
{

constexpr int kLoopWaitMs = 10;

struct SessionInput final : Os::IX11PopupListener
{
    explicit SessionInput(CPopupMenuSession* s) : session(s) {}
    void pointerMoved(int x, int y) override { session->mouseMoved(x, y); }
    void pointerPressed(int x, int y) override { session->mouseDown(x, y); }
    void pointerReleased(int x, int y) override { session->mouseUp(x, y); }
    void keyPressed(std::uint8_t key) override { session->keyDown(key); }
    void grabLost() override { session->dismiss(); }
    CPopupMenuSession* session;
};

// One popup window per open panel, placed and drawn as the session shows them.
void showPanels(Os::X11Connection* connection, CPopupMenuSession& session, SessionInput& input,
                std::vector<std::unique_ptr<Os::X11PopupWindow>>& windows)
{
    // Panels are opened and closed from the end: every panel that is still open keeps its
    // window (the first one holds the grab).
    windows.resize(std::min(windows.size(), session.panelCount()));
    for (std::size_t i = 0; i < session.panelCount(); ++i)
    {
        const CRectangle r = session.panelRect(i);
        const int x = int(r.left);
        const int y = int(r.top);
        const int width = int(r.right - r.left);
        const int height = int(r.bottom - r.top);
        if (i >= windows.size())
            windows.push_back(std::make_unique<Os::X11PopupWindow>(connection, x, y, width, height, &input));
        else
            windows[i]->place(x, y, width, height);
        const PixelBufferDesc* pixels = session.renderPanel(i);
        windows[i]->show(pixels->pixels, int(pixels->width), int(pixels->height), pixels->stride);
    }
}

} // namespace

PopupResult runX11PopupMenu(Os::X11Connection* connection, const PopupMenuList* menu, double screenX,
                            double screenY)
{
    if (connection == nullptr)
        return PopupResult{};
    // The menu keeps the connection open even when the editor's window goes meanwhile.
    connection = Os::X11Connection::acquire();
    if (connection == nullptr)
        return PopupResult{};
    struct Release
    {
        Os::X11Connection* connection;
        ~Release() { connection->release(); }
    } release{connection};
    int screenWidth = 0;
    int screenHeight = 0;
    connection->screenSize(&screenWidth, &screenHeight);
    CPopupMenuSession session(menu, screenX, screenY, screenWidth, screenHeight);
    if (session.isDone())
        return PopupResult{};
    SessionInput input(&session);
    std::vector<std::unique_ptr<Os::X11PopupWindow>> windows;
    showPanels(connection, session, input, windows);
    uint32_t shown = session.revision();
    // The first panel's window holds the grab: every pointer and key event comes to it.
    if (!windows.front()->grab())
        return PopupResult{};
    while (!session.isDone())
    {
        const int32_t untilTimer = Os::msUntilNextUiTimer();
        connection->waitAndDispatch(untilTimer < 0 ? kLoopWaitMs : std::min(kLoopWaitMs, untilTimer));
        Os::pumpUiTimers();
        if (!session.isDone() && session.revision() != shown)
        {
            showPanels(connection, session, input, windows);
            shown = session.revision();
        }
    }
    windows.front()->ungrab();
    return session.result();
}

} // namespace Vesk
