/*
 * Looks up buses and describes them to the host, and builds audio and event buses with the fields
 * each kind uses.
 */
#include "platform/vst3/Vst3Bus.h"

#include "platform/vst3/Vst3Text.h"

namespace Vst3
{

Bus* BusList::at(int32_t index)
{
    // The sign test comes first, so a negative index is refused before the cast to size_t.
    return index >= 0 && size_t(index) < buses.size() ? &buses[size_t(index)] : nullptr;
}

const Bus* BusList::at(int32_t index) const
{
    return index >= 0 && size_t(index) < buses.size() ? &buses[size_t(index)] : nullptr;
}

tresult BusList::getInfo(int32_t index, BusInfo& out) const
{
    const Bus* bus = at(index);
    if (!bus)
        return kInvalidArgument;
    out.mediaType = type;
    out.direction = direction;
    // An audio bus reports the count derived from its arrangement, so its channelCount field is
    // never read here; an event bus reports channelCount.
    out.channelCount = type == kAudio ? channelCountOf(bus->arrangement) : bus->channelCount;
    copyText16(out.name, kString128Size, bus->name);
    out.busType = bus->busType;
    out.flags = bus->flags;
    return kResultOk;
}

Bus makeAudioBus(std::u16string_view name, BusType busType, SpeakerArrangement arrangement, uint32_t flags)
{
    Bus bus;
    bus.name = name;
    bus.busType = busType;
    bus.flags = flags;
    bus.arrangement = arrangement;
    return bus;
}

Bus makeEventBus(std::u16string_view name, int32_t channels, BusType busType, uint32_t flags)
{
    Bus bus;
    bus.name = name;
    bus.busType = busType;
    bus.flags = flags;
    bus.channelCount = channels;
    return bus;
}

} // namespace Vst3
