/*
 * Tests single channels: their listener slots and calling order, rename and flag events, retain
 * counting, audio block preparation, MIDI event storage, and how notification passes interact with
 * removal from another thread, self-removal and a nested pass on a second channel. Fixture gives
 * each test a registry with one audio and one MIDI channel. The listener helpers either write tags
 * to a shared trace, block inside a call, remove themselves, or record notifyingChannel().
 */
#include "effect/SharedAudioChannel.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/SharedMidiChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Appends its tag to a shared trace on every event, so that tests see the calling order.
class TracingListener : public CSharedChannelEventListener
{
public:
    TracingListener(std::string* trace, char tag) : trace(trace), tag(tag) {}
    void channelEvent(int32_t code) override
    {
        trace->push_back(tag);
        codes.push_back(code);
    }
    void channelRemoved(CSharedChannel*) override {}

    std::string* trace;
    char tag;
    std::vector<int32_t> codes;
};

struct Fixture
{
    CSharedChannelRegistry registry;
    CSharedChannel* audio = registry.create(kSharedChannelAudio);
    CSharedChannel* midi = registry.create(kSharedChannelMidi);
    std::string trace;
};

} // namespace

// Removing b empties its slot without shifting c. d fills that first empty slot, so the order
// becomes a, d, c rather than a, c, d.
TEST(SharedChannel, NotifiesInSlotOrderAndRefillsTheFirstEmptySlot)
{
    Fixture f;
    TracingListener a(&f.trace, 'a'), b(&f.trace, 'b'), c(&f.trace, 'c'), d(&f.trace, 'd');
    f.audio->addListener(&a);
    f.audio->addListener(&b);
    f.audio->addListener(&c);
    f.audio->notify(kSharedChannelAudioBlock);
    EXPECT_EQ(f.trace, "abc");

    f.audio->removeListener(&b);
    f.audio->addListener(&d);
    f.trace.clear();
    f.audio->notify(kSharedChannelAudioBlock);
    EXPECT_EQ(f.trace, "adc") << "d takes b's slot instead of growing the list";
}

// Each add takes its own slot, even for the same listener, and a null listener produces no call.
// One removal clears both slots, so the second notify adds nothing to the trace.
TEST(SharedChannel, AListenerAddedTwiceIsCalledTwiceAndRemovedFromEverySlot)
{
    Fixture f;
    TracingListener a(&f.trace, 'a');
    f.midi->addListener(&a);
    f.midi->addListener(&a);
    f.midi->addListener(nullptr);
    f.midi->notify(kSharedChannelMidiEvents);
    EXPECT_EQ(f.trace, "aa");
    f.midi->removeListener(&a);
    f.midi->notify(kSharedChannelMidiEvents);
    EXPECT_EQ(f.trace, "aa");
}

// Forty listeners, tagged from 'A' onward, are called in the order they were added, past whatever
// the initial slot list holds.
TEST(SharedChannel, ManyListenersGrowTheSlotListInOrder)
{
    Fixture f;
    std::vector<TracingListener> listeners;
    for (int i = 0; i < 40; ++i)
        listeners.emplace_back(&f.trace, char('A' + i));
    for (auto& listener : listeners)
        f.audio->addListener(&listener);
    f.audio->notify(kSharedChannelAudioBlock);
    ASSERT_EQ(f.trace.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(f.trace[size_t(i)], char('A' + i));
}

// Setting the same name still sends kSharedChannelNameChanged. A null name sends nothing and keeps
// the name. Two codes therefore arrive, and the text returned by getName before the renames stays
// readable afterwards.
TEST(SharedChannel, RenamingSendsEventZeroEvenForTheSameNameAndNullChangesNothing)
{
    Fixture f;
    TracingListener a(&f.trace, 'a');
    f.audio->addListener(&a);
    const char* before = f.audio->getName();
    f.audio->setName("Transmitter 1");
    f.audio->setName(nullptr);
    f.audio->setName("Kick bus");
    EXPECT_EQ(a.codes, (std::vector<int32_t>{kSharedChannelNameChanged, kSharedChannelNameChanged}));
    EXPECT_STREQ(f.audio->getName(), "Kick bus");
    EXPECT_STREQ(before, "Transmitter 1") << "an earlier name text stays readable";
}

TEST(SharedChannel, FlagWordAndTimeStamp)
{
    Fixture f;
    TracingListener a(&f.trace, 'a');
    f.midi->addListener(&a);
    f.midi->setFlag(5);
    EXPECT_EQ(f.midi->getFlag(), 5);
    EXPECT_EQ(a.codes, std::vector<int32_t>{kSharedChannelFlagChanged});
    f.midi->setTimeStamp(44100.0);
    EXPECT_DOUBLE_EQ(f.midi->getTimeStamp(), 44100.0);
}

// A release at zero leaves the count at 0, and releasing a channel that was never removed does not
// request its deletion.
TEST(SharedChannel, UnbalancedReleaseDoesNotWrapTheCount)
{
    Fixture f;
    f.audio->release();
    EXPECT_EQ(f.audio->getRetainCount(), 0);
    f.audio->retain();
    EXPECT_EQ(f.audio->getRetainCount(), 1);
    f.audio->release();
    EXPECT_EQ(f.audio->getRetainCount(), 0);
    EXPECT_FALSE(f.audio->isDeleteRequested());
}

// prepare(256) allocates 256 samples. prepare(100) keeps both the size and the buffer address but
// zeroes the sample at index 10, and prepare(512) grows the block. The sample count starts at 0
// and is set independently of the block size.
TEST(SharedAudioChannel, PrepareGrowsOnlyWhenShortAndZeroesTheBlock)
{
    CSharedChannelRegistry registry;
    auto* channel = static_cast<CSharedAudioChannel*>(registry.create(kSharedChannelAudio));
    EXPECT_EQ(channel->getSampleCount(), 0);
    channel->prepare(256);
    Tarsel::StereoBuffer* block = channel->getBuffer();
    ASSERT_EQ(block->getSize(), 256);
    block->getLeft()[10] = 1.0f;
    const float* leftBefore = block->getLeft();
    channel->prepare(100);
    EXPECT_EQ(block->getSize(), 256);
    EXPECT_EQ(block->getLeft(), leftBefore) << "no reallocation for a smaller block";
    EXPECT_EQ(block->getLeft()[10], 0.0f);
    channel->prepare(512);
    EXPECT_EQ(block->getSize(), 512);
    channel->setSampleCount(100);
    EXPECT_EQ(channel->getSampleCount(), 100);
}

TEST(SharedMidiChannel, AssignCopyAndClear)
{
    CSharedChannelRegistry registry;
    auto* channel = static_cast<CSharedMidiChannel*>(registry.create(kSharedChannelMidi));
    std::vector<Tarsel::MidiEvent> events(3);
    events[1].sampleOffset = 44105;
    events[1].type = Tarsel::kMidiNoteOn;
    channel->assignEvents(events);
    std::vector<Tarsel::MidiEvent> copy;
    // The second copyEvents gives an empty vector although copy held three events, so copying
    // replaces the contents rather than appending to them.
    channel->copyEvents(copy);
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[1].sampleOffset, 44105);
    EXPECT_EQ(copy[1].type, Tarsel::kMidiNoteOn);
    channel->clearEvents();
    channel->copyEvents(copy);
    EXPECT_TRUE(copy.empty());
}

namespace
{

// Blocks inside channelEvent until released, to hold a notification pass open.
class BlockingListener : public CSharedChannelEventListener
{
public:
    void channelEvent(int32_t) override
    {
        // Set before waiting, so the test knows a notification pass is inside this call; go lets
        // the call finish.
        entered = true;
        while (!go)
            std::this_thread::yield();
        calls.fetch_add(1);
    }
    void channelRemoved(CSharedChannel*) override {}

    std::atomic<bool> entered{false};
    std::atomic<bool> go{false};
    std::atomic<int> calls{0};
};

// Removes itself from the channel it hears from.
class SelfRemovingListener : public CSharedChannelEventListener
{
public:
    void channelEvent(int32_t) override
    {
        ++calls;
        // Removes itself while its own call is running, inside the channel's notification pass.
        channel->removeListener(this);
    }
    void channelRemoved(CSharedChannel*) override {}

    CSharedChannel* channel = nullptr;
    int calls = 0;
};

} // namespace

// The notifier thread is held inside the listener's call. removeListener on another thread must
// not return within the 50 ms window while that call runs, and it returns once go is set. The
// later notify must not reach the listener, so calls stays at 1.
TEST(SharedChannel, RemoveListenerWaitsForAPassThatAlreadyReadItsSlot)
{
    Fixture f;
    BlockingListener listener;
    f.audio->addListener(&listener);
    std::thread notifier([&] { f.audio->notify(kSharedChannelAudioBlock); });
    while (!listener.entered)
        std::this_thread::yield();

    std::atomic<bool> removed{false};
    std::thread remover(
        [&]
        {
            f.audio->removeListener(&listener);
            removed = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed) << "removal returned while the listener was still being called";
    listener.go = true;
    notifier.join();
    remover.join();
    EXPECT_TRUE(removed);
    f.audio->notify(kSharedChannelAudioBlock);
    EXPECT_EQ(listener.calls, 1);
}

TEST(SharedChannel, AListenerMayRemoveItselfFromInsideItsEvent)
{
    Fixture f;
    SelfRemovingListener listener;
    listener.channel = f.midi;
    f.midi->addListener(&listener);
    f.midi->notify(kSharedChannelMidiEvents);
    f.midi->notify(kSharedChannelMidiEvents);
    // The second notify finds the slot empty, so there is only the one call.
    EXPECT_EQ(listener.calls, 1);
}

namespace
{

// Notes which channel is calling, and forwards one event to a second channel from inside.
class SourceRecorder : public CSharedChannelEventListener
{
public:
    // Records the calling channel on entry. On an audio block it forwards one MIDI notify and
    // records again after that returns, to show the outer channel is restored. forwardTo is
    // cleared first so that the forward happens only once.
    void channelEvent(int32_t code) override
    {
        sources.push_back(CSharedChannel::notifyingChannel());
        if (forwardTo && code == kSharedChannelAudioBlock)
        {
            CSharedChannel* next = forwardTo;
            forwardTo = nullptr;
            next->notify(kSharedChannelMidiEvents);
            sources.push_back(CSharedChannel::notifyingChannel());
        }
    }
    void channelRemoved(CSharedChannel*) override { sources.push_back(CSharedChannel::notifyingChannel()); }

    CSharedChannel* forwardTo = nullptr;
    std::vector<CSharedChannel*> sources;
};

} // namespace

// The expected order is: audio on entry, midi inside the nested pass, audio again after it, then
// midi from channelRemoved during the registry removal. Outside any pass the value is null.
TEST(SharedChannel, ListenersOfSeveralChannelsKnowWhichOneCalls)
{
    Fixture f;
    SourceRecorder recorder;
    f.audio->addListener(&recorder);
    f.midi->addListener(&recorder);
    EXPECT_EQ(CSharedChannel::notifyingChannel(), nullptr);
    recorder.forwardTo = f.midi;
    f.audio->notify(kSharedChannelAudioBlock);
    f.registry.remove(f.midi);
    EXPECT_EQ(recorder.sources, (std::vector<CSharedChannel*>{f.audio, f.midi, f.audio, f.midi}))
        << "the innermost pass, and the outer one again after it";
    EXPECT_EQ(CSharedChannel::notifyingChannel(), nullptr);
}
