/*
 * Supplies the base behaviour of the plug-in base class. Most property, program and state queries
 * answer null, zero or false, while settings such as sample rate, block size, program, latency,
 * bypass and channel pairs are kept in fields and, where the host must know them, passed on
 * through the callback; every host call checks for a null host first. Index search and listener
 * removal are built only on getParameter and getPropertyCount, so a plug-in that overrides the
 * index lookup and the count gets both. Queued parameter changes need beginParameterBlock once per
 * host block, then applyDueParameterChanges per sub-block, which asks the virtual
 * applyQueuedParameterChange about each due change.
 */
#include "framework/TarselOS.h"

#include "framework/HostChangeScope.h"
#include "framework/PluginEditor.h"
#include "framework/ProcessBlock.h"

namespace Tarsel
{

TarselOS::TarselOS(TarselCallback* host) : host(host) {}

TarselOS::~TarselOS()
{
    // Deleting a null pointer does nothing, so a plug-in that never creates an editor needs
    // nothing here.
    delete editor;
}

void TarselOS::parameterChanged(ParameterProperty*) {}

void TarselOS::setProgramName(const char*) {}

int32_t TarselOS::getProgramName(char* out)
{
    if (out)
        out[0] = 0;
    return 0;
}

int32_t TarselOS::getProgramNameIndexed(int32_t, char*)
{
    return 0;
}

ParameterProperty* TarselOS::getPropertyByName(const char*)
{
    return nullptr;
}

ParameterProperty* TarselOS::getPropertyByIndex(int32_t)
{
    return nullptr;
}

ParameterProperty* TarselOS::getPropertyById(int32_t)
{
    return nullptr;
}

ParameterProperty* TarselOS::getParameter(int32_t index)
{
    return getPropertyByIndex(index);
}

// Matches by id rather than by pointer, so a different object carrying the same id is found too;
// the scan stops at the first hit, e.g. ids 7, 9, 9 at indices 0 to 2 give 1 for id 9.
int32_t TarselOS::getParameterIndex(ParameterProperty* parameter)
{
    if (!parameter)
        return -1;
    const int32_t count = getPropertyCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const ParameterProperty* candidate = getParameter(i);
        if (candidate && candidate->getId() == parameter->getId())
            return i;
    }
    return -1;
}

int32_t TarselOS::getPropertyCount()
{
    return 0;
}

int32_t TarselOS::getParameterCount()
{
    return getPropertyCount();
}

// Works through the overridable count and lookup, so in the base, with a count of 0, it touches
// nothing.
void TarselOS::removeParameterListener(ParameterChangeListener* listener)
{
    const int32_t count = getParameterCount();
    for (int32_t i = 0; i < count; ++i)
        if (ParameterProperty* parameter = getParameter(i))
            parameter->removeListener(listener);
}

void TarselOS::process(ProcessBlock*) {}

void TarselOS::setSampleRate(float rate)
{
    sampleRate = rate;
}

float TarselOS::getSampleRate()
{
    return sampleRate;
}

void TarselOS::setBlockSize(int32_t samples)
{
    blockSize = samples;
}

int32_t TarselOS::getBlockSize()
{
    return blockSize;
}

void TarselOS::processMidiEvent(MidiEvent*) {}

void TarselOS::processMidiEvents(std::vector<MidiEvent>& events)
{
    // The count is taken once before normalising; an empty vector gives 0 and no event is handed
    // on.
    const size_t count = events.size();
    normalizeMidiEvents(events.data(), count);
    for (size_t i = 0; i < count; ++i)
        processMidiEvent(&events[i]);
}

int32_t TarselOS::getChunk(void**)
{
    return 0;
}

bool TarselOS::setChunk(const void*, int32_t)
{
    return false;
}

// With no separate bank format, the bank is saved and loaded as the program chunk.
int32_t TarselOS::getBankChunk(void** data)
{
    return getChunk(data);
}

bool TarselOS::setBankChunk(const void* data, int32_t size)
{
    return setChunk(data, size);
}

void TarselOS::setProgram(int32_t program)
{
    currentProgram = program;
}

int32_t TarselOS::getProgram()
{
    return currentProgram;
}

int32_t TarselOS::setLatency(int32_t samples)
{
    latency = samples;
    // The stored value changes even when there is no host; the answer is whatever the host
    // returns.
    return host ? host->setLatency(samples) : 0;
}

int32_t TarselOS::getLatency()
{
    return latency;
}

void TarselOS::resume() {}

void TarselOS::suspend() {}

void TarselOS::reset()
{
    // Both calls are virtual, so a plug-in's own suspend and resume run here.
    suspend();
    resume();
}

void TarselOS::beginEdit(ParameterProperty* parameter)
{
    if (!parameter)
        return;
    // fetch_add returns the earlier count, so only the gesture that raises it from 0 records its
    // thread; beginning A then B records A's thread and leaves it when B begins.
    if (openGestures.fetch_add(1, std::memory_order_acq_rel) == 0)
        gestureThread.store(std::this_thread::get_id(), std::memory_order_release);
    parameter->editorGestureBegins();
    // The gesture is counted for every parameter; the host hears of it only for automatable ones.
    if (parameter->isAutomatable() && host)
        host->beginEdit(parameter->getIndex());
}

void TarselOS::beginEditByIndex(int32_t index)
{
    if (host)
        host->beginEdit(index);
}

void TarselOS::endEdit(ParameterProperty* parameter)
{
    if (!parameter)
        return;
    // An end without its begin leaves the count alone.
    if (parameter->editorGestureEnds())
        openGestures.fetch_sub(1, std::memory_order_acq_rel);
    // The host's end is sent even when the parameter reported no open gesture.
    if (parameter->isAutomatable() && host)
        host->endEdit(parameter->getIndex());
}

void TarselOS::endEditByIndex(int32_t index)
{
    if (host)
        host->endEdit(index);
}

bool TarselOS::isEditorsEdit(const ParameterProperty* parameter) const
{
    if (!parameter)
        return false;
    // While a host change is being applied, the scope alone decides and the gesture count is
    // ignored.
    if (HostChangeScope::isApplying())
        return HostChangeScope::isEditorsEdit(parameter);
    // All three must hold: the parameter is being touched, some gesture is open, and the caller
    // runs on the thread that opened the first gesture.
    return parameter->isEditorTouching() && openGestures.load(std::memory_order_acquire) > 0 &&
           gestureThread.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void TarselOS::automate(ParameterProperty* parameter)
{
    if (parameter && parameter->isAutomatable() && host)
        host->automate(parameter->getIndex(), parameter->getNormalizedValue());
}

void TarselOS::automateByIndex(int32_t index, float normalized)
{
    if (host)
        host->automate(index, normalized);
}

void TarselOS::setBypass(bool on)
{
    bypass = on;
    if (on)
        suspend();
    else
        resume();
}

bool TarselOS::getBypass()
{
    return bypass;
}

void TarselOS::setNumInputPairs(int32_t pairs)
{
    numInputPairs = pairs;
    // The host counts single channels, so 2 pairs are reported as 4 inputs.
    if (host)
        host->setNumInputs(pairs * 2);
}

void TarselOS::setNumOutputPairs(int32_t pairs)
{
    numOutputPairs = pairs;
    if (host)
        host->setNumOutputs(pairs * 2);
}

int32_t TarselOS::getNumInputPairs()
{
    return numInputPairs;
}

int32_t TarselOS::getNumOutputPairs()
{
    return numOutputPairs;
}

void TarselOS::hostIdle()
{
    if (host)
        host->idle();
}

float TarselOS::getHostTempo()
{
    return host ? host->getTempo() : kDefaultHostTempo;
}

int32_t TarselOS::getMaxSubBlockSize()
{
    return -1;
}

const char* TarselOS::getHostFormatName()
{
    return host ? hostFormatName(host->getHostFormat()) : "NO_CALLBACK";
}

bool TarselOS::applyQueuedParameterChange(int32_t, float, ParameterProperty*)
{
    return false;
}

void TarselOS::setParameterQuantize(int32_t grid)
{
    setParameterQuantizeGrid(grid);
}

int32_t TarselOS::getParameterQuantize()
{
    return getParameterQuantizeGrid();
}

bool TarselOS::queueParameterChange(ParameterProperty* parameter, float normalized, int32_t sampleOffset)
{
    return parameterQueue_.queue(parameter, normalized, sampleOffset);
}

void TarselOS::beginParameterBlock(const TransportState* transport, int32_t numSamples)
{
    const int32_t grid = getParameterQuantize();
    // With quantising off (-1) or nothing queued, the block is started unquantised with offset 0.
    if (grid == -1 || parameterQueue_.entries().empty())
    {
        parameterQueue_.beginBlock(numSamples, false, 0);
        return;
    }
    int32_t lineOffset = 0;
    // A missing or stopped transport leaves the offset at 0.
    if (transport && transport->playing)
    {
        lineOffset = samplesToNextGridLine(transport->samplePosition, transport->tempo, sampleRate,
                                           gridDivision(grid));
        // An offset greater than numSamples falls past this block and is passed on as 0.
        if (lineOffset > numSamples)
            lineOffset = 0;
    }
    parameterQueue_.beginBlock(numSamples, true, lineOffset);
}

void TarselOS::applyDueParameterChanges(int32_t* subBlockLength)
{
    // A capture-free lambda converts to a plain function pointer; this is passed as the context,
    // and the lambda casts it back to reach the virtual override.
    parameterQueue_.applyDue(
        subBlockLength,
        [](void* context, int32_t index, float normalized, ParameterProperty* parameter)
        { return static_cast<TarselOS*>(context)->applyQueuedParameterChange(index, normalized, parameter); },
        this);
}

void TarselOS::clearParameterQueue()
{
    parameterQueue_.clear();
}

} // namespace Tarsel
