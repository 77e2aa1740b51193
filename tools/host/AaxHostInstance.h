#pragma once
// One effect instance as an AAX host runs it: created by the effect's create procedure,
// initialised with this object as its controller (sample rate, host name, latency, packets,
// transport, automation), its instance context laid out from the fields of one processing
// configuration, and rendered through that configuration's process procedure.

#include "AaxRecordingCollection.h"

#include "platform/aax/AAXChunk.h"
#include "platform/aax/AAXEffectParameters.h"
#include "platform/aax/AAXHostServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host
{

// What the host's transport answers; an empty tempo is left unanswered.
struct AaxTransportState
{
    std::optional<double> tempo = 120.0;
    int32_t meterNumerator = 4;
    int32_t meterDenominator = 4;
    bool playing = true;
    int64_t sampleLocation = 0;
};

struct AaxAutomationRequest
{
    enum Kind
    {
        Touch,
        Release,
        SetValue,
    };
    Kind kind;
    std::string id;
    double value = 0.0;
};

struct AaxPacket
{
    AAX_CFieldIndex field;
    std::vector<uint8_t> data;
};

class AaxHostInstance final : private AAX_IController, private AAX_IAutomationDelegate, private AAX_ITransport
{
public:
    // Creates the effect through its create procedure; isCreated tells whether it gave one.
    explicit AaxHostInstance(const AaxEffect& effect);
    ~AaxHostInstance();
    AaxHostInstance(const AaxHostInstance&) = delete;
    AaxHostInstance& operator=(const AaxHostInstance&) = delete;

    bool isCreated() const { return effect != nullptr; }
    AAX_IEffectParameters& parameters() { return *effect; }
    // What the instance's GUI object is initialised with.
    AAX_IController* controller() { return this; }
    const AaxEffect& getDescription() const { return *description; }

    // Before initialize.
    void setSampleRate(float rate) { sampleRate = rate; }
    void setHostName(const std::string& name) { hostName = name; }
    void offerTransport(bool offer) { transportOffered = offer; }
    void offerAutomation(bool offer) { automationOffered = offer; }
    // A set-value request is answered at once with UpdateParameterNormalizedValue (source 1).
    void echoSetValueRequests(bool echo) { echoRequests = echo; }
    // What the host does next while it takes a set-value request (after its echo).
    void onSetValueRequest(std::function<void(const AaxAutomationRequest&)> hook)
    {
        setValueHook = std::move(hook);
    }

    AAX_Result initialize();

    // Lays the context out from the configuration with these stems, its private data filled by
    // the effect's ResetFieldData. False when the effect has no such configuration.
    bool configure(int32_t inputStem, int32_t outputStem);
    // The context's fields, by index.
    void* const* context() const { return fields.data(); }
    int32_t inputChannelCount() const { return int32_t(inputChannels.size()); }
    int32_t outputChannelCount() const { return int32_t(outputChannels.size()); }
    bool hasSideChainField() const { return sideChainField; }

    AaxTransportState& transport() { return transportState; }
    void setSideChainIndex(int32_t index) { sideChainIndex = index; }
    void setMidi(const std::vector<AAX_CMidiPacket>& packets) { midiPackets = packets; }

    // inputs: the stem's channels, then the side-chain channel when the configuration has one;
    // outputs: the stem's channels. Renders n samples through the configuration's procedure.
    void process(float* const* inputs, float* const* outputs, int32_t n);

    // Chunks through GetChunkSize and GetChunk; empty on failure (with the result in *result).
    std::vector<uint8_t> getChunk(AAX_CTypeID id, AAX_Result* result = nullptr);
    AAX_Result setChunk(AAX_CTypeID id, const std::vector<uint8_t>& data);

    int32_t getLatency() const { return latency; }
    // How often the effect called SetSignalLatency.
    int32_t getLatencyCalls() const { return latencyCalls; }
    const std::vector<AaxAutomationRequest>& getRequests() const { return requests; }
    const std::vector<AaxPacket>& getPackets() const { return packets; }

private:
    // AAX_IController
    AAX_Result GetSampleRate(AAX_CSampleRate* rate) const override;
    AAX_Result GetHostName(AAX_IString* name) const override;
    AAX_Result SetSignalLatency(int32_t samples) override;
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) override;
    AAX_ITransport* GetTransport() override;
    AAX_IAutomationDelegate* GetAutomationDelegate() override;
    AAX_IEffectParameters* GetEffectParameters() override { return effect; }
    // AAX_IAutomationDelegate
    AAX_Result PostSetValueRequest(AAX_CParamID id, double normalized) override;
    AAX_Result PostTouchRequest(AAX_CParamID id) override;
    AAX_Result PostReleaseRequest(AAX_CParamID id) override;
    // AAX_ITransport
    AAX_Result GetCurrentTempo(double* bpm) const override;
    AAX_Result GetCurrentMeter(int32_t* numerator, int32_t* denominator) const override;
    AAX_Result IsTransportPlaying(bool* playing) const override;
    AAX_Result GetCurrentNativeSampleLocation(int64_t* location) const override;

    class MidiNode;

    AAX_IEffectParameters* effect = nullptr;
    AAX_CProcessProc processProc = nullptr;
    float sampleRate = 44100.0f;
    std::string hostName = "YUF Test Host";
    bool transportOffered = true;
    bool automationOffered = true;
    bool echoRequests = true;
    std::function<void(const AaxAutomationRequest&)> setValueHook;
    int32_t latency = 0;
    int32_t latencyCalls = 0;
    std::vector<AaxAutomationRequest> requests;
    std::vector<AaxPacket> packets;
    AaxTransportState transportState;
    std::vector<AAX_CMidiPacket> midiPackets;

    // The context and what its fields point at.
    std::vector<void*> fields;
    std::vector<float*> inputChannels;
    std::vector<float*> outputChannels;
    std::vector<std::vector<uint64_t>> privateData;
    std::vector<std::unique_ptr<MidiNode>> midiNodes;
    std::vector<uint8_t> bypassPort;
    AAX_CFieldIndex bypassPortField = -1;
    int32_t blockLength = 0;
    int32_t sideChainIndex = 0;
    bool sideChainField = false;
    float contextSampleRate = 44100.0f;
    const AaxEffect* description;
};

} // namespace host
