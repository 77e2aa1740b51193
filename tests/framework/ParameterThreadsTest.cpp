// A parameter changed on one thread while others add, remove and tell: views hear only on their
// own thread, a removed listener is never called once its removal returned, and nothing waits on
// the thread that changes the value.

#include "framework/ParameterProperty.h"
#include "framework/ParameterViewRelay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using Tarsel::ParameterChangeListener;
using Tarsel::ParameterProperty;
using Tarsel::ParameterViewListener;
using Tarsel::ParameterViewRelay;

namespace
{

// Plain fields: the tests read them only after the changing thread has joined, or on the thread
// that calls tellViews.
struct ViewRecorder : ParameterViewListener
{
    void parameterChanged(ParameterProperty* property) override
    {
        ++calls;
        lastValue = property->getValue();
        thread = std::this_thread::get_id();
    }
    int calls = 0;
    float lastValue = -1.0f;
    std::thread::id thread;
};

// Called directly on whichever thread changes the value, hence the atomic counter.
struct HostRecorder : ParameterChangeListener
{
    void parameterChanged(ParameterProperty*) override
    {
        calls.fetch_add(1);
        thread = std::this_thread::get_id();
    }
    std::atomic<int> calls{0};
    std::thread::id thread;
};

// Leaves whatever an earlier test marked behind.
void drain()
{
    // Run at the start of each test that checks views, so no notice from an earlier test is
    // delivered during it.
    ParameterViewRelay::tellViews();
}

} // namespace

TEST(ParameterThreads, ViewsHearOfAnotherThreadsChangesOnlyWhenTold)
{
    drain();
    ParameterProperty property;
    ViewRecorder view;
    HostRecorder host;
    property.addListener(&view, false);
    property.addListener(&host, false);
    std::thread([&] {
        property.setValue(0.2f);
        property.setValue(0.7f);
    }).join();
    EXPECT_EQ(host.calls.load(), 2) << "the plug-in's own listeners hear at once";
    EXPECT_EQ(view.calls, 0) << "the view is not called on the changing thread";
    EXPECT_TRUE(ParameterViewRelay::hasChanges());

    ParameterViewRelay::tellViews();
    EXPECT_EQ(view.calls, 1) << "once, however often it changed";
    EXPECT_EQ(view.lastValue, 0.7f);
    EXPECT_EQ(view.thread, std::this_thread::get_id());
    ParameterViewRelay::tellViews();
    EXPECT_EQ(view.calls, 1);
    property.removeListener(&view);
}

TEST(ParameterThreads, ViewsHearOfTheirOwnThreadsChangesAtOnce)
{
    drain();
    ParameterProperty property;
    ViewRecorder view, other;
    property.addListener(&view, false);
    property.addListener(&other, false);
    property.setValue(0.4f);
    EXPECT_EQ(view.calls, 1);
    EXPECT_EQ(view.lastValue, 0.4f);
    property.setValueExcept(&view, 0.5f);
    EXPECT_EQ(view.calls, 1) << "the view that made the change is left out";
    EXPECT_EQ(other.calls, 2);
    property.removeListener(&view);
    property.removeListener(&other);
}

TEST(ParameterThreads, AViewOrParameterGoneBeforeTheDrainIsNotTold)
{
    drain();
    auto property = std::make_unique<ParameterProperty>();
    ParameterProperty kept;
    ViewRecorder gone, stays;
    property->addListener(&gone, false);
    kept.addListener(&stays, false);
    std::thread([&] {
        property->setValue(0.3f);
        kept.setValue(0.3f);
    }).join();
    // The view is removed and its parameter destroyed after the change but before tellViews, so
    // the pending notice for them must be dropped. The kept parameter's notice still arrives.
    property->removeListener(&gone);
    property.reset();
    ParameterViewRelay::tellViews();
    EXPECT_EQ(gone.calls, 0);
    EXPECT_EQ(stays.calls, 1);
    kept.removeListener(&stays);
}

TEST(ParameterThreads, ARemovalWaitsForAWalkUnderWayOnAnotherThread)
{
    ParameterProperty property;
    struct Blocking : ParameterChangeListener
    {
        void parameterChanged(ParameterProperty*) override
        {
            inside.store(true);
            while (!release.load())
                std::this_thread::yield();
            left.store(true);
        }
        std::atomic<bool> inside{false}, release{false}, left{false};
    } blocking;
    property.addListener(&blocking, false);
    // The audio thread stays inside the listener until release is set, so the user thread's
    // removal has to wait for it.
    std::thread audio([&] { property.setValue(0.5f); });
    while (!blocking.inside.load())
        std::this_thread::yield();

    std::atomic<bool> removed{false};
    std::thread user([&] {
        property.removeListener(&blocking);
        removed.store(true);
        // Once removed, the listener is never called again.
        EXPECT_TRUE(blocking.left.load());
    });
    // 50 ms gives a removal that does not wait time to return, so the next check would catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed.load()) << "the removal returned while the listener was still being called";
    blocking.release.store(true);
    user.join();
    audio.join();
    EXPECT_TRUE(removed.load());
    EXPECT_EQ(property.getListenerCount(), 0);
}

TEST(ParameterThreads, ListenersComeAndGoWhileAnotherThreadNotifies)
{
    drain();
    ParameterProperty property;
    HostRecorder plugin;
    property.addListener(&plugin, false);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        for (int i = 0; !stop.load(); ++i)
            property.setValue(float(i % 100) / 100.0f);
    });
    // Waits until the audio thread is notifying, so additions and removals overlap live walks.
    while (plugin.calls.load() == 0)
        std::this_thread::yield();
    for (int round = 0; round < 2000; ++round)
    {
        auto host = std::make_unique<HostRecorder>();
        ViewRecorder view;
        property.addListener(host.get(), false);
        // With the at-once flag, the view is called on this thread, either at once or through
        // tellViews, and never on the audio thread.
        property.addListener(&view, true);
        ParameterViewRelay::tellViews();
        EXPECT_EQ(view.thread, std::this_thread::get_id());
        property.removeListener(&view);
        property.removeListener(host.get());
    }
    stop.store(true);
    audio.join();
    // Each round removed both its listeners, so only the first one added remains.
    EXPECT_EQ(property.getListenerCount(), 1);
}
