#pragma once
// The host's side of a processing call and of state transfer, for hosts that drive a VST 3
// component (the offline test host, tests): a memory stream, parameter changes with value
// queues, and an event list. Each is reference counted like any interface object, but is
// normally owned by its creator on the stack or in a member; the counts only check the balance.

#include "platform/vst3/Vst3ProcessorInterfaces.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vst3
{

// Shared reference counting of the host objects: they are owned by their creator, so the last
// release does not delete them.
template <class Interface> class HostObject : public Interface
{
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (FUnknown::iid.matches(iid) || Interface::iid.matches(iid))
        {
            addRef();
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }
    uint32_t referenceCount() const { return references; }

protected:
    ~HostObject() = default;

private:
    std::atomic<uint32_t> references{1};
};

class MemoryStream final : public HostObject<IBStream>
{
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}

    tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    tresult seek(int64_t pos, int32_t mode, int64_t* result) override;
    tresult tell(int64_t* pos) override;

    const std::vector<uint8_t>& bytes() const { return data; }
    void rewind() { position = 0; }

private:
    std::vector<uint8_t> data;
    size_t position = 0;
};

class ParamValueQueue final : public HostObject<IParamValueQueue>
{
public:
    explicit ParamValueQueue(ParamID id) : id(id) {}

    ParamID getParameterId() override { return id; }
    int32_t getPointCount() override { return int32_t(points.size()); }
    tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) override;
    // Points stay in offset order; a point at an offset already present replaces it.
    tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) override;

private:
    struct Point
    {
        int32_t offset;
        ParamValue value;
    };
    ParamID id;
    std::vector<Point> points;
};

class ParameterChanges final : public HostObject<IParameterChanges>
{
public:
    int32_t getParameterCount() override { return int32_t(queues.size()); }
    IParamValueQueue* getParameterData(int32_t index) override;
    // The queue of the parameter, made on first use.
    IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) override;

    // One point on the parameter's queue.
    void add(ParamID id, int32_t sampleOffset, ParamValue value);
    void clear() { queues.clear(); }

private:
    std::vector<std::unique_ptr<ParamValueQueue>> queues;
};

class EventList final : public HostObject<IEventList>
{
public:
    int32_t getEventCount() override { return int32_t(events.size()); }
    tresult getEvent(int32_t index, Event& e) override;
    tresult addEvent(Event& e) override;

    void addNoteOn(int32_t sampleOffset, int16_t channel, int16_t pitch, float velocity);
    void addNoteOff(int32_t sampleOffset, int16_t channel, int16_t pitch);
    void clear() { events.clear(); }

private:
    std::vector<Event> events;
};

} // namespace Vst3
