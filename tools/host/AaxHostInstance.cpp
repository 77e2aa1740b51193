#include "AaxHostInstance.h"

#include <algorithm>
#include <cstring>

namespace host
{

class AaxHostInstance::MidiNode : public AAX_IMIDINode
{
public:
    MidiNode(const std::vector<AAX_CMidiPacket>* packets, AAX_ITransport* transport)
        : packets(packets), transport(transport)
    {
    }

    AAX_CMidiStream* GetNodeBuffer() override
    {
        if (!packets)
            return nullptr;
        stream.mBufferSize = uint32_t(packets->size());
        stream.mBuffer = const_cast<AAX_CMidiPacket*>(packets->data());
        return &stream;
    }
    AAX_ITransport* GetTransport() override { return transport; }

private:
    const std::vector<AAX_CMidiPacket>* packets;
    AAX_ITransport* transport;
    AAX_CMidiStream stream{};
};

AaxHostInstance::AaxHostInstance(const AaxEffect& effectDescription) : description(&effectDescription)
{
    const auto found = effectDescription.procedures.find(kAAX_ProcPtrID_Create_EffectParameters);
    if (found != effectDescription.procedures.end() && found->second)
        effect = reinterpret_cast<AAX_CreateEffectParametersProc>(found->second)();
}

AaxHostInstance::~AaxHostInstance()
{
    if (effect)
        effect->Release();
}

AAX_Result AaxHostInstance::initialize()
{
    if (!effect)
        return AAX_ERROR_NULL_OBJECT;
    contextSampleRate = sampleRate;
    return effect->Initialize(this);
}

bool AaxHostInstance::configure(int32_t inputStem, int32_t outputStem)
{
    const AaxComponent* component = description->component(inputStem, outputStem);
    if (!effect || !component || component->procedures.empty())
        return false;
    processProc = component->procedures.front().proc;
    sideChainField = false;
    AAX_CFieldIndex last = -1;
    for (const AaxField& field : component->fields)
    {
        last = std::max(last, field.index);
        sideChainField = sideChainField || field.kind == AaxFieldKind::SideChainIn;
    }
    inputChannels.assign(size_t(AAX_StemFormatChannelCount(inputStem) + (sideChainField ? 1 : 0)), nullptr);
    outputChannels.assign(size_t(AAX_StemFormatChannelCount(outputStem)), nullptr);
    fields.assign(size_t(last + 1), nullptr);
    privateData.clear();
    midiNodes.clear();
    for (const AaxField& field : component->fields)
    {
        void*& slot = fields[size_t(field.index)];
        switch (field.kind)
        {
        case AaxFieldKind::AudioIn:
            slot = inputChannels.data();
            break;
        case AaxFieldKind::AudioOut:
            slot = outputChannels.data();
            break;
        case AaxFieldKind::AudioBufferLength:
            slot = &blockLength;
            break;
        case AaxFieldKind::SampleRate:
            slot = &contextSampleRate;
            break;
        case AaxFieldKind::SideChainIn:
            slot = &sideChainIndex;
            break;
        case AaxFieldKind::MidiNode:
        {
            const bool isTransport = field.option == AAX_eMIDINodeType_Transport;
            AAX_ITransport* transport = isTransport ? GetTransport() : nullptr;
            midiNodes.push_back(std::make_unique<MidiNode>(isTransport ? nullptr : &midiPackets, transport));
            slot = static_cast<AAX_IMIDINode*>(midiNodes.back().get());
            break;
        }
        case AaxFieldKind::DataInPort:
            bypassPort.assign(size_t(std::max(field.size, 0)), 0);
            bypassPortField = field.index;
            slot = bypassPort.data();
            break;
        case AaxFieldKind::PrivateData:
        {
            const size_t size = size_t(std::max(field.size, 0));
            privateData.emplace_back((size + 7) / 8, 0);
            slot = privateData.back().data();
            effect->ResetFieldData(field.index, slot, uint32_t(size));
            break;
        }
        }
    }
    return true;
}

void AaxHostInstance::process(float* const* inputs, float* const* outputs, int32_t n)
{
    if (!processProc)
        return;
    std::copy_n(inputs, inputChannels.size(), inputChannels.begin());
    std::copy_n(outputs, outputChannels.size(), outputChannels.begin());
    blockLength = n;
    void* const instances[] = {fields.data()};
    processProc(instances, instances + 1);
    midiPackets.clear();
}

std::vector<uint8_t> AaxHostInstance::getChunk(AAX_CTypeID id, AAX_Result* result)
{
    AAX_Result ignored;
    AAX_Result& answer = result ? *result : ignored;
    uint32_t size = 0;
    answer = effect->GetChunkSize(id, &size);
    if (answer != AAX_SUCCESS)
        return {};
    std::vector<uint64_t> record((AAX_ChunkRecordSize(size) + 7) / 8, 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = int32_t(size);
    chunk->fChunkID = id;
    answer = effect->GetChunk(id, chunk);
    if (answer != AAX_SUCCESS)
        return {};
    return std::vector<uint8_t>(chunk->fData, chunk->fData + chunk->fSize);
}

AAX_Result AaxHostInstance::setChunk(AAX_CTypeID id, const std::vector<uint8_t>& data)
{
    std::vector<uint64_t> record((AAX_ChunkRecordSize(data.size()) + 7) / 8, 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = int32_t(data.size());
    chunk->fVersion = 1;
    chunk->fChunkID = id;
    if (!data.empty())
        std::memcpy(chunk->fData, data.data(), data.size());
    return effect->SetChunk(id, chunk);
}

AAX_Result AaxHostInstance::GetSampleRate(AAX_CSampleRate* rate) const
{
    *rate = sampleRate;
    return AAX_SUCCESS;
}

AAX_Result AaxHostInstance::GetHostName(AAX_IString* name) const
{
    name->Set(hostName.c_str());
    return AAX_SUCCESS;
}

AAX_Result AaxHostInstance::SetSignalLatency(int32_t samples)
{
    latency = samples;
    ++latencyCalls;
    return AAX_SUCCESS;
}

AAX_Result AaxHostInstance::PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    packets.push_back({field, std::vector<uint8_t>(bytes, bytes + size)});
    if (field == bypassPortField)
        std::memcpy(bypassPort.data(), bytes, std::min<size_t>(size, bypassPort.size()));
    return AAX_SUCCESS;
}

AAX_ITransport* AaxHostInstance::GetTransport()
{
    return transportOffered ? this : nullptr;
}

AAX_IAutomationDelegate* AaxHostInstance::GetAutomationDelegate()
{
    return automationOffered ? this : nullptr;
}

AAX_Result AaxHostInstance::PostSetValueRequest(AAX_CParamID id, double normalized)
{
    requests.push_back({AaxAutomationRequest::SetValue, id, normalized});
    if (echoRequests)
        effect->UpdateParameterNormalizedValue(id, normalized, AAX_eUpdateSource_Parameter);
    if (setValueHook)
    {
        // A copy: the hook may make the plug-in ask more of the host.
        const AaxAutomationRequest request = requests.back();
        setValueHook(request);
    }
    return AAX_SUCCESS;
}

AAX_Result AaxHostInstance::PostTouchRequest(AAX_CParamID id)
{
    requests.push_back({AaxAutomationRequest::Touch, id});
    return AAX_SUCCESS;
}

AAX_Result AaxHostInstance::PostReleaseRequest(AAX_CParamID id)
{
    requests.push_back({AaxAutomationRequest::Release, id});
    return AAX_SUCCESS;
}

AAX_Result AaxHostInstance::GetCurrentTempo(double* bpm) const
{
    if (!transportState.tempo)
        return AAX_ERROR_NULL_OBJECT;
    *bpm = *transportState.tempo;
    return AAX_SUCCESS;
}

AAX_Result AaxHostInstance::GetCurrentMeter(int32_t* numerator, int32_t* denominator) const
{
    *numerator = transportState.meterNumerator;
    *denominator = transportState.meterDenominator;
    return AAX_SUCCESS;
}

AAX_Result AaxHostInstance::IsTransportPlaying(bool* playing) const
{
    *playing = transportState.playing;
    return AAX_SUCCESS;
}

AAX_Result AaxHostInstance::GetCurrentNativeSampleLocation(int64_t* location) const
{
    *location = transportState.sampleLocation;
    return AAX_SUCCESS;
}

} // namespace host
