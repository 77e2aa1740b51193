// The host services the plug-in asks of its AAX wrapper (Tarsel::TarselCallback).

#include "framework/aax/TarselAAXWrapper.h"

#include "platform/aax/AAXString.h"

#include <cstdio>
#include <optional>

bool Tarsel_AAX_Wrapper::getHostProductString(char* out)
{
    if (!out)
        return false;
    AAX_CString name;
    if (Controller())
        Controller()->GetHostName(&name);
    std::snprintf(out, Tarsel::kHostStringSize, "%s", name.Get());
    return true;
}

int32_t Tarsel_AAX_Wrapper::setLatency(int32_t samples)
{
    // A host may take any latency call as a reason to stop and realign its tracks.
    if (Controller() && latencyTold.exchange(samples) != samples)
        Controller()->SetSignalLatency(samples);
    return 1;
}

const char* Tarsel_AAX_Wrapper::parameterIdAt(int32_t index) const
{
    if (index < 0 || index >= int32_t(parameterIds.size()) || parameterIds[size_t(index)].empty())
        return nullptr;
    return parameterIds[size_t(index)].c_str();
}

int32_t Tarsel_AAX_Wrapper::beginEdit(int32_t index)
{
    if (parameterIdAt(index))
        edits.beginEdit(index);
    return 0;
}

int32_t Tarsel_AAX_Wrapper::endEdit(int32_t index)
{
    if (parameterIdAt(index))
        edits.endEdit(index);
    return 0;
}

void Tarsel_AAX_Wrapper::automate(int32_t index, float normalized)
{
    if (parameterIdAt(index))
        edits.automate(index, normalized);
}

bool Tarsel_AAX_Wrapper::hostBeginEdit(int32_t index)
{
    const char* id = parameterIdAt(index);
    return id && TouchParameter(id) == AAX_SUCCESS;
}

void Tarsel_AAX_Wrapper::hostPerformEdit(int32_t index, float normalized)
{
    const char* id = parameterIdAt(index);
    if (!id)
        return;
    // The host may answer with UpdateParameterNormalizedValue at once; the plug-in has the value.
    ForwardingScope forwarding(this);
    SetParameterNormalizedValue(id, double(normalized));
}

bool Tarsel_AAX_Wrapper::hostEndEdit(int32_t index)
{
    const char* id = parameterIdAt(index);
    return id && ReleaseParameter(id) == AAX_SUCCESS;
}

float Tarsel_AAX_Wrapper::getTempo()
{
    std::optional<double> reported;
    double tempo = 0.0;
    if (AAX_ITransport* transport = Transport();
        transport && transport->GetCurrentTempo(&tempo) == AAX_SUCCESS)
        reported = tempo;
    return float(transportTracker.tempoOr(reported));
}
