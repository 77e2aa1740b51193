#pragma once
// The numbers and plain types of the AAX host interface as this module speaks it: results,
// identifiers, property ids, stem formats, categories, node and port kinds, procedure ids and
// the signatures of the procedures a host calls.

#include <cstdint>

using AAX_Result = int32_t;
using AAX_CTypeID = uint32_t;
using AAX_CFieldIndex = int32_t;
using AAX_CBoolean = uint8_t;
using AAX_CSampleRate = float;
using AAX_CPropertyValue = int32_t;
using AAX_CSelector = uint32_t;
// Parameter identifiers are terminated texts.
using AAX_CParamID = const char*;

enum AAX_EError : AAX_Result
{
    AAX_SUCCESS = 0,
    AAX_ERROR_INVALID_PARAMETER_ID = -20001,
    AAX_ERROR_NULL_OBJECT = -20004,
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INVALID_CHUNK_ID = -20007,
    AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
    AAX_ERROR_INVALID_PARAMETER_INDEX = -20010,
    AAX_ERROR_MALFORMED_CHUNK = -20026,
};

// A four-character code such as 'elck': first letter highest.
constexpr AAX_CTypeID AAX_TypeID(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
           uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

enum AAX_EProperty : int32_t
{
    AAX_eProperty_ManufacturerID = 11,
    AAX_eProperty_ProductID = 12,
    AAX_eProperty_PlugInID_Native = 13,
    AAX_eProperty_InputStemFormat = 51,
    AAX_eProperty_OutputStemFormat = 52,
    AAX_eProperty_CanBypass = 60,
    AAX_eProperty_SupportsSideChainInput = 116,
};

// A stem format carries its channel count in the low 16 bits.
enum AAX_EStemFormat : int32_t
{
    AAX_eStemFormat_Mono = 0x00000001,
    AAX_eStemFormat_Stereo = 0x00010002,
};

constexpr int32_t AAX_StemFormatChannelCount(int32_t stemFormat)
{
    return stemFormat & 0xFFFF;
}

enum AAX_EPlugInCategory : uint32_t
{
    AAX_ePlugInCategory_None = 0,
    AAX_ePlugInCategory_SWGenerators = 2048,
};

enum AAX_EMIDINodeType : int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_Transport = 3,
};

enum AAX_EDataInPortType : int32_t
{
    AAX_eDataInPortType_Unbuffered = 1,
};

// Identifiers of the procedures an effect registers with AddProcPtr.
enum AAX_EProcPtrID : uint32_t
{
    kAAX_ProcPtrID_Create_EffectParameters = 0,
    kAAX_ProcPtrID_Create_EffectGUI = 1,
};

// Who asks for a parameter update.
enum AAX_EUpdateSource : int32_t
{
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
};

enum AAX_EParameterType : int32_t
{
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1,
};

// The manufacturer id under which the module describes its effects.
constexpr AAX_CTypeID AAX_kManufacturerID = AAX_TypeID("zNor");

// Native process procedure: a range of instance contexts, each an array of field pointers.
using AAX_CProcessProc = void (*)(void* const instancesBegin[], const void* instancesEnd);
// Optional per-instance set-up and background procedures of a process procedure.
using AAX_CInstanceInitProc = int32_t (*)(const void* instanceContext, int32_t action);
using AAX_CBackgroundProc = int32_t (*)();

class AAX_IEffectParameters;
class AAX_IEffectGUI;
// The procedures an effect registers for kAAX_ProcPtrID_Create_EffectParameters and
// kAAX_ProcPtrID_Create_EffectGUI: each returns a new object the host releases, or null.
using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();
