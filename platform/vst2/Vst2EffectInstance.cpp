/*
 * Binds a C++ object to the VST 2 Effect record that the host receives. The constructor fills the
 * record with static entry functions, and each entry maps the record back to its instance through
 * fromEffect. It then forwards to the instance's dispatch, process or parameter member inside a
 * try block, so no exception reaches the host: failures give 0 or silent outputs. effClose deletes
 * the instance once it has been dispatched. callHost filters outgoing host calls by the
 * allowedCalls level.
 */
#include "platform/vst2/Vst2EffectInstance.h"

#include "platform/vst2/Vst2Opcodes.h"

#include <algorithm>
#include <cstring>

namespace Vst2
{

namespace
{

template <typename Sample> void clearOutputs(const Effect* effect, Sample** outputs, int32_t sampleFrames)
{
    // A null output array or a frame count of zero or less does nothing; null channel pointers are
    // skipped, and the channel count comes from the record's numOutputs.
    if (!outputs || sampleFrames <= 0)
        return;
    for (int32_t channel = 0; channel < effect->numOutputs; ++channel)
        if (outputs[channel])
            std::fill_n(outputs[channel], sampleFrames, Sample(0));
}

bool isIdentityQuestion(int32_t opcode)
{
    return opcode == audioMasterVersion || opcode == audioMasterGetProductString ||
           opcode == audioMasterGetVendorString || opcode == audioMasterGetVendorVersion ||
           opcode == audioMasterCanDo;
}

// identity passes only the five identity opcodes; questions adds current id, sample rate and time;
// any other level lets every opcode through.
bool reachesHost(EffectInstance::HostCalls allowed, int32_t opcode)
{
    switch (allowed)
    {
    case EffectInstance::HostCalls::identity:
        return isIdentityQuestion(opcode);
    case EffectInstance::HostCalls::questions:
        return isIdentityQuestion(opcode) || opcode == audioMasterCurrentId ||
               opcode == audioMasterGetSampleRate || opcode == audioMasterGetTime;
    default:
        return true;
    }
}

} // namespace

EffectInstance::EffectInstance(HostCallback host) : host(host)
{
    record.magic = kEffectMagic;
    // fromEffect compares against this pointer, so a record not filled in here is rejected.
    record.dispatcher = &EffectInstance::dispatcherEntry;
    // The deprecated accumulating entry must stay callable; 2.4 hosts never use it.
    record.process = &EffectInstance::processReplacingEntry;
    record.setParameter = &EffectInstance::setParameterEntry;
    record.getParameter = &EffectInstance::getParameterEntry;
    record.processReplacing = &EffectInstance::processReplacingEntry;
    record.processDoubleReplacing = &EffectInstance::processDoubleReplacingEntry;
    // Only replacing is advertised, although the double entry is installed.
    record.flags = effFlagsCanReplacing;
    record.ioRatio = 1.0f;
    record.version = 1;
    record.object = this;
}

EffectInstance::~EffectInstance() = default;

EffectInstance* EffectInstance::fromEffect(Effect* effect)
{
    // The magic and dispatcher must both match before object is cast back to an instance;
    // otherwise the entry points do nothing.
    if (!effect || effect->magic != kEffectMagic || effect->dispatcher != &EffectInstance::dispatcherEntry)
        return nullptr;
    return static_cast<EffectInstance*>(effect->object);
}

intptr_t EffectInstance::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const
{
    if (!host)
        return 0;
    if (!reachesHost(allowedCalls, opcode))
        return 0;
    // The host's signature takes a non-const record, and the record passed is always this
    // instance's own.
    return host(const_cast<Effect*>(&record), opcode, index, value, ptr, opt);
}

void EffectInstance::processDoubleReplacing(double**, double** outputs, int32_t sampleFrames)
{
    // Unless replaced, double processing writes silence to every output channel.
    clearOutputs(&record, outputs, sampleFrames);
}

intptr_t EffectInstance::dispatcherEntry(Effect* effect, int32_t opcode, int32_t index, intptr_t value,
                                         void* ptr, float opt)
{
    EffectInstance* self = fromEffect(effect);
    if (!self)
        return 0;
    intptr_t result = 0;
    try
    {
        result = self->dispatch(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        result = 0;
    }
    // The instance is deleted even when dispatch threw, and 1 is returned either way; the record
    // is part of the deleted object, so the host must not use the pointer afterwards.
    if (opcode == effClose)
    {
        try
        {
            delete self;
        }
        catch (...)
        {
        }
        return 1;
    }
    return result;
}

void EffectInstance::processReplacingEntry(Effect* effect, float** inputs, float** outputs,
                                           int32_t sampleFrames)
{
    EffectInstance* self = fromEffect(effect);
    if (!self)
        return;
    try
    {
        self->processReplacing(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
        // An exception partway through processing leaves silent outputs instead of a half-written
        // block.
        clearOutputs(effect, outputs, sampleFrames);
    }
}

void EffectInstance::processDoubleReplacingEntry(Effect* effect, double** inputs, double** outputs,
                                                 int32_t sampleFrames)
{
    EffectInstance* self = fromEffect(effect);
    if (!self)
        return;
    try
    {
        self->processDoubleReplacing(inputs, outputs, sampleFrames);
    }
    catch (...)
    {
        clearOutputs(effect, outputs, sampleFrames);
    }
}

void EffectInstance::setParameterEntry(Effect* effect, int32_t index, float normalized)
{
    EffectInstance* self = fromEffect(effect);
    if (!self)
        return;
    try
    {
        self->setParameter(index, normalized);
    }
    catch (...)
    {
    }
}

float EffectInstance::getParameterEntry(Effect* effect, int32_t index)
{
    EffectInstance* self = fromEffect(effect);
    if (!self)
        return 0.0f;
    try
    {
        return self->getParameter(index);
    }
    catch (...)
    {
        // A throwing getter reports 0 to the host.
        return 0.0f;
    }
}

} // namespace Vst2
