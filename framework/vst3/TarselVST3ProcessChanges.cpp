// What the plug-in changes itself inside processing (whatever a listener of the host's change sets,
// texts that follow the tempo) reaches the host as the output parameter changes of that process
// call, once per parameter with the value it ended with: the component handler is for the
// user-interface thread only, and a host that took every step would hold one that was passed.
// The host's own changes move no other parameter (the envelope links act on editor edits only).

#include "framework/HostChangeScope.h"
#include "framework/HostRounding.h"
#include "framework/ParameterProperty.h"
#include "framework/ProcessBlock.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "framework/vst3/TarselVST3Parameter.h"

#include <algorithm>
#include <utility>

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
    // Every road through process ends here, a flush and a refused block alike.
    component.sendProcessChanges();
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
    if (Tarsel::HostChangeScope::isHostsValue(property))
        return;
    const int32_t index = property->getIndex();
    TarselVST3Parameter* parameter = index >= 0 ? pluginParameter(Vst3::ParamID(index)) : nullptr;
    if (!parameter || parameter->getProperty() != property)
        return;
    int32_t offset = 0;
    if (processTransport && processSamples > 0)
        offset = std::clamp(int32_t(processTransport->samplePosition - processStart), 0, processSamples - 1);
    if (size_t(index) >= processChanges.size())
        return;
    ProcessChange& change = processChanges[size_t(index)];
    if (change.offset == ProcessChange::kNone)
        processChangeOrder.push_back(Vst3::ParamID(index)); // within the room reserved for all
    change.offset = offset;
    // A listener answering the host's change may set values again that it does not change.
    change.unprompted = change.unprompted || !Tarsel::HostChangeScope::isApplying();
}

void Tarsel_VST3::holdHostValues()
{
    if (!outputChanges)
        return; // without a place for them, no change is marked
    for (size_t id = 0; id < processChanges.size(); ++id)
        if (const TarselVST3Parameter* parameter = pluginParameters[id])
            processChanges[id].held = float(parameter->getNormalized());
}

void Tarsel_VST3::sendProcessChanges()
{
    for (const Vst3::ParamID id : processChangeOrder)
    {
        const ProcessChange change = std::exchange(processChanges[id], ProcessChange());
        TarselVST3Parameter* parameter = pluginParameter(id);
        if (!parameter)
            continue;
        const float value = parameter->getProperty()->getNormalizedValue();
        if (!change.unprompted && Tarsel::sameToHost(change.held, value))
            continue;
        int32_t queueIndex = 0;
        Vst3::IParamValueQueue* queue =
            outputChanges ? outputChanges->addParameterData(id, queueIndex) : nullptr;
        if (!queue)
            continue;
        // The controller's value followed every change, so it holds this one too.
        int32_t pointIndex = 0;
        queue->addPoint(change.offset, double(value), pointIndex);
    }
    processChangeOrder.clear();
}
