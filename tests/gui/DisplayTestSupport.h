#pragma once
// Helpers of the display tests: a drawing context over a frame's back buffer, and a lock held
// on another thread for as long as a test needs it busy.

#include "ViewTestSupport.h"
#include "gui/AggCanvas.h"
#include "gui/OSBitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

// A frame whose back buffer the tests draw into and read back.
class FrameContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new HintFrame(rect(0, 0, 400, 300));
        context = frame->createDrawContext();
    }
    void TearDown() override
    {
        context->forget();
        frame->forget();
    }
    CColorRGBA pixel(int x, int y)
    {
        CColorRGBA c;
        return *context->getPoint(&c, x, y);
    }

    HintFrame* frame = nullptr;
    Vesk::CDrawContext* context = nullptr;
};

// A frame of its own whose back buffer a test draws into, cleared to a dark grey, and reads
// back whole.
struct BufferTarget
{
    explicit BufferTarget(double width = 160, double height = 120)
    {
        const CRectangle size{0, 0, width, height};
        frame = new Vesk::CFrame(&size, nullptr, nullptr);
        context = frame->createDrawContext();
        context->getCanvas()->clearAll(CColorRGBA{35, 37, 48, 255});
    }
    ~BufferTarget()
    {
        context->forget();
        frame->forget();
    }
    BufferTarget(const BufferTarget&) = delete;
    BufferTarget& operator=(const BufferTarget&) = delete;
    std::vector<uint8_t> pixels() const
    {
        const PixelBufferDesc d = frame->getBackBuffer()->describe();
        std::vector<uint8_t> out;
        for (uint32_t y = 0; y < d.height; ++y)
            out.insert(out.end(), d.firstRow + y * uint32_t(d.stride), d.firstRow + y * uint32_t(d.stride) + 4 * d.width);
        return out;
    }
    Vesk::CFrame* frame;
    Vesk::CDrawContext* context;
};

// Takes a lock on a thread of its own (as the other side of a hand-over would) and holds it until
// released or destroyed.
class LockHeldElsewhere
{
public:
    LockHeldElsewhere(std::function<void()> take, std::function<void()> give)
        : thread_(
              [this, take, give]
              {
                  take();
                  held_ = true;
                  while (!release_)
                      std::this_thread::yield();
                  give();
              })
    {
        while (!held_)
            std::this_thread::yield();
    }
    ~LockHeldElsewhere() { release(); }
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

    void release()
    {
        release_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};
