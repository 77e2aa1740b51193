/*
 * Implements the host-side objects. MemoryStream is a growable byte buffer with one cursor shared
 * by read, write and seek. ParamValueQueue holds one parameter's points sorted by sample offset,
 * and ParameterChanges holds one such queue per parameter identifier. EventList is a flat list of
 * events in insertion order. The convenience adders add, addNoteOn and addNoteOff go through the
 * same storage that the interface getters read back.
 */
#include "platform/vst3/Vst3HostObjects.h"

#include <algorithm>
#include <cstring>

namespace Vst3
{

tresult MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
    // The out-count is zeroed before validation, so a caller sees 0 bytes on every failure path as
    // well.
    if (numBytesRead)
        *numBytesRead = 0;
    if (numBytes < 0 || (numBytes > 0 && !buffer))
        return kInvalidArgument;
    // The cursor may sit past the end after seek, and then nothing is available; the call still
    // returns kResultOk with 0 bytes, which is how end of stream shows. Example: 10 bytes at
    // position 8, asking for 5, copies 2 and leaves the position at 10.
    const size_t available = position < data.size() ? data.size() - position : 0;
    const size_t count = std::min(available, size_t(numBytes));
    if (count > 0)
        std::memcpy(buffer, data.data() + position, count);
    position += count;
    if (numBytesRead)
        *numBytesRead = int32_t(count);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (numBytes < 0 || (numBytes > 0 && !buffer))
        return kInvalidArgument;
    // Writing past the end grows the buffer, and resize zero-fills any gap left by seeking beyond
    // the end. Example: 4 bytes at position 10, writing 2, gives 12 bytes with bytes 4 to 9 zero.
    if (position + size_t(numBytes) > data.size())
        data.resize(position + size_t(numBytes));
    if (numBytes > 0)
        std::memcpy(data.data() + position, buffer, size_t(numBytes));
    position += size_t(numBytes);
    if (numBytesWritten)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64_t pos, int32_t mode, int64_t* result)
{
    int64_t base = 0;
    if (mode == kIBSeekCur)
        base = int64_t(position);
    else if (mode == kIBSeekEnd)
        base = int64_t(data.size());
    else if (mode != kIBSeekSet)
        return kInvalidArgument;
    const int64_t target = base + pos;
    // A target beyond the end is accepted; only a negative target is refused, and then the
    // position is left unchanged.
    if (target < 0)
        return kInvalidArgument;
    position = size_t(target);
    if (result)
        *result = target;
    return kResultOk;
}

tresult MemoryStream::tell(int64_t* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = int64_t(position);
    return kResultOk;
}

tresult ParamValueQueue::getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value)
{
    if (index < 0 || size_t(index) >= points.size())
        return kInvalidArgument;
    sampleOffset = points[size_t(index)].offset;
    value = points[size_t(index)].value;
    return kResultOk;
}

tresult ParamValueQueue::addPoint(int32_t sampleOffset, ParamValue value, int32_t& index)
{
    // lower_bound finds the first point whose offset is not below the new one, which keeps the
    // vector sorted. Example: with offsets 0 and 64, adding 32 lands at index 1 and pushes 64 to
    // index 2, so indices returned earlier can shift.
    auto at = std::lower_bound(points.begin(), points.end(), sampleOffset,
                               [](const Point& point, int32_t offset) { return point.offset < offset; });
    if (at != points.end() && at->offset == sampleOffset)
        at->value = value;
    else
        at = points.insert(at, Point{sampleOffset, value});
    index = int32_t(at - points.begin());
    return kResultOk;
}

IParamValueQueue* ParameterChanges::getParameterData(int32_t index)
{
    return index >= 0 && size_t(index) < queues.size() ? queues[size_t(index)].get() : nullptr;
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32_t& index)
{
    // A linear search keeps one queue per identifier. Queues sit behind unique_ptr, so pointers
    // already returned stay valid when the vector grows, until clear destroys them.
    for (size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i]->getParameterId() == id)
        {
            index = int32_t(i);
            return queues[i].get();
        }
    }
    queues.push_back(std::make_unique<ParamValueQueue>(id));
    index = int32_t(queues.size() - 1);
    return queues.back().get();
}

void ParameterChanges::add(ParamID id, int32_t sampleOffset, ParamValue value)
{
    int32_t index = 0;
    int32_t point = 0;
    // Going through addParameterData and addPoint applies the same one-queue-per-parameter and
    // replace-on-equal-offset rules as host calls.
    addParameterData(id, index)->addPoint(sampleOffset, value, point);
}

tresult EventList::getEvent(int32_t index, Event& e)
{
    if (index < 0 || size_t(index) >= events.size())
        return kInvalidArgument;
    e = events[size_t(index)];
    return kResultOk;
}

tresult EventList::addEvent(Event& e)
{
    // The event is copied as given and not sorted by sampleOffset, so getEvent returns events in
    // insertion order.
    events.push_back(e);
    return kResultOk;
}

void EventList::addNoteOn(int32_t sampleOffset, int16_t channel, int16_t pitch, float velocity)
{
    // Value-initialisation zeroes busIndex, flags, ppqPosition and the unused note fields such as
    // tuning and length. Only noteId is set away from zero, to -1.
    Event e{};
    e.sampleOffset = sampleOffset;
    e.type = Event::kNoteOnEvent;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    e.noteOn.noteId = -1;
    events.push_back(e);
}

void EventList::addNoteOff(int32_t sampleOffset, int16_t channel, int16_t pitch)
{
    // As for note-on, every field not set here is left zeroed, and noteId is -1.
    Event e{};
    e.sampleOffset = sampleOffset;
    e.type = Event::kNoteOffEvent;
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.noteId = -1;
    events.push_back(e);
}

} // namespace Vst3
