/*
 * Exercises a registry on one thread: numbering of new channels across both kinds, lookup by
 * index, name and pointer, removal and the listener calls it makes, unique-name marking, and the
 * deferred deletion of retained or guarded channels. Each test builds its own registry.
 * RecordingListener captures removals and, when given a registry, whether the channel was still
 * listed at that moment. collectRetired is static and the reclaimer is a single instance, so the
 * counts they report are shared by every registry in the process.
 */
#include "effect/SharedChannelRegistry.h"
#include "effect/SharedAudioChannel.h"
#include "effect/SharedMidiChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Records what a channel tells it; optionally checks the registry while told of a removal.
class RecordingListener : public CSharedChannelEventListener
{
public:
    explicit RecordingListener(const CSharedChannelRegistry* registry = nullptr) : registry(registry) {}

    void channelEvent(int32_t code) override { events.push_back(code); }
    void channelRemoved(CSharedChannel* channel) override
    {
        removedFrom.push_back(channel);
        // Without a registry this records false, so stillListed only means something for listeners
        // built with one.
        stillListed.push_back(registry && registry->contains(channel));
    }

    const CSharedChannelRegistry* registry;
    std::vector<int32_t> events;
    std::vector<CSharedChannel*> removedFrom;
    std::vector<bool> stillListed;
};

std::string nameOf(const CSharedChannel* channel)
{
    return channel && channel->getName() ? channel->getName() : "";
}

} // namespace

// Audio and MIDI share one numbering: the first creation gets 1 and the second 2 whatever their
// kinds. The kind picks both the name prefix and the concrete class.
TEST(SharedChannelRegistry, NumberingCountsBothKinds)
{
    CSharedChannelRegistry registry;
    CSharedChannel* transmitter = registry.create(kSharedChannelAudio);
    CSharedChannel* keyrelay = registry.create(kSharedChannelMidi);
    EXPECT_EQ(nameOf(transmitter), "Transmitter 1");
    EXPECT_EQ(nameOf(keyrelay), "Keyrelay 2");
    EXPECT_EQ(transmitter->getType(), kSharedChannelAudio);
    EXPECT_EQ(keyrelay->getType(), kSharedChannelMidi);
    EXPECT_NE(dynamic_cast<CSharedAudioChannel*>(transmitter), nullptr);
    EXPECT_NE(dynamic_cast<CSharedMidiChannel*>(keyrelay), nullptr);
}

TEST(SharedChannelRegistry, UnknownTypeCreatesNothing)
{
    CSharedChannelRegistry registry;
    registry.create(kSharedChannelAudio);
    // Type ids other than the two known kinds yield null and leave the count at 1.
    EXPECT_EQ(registry.create(1002), nullptr);
    EXPECT_EQ(registry.create(0), nullptr);
    EXPECT_EQ(registry.getCount(), 1);
}

// Three transmitters are numbered 1, 2 and 3. After removing the first, two remain, and the new
// channel is numbered 3 again. That name is already held by the third channel, so a '#' is
// appended.
TEST(SharedChannelRegistry, ATakenNumberGainsAMark)
{
    CSharedChannelRegistry registry;
    CSharedChannel* first = registry.create(kSharedChannelAudio);
    registry.create(kSharedChannelAudio);
    registry.create(kSharedChannelAudio);
    registry.remove(first);
    EXPECT_EQ(nameOf(registry.create(kSharedChannelAudio)), "Transmitter 3#");
}

// Removal closes the gap: b moves from index 1 to 0 and c from 2 to 1. The indexes -1, 2 and 100
// are out of range and give null for both the channel and its name.
TEST(SharedChannelRegistry, IndexesMoveDownAfterARemoval)
{
    CSharedChannelRegistry registry;
    CSharedChannel* a = registry.create(kSharedChannelAudio);
    CSharedChannel* b = registry.create(kSharedChannelMidi);
    CSharedChannel* c = registry.create(kSharedChannelAudio);
    registry.remove(a);
    EXPECT_EQ(registry.getCount(), 2);
    EXPECT_EQ(registry.getChannel(0), b);
    EXPECT_EQ(registry.indexOf(b), 0);
    EXPECT_EQ(registry.indexOf(c), 1);
    EXPECT_STREQ(registry.getChannelName(1), "Transmitter 3");
    EXPECT_FALSE(registry.contains(a));
    EXPECT_EQ(registry.indexOf(a), -1);

    for (int32_t index : {-1, 2, 100})
    {
        EXPECT_EQ(registry.getChannel(index), nullptr) << index;
        EXPECT_EQ(registry.getChannelName(index), nullptr) << index;
    }
    EXPECT_FALSE(registry.contains(nullptr));
}

// A channel listed in another registry is neither removed nor announced to its listeners, and it
// stays listed in its own registry. A null removal is ignored as well.
TEST(SharedChannelRegistry, RemovingAnUnregisteredChannelChangesNothing)
{
    CSharedChannelRegistry registry;
    CSharedChannelRegistry other;
    CSharedChannel* foreign = other.create(kSharedChannelAudio);
    registry.create(kSharedChannelAudio);
    RecordingListener listener;
    foreign->addListener(&listener);
    registry.remove(foreign);
    registry.remove(nullptr);
    EXPECT_TRUE(listener.removedFrom.empty());
    EXPECT_EQ(registry.getCount(), 1);
    EXPECT_TRUE(other.contains(foreign));
}

// Matching is case-sensitive and covers the whole name; a prefix or a null name finds nothing.
TEST(SharedChannelRegistry, FindByNameIsExact)
{
    CSharedChannelRegistry registry;
    CSharedChannel* channel = registry.create(kSharedChannelAudio);
    EXPECT_EQ(registry.findByName("Transmitter 1"), channel);
    EXPECT_EQ(registry.findByName("transmitter 1"), nullptr);
    EXPECT_EQ(registry.findByName("Transmitter"), nullptr);
    EXPECT_EQ(registry.findByName(nullptr), nullptr);
}

// setName does not enforce uniqueness, so a restored duplicate keeps its name and findByName
// returns the channel listed earlier.
TEST(SharedChannelRegistry, RestoredDuplicateNamesStayAndTheEarlierIsFound)
{
    CSharedChannelRegistry registry;
    CSharedChannel* first = registry.create(kSharedChannelAudio);
    CSharedChannel* second = registry.create(kSharedChannelAudio);
    second->setName("Transmitter 1");
    EXPECT_EQ(nameOf(second), "Transmitter 1");
    EXPECT_EQ(registry.findByName("Transmitter 1"), first);
}

// Listeners are told while the channel is still listed (stillListed is true). A listener added
// twice occupies two slots and is told once per slot.
TEST(SharedChannelRegistry, EveryListenerSlotHearsOfTheRemovalWhileTheChannelIsListed)
{
    CSharedChannelRegistry registry;
    CSharedChannel* channel = registry.create(kSharedChannelAudio);
    RecordingListener once(&registry);
    RecordingListener twice(&registry);
    channel->addListener(&once);
    channel->addListener(&twice);
    channel->addListener(&twice);
    registry.remove(channel);
    ASSERT_EQ(once.removedFrom.size(), 1u);
    EXPECT_EQ(once.removedFrom[0], channel);
    EXPECT_TRUE(once.stillListed[0]);
    EXPECT_EQ(twice.removedFrom.size(), 2u);
    EXPECT_FALSE(registry.contains(channel));
}

TEST(SharedChannelRegistry, ARetainedChannelLivesUntilItsLastRelease)
{
    CSharedChannelRegistry registry;
    // Drains channels retired by earlier tests so that the counts below belong to this one.
    CSharedChannelRegistry::collectRetired();
    CSharedChannel* channel = registry.create(kSharedChannelAudio);
    channel->retain();
    registry.remove(channel);
    // A retained channel is only marked for deletion on removal. It stays readable until its
    // retain count falls from one to zero; the next collectRetired then reports it.
    EXPECT_EQ(CSharedChannelRegistry::collectRetired(), 0);
    EXPECT_TRUE(channel->isDeleteRequested());
    EXPECT_EQ(nameOf(channel), "Transmitter 1") << "still readable while retained";
    channel->retain();
    channel->release();
    EXPECT_EQ(CSharedChannelRegistry::collectRetired(), 0) << "one retain is left";
    channel->release();
    EXPECT_EQ(CSharedChannelRegistry::collectRetired(), 1) << "the last release hands it over";
}

TEST(SharedChannelRegistry, AnUnretainedChannelIsDeletedInsideRemove)
{
    CSharedChannelRegistry registry;
    CSharedChannel* channel = registry.create(kSharedChannelMidi);
    // With no retain and no read guard, remove deletes the channel at once, so nothing is left
    // pending.
    registry.remove(channel);
    EXPECT_EQ(CSharedChannelReclaimer::instance().getPendingCount(), 0);
}

TEST(SharedChannelRegistry, AReadGuardDefersTheDeletionOfARemovedChannel)
{
    CSharedChannelRegistry registry;
    CSharedChannel* channel = registry.create(kSharedChannelAudio);
    {
        CSharedChannelReadGuard guard;
        CSharedChannel* found = registry.findByName("Transmitter 1");
        // Under a read guard the removed channel is not freed, so a pointer found before the
        // removal can still be read, retained and released.
        registry.remove(channel);
        EXPECT_EQ(CSharedChannelRegistry::collectRetired(), 0);
        EXPECT_EQ(nameOf(found), "Transmitter 1") << "a pointer taken under the guard stays valid";
        found->retain();
        found->release();
    }
    // At least one, because channels retired elsewhere may be collected in the same pass.
    EXPECT_GE(CSharedChannelRegistry::collectRetired(), 1);
    EXPECT_EQ(CSharedChannelReclaimer::instance().getPendingCount(), 0);
}

TEST(SharedChannelRegistry, MakeUniqueNameSkipsItselfAndStopsAtTenMarksOr128Characters)
{
    CSharedChannelRegistry registry;
    CSharedChannel* self = registry.create(kSharedChannelAudio);
    // "Echo" with ten marks down to none, listed in that order, so that only the depth bound
    // ends the marking.
    std::vector<CSharedChannel*> others;
    // Created after self and named "Echo" with ten marks down to none, so every marked form of
    // "Echo" up to ten marks is taken.
    for (int marks = 10; marks >= 0; --marks)
    {
        others.push_back(registry.create(kSharedChannelAudio));
        others.back()->setName(("Echo" + std::string(size_t(marks), '#')).c_str());
    }

    struct Case
    {
        std::string name;
        CSharedChannel* self;
        std::string expected;
    };
    const std::string long127(127, 'x');
    const std::string long128(128, 'y');
    // Passing self skips the channel's own name. A null self counts it as a conflict, so one mark
    // is added. "Echo" stops at ten marks even though that name is taken too.
    const Case cases[] = {
        {"Transmitter 1", self, "Transmitter 1"},     // its own name
        {"Transmitter 1", nullptr, "Transmitter 1#"}, // someone else's
        {"Echo", self, "Echo##########"},             // ten marks, still a duplicate
        {"Free", self, "Free"},
    };
    for (const Case& c : cases)
    {
        // The extra 64 bytes mean that any mark written past the limits shows up in the result
        // instead of being cut off by the buffer. Zero-filling terminates the copied name.
        char buffer[CSharedChannelRegistry::kUniqueNameBufferSize + 64] = {};
        c.name.copy(buffer, c.name.size());
        registry.makeUniqueName(buffer, c.self, 0);
        EXPECT_EQ(std::string(buffer), c.expected) << c.name;
    }

    // 127 x's is taken and so is the same name with one mark, yet one mark is the most it may get,
    // because that reaches 128 characters. 128 y's is taken but can take no mark at all.
    others[0]->setName(long127.c_str());
    others[1]->setName((long127 + "#").c_str());
    others[2]->setName(long128.c_str());
    char buffer[CSharedChannelRegistry::kUniqueNameBufferSize + 64] = {};
    long127.copy(buffer, long127.size());
    registry.makeUniqueName(buffer, self, 0);
    EXPECT_EQ(std::string(buffer), long127 + "#") << "no mark beyond 128 characters";
    long128.copy(buffer, long128.size());
    // The buffer still holds the previous 128-character result, and the copy overwrites all of it;
    // setting the terminator at 128 ends the new name there.
    buffer[128] = '\0';
    registry.makeUniqueName(buffer, self, 0);
    EXPECT_EQ(std::string(buffer), long128);
}

// deleteAll makes no channelRemoved calls, and because the count drops to zero, numbering starts
// again at 1.
TEST(SharedChannelRegistry, DeleteAllEmptiesTheRegistryWithoutTellingListeners)
{
    CSharedChannelRegistry registry;
    CSharedChannel* channel = registry.create(kSharedChannelAudio);
    RecordingListener listener;
    channel->addListener(&listener);
    registry.create(kSharedChannelMidi);
    registry.deleteAll();
    EXPECT_EQ(registry.getCount(), 0);
    EXPECT_TRUE(listener.removedFrom.empty());
    EXPECT_EQ(nameOf(registry.create(kSharedChannelAudio)), "Transmitter 1");
}
