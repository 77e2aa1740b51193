#include "gui/PlatformFrame.h"

#include "gui/HeadlessFrame.h"

#include <atomic>

namespace Vesk
{
namespace
{
std::atomic<PlatformFrameFactory> gFactory{nullptr};
} // namespace

void setPlatformFrameFactory(PlatformFrameFactory factory)
{
    gFactory.store(factory);
}

IFrame* createPlatformFrame(CFrame* frame, const CRectangle* size, void* parentWindow)
{
    const PlatformFrameFactory factory = gFactory.load();
    return factory ? factory(frame, size, parentWindow) : CHeadlessFrame::create(frame, size, parentWindow);
}

} // namespace Vesk
