#pragma once
// One object that is at once a host's component, audio processor and edit controller, with the
// standard behaviour of each operation: host context and component handler, bus lists, the
// parameter container, the stored process set-up, and reference counting. A plug-in derives from
// it and overrides what it does itself.

#include "platform/vst3/Vst3Bus.h"
#include "platform/vst3/Vst3ControllerInterfaces.h"
#include "platform/vst3/Vst3ParameterContainer.h"
#include "platform/vst3/Vst3ProcessorInterfaces.h"

#include <atomic>

namespace Vst3
{

class SingleComponentEffect : public IComponent,
                              public IAudioProcessor,
                              public IEditController,
                              public IEditController2
{
public:
    SingleComponentEffect();
    virtual ~SingleComponentEffect();
    SingleComponentEffect(const SingleComponentEffect&) = delete;
    SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

    // FUnknown: the component, processor and both controller interfaces; kNoInterface otherwise.
    tresult queryInterface(const TUID iid, void** obj) override;
    // called from any thread
    uint32_t addRef() override;
    // Deletes the object with the last reference. called from any thread
    uint32_t release() override;

    // IPluginBase: kResultFalse when already initialised.
    tresult initialize(FUnknown* context) override;
    // Removes every parameter and bus and lets go of the handler and the host context.
    tresult terminate() override;

    // IComponent
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32_t getBusCount(MediaType type, BusDirection dir) override;
    tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) override;
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    // IAudioProcessor: each audio bus in order takes the arrangement the host gives for it.
    tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                               int32_t numOuts) override;
    tresult getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) override;
    // 32-bit samples only.
    tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override;
    // Stores the set-up; kResultFalse for a sample size it cannot process.
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    // called on the audio thread; no allocation
    tresult process(ProcessData& data) override;
    uint32_t getTailSamples() override;

    // IEditController: parameters through the container.
    tresult setComponentState(IBStream* state) override;
    int32_t getParameterCount() override;
    tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, char16* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // IEditController2: none of these is offered.
    tresult setKnobMode(KnobMode mode) override;
    tresult openHelp(TBool onlyCheck) override;
    tresult openAboutBox(TBool onlyCheck) override;

    // Edit gestures to the host; kResultFalse without a component handler.
    tresult beginEdit(ParamID id);
    tresult performEdit(ParamID id, ParamValue valueNormalized);
    tresult endEdit(ParamID id);

    bool isInitialized() const { return initialized; }
    FUnknown* getHostContext() const { return hostContext; }
    IComponentHandler* getComponentHandler() const { return componentHandler; }
    ParameterContainer& getParameters() { return parameters; }
    const ProcessSetup& getProcessSetup() const { return processSetup; }
    BusList& getAudioInputs() { return audioInputs; }
    BusList& getAudioOutputs() { return audioOutputs; }
    BusList& getEventInputs() { return eventInputs; }

protected:
    BusList* getBusList(MediaType type, BusDirection dir);

    ProcessSetup processSetup;
    ParameterContainer parameters;
    BusList audioInputs{kAudio, kInput};
    BusList audioOutputs{kAudio, kOutput};
    BusList eventInputs{kEvent, kInput};
    BusList eventOutputs{kEvent, kOutput};

private:
    std::atomic<uint32_t> referenceCount{1};
    bool initialized = false;
    FUnknown* hostContext = nullptr;
    IComponentHandler* componentHandler = nullptr;
};

} // namespace Vst3
