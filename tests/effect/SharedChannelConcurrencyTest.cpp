// Channels created, renamed and removed on one thread while others look them up, listen, retain
// and notify. Meant to run under ThreadSanitizer as well as plainly: it asserts only what must
// hold whatever the interleaving.

#include "effect/SharedAudioChannel.h"
#include "effect/SharedChannelRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

class CountingListener : public CSharedChannelEventListener
{
public:
    void channelEvent(int32_t) override { events.fetch_add(1, std::memory_order_relaxed); }
    void channelRemoved(CSharedChannel*) override { removals.fetch_add(1, std::memory_order_relaxed); }

    std::atomic<int> events{0};
    std::atomic<int> removals{0};
};

} // namespace

TEST(SharedChannelConcurrency, LookupsListenersAndNotificationsSurviveCreationAndRemoval)
{
    CSharedChannelRegistry registry;
    auto* published = static_cast<CSharedAudioChannel*>(registry.create(kSharedChannelAudio));
    published->prepare(64);
    std::atomic<bool> stop{false};

    // The owner of one long-lived channel publishes blocks on its "audio thread".
    std::thread owner(
        [&]
        {
            while (!stop.load())
            {
                published->setSampleCount(64);
                published->notify(kSharedChannelAudioBlock);
                published->setSampleCount(0);
            }
        });

    // Listeners connect to whatever is registered, read it and disconnect, as effects do.
    std::vector<std::thread> listeners;
    std::vector<CountingListener> counters(3);
    for (CountingListener& counter : counters)
    {
        listeners.emplace_back(
            [&registry, &stop, &counter]
            {
                for (int round = 0; !stop.load(); ++round)
                {
                    CSharedChannelReadGuard guard;
                    const int32_t count = registry.getCount();
                    if (count == 0)
                        continue;
                    CSharedChannel* channel = registry.getChannel(round % count);
                    if (!channel)
                        continue;
                    channel->addListener(&counter);
                    channel->retain();
                    const char* name = channel->getName();
                    EXPECT_TRUE(name && name[0] != '\0') << "a listed channel is always named";
                    channel->release();
                    channel->removeListener(&counter);
                }
            });
    }

    // The user-interface thread creates, renames and removes companions.
    std::vector<CSharedChannel*> owned;
    for (int round = 0; round < 400; ++round)
    {
        owned.push_back(registry.create(round % 2 ? kSharedChannelAudio : kSharedChannelMidi));
        char name[CSharedChannelRegistry::kUniqueNameBufferSize] = "Kick";
        registry.makeUniqueName(name, owned.back(), 0);
        owned.back()->setName(name);
        if (owned.size() > 4)
        {
            registry.remove(owned.front());
            owned.erase(owned.begin());
        }
    }
    stop = true;
    owner.join();
    for (std::thread& thread : listeners)
        thread.join();

    for (CSharedChannel* channel : owned)
        registry.remove(channel);
    registry.remove(published);
    CSharedChannelRegistry::collectRetired();
    EXPECT_EQ(registry.getCount(), 0);
    EXPECT_EQ(CSharedChannelReclaimer::instance().getPendingCount(), 0);
}
