#pragma once
// The buses a component declares: audio buses with a speaker arrangement, event buses with a
// channel count, each with a name, a main or auxiliary type, flags and an active state.

#include "platform/vst3/Vst3ProcessorInterfaces.h"

#include <string>
#include <string_view>
#include <vector>

namespace Vst3
{

struct Bus
{
    std::u16string name;
    BusType busType = kMain;
    uint32_t flags = kDefaultActive;
    bool active = false;
    SpeakerArrangement arrangement = SpeakerArr::kEmpty; // audio buses
    int32_t channelCount = 0;                            // event buses
};

class BusList
{
public:
    BusList(MediaType type, BusDirection direction) : type(type), direction(direction) {}

    void add(Bus bus) { buses.push_back(std::move(bus)); }
    int32_t count() const { return int32_t(buses.size()); }
    // Null outside 0..count-1.
    Bus* at(int32_t index);
    const Bus* at(int32_t index) const;
    // kInvalidArgument for a position without a bus.
    tresult getInfo(int32_t index, BusInfo& out) const;
    void clear() { buses.clear(); }

private:
    MediaType type;
    BusDirection direction;
    std::vector<Bus> buses;
};

// A main-or-aux stereo audio bus, active by default.
Bus makeAudioBus(std::u16string_view name, BusType busType,
                 SpeakerArrangement arrangement = SpeakerArr::kStereo, uint32_t flags = kDefaultActive);
Bus makeEventBus(std::u16string_view name, int32_t channels, BusType busType = kMain,
                 uint32_t flags = kDefaultActive);

} // namespace Vst3
