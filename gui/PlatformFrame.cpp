/*
 * Keeps the chosen backend factory in an atomic, so frames made on any thread read a whole
 * pointer. Without a factory, the X11 window is made.
 */
#include "gui/PlatformFrame.h"

#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/FrameX11.h"
#include "gui/VeskaneEditor.h"

#include <atomic>

namespace Vesk
{
namespace
{
std::atomic<PlatformFrameFactory> gFactory{nullptr};
} // namespace

CRectangle initialWindowRect(CFrame* frame, const CRectangle* size)
{
    CRectangle* rect = nullptr;
    // The editor's rect replaces the given size only when the editor exists and yields a non-null
    // rect.
    if (frame && frame->getEditor() && frame->getEditor()->getRect(&rect) && rect)
        return *rect;
    return *size;
}

void drawRecordedAreas(CFrame* frame)
{
    if (!frame || !frame->hasAreasToDraw())
        return;
    CDrawContext* context = frame->createDrawContext();
    frame->draw(context);
    // Forgotten right after drawing, so each context serves one draw.
    context->forget();
}

void setPlatformFrameFactory(PlatformFrameFactory factory)
{
    gFactory.store(factory);
}

IFrame* createPlatformFrame(CFrame* frame, const CRectangle* size, void* parentWindow)
{
    const PlatformFrameFactory factory = gFactory.load();
    return factory ? factory(frame, size, parentWindow) : CFrameX11::create(frame, size, parentWindow);
}

} // namespace Vesk
