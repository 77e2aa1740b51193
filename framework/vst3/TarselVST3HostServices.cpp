// What the plug-in asks of its VST 3 host: edit gestures, restarts, program-list changes,
// latency and tempo; and what the host hears of the plug-in's parameter changes.

#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "framework/vst3/TarselVST3Parameter.h"

int32_t Tarsel_VST3::programListChanged()
{
    if (Vst3::IComponentHandler* handler = getComponentHandler())
    {
        if (auto units = Vst3::queryInterfaceOf<Vst3::IUnitHandler>(handler))
        {
            units->notifyUnitSelection(Vst3::kRootUnitId);
            units->notifyProgramListChange(Vst3::ProgramListID(kProgramListId), Vst3::kAllProgramInvalid);
        }
    }
    return 1;
}

int32_t Tarsel_VST3::ioChanged()
{
    // The buses never change once registered; a restart that changes nothing only has the
    // host stop and reconnect the plug-in.
    reportLatencyChange(Vst3::kIoChanged | Vst3::kLatencyChanged);
    return 1;
}

int32_t Tarsel_VST3::setLatency(int32_t samples)
{
    latency.store(samples);
    reportLatencyChange();
    return 1;
}

void Tarsel_VST3::reportLatencyChange(int32_t flags)
{
    // restartComponent belongs to the user-interface thread, never to process.
    if (processingThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
        return;
    const int32_t now = latency.load();
    if (latencyKnown.exchange(now) == now)
        return;
    if (Vst3::IComponentHandler* handler = getComponentHandler())
        handler->restartComponent(flags);
}

int32_t Tarsel_VST3::beginEdit(int32_t index)
{
    // Only the plug-in's own parameters have gestures; their position is their identifier.
    if (index < 0 || !pluginParameter(Vst3::ParamID(index)))
        return 0;
    return edits.beginEdit(index) ? 1 : 0;
}

int32_t Tarsel_VST3::endEdit(int32_t index)
{
    if (index < 0 || !pluginParameter(Vst3::ParamID(index)))
        return 0;
    return edits.endEdit(index) ? 1 : 0;
}

void Tarsel_VST3::automate(int32_t index, float normalized)
{
    edits.automate(index, normalized);
}

bool Tarsel_VST3::hostBeginEdit(int32_t index)
{
    TarselVST3Parameter* parameter = index >= 0 ? pluginParameter(Vst3::ParamID(index)) : nullptr;
    if (!parameter)
        return false;
    // The host's changes of a parameter in an edit of ours wait until the edit ends.
    parameter->setGesture(true);
    return SingleComponentEffect::beginEdit(Vst3::ParamID(index)) == Vst3::kResultOk;
}

void Tarsel_VST3::hostPerformEdit(int32_t index, float normalized)
{
    performEdit(Vst3::ParamID(index), double(normalized));
}

bool Tarsel_VST3::hostEndEdit(int32_t index)
{
    TarselVST3Parameter* parameter = index >= 0 ? pluginParameter(Vst3::ParamID(index)) : nullptr;
    if (!parameter)
        return false;
    parameter->setGesture(false);
    return SingleComponentEffect::endEdit(Vst3::ParamID(index)) == Vst3::kResultOk;
}

void Tarsel_VST3::parameterChanged(Tarsel::ParameterProperty* property)
{
    if (!property)
        return;
    if (processingThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
        reportProcessChange(property);
    else
        edits.parameterChanged(property);
}

float Tarsel_VST3::getTempo()
{
    return float(transportTracker.knownTempo());
}

int32_t Tarsel_VST3::getHostFormat()
{
    return Tarsel::kHostFormatVst3;
}

void Tarsel_VST3::parametersChanged(const char*)
{
    // A host that read the values while a load holds them back would keep the old ones.
    if (!Tarsel::ParameterChangeBatch::followOpenBatch(this))
        batchTold();
}

void Tarsel_VST3::batchTold()
{
    if (Vst3::IComponentHandler* handler = getComponentHandler())
        handler->restartComponent(Vst3::kParamValuesChanged | Vst3::kParamTitlesChanged);
}
