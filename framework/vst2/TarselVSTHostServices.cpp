// The host services the VST 2 adapter offers its plug-in (Tarsel::TarselCallback).

#include "framework/vst2/TarselVST.h"

#include "framework/ParameterChangeBatch.h"
#include "framework/TarselOS.h"
#include "platform/vst2/Vst2Opcodes.h"
#include "platform/vst2/Vst2Text.h"

#include <algorithm>

namespace
{

// Some hosts write more than the 64 bytes the interface names: give them room, then cut.
constexpr size_t kHostTextScratch = 256;

} // namespace

void TarselVST::idle()
{
    callHost(Vst2::audioMasterIdle);
}

bool TarselVST::askHostText(int32_t opcode, char* out)
{
    char scratch[kHostTextScratch] = {};
    const bool answered = callHost(opcode, 0, 0, scratch) != 0;
    scratch[kHostTextScratch - 1] = 0;
    Vst2::copyText(out, scratch, Tarsel::kHostStringSize);
    return answered;
}

bool TarselVST::getHostVendorString(char* out)
{
    return askHostText(Vst2::audioMasterGetVendorString, out);
}

bool TarselVST::getHostProductString(char* out)
{
    return askHostText(Vst2::audioMasterGetProductString, out);
}

int32_t TarselVST::getHostVendorVersion()
{
    return int32_t(callHost(Vst2::audioMasterGetVendorVersion));
}

int32_t TarselVST::programListChanged()
{
    return int32_t(tellHostTextsChanged());
}

int32_t TarselVST::ioChanged()
{
    const IoShape now = recordIo();
    if (now == ioTold)
        return 1;
    ioTold = now;
    return int32_t(callHost(Vst2::audioMasterIOChanged));
}

int32_t TarselVST::setNumInputs(int32_t channels)
{
    channels = std::clamp(channels, 0, kMaxChannels);
    inputPairs = channels / 2;
    record.numInputs = channels;
    return ioChanged();
}

int32_t TarselVST::setNumOutputs(int32_t channels)
{
    channels = std::clamp(channels, 0, kMaxChannels);
    outputPairs = channels / 2;
    record.numOutputs = channels;
    return ioChanged();
}

int32_t TarselVST::setLatency(int32_t samples)
{
    // While the plug-in is being made the host has no record to hear about: setUp reads the
    // latency into it.
    if (!plugin)
        return 1;
    // The host's I/O change is no call for its audio thread, and comes after the values a load
    // tells.
    if (AudioThreadScope::isInside(this) || Tarsel::ParameterChangeBatch::isOpen())
        return 1;
    record.initialDelay = samples;
    return ioChanged();
}

void TarselVST::reportLatencyChange()
{
    // A shell the host only scans runs nothing: it has no latency to tell.
    if (!plugin || record.uniqueId == 0)
        return;
    const int32_t latest = plugin->getLatency();
    if (latest == record.initialDelay)
        return;
    record.initialDelay = latest;
    ioChanged();
}

int32_t TarselVST::beginEdit(int32_t index)
{
    edits.beginEdit(index);
    return 1;
}

int32_t TarselVST::endEdit(int32_t index)
{
    edits.endEdit(index);
    return 1;
}

void TarselVST::automate(int32_t index, float normalized)
{
    edits.automate(index, normalized);
}

bool TarselVST::hostBeginEdit(int32_t index)
{
    if (index >= 0)
        callHost(Vst2::audioMasterBeginEdit, index);
    return true;
}

void TarselVST::hostPerformEdit(int32_t index, float normalized)
{
    if (!getHostCallback() || index < 0)
        return;
    hostHolds.note(index, normalized);
    AutomateScope automating(this);
    callHost(Vst2::audioMasterAutomate, index, 0, nullptr, normalized);
}

bool TarselVST::hostEndEdit(int32_t index)
{
    if (index >= 0)
        callHost(Vst2::audioMasterEndEdit, index);
    return true;
}

float TarselVST::getTempo()
{
    return float(transportTracker.tempoOr(hostTransport(Vst2::kTempoValid).tempo));
}

int32_t TarselVST::getHostFormat()
{
    return Tarsel::kHostFormatVst2;
}

void TarselVST::parametersChanged(const char*)
{
    if (TextRequestScope::isInside(this) || Tarsel::ParameterChangeBatch::isOpen())
    {
        displayUpdateOwed.store(true);
        return;
    }
    tellHostTextsChanged();
    ioChanged();
}

void TarselVST::reportOwedDisplayUpdate()
{
    if (displayUpdateOwed.exchange(false))
        callHost(Vst2::audioMasterUpdateDisplay);
}

intptr_t TarselVST::tellHostTextsChanged()
{
    displayUpdateOwed.store(false);
    return callHost(Vst2::audioMasterUpdateDisplay);
}
