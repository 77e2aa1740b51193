/*
 * Ties one mapped child window to the shared X connection. The constructor acquires the connection
 * and creates the window; the destructor destroys the window and releases the connection, so the
 * connection is held only while a window exists.
 */
#include "platform/window/X11ChildWindow.h"

#include "platform/window/X11Connection.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace Os
{

X11ChildWindow::X11ChildWindow(unsigned long parent, int width, int height, std::uint32_t background)
{
    if (parent == 0)
        return;
    connection_ = X11Connection::acquire();
    if (connection_ == nullptr)
        return;
    reachedServer_ = true;
    Display* display = connection_->display();
    window_ = XCreateSimpleWindow(display, Window(parent), 0, 0, unsigned(std::max(width, 1)),
                                  unsigned(std::max(height, 1)), 0, 0, background);
    // The sync turns a bad parent id into a counted error. The half-made window is then destroyed
    // and the connection released, which leaves isOpen false but reachedServer true.
    if (!connection_->syncWithoutErrors())
    {
        XDestroyWindow(display, window_);
        XSync(display, False);
        window_ = 0;
        connection_->release();
        connection_ = nullptr;
        return;
    }
    XMapWindow(display, window_);
    XFlush(display);
}

X11ChildWindow::~X11ChildWindow()
{
    if (connection_ == nullptr)
        return;
    XDestroyWindow(connection_->display(), window_);
    XFlush(connection_->display());
    connection_->release();
}

} // namespace Os
