#pragma once
// The thin layer between the VST 2 effect record and a C++ object: the record's function
// pointers are trampolines that find the object through the record's object field and call its
// virtual operations. No C++ exception ever leaves a trampoline: a request that throws answers
// 0, a process call that throws leaves silence in the outputs. effClose deletes the object.

#include "platform/vst2/Vst2Effect.h"

#include <cstdint>

namespace Vst2
{

class EffectInstance
{
public:
    // The record starts with the magic, the trampolines, the replacing flag, ioRatio 1 and
    // version 1; everything else is zero.
    explicit EffectInstance(HostCallback host);
    virtual ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    Effect* getEffect() { return &record; }
    const Effect* getEffect() const { return &record; }
    HostCallback getHostCallback() const { return host; }
    // The object behind a record made by this class; null for null or a foreign record.
    static EffectInstance* fromEffect(Effect* effect);

    // Asks the host; 0 without a callback.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;
    // Which calls reach the host; the others answer 0 without it. While the host creates the
    // effect it cannot yet tell which effect speaks: the effect only asks it questions (its
    // version, the shell member it wants, its vendor, product and version, capabilities, the
    // rate and the time). A host whose callback reaches its own object only once the entry point
    // has returned answers its identity alone (version, product, vendor, version, capabilities).
    enum class HostCalls
    {
        all,
        questions,
        identity,
    };
    void limitHostCalls(HostCalls calls) { allowedCalls = calls; }

protected:
    virtual intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) = 0;
    // Any host thread.
    virtual void setParameter(int32_t index, float normalized) = 0;
    // Any host thread.
    virtual float getParameter(int32_t index) = 0;
    // called on the audio thread; no allocation
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) = 0;
    // Double precision is never announced; the outputs are cleared.
    // called on the audio thread; no allocation
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames);

    Effect record{};

private:
    static intptr_t dispatcherEntry(Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
    static void processReplacingEntry(Effect* effect, float** inputs, float** outputs, int32_t sampleFrames);
    static void processDoubleReplacingEntry(Effect* effect, double** inputs, double** outputs,
                                            int32_t sampleFrames);
    static void setParameterEntry(Effect* effect, int32_t index, float normalized);
    static float getParameterEntry(Effect* effect, int32_t index);

    HostCallback host;
    HostCalls allowedCalls = HostCalls::all;
};

} // namespace Vst2
