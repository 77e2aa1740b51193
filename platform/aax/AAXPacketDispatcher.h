#pragma once
// Sends parameter values to the data-in ports of an instance context. Each registered parameter
// has a port; a changed parameter is marked dirty and its packet posted on the next Dispatch.
// The standard single-value packet is 4 bytes: an int32 0 or 1 for a bool parameter, the float
// value otherwise.

#include "platform/aax/AAXHostServices.h"
#include "platform/aax/AAXParameterManager.h"

#include <string>
#include <vector>

class AAX_CPacketDispatcher
{
public:
    void Initialize(AAX_IController* controller, const AAX_CParameterManager* parameters);

    // Registered packets start dirty, so the first Dispatch sends every value once.
    AAX_Result RegisterPacket(AAX_CParamID id, AAX_CFieldIndex port);
    // Unknown identifiers are ignored.
    void SetDirty(AAX_CParamID id);
    // Posts every dirty packet through the controller; the first failure is answered.
    AAX_Result Dispatch();

private:
    struct Packet
    {
        std::string id;
        AAX_CFieldIndex port;
        bool dirty;
    };

    AAX_IController* controller_ = nullptr;
    const AAX_CParameterManager* parameters_ = nullptr;
    std::vector<Packet> packets_;
};
