#pragma once
// The instance context the host builds for every effect instance from the fields the effect
// descriptions add, in field order: nine pointers, which the process procedures read.

#include "platform/aax/AAXHostServices.h"
#include "platform/aax/AAXTypes.h"

#include <cstddef>
#include <cstdint>

class Tarsel_AAX_Wrapper;

enum TarselAAXField : AAX_CFieldIndex
{
    kTarselAAXFieldBypassPort = 0,
    kTarselAAXFieldAudioIn = 1,
    kTarselAAXFieldAudioOut = 2,
    kTarselAAXFieldSideChain = 3, // or 4 bytes of private data without a side chain
    kTarselAAXFieldBlockLength = 4,
    kTarselAAXFieldSampleRate = 5,
    kTarselAAXFieldMidiInput = 6, // or 4 bytes of private data without MIDI input
    kTarselAAXFieldTransport = 7,
    kTarselAAXFieldWrapper = 8, // filled by the wrapper's ResetFieldData
};

struct TarselAAXContext
{
    const void* bypassPort;
    // The stem's channels, then the side-chain channel.
    float* const* inputs;
    float* const* outputs;
    const int32_t* sideChainIndex;
    const int32_t* blockLength;
    const float* sampleRate;
    AAX_IMIDINode* midiInput;
    AAX_IMIDINode* transport;
    Tarsel_AAX_Wrapper* const* wrapper;
};

static_assert(sizeof(TarselAAXContext) == 9 * sizeof(void*), "the host lays out one pointer per field");
static_assert(offsetof(TarselAAXContext, sideChainIndex) == kTarselAAXFieldSideChain * sizeof(void*));
static_assert(offsetof(TarselAAXContext, wrapper) == kTarselAAXFieldWrapper * sizeof(void*));
