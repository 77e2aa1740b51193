/*
 * Covers two worker classes. CFunctionThread runs one std::function on its own thread; with a
 * second argument of 0 its owner joins and deletes it, and with 1 it frees itself after the task.
 * CPersistentThread keeps a thread that waits for trigger() and passes the argument to the
 * callback's onTrigger. Triggers that arrive during a run fold into one more run with the latest
 * value. RecordingCallback holds its first call at a gate so triggers pile up behind it. Leaving a
 * worker's scope must end its thread, and a subclass that is its own callback stops the worker in
 * its own destructor.
 */
#include "CORE/CoreWorkerThreads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

using namespace Core::Threads;
using namespace std::chrono_literals;

namespace
{

TEST(CFunctionThread, RunsItsTaskOnceAndTheOwnerJoins)
{
    std::atomic<int> runs{0};
    // The second argument 0 means the object does not free itself; the test joins through the
    // handle reference and then deletes it.
    auto* thread = new CFunctionThread([&] { runs.fetch_add(1); }, 0);
    ASSERT_NE(thread->threadHandle(), nullptr);
    EXPECT_TRUE(CoreIsOtherThread(&thread->threadHandle()));
    CoreJoinThread(&thread->threadHandle());
    EXPECT_EQ(runs.load(), 1);
    delete thread;
}

// Reports when the task, and with it the whole thread object, has been destroyed.
struct DestructionProbe
{
    // Copies of the probe's shared_ptr live inside the task. The promise is fulfilled only when
    // the last copy goes, which is when the thread object destroys its task.
    std::shared_ptr<std::promise<void>> destroyed;
    ~DestructionProbe()
    {
        if (destroyed)
            destroyed->set_value();
    }
};

TEST(CFunctionThread, SelfDeletingThreadFreesItselfAfterTheTask)
{
    auto destroyed = std::make_shared<std::promise<void>>();
    auto done = destroyed->get_future();
    std::atomic<int> runs{0};
    auto probe = std::make_shared<DestructionProbe>();
    probe->destroyed = destroyed;
    // The returned pointer is dropped on purpose, because with 1 the object frees itself.
    new CFunctionThread([&runs, probe] { runs.fetch_add(1); }, 1);
    // Dropping the test's own copy leaves the task as the only owner, so done becomes ready only
    // when the task is destroyed.
    probe.reset();
    ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(runs.load(), 1);
}

TEST(CFunctionThread, EmptyTaskWithSelfDeleteRunsNothingAndFreesItself)
{
    // An empty std::function must not be called, and the object must still free itself.
    new CFunctionThread(std::function<void()>(), 1);
    // Nothing to observe but the absence of a leak or crash under the sanitizers.
    CoreSleepMs(20);
}

TEST(CFunctionThread, TaskMayDeleteItsOwnThreadObject)
{
    // The pattern of an owner destroyed from its own worker: join is skipped, then delete.
    std::promise<void> finished;
    CFunctionThread* thread = nullptr;
    std::promise<void> stored;
    auto storedFuture = stored.get_future();
    thread = new CFunctionThread(
        [&]
        {
            // thread is assigned only after new returns. The gate opened below makes the task wait
            // until then before reading it.
            storedFuture.wait();
            if (CoreIsOtherThread(&thread->threadHandle()))
                CoreJoinThread(&thread->threadHandle());
            // Deleting from inside the task is allowed because the join above was skipped on the
            // thread's own handle.
            delete thread;
            finished.set_value();
        },
        0);
    stored.set_value();
    EXPECT_EQ(finished.get_future().wait_for(10s), std::future_status::ready);
}

// Records every call; the first call waits at a gate so that triggers pile up behind it.
class RecordingCallback : public IPersistentThreadCallback
{
public:
    // Each call is recorded and announced to waitForCalls, then blocks until openGate. Waiting on
    // the condition releases the mutex, so openGate and calls() can still run.
    void onTrigger(std::int32_t argument) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        calls_.push_back(argument);
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void waitForCalls(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // An ASSERT failure inside this void helper returns only from the helper; the calling test
        // continues.
        ASSERT_TRUE(changed_.wait_for(lock, 10s, [&] { return calls_.size() >= count; }));
    }
    void openGate()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::int32_t> calls()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return calls_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int32_t> calls_;
    bool open_ = false;
};

// Trace: trigger(10) starts a run that blocks at the gate. Triggers 1, 2 and 3 arrive during that
// run. Opening the gate ends it, and exactly one more run follows with 3, giving {10, 3}.
TEST(CPersistentThread, TriggersDuringARunCoalesceIntoOneRunWithTheLatestArgument)
{
    RecordingCallback callback;
    {
        CPersistentThread worker(&callback);
        worker.trigger(10);
        callback.waitForCalls(1);
        worker.trigger(1);
        worker.trigger(2);
        worker.trigger(3);
        callback.openGate();
        callback.waitForCalls(2);
        CoreSleepMs(50); // room for a wrong third run to show
    }
    // The worker has been destroyed at the end of the block above, so no run can add to the calls
    // after this point.
    EXPECT_EQ(callback.calls(), (std::vector<std::int32_t>{10, 3}));
}

TEST(CPersistentThread, EachTriggerAfterARunWakesItAgain)
{
    RecordingCallback callback;
    // With the gate open from the start, every call returns at once. Each trigger is awaited
    // before the next, so nothing folds and all three arguments appear.
    callback.openGate();
    CPersistentThread worker(&callback);
    for (int i = 1; i <= 3; ++i)
    {
        worker.trigger(i);
        callback.waitForCalls(size_t(i));
    }
    EXPECT_EQ(callback.calls(), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST(CPersistentThread, StopsCleanlyWhenNeverTriggeredOrWithoutCallback)
{
    // Running in std::async with a ten-second bound turns a hang on destruction into a failure.
    // This covers a worker never triggered and one triggered without a callback.
    auto stops = std::async(std::launch::async,
                            []
                            {
                                {
                                    CPersistentThread idle(nullptr);
                                }
                                CPersistentThread noCallback(nullptr);
                                noCallback.trigger(5);
                                noCallback.trigger(6);
                            });
    EXPECT_EQ(stops.wait_for(10s), std::future_status::ready);
}

// A worker that is its own callback stops itself before its parts are destroyed.
class SelfRenderingCache : public CPersistentThread, public IPersistentThreadCallback
{
public:
    SelfRenderingCache() : CPersistentThread(this) {}
    // The derived destructor runs before the base one, so stopping here keeps onTrigger from
    // running while renders_ is already gone.
    ~SelfRenderingCache() override { stopWorker(); }
    void onTrigger(std::int32_t) override { renders_.fetch_add(1); }
    std::atomic<int> renders_{0};
};

TEST(CPersistentThread, OwnCallbackCanStopTheWorkerFirst)
{
    auto cache = std::make_unique<SelfRenderingCache>();
    cache->trigger(4);
    // Polls up to 1000 times at 5 ms, about five seconds, for the single render to happen on the
    // worker thread.
    for (int i = 0; i < 1000 && cache->renders_.load() == 0; ++i)
        CoreSleepMs(5);
    EXPECT_EQ(cache->renders_.load(), 1);
    cache.reset();
}

} // namespace
