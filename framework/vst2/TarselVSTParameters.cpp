// Parameters, programs and chunks of the VST 2 adapter, and the echo of parameter changes to the
// host as automation.

#include "framework/vst2/TarselVST.h"

#include "framework/ParameterValueText.h"
#include "framework/TarselOS.h"
#include "platform/vst2/Vst2Opcodes.h"
#include "platform/vst2/Vst2Text.h"

#include <cstring>
#include <limits>

namespace
{

// Room for whatever a plug-in writes before the text is cut to the host's size.
constexpr size_t kScratchTextSize = Tarsel::kValueTextSize;

} // namespace

void TarselVST::setParameter(int32_t index, float normalized)
{
    AudioThreadScope audioThread(this);
    if (!plugin || index > plugin->getPropertyCount())
        return;
    // The host answering our own report on this thread: its value is our echo, not news.
    if (AutomateScope::isInside(this))
        return;
    Tarsel::ParameterProperty* parameter = plugin->getParameter(index);
    if (!parameter)
        return;
    Tarsel::HostChangeScope hostsOwn(parameter);
    // The host holds what it set, also while the change waits for its grid line. Known before
    // anyone hears of it: a link step of the plug-in's on another thread that sets the parameter
    // again meanwhile is no news to the host.
    hostHolds.note(index, parameter->normalizedValueAfterSetting(normalized));
    bool waitsForGrid = false;
    {
        QueueHold queue(queueInUse);
        if (queue.held())
            waitsForGrid = plugin->queueParameterChange(parameter, normalized, 0);
    }
    if (!waitsForGrid)
        parameter->setNormalizedValue(normalized);
}

float TarselVST::getParameter(int32_t index)
{
    Tarsel::ParameterProperty* parameter = plugin ? plugin->getParameter(index) : nullptr;
    return parameter ? parameter->getNormalizedValue() : 0.0f;
}

void TarselVST::parameterChanged(Tarsel::ParameterProperty* property)
{
    if (!property)
        return;
    // A value the host's own load brought: it reads them all once the load is complete.
    if (HostLoadScope::isInside(this))
    {
        hostHolds.note(property->getIndex(), property->getNormalizedValue());
        displayUpdateOwed.store(true);
        return;
    }
    if (TextRequestScope::isInside(this))
    {
        displayUpdateOwed.store(true);
        return;
    }
    // The host's own change, set at once or queued to its grid line: setParameter noted the
    // value the host set.
    const bool hostsOwn = Tarsel::HostChangeScope::isHostsValue(property);
    if (hostsOwn)
        edits.hostChanged(property);
    if (hostHolds.holds(*property))
    {
        // The host's own value is no news at all; any other at most changed its text.
        if (!hostsOwn)
            displayUpdateOwed.store(true);
        return;
    }
    // A change the editor's gesture made has reached the host through its edits already.
    if (!hostsOwn && edits.parameterChanged(property))
        return;
    if (!property->isAutomatable() || property->getIndex() < 0)
        return;
    // The plug-in's change (a load made in its editor, what a listener sets), or the host's own
    // parameter moved on by the plug-in: the host hears the value it now has.
    hostPerformEdit(property->getIndex(), property->getNormalizedValue());
}

TarselVST::QueueHold::QueueHold(std::atomic<bool>& inUse) : inUse(inUse)
{
    bool expected = false;
    taken = inUse.compare_exchange_strong(expected, true, std::memory_order_acquire);
}

TarselVST::QueueHold::~QueueHold()
{
    if (taken)
        inUse.store(false, std::memory_order_release);
}

intptr_t TarselVST::getParameterText(int32_t opcode, int32_t index, char* text)
{
    if (!text)
        return 0;
    Vst2::copyText(text, "", Vst2::kExtendedParamStrLen);
    Tarsel::ParameterProperty* parameter = plugin ? plugin->getParameter(index) : nullptr;
    if (!parameter)
        return 0;
    char scratch[kScratchTextSize] = {};
    switch (opcode)
    {
    case Vst2::effGetParamLabel:
        parameter->copyUnit(scratch);
        break;
    case Vst2::effGetParamDisplay:
    {
        // Hosts that run no blocks while stopped see texts that follow their tempo all the same.
        TextRequestScope answering(this);
        plugin->prepareParameterTexts();
        Tarsel::formatParameterValue(parameter, scratch, true, false, true);
        break;
    }
    default:
        parameter->copyShortName(scratch);
        break;
    }
    Vst2::copyText(text, scratch, Vst2::kExtendedParamStrLen);
    return 0;
}

intptr_t TarselVST::canBeAutomated(int32_t index)
{
    Tarsel::ParameterProperty* parameter = plugin ? plugin->getParameter(index) : nullptr;
    return parameter && parameter->isAutomatable() ? 1 : 0;
}

intptr_t TarselVST::getParameterProperties(int32_t index, Vst2::ParameterProperties* properties)
{
    if (!plugin || !properties)
        return 0;
    std::memset(properties, 0, sizeof *properties);
    Tarsel::ParameterProperty* parameter = plugin->getParameter(index);
    if (!parameter)
        return 0;
    Vst2::copyText(properties->label, parameter->getName(), Vst2::kMaxLabelLen);
    Vst2::copyText(properties->shortLabel, parameter->getName(), Vst2::kMaxShortLabelLen);
    return 1;
}

intptr_t TarselVST::setProgram(intptr_t program)
{
    if (!plugin || program < std::numeric_limits<int32_t>::min() ||
        program > std::numeric_limits<int32_t>::max())
        return 0;
    {
        HostLoadScope hostsLoad(this);
        plugin->setProgram(int32_t(program));
    }
    // The values the program brought are read after them.
    reportOwedDisplayUpdate();
    reportLatencyChange();
    return 0;
}

intptr_t TarselVST::getProgramName(char* name)
{
    if (!name)
        return 0;
    char scratch[kScratchTextSize] = {};
    const int32_t answer = plugin ? plugin->getProgramName(scratch) : 0;
    Vst2::copyText(name, scratch, Vst2::kMaxProgNameLen);
    return answer;
}

intptr_t TarselVST::getProgramNameIndexed(int32_t index, char* name)
{
    if (!name)
        return 0;
    char scratch[kScratchTextSize] = {};
    const int32_t answer = plugin ? plugin->getProgramNameIndexed(index, scratch) : 0;
    Vst2::copyText(name, scratch, Vst2::kMaxProgNameLen);
    return answer;
}

intptr_t TarselVST::setProgramName(const char* name)
{
    if (!plugin || !name)
        return 0;
    // The host's text may fill its whole field without a terminator.
    char bounded[Vst2::kMaxProgNameLen + 1] = {};
    Vst2::copyText(bounded, name, sizeof bounded);
    plugin->setProgramName(bounded);
    return 0;
}

intptr_t TarselVST::getChunk(bool isPreset, void** data)
{
    if (!plugin || !data)
        return 0;
    *data = nullptr;
    const int32_t size = isPreset ? plugin->getChunk(data) : plugin->getBankChunk(data);
    return size > 0 && *data ? size : 0;
}

intptr_t TarselVST::setChunk(bool isPreset, intptr_t size, const void* data)
{
    if (!plugin || size < 0 || size > std::numeric_limits<int32_t>::max() || (!data && size > 0))
        return 0;
    // Changes queued before a chunk that is taken must not land on top of it: the queue is held
    // while the plug-in reads the chunk (the audio thread leaves a held queue alone) and emptied
    // once it took it. While the audio thread holds the queue it empties it itself at the end of
    // its block. A refused chunk leaves the queue as it was.
    bool taken = false;
    {
        HostLoadScope hostsLoad(this);
        QueueHold queue(queueInUse);
        taken = isPreset ? plugin->setChunk(data, int32_t(size)) : plugin->setBankChunk(data, int32_t(size));
        if (taken && queue.held())
            plugin->clearParameterQueue();
    }
    if (!taken)
        return 0;
    // After the values the load told: the texts, then a latency it changed.
    tellHostTextsChanged();
    reportLatencyChange();
    return size;
}
