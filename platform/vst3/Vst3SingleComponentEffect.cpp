/*
 * Gives a single object the standard behaviour of the host's component, audio processor and
 * edit-controller interfaces, so a derived plug-in overrides only what it does itself. The host
 * context and the component handler are counted references. They are taken in initialize and
 * setComponentHandler, and dropped in terminate, or in the destructor if terminate never ran.
 * Every bus call goes through getBusList, which maps a media type and direction onto one of four
 * bus lists. Every parameter call goes through the parameter container, by index or by identifier.
 * The process set-up keeps the constructor's defaults until setupProcessing accepts a 32-bit
 * set-up.
 */
#include "platform/vst3/Vst3SingleComponentEffect.h"

namespace Vst3
{

SingleComponentEffect::SingleComponentEffect()
{
    processSetup.processMode = kRealtime;
    processSetup.symbolicSampleSize = kSample32;
    processSetup.maxSamplesPerBlock = 1024;
    processSetup.sampleRate = 44100.0;
}

SingleComponentEffect::~SingleComponentEffect()
{
    // Releases only what terminate has not already let go of; terminate nulls both pointers, so
    // nothing is released twice.
    if (componentHandler)
        componentHandler->release();
    if (hostContext)
        hostContext->release();
}

tresult SingleComponentEffect::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // Both the root and the plug-in-base identifiers are answered with the IComponent pointer, so
    // both queries give the same address.
    if (FUnknown::iid.matches(iid) || IPluginBase::iid.matches(iid))
    {
        IComponent* component = this;
        component->addRef();
        *obj = component;
        return kResultOk;
    }
    // Each match adds a reference before answering; when nothing matches, obj is nulled so the
    // caller never reads a stale pointer.
    if (answerInterface<IComponent>(this, iid, obj) || answerInterface<IAudioProcessor>(this, iid, obj) ||
        answerInterface<IEditController>(this, iid, obj) || answerInterface<IEditController2>(this, iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32_t SingleComponentEffect::addRef()
{
    // Relaxed order is enough for taking a reference; the count starts at 1 for the creator.
    return referenceCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t SingleComponentEffect::release()
{
    // Acquire-release order makes every earlier use of the object visible to the thread that
    // deletes it. Example: with a count of 2, two releases return 1 and then 0, and the second one
    // deletes.
    const uint32_t left = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult SingleComponentEffect::initialize(FUnknown* context)
{
    // A second initialize changes nothing; terminate clears the flag, so the object can be
    // initialised again.
    if (initialized)
        return kResultFalse;
    initialized = true;
    // The context is held with a reference of its own until terminate or the destructor.
    hostContext = context;
    if (hostContext)
        hostContext->addRef();
    return kResultOk;
}

tresult SingleComponentEffect::terminate()
{
    initialized = false;
    // Parameters and buses are emptied here, so after a new initialize the lists stay empty unless
    // they are added again.
    parameters.removeAll();
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
    if (componentHandler)
    {
        componentHandler->release();
        componentHandler = nullptr;
    }
    if (hostContext)
    {
        hostContext->release();
        hostContext = nullptr;
    }
    return kResultOk;
}

tresult SingleComponentEffect::getControllerClassId(TUID)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::setIoMode(IoMode)
{
    return kNotImplemented;
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    // A media type other than audio or event, or a direction other than input or output, gives
    // null; callers turn null into a count of 0 or into kInvalidArgument.
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

int32_t SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    const BusList* list = getBusList(type, dir);
    return list ? list->count() : 0;
}

tresult SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus)
{
    const BusList* list = getBusList(type, dir);
    return list ? list->getInfo(index, bus) : kInvalidArgument;
}

tresult SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32_t index, TBool state)
{
    BusList* list = getBusList(type, dir);
    // A missing list and a null from at both count as no such bus.
    Bus* bus = list ? list->at(index) : nullptr;
    if (!bus)
        return kInvalidArgument;
    bus->active = state != 0;
    return kResultOk;
}

tresult SingleComponentEffect::setActive(TBool)
{
    return kResultOk;
}

tresult SingleComponentEffect::setState(IBStream*)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::getState(IBStream*)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                  SpeakerArrangement* outputs, int32_t numOuts)
{
    // Argument checks come first: a negative count, or a null array with a positive count, is
    // invalid.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
        return kInvalidArgument;
    // More arrangements than buses are refused before anything changes, while fewer leave the
    // later buses as they were. Example: with three input buses, numIns 2 sets buses 0 and 1 only.
    if (numIns > audioInputs.count() || numOuts > audioOutputs.count())
        return kResultFalse;
    for (int32_t i = 0; i < numIns; ++i)
        audioInputs.at(i)->arrangement = inputs[i];
    for (int32_t i = 0; i < numOuts; ++i)
        audioOutputs.at(i)->arrangement = outputs[i];
    return kResultOk;
}

tresult SingleComponentEffect::getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr)
{
    // Only audio buses carry arrangements, so event lists are never looked up here.
    BusList* list = getBusList(kAudio, dir);
    const Bus* bus = list ? list->at(index) : nullptr;
    if (!bus)
        return kInvalidArgument;
    arr = bus->arrangement;
    return kResultOk;
}

tresult SingleComponentEffect::canProcessSampleSize(int32_t symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32_t SingleComponentEffect::getLatencySamples()
{
    return 0;
}

tresult SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    // A rejected set-up leaves the stored one untouched.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultOk)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult SingleComponentEffect::setProcessing(TBool)
{
    return kNotImplemented;
}

tresult SingleComponentEffect::process(ProcessData&)
{
    return kResultOk;
}

uint32_t SingleComponentEffect::getTailSamples()
{
    return 0;
}

tresult SingleComponentEffect::setComponentState(IBStream*)
{
    return kNotImplemented;
}

int32_t SingleComponentEffect::getParameterCount()
{
    return parameters.count();
}

tresult SingleComponentEffect::getParameterInfo(int32_t paramIndex, ParameterInfo& info)
{
    // An index with no parameter gives kResultFalse, not kInvalidArgument.
    const Parameter* parameter = parameters.at(paramIndex);
    if (!parameter)
        return kResultFalse;
    parameter->getInfo(info);
    return kResultOk;
}

tresult SingleComponentEffect::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    Parameter* parameter = parameters.find(id);
    // An unknown identifier and a null buffer both give kResultFalse and leave the buffer
    // untouched.
    if (!parameter || !string)
        return kResultFalse;
    parameter->toString(valueNormalized, string);
    return kResultOk;
}

tresult SingleComponentEffect::getParamValueByString(ParamID id, char16* string, ParamValue& valueNormalized)
{
    Parameter* parameter = parameters.find(id);
    if (!parameter || !string)
        return kResultFalse;
    return parameter->fromString(string, valueNormalized) ? kResultOk : kResultFalse;
}

ParamValue SingleComponentEffect::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    const Parameter* parameter = parameters.find(id);
    // An unknown identifier passes the value through unchanged, so 0.5 stays 0.5;
    // plainParamToNormalized does the same.
    return parameter ? parameter->toPlain(valueNormalized) : valueNormalized;
}

ParamValue SingleComponentEffect::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    const Parameter* parameter = parameters.find(id);
    return parameter ? parameter->toNormalized(plainValue) : plainValue;
}

ParamValue SingleComponentEffect::getParamNormalized(ParamID id)
{
    const Parameter* parameter = parameters.find(id);
    // An unknown identifier reads as 0.0, which cannot be told apart from a parameter at
    // normalized 0.
    return parameter ? parameter->getNormalized() : 0.0;
}

tresult SingleComponentEffect::setParamNormalized(ParamID id, ParamValue value)
{
    Parameter* parameter = parameters.find(id);
    if (!parameter)
        return kResultFalse;
    parameter->setNormalized(value);
    return kResultOk;
}

tresult SingleComponentEffect::setComponentHandler(IComponentHandler* handler)
{
    // Setting the handler already held returns early, because releasing it first could drop its
    // last reference and destroy it before the addRef below.
    if (handler == componentHandler)
        return kResultOk;
    if (componentHandler)
        componentHandler->release();
    // A null handler releases the old one and leaves none, so the edit gestures then return
    // kResultFalse.
    componentHandler = handler;
    if (componentHandler)
        componentHandler->addRef();
    return kResultOk;
}

IPlugView* SingleComponentEffect::createView(FIDString)
{
    return nullptr;
}

tresult SingleComponentEffect::setKnobMode(KnobMode)
{
    return kResultFalse;
}

tresult SingleComponentEffect::openHelp(TBool)
{
    return kResultFalse;
}

tresult SingleComponentEffect::openAboutBox(TBool)
{
    return kResultFalse;
}

tresult SingleComponentEffect::beginEdit(ParamID id)
{
    // The handler's own result is returned unchanged.
    return componentHandler ? componentHandler->beginEdit(id) : kResultFalse;
}

tresult SingleComponentEffect::performEdit(ParamID id, ParamValue valueNormalized)
{
    return componentHandler ? componentHandler->performEdit(id, valueNormalized) : kResultFalse;
}

tresult SingleComponentEffect::endEdit(ParamID id)
{
    return componentHandler ? componentHandler->endEdit(id) : kResultFalse;
}

} // namespace Vst3
