#pragma once
// Helpers of the display tests: a drawing context over a frame's back buffer, and a lock held
// on another thread for as long as a test needs it busy.

#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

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
