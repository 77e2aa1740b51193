// What the plug-in changes itself inside processing (parameters that follow one the host moved,
// texts that follow the tempo) reaches the host as the block's output parameter changes: the
// component handler is for the user-interface thread only.

#include "framework/ParameterProperty.h"
#include "framework/ProcessBlock.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "framework/vst3/TarselVST3Parameter.h"

#include <algorithm>

Tarsel_VST3::ProcessScope::ProcessScope(Tarsel_VST3& component, Vst3::IParameterChanges* output)
    : component(component)
{
    component.outputChanges = output;
    component.processTransport = nullptr;
    component.processStart = 0.0;
    component.processSamples = 0;
    component.processingThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

Tarsel_VST3::ProcessScope::~ProcessScope()
{
    component.processingThread.store(std::thread::id(), std::memory_order_relaxed);
    component.outputChanges = nullptr;
    component.processTransport = nullptr;
}

void Tarsel_VST3::ProcessScope::follow(const Tarsel::TransportState& transport, int32_t numSamples)
{
    component.processTransport = &transport;
    component.processStart = transport.samplePosition;
    component.processSamples = numSamples;
}

void Tarsel_VST3::reportProcessChange(Tarsel::ParameterProperty* property)
{
    if (!outputChanges || !plugin || !property->isAutomatable())
        return;
    // The host's own change being applied is no news to it.
    if (plugin->parameterQueue().applying() == property)
        return;
    const int32_t index = property->getIndex();
    TarselVST3Parameter* parameter = index >= 0 ? pluginParameter(Vst3::ParamID(index)) : nullptr;
    if (!parameter || parameter->getProperty() != property)
        return;
    int32_t offset = 0;
    if (processTransport && processSamples > 0)
        offset = std::clamp(int32_t(processTransport->samplePosition - processStart), 0, processSamples - 1);
    int32_t queueIndex = 0;
    Vst3::IParamValueQueue* queue = outputChanges->addParameterData(Vst3::ParamID(index), queueIndex);
    if (!queue)
        return;
    int32_t pointIndex = 0;
    queue->addPoint(offset, double(property->getNormalizedValue()), pointIndex);
}
