/*
 * Keeps registered packets in registration order and turns the dirty ones into 4-byte posts.
 * Dispatch reads each value from the parameter manager and posts it to the packet's port.
 * Initialize must come first: without a controller or manager, nothing is posted.
 */
#include "platform/aax/AAXPacketDispatcher.h"

#include <cstring>

void AAX_CPacketDispatcher::Initialize(AAX_IController* controller, const AAX_CParameterManager* parameters)
{
    controller_ = controller;
    parameters_ = parameters;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket(AAX_CParamID id, AAX_CFieldIndex port)
{
    if (!id)
        return AAX_ERROR_NULL_OBJECT;
    packets_.push_back({AAX_KeptParameterId(id), port, true});
    return AAX_SUCCESS;
}

void AAX_CPacketDispatcher::SetDirty(AAX_CParamID id)
{
    if (!id)
        return;
    const std::string kept = AAX_KeptParameterId(id);
    // One parameter may be registered on several ports, and every one of them is marked.
    for (Packet& packet : packets_)
        if (packet.id == kept)
            packet.dirty = true;
}

AAX_Result AAX_CPacketDispatcher::Dispatch()
{
    AAX_Result result = AAX_SUCCESS;
    for (Packet& packet : packets_)
    {
        if (!packet.dirty)
            continue;
        const AAX_IParameter* parameter =
            parameters_ ? parameters_->GetParameterByID(packet.id.c_str()) : nullptr;
        // Such a packet stays dirty and is tried again on the next Dispatch.
        if (!parameter || !controller_)
            continue;
        uint8_t data[4];
        bool on = false;
        float value = 0.0f;
        if (parameter->GetValueAsBool(&on))
        {
            const int32_t flag = on ? 1 : 0;
            std::memcpy(data, &flag, sizeof data);
        }
        else if (parameter->GetValueAsFloat(&value))
            std::memcpy(data, &value, sizeof data);
        else
            continue;
        // Cleared before posting, so a failed post is not repeated until the parameter is marked
        // dirty again.
        packet.dirty = false;
        const AAX_Result posted = controller_->PostPacket(packet.port, data, sizeof data);
        if (posted != AAX_SUCCESS && result == AAX_SUCCESS)
            result = posted;
    }
    return result;
}
