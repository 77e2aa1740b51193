#pragma once
// What a host offers one effect instance: its controller (sample rate, host name, latency, data
// packets to the instance's ports, access to the transport and to the automation delegate), the
// transport, the automation delegate and the MIDI nodes of the instance context.

#include "platform/aax/AAXString.h"
#include "platform/aax/AAXTypes.h"

#include <cstdint>

class AAX_IEffectParameters;

class AAX_ITransport
{
public:
    virtual AAX_Result GetCurrentTempo(double* bpm) const = 0;
    virtual AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* location) const = 0;

protected:
    ~AAX_ITransport() = default;
};

// Parameter requests of the module to the host; the host answers set requests by calling the
// effect's UpdateParameterNormalizedValue (possibly at once, on the same thread).
class AAX_IAutomationDelegate
{
public:
    virtual AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) = 0;
    virtual AAX_Result PostTouchRequest(AAX_CParamID id) = 0;
    virtual AAX_Result PostReleaseRequest(AAX_CParamID id) = 0;

protected:
    ~AAX_IAutomationDelegate() = default;
};

class AAX_IController
{
public:
    virtual AAX_Result GetSampleRate(AAX_CSampleRate* rate) const = 0;
    virtual AAX_Result GetHostName(AAX_IString* name) const = 0;
    virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
    // Hands a packet to the data-in port of the instance context's field.
    virtual AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) = 0;
    // Null when the host offers none.
    virtual AAX_ITransport* GetTransport() = 0;
    virtual AAX_IAutomationDelegate* GetAutomationDelegate() = 0;
    // The instance's effect-parameters object, for its GUI object.
    virtual AAX_IEffectParameters* GetEffectParameters() = 0;

protected:
    ~AAX_IController() = default;
};

// MIDI as the host hands it to a process procedure.
struct AAX_CMidiPacket
{
    uint32_t mTimestamp; // samples from the block's first sample
    uint32_t mLength;
    uint8_t mData[4];
    AAX_CBoolean mIsImmediate;
};

struct AAX_CMidiStream
{
    uint32_t mBufferSize; // packets at mBuffer
    AAX_CMidiPacket* mBuffer;
};

class AAX_IMIDINode
{
public:
    // The packets of the current block; null when there are none.
    virtual AAX_CMidiStream* GetNodeBuffer() = 0;
    // The transport of a transport node; null for other nodes.
    virtual AAX_ITransport* GetTransport() = 0;

protected:
    ~AAX_IMIDINode() = default;
};
