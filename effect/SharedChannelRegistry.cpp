/*
 * Keeps the registry as a copy-on-write list. Each create or remove builds a new ChannelList under
 * writeMutex, publishes it with one atomic exchange and retires the old list to the reclaimer.
 * Lookups therefore only load the current pointer inside a read guard. Removal first tells
 * listeners, then unlists the channel, then requests its deletion, which completes once its
 * retains end. Create and remove both finish by collecting retired objects. The reclaimer and the
 * registry are defined here together so that their destruction order is fixed.
 */
#include "effect/SharedChannelRegistry.h"

#include "CORE/CoreFormat.h"
#include "effect/SharedAudioChannel.h"
#include "effect/SharedMidiChannel.h"

#include <cstring>

namespace
{

// Both module-wide objects live in this one file, so that the registry (defined last) is
// destroyed first at unload and the reclaimer outlives it.
constinit CSharedChannelReclaimer gSharedChannelReclaimer;
constinit CSharedChannelRegistry gSharedChannelRegistry;

bool sameName(const CSharedChannel* channel, const char* name)
{
    const char* own = channel->getName();
    return own && name && std::strcmp(own, name) == 0;
}

bool mayAppendMark(const char* name)
{
    return std::strlen(name) < size_t(CSharedChannelRegistry::kMaxMarkedNameLength);
}

// The caller checks mayAppendMark first, so the mark and the NUL fit a kUniqueNameBufferSize
// buffer.
void appendMark(char* name)
{
    const size_t length = std::strlen(name);
    name[length] = '#';
    name[length + 1] = '\0';
}

} // namespace

CSharedChannelReclaimer& CSharedChannelReclaimer::instance()
{
    return gSharedChannelReclaimer;
}

CSharedChannelRegistry& CSharedChannelRegistry::instance()
{
    return gSharedChannelRegistry;
}

CSharedChannelRegistry::~CSharedChannelRegistry()
{
    deleteAll();
}

CSharedChannel* CSharedChannelRegistry::create(int32_t type)
{
    CSharedChannel* channel = nullptr;
    const char* pattern = nullptr;
    if (type == kSharedChannelAudio)
    {
        channel = new CSharedAudioChannel;
        pattern = "Transmitter %i";
    }
    else if (type == kSharedChannelMidi)
    {
        channel = new CSharedMidiChannel;
        pattern = "Keyrelay %i";
    }
    else
    {
        return nullptr;
    }
    channel->setType(type);
    {
        std::lock_guard<std::mutex> hold(writeMutex);
        const ChannelList* list = current.load();
        const size_t count = list ? list->channels.size() : 0;

        // Numbering counts both kinds and never looks for gaps.
        char candidate[kUniqueNameBufferSize] = {};
        // With one Transmitter and one Keyrelay registered, count is 2, so a new MIDI channel is
        // first tried as "Keyrelay 3".
        CoreFormatToBuffer(candidate, sizeof(candidate), pattern, int(count + 1));
        // A clash adds one mark and lets makeUniqueNameLocked add more. Self is null because the
        // new channel is not listed yet. For example, "Keyrelay 3" becomes "Keyrelay 3#", and
        // becomes "Keyrelay 3##" if that name is also taken.
        for (size_t i = 0; i < count; ++i)
        {
            if (sameName(list->channels[i], candidate) && mayAppendMark(candidate))
            {
                appendMark(candidate);
                makeUniqueNameLocked(candidate, nullptr, 1);
            }
        }
        channel->setName(candidate); // no listener yet: nobody is told

        // The old list is copied rather than grown in place, because readers may be walking it
        // without a lock. It is only swapped out and retired.
        auto* next = new ChannelList;
        if (list)
            next->channels = list->channels;
        next->channels.push_back(channel);
        publish(next);
    }
    // Runs after writeMutex is released; collect takes its own lock.
    collectRetired();
    return channel;
}

void CSharedChannelRegistry::makeUniqueName(char* name, CSharedChannel* self, int32_t depth)
{
    if (!name)
        return;
    std::lock_guard<std::mutex> hold(writeMutex);
    makeUniqueNameLocked(name, self, depth);
}

void CSharedChannelRegistry::makeUniqueNameLocked(char* name, const CSharedChannel* self, int32_t depth) const
{
    // Each match appends a mark and walks the whole list again from the start; the outer walk
    // then goes on with the changed name.
    const ChannelList* list = current.load();
    if (!list)
        return;
    for (const CSharedChannel* entry : list->channels)
    {
        // Marking stops once depth reaches kMaxMarkDepth or the name reaches kMaxMarkedNameLength,
        // so the result can still equal another channel's name.
        if (sameName(entry, name) && entry != self && depth < kMaxMarkDepth && mayAppendMark(name))
        {
            appendMark(name);
            makeUniqueNameLocked(name, self, depth + 1);
        }
    }
}

void CSharedChannelRegistry::remove(CSharedChannel* channel)
{
    // Listeners hear of the removal while the channel is still listed, outside the write lock so
    // that they may use the registry; only the owner removes its channel, so it stays listed.
    if (!contains(channel))
        return;
    channel->tellRemoved();
    {
        std::lock_guard<std::mutex> hold(writeMutex);
        const ChannelList* list = current.load();
        if (!list)
            return;
        auto* next = new ChannelList;
        next->channels.reserve(list->channels.size());
        bool found = false;
        for (CSharedChannel* entry : list->channels)
        {
            // Only the first occurrence is dropped. found also shows whether the channel is still
            // listed once the lock is held.
            if (entry == channel && !found)
                found = true;
            else
                next->channels.push_back(entry);
        }
        // next was never published, so no reader can see it and it is deleted at once.
        if (!found)
        {
            delete next;
            return;
        }
        publish(next);
    }
    // Requested only after the new list is published, so lookups no longer return the channel. It
    // reaches the reclaimer once its retain count is zero.
    channel->requestDeletion();
    collectRetired();
}

void CSharedChannelRegistry::publish(ChannelList* next)
{
    // old is null on the first create, and retire ignores null.
    ChannelList* old = current.exchange(next);
    noteChange();
    CSharedChannelReclaimer::instance().retire(old);
}

int32_t CSharedChannelRegistry::getCount() const
{
    // The guard keeps the loaded list alive while its size is read.
    CSharedChannelReadGuard guard;
    const ChannelList* list = current.load();
    return list ? int32_t(list->channels.size()) : 0;
}

CSharedChannel* CSharedChannelRegistry::getChannel(int32_t index) const
{
    CSharedChannelReadGuard guard;
    const ChannelList* list = current.load();
    if (!list || index < 0 || size_t(index) >= list->channels.size())
        return nullptr;
    // This guard ends on return, so the caller needs its own guard or a retain to use the pointer.
    return list->channels[size_t(index)];
}

const char* CSharedChannelRegistry::getChannelName(int32_t index) const
{
    CSharedChannelReadGuard guard;
    // getChannel's guard ends when it returns. This outer guard keeps the channel and its name
    // text alive until the pointer is taken.
    const CSharedChannel* channel = getChannel(index);
    return channel ? channel->getName() : nullptr;
}

CSharedChannel* CSharedChannelRegistry::findByName(const char* name) const
{
    if (!name)
        return nullptr;
    CSharedChannelReadGuard guard;
    const ChannelList* list = current.load();
    if (!list)
        return nullptr;
    for (CSharedChannel* entry : list->channels)
    {
        if (sameName(entry, name))
            return entry;
    }
    return nullptr;
}

bool CSharedChannelRegistry::contains(const CSharedChannel* channel) const
{
    return channel && indexOf(channel) >= 0;
}

int32_t CSharedChannelRegistry::indexOf(const CSharedChannel* channel) const
{
    CSharedChannelReadGuard guard;
    const ChannelList* list = current.load();
    if (!list)
        return -1;
    for (size_t i = 0; i < list->channels.size(); ++i)
    {
        if (list->channels[i] == channel)
            return int32_t(i);
    }
    return -1;
}

void CSharedChannelRegistry::deleteAll()
{
    std::lock_guard<std::mutex> hold(writeMutex);
    // Bypasses the reclaimer and tellRemoved, deleting channels and list directly, so no other
    // thread may read them meanwhile.
    ChannelList* list = current.exchange(nullptr);
    if (!list)
        return;
    noteChange();
    for (CSharedChannel* entry : list->channels)
        delete entry;
    delete list;
}

int CSharedChannelRegistry::collectRetired()
{
    return CSharedChannelReclaimer::instance().collect();
}
