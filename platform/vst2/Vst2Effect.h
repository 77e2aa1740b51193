#pragma once
// The VST 2 effect record that a plug-in hands to its host, the signatures of the functions in
// it and of the host callback, and its flag bits: the interface's public numbers and its x86-64
// layout (natural alignment, pointers and intptr 8 bytes, int32 fields exactly 32 bits).

#include <cstddef>
#include <cstdint>

namespace Vst2
{

// Four-character codes keep their first character in the most significant byte.
constexpr int32_t fourCharCode(char a, char b, char c, char d)
{
    return int32_t((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
                   uint32_t(uint8_t(d)));
}

constexpr int32_t kEffectMagic = fourCharCode('V', 's', 't', 'P');
// What the deprecated effIdentify answers.
constexpr int32_t kIdentifyAnswer = fourCharCode('N', 'v', 'E', 'f');
// The interface version both sides report (2.4).
constexpr int32_t kInterfaceVersion = 2400;

struct Effect;

// Host callback and dispatcher share one signature: record (the callback may get null from
// inside the entry point), opcode, index, value, pointer, float argument.
using HostCallback = intptr_t (*)(Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
using DispatcherProc = intptr_t (*)(Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
using ProcessProc = void (*)(Effect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using ProcessDoubleProc = void (*)(Effect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using SetParameterProc = void (*)(Effect* effect, int32_t index, float normalized);
using GetParameterProc = float (*)(Effect* effect, int32_t index);
// The entry point: a new effect record per call, or null.
using EntryPoint = Effect* (*)(HostCallback host);

// Bits of Effect::flags.
enum EffectFlags : int32_t
{
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1, // deprecated
    effFlagsHasVu = 1 << 2,   // deprecated
    effFlagsCanMono = 1 << 3, // deprecated
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,   // deprecated
    effFlagsExtHasBuffer = 1 << 11, // deprecated
    effFlagsCanDoubleReplacing = 1 << 12,
};

// One per plug-in instance, allocated and zeroed by the plug-in. The host may write only the
// two reserved words and user.
struct Effect
{
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process; // the deprecated accumulating form; must still be callable
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t hostReserved1;
    intptr_t hostReserved2;
    int32_t initialDelay;  // latency in samples
    int32_t realQualities; // deprecated
    int32_t offQualities;  // deprecated
    float ioRatio;         // deprecated; 1
    void* object;          // the plug-in's own instance
    void* user;            // the host's
    int32_t uniqueId;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert(offsetof(Effect, magic) == 0);
static_assert(offsetof(Effect, dispatcher) == 8);
static_assert(offsetof(Effect, process) == 16);
static_assert(offsetof(Effect, setParameter) == 24);
static_assert(offsetof(Effect, getParameter) == 32);
static_assert(offsetof(Effect, numPrograms) == 40);
static_assert(offsetof(Effect, numParams) == 44);
static_assert(offsetof(Effect, numInputs) == 48);
static_assert(offsetof(Effect, numOutputs) == 52);
static_assert(offsetof(Effect, flags) == 56);
static_assert(offsetof(Effect, hostReserved1) == 64);
static_assert(offsetof(Effect, hostReserved2) == 72);
static_assert(offsetof(Effect, initialDelay) == 80);
static_assert(offsetof(Effect, realQualities) == 84);
static_assert(offsetof(Effect, offQualities) == 88);
static_assert(offsetof(Effect, ioRatio) == 92);
static_assert(offsetof(Effect, object) == 96);
static_assert(offsetof(Effect, user) == 104);
static_assert(offsetof(Effect, uniqueId) == 112);
static_assert(offsetof(Effect, version) == 116);
static_assert(offsetof(Effect, processReplacing) == 120);
static_assert(offsetof(Effect, processDoubleReplacing) == 128);
static_assert(offsetof(Effect, future) == 136);
static_assert(sizeof(Effect) == 192);

} // namespace Vst2
