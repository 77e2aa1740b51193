#include "gui/X11PopupMenu.h"

#include "platform/window/X11Connection.h"

#include <algorithm>

namespace Vesk
{

CX11PopupMenu::~CX11PopupMenu()
{
    takeDown();
}

bool CX11PopupMenu::open(const PopupMenuList* menu, const CPoint2D* screenPoint, Done done)
{
    close();
    Os::X11Connection* connection = Os::X11Connection::acquireOpen();
    if (connection == nullptr)
        return false;
    int screenWidth = 0;
    int screenHeight = 0;
    connection->screenSize(&screenWidth, &screenHeight);
    auto session = std::make_unique<CPopupMenuSession>(menu, screenPoint->x, screenPoint->y, screenWidth,
                                                       screenHeight);
    connection_ = connection;
    if (session->isDone())
    {
        takeDown();
        return false;
    }
    session_ = std::move(session);
    showPanels();
    // The first panel's window holds the grab: every pointer and key event comes to it.
    if (!windows_.front()->grab())
    {
        takeDown();
        return false;
    }
    done_ = std::move(done);
    return true;
}

void CX11PopupMenu::close()
{
    done_ = nullptr;
    takeDown();
}

void CX11PopupMenu::takeDown()
{
    if (!windows_.empty())
        windows_.front()->ungrab();
    windows_.clear();
    session_.reset();
    if (connection_ != nullptr)
        connection_->release();
    connection_ = nullptr;
}

std::vector<unsigned long> CX11PopupMenu::panelWindows() const
{
    std::vector<unsigned long> handles;
    for (const std::unique_ptr<Os::X11PopupWindow>& window : windows_)
        handles.push_back(window->handle());
    return handles;
}

// One popup window per open panel, placed and drawn as the session shows them.
void CX11PopupMenu::showPanels()
{
    // Panels are opened and closed from the end: every panel that is still open keeps its
    // window (the first one holds the grab).
    windows_.resize(std::min(windows_.size(), session_->panelCount()));
    Os::IX11PopupListener* listener = this;
    for (std::size_t i = 0; i < session_->panelCount(); ++i)
    {
        const CRectangle r = session_->panelRect(i);
        const int x = int(r.left);
        const int y = int(r.top);
        const int width = int(r.right - r.left);
        const int height = int(r.bottom - r.top);
        if (i >= windows_.size())
            windows_.push_back(std::make_unique<Os::X11PopupWindow>(connection_, x, y, width, height, listener));
        else
            windows_[i]->place(x, y, width, height);
        const PixelBufferDesc* pixels = session_->renderPanel(i);
        windows_[i]->show(pixels->pixels, int(pixels->width), int(pixels->height), pixels->stride);
    }
    shown_ = session_->revision();
}

void CX11PopupMenu::update()
{
    if (!session_)
        return;
    if (!session_->isDone())
    {
        if (session_->revision() != shown_)
            showPanels();
        return;
    }
    // The windows go before the choice is served (which may open another menu); the window
    // whose event brought the end uses nothing of itself after telling us.
    const PopupResult result = session_->result();
    Done done = std::move(done_);
    done_ = nullptr;
    remember(); // whoever holds the menu may let go of it inside done
    takeDown();
    if (done)
        done(result);
    forget();
}

void CX11PopupMenu::pointerMoved(int x, int y)
{
    session_->mouseMoved(x, y);
    update();
}

void CX11PopupMenu::pointerPressed(int x, int y)
{
    session_->mouseDown(x, y);
    update();
}

void CX11PopupMenu::pointerReleased(int x, int y)
{
    session_->mouseUp(x, y);
    update();
}

void CX11PopupMenu::keyPressed(std::uint8_t key)
{
    session_->keyDown(key);
    update();
}

void CX11PopupMenu::grabLost()
{
    session_->dismiss();
    update();
}

} // namespace Vesk
