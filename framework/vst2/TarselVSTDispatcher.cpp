// The VST 2 adapter's dispatcher: every request a host sends, mapped onto the adapter's
// operations. Requests the adapter has no use for get the interface's neutral answers.

#include "framework/vst2/TarselVST.h"

#include "framework/TarselOS.h"
#include "platform/os/UiTimers.h"
#include "platform/vst2/Vst2Opcodes.h"
#include "platform/vst2/Vst2Text.h"

intptr_t TarselVST::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    using namespace Vst2;
    switch (opcode)
    {
    // Life cycle and processing state.
    case effOpen:
    case effClose:
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(value);
        return 0;
    case effMainsChanged:
        mainsChanged(value != 0);
        return 0;
    case effStartProcess:
    case effStopProcess:
        return 0;
    case effSetProcessPrecision:
        // Single precision only: the double-precision entry is never announced.
        return 0;
    case effSetBypass:
        return setBypass(value != 0);
    case effGetTailSize:
        return 0;
    case effSetTotalSampleToProcess:
        return value;

    // Programs and parameters.
    case effSetProgram:
        return setProgram(value);
    case effGetProgram:
        return plugin ? plugin->getProgram() : 0;
    case effSetProgramName:
        return setProgramName(static_cast<const char*>(ptr));
    case effGetProgramName:
        return getProgramName(static_cast<char*>(ptr));
    case effGetProgramNameIndexed:
        return getProgramNameIndexed(index, static_cast<char*>(ptr));
    case effBeginSetProgram:
    case effEndSetProgram:
        return 0;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        return getParameterText(opcode, index, static_cast<char*>(ptr));
    case effCanBeAutomated:
        return canBeAutomated(index);
    case effString2Parameter:
        return 0;
    case effGetParameterProperties:
        return getParameterProperties(index, static_cast<ParameterProperties*>(ptr));
    case effGetChunk:
        return getChunk(index != 0, static_cast<void**>(ptr));
    case effSetChunk:
        return setChunk(index != 0, value, ptr);
    case effBeginLoadBank:
    case effBeginLoadProgram:
        return 0;

    // Audio and MIDI.
    case effProcessEvents:
        return processEvents(static_cast<const Events*>(ptr));
    case effSetSpeakerArrangement:
        return setSpeakerArrangement(reinterpret_cast<const SpeakerArrangement*>(value),
                                     static_cast<const SpeakerArrangement*>(ptr));
    case effGetSpeakerArrangement:
        return 0;
    case effGetInputProperties:
        return getPinProperties(true, index, static_cast<PinProperties*>(ptr));
    case effGetOutputProperties:
        return getPinProperties(false, index, static_cast<PinProperties*>(ptr));
    case effGetNumMidiInputChannels:
    case effGetNumMidiOutputChannels:
        return getNumMidiChannels();

    // Description and capabilities.
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        copyText(static_cast<char*>(ptr), entry.name, kMaxEffectNameLen);
        return 1;
    case effGetVendorString:
        copyText(static_cast<char*>(ptr), entry.vendor, kMaxVendorStrLen);
        return 1;
    case effGetProductString:
        copyText(static_cast<char*>(ptr), entry.suiteName, kMaxProductStrLen);
        return 1;
    case effGetVendorVersion:
        return entry.versionNumber;
    case effGetVstVersion:
        return kInterfaceVersion;
    case effCanDo:
        return canDo(static_cast<const char*>(ptr));
    case effVendorSpecific:
        return vendorSpecific(index, value, opt);
    case effShellGetNextPlugin:
        return shellGetNextPlugin(static_cast<char*>(ptr));
    case effIdentify:
        return kIdentifyAnswer;

    // The editor.
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effEditKeyDown:
    case effEditKeyUp:
        return editorRequest(opcode, index, value, ptr, opt);
    case effSetEditKnobMode:
        return editorWindow && editorWindow->setKnobMode(int32_t(value)) ? 1 : 0;

    // Hosts that idle plug-ins without an editor: what changed during a text request.
    case effIdle:
        reportOwedDisplayUpdate();
        return 0;

    // MIDI program names: none; the current MIDI program is "none".
    case effGetCurrentMidiProgram:
        return -1;

    default:
        // Deprecated, offline, MIDI-program and other requests this plug-in does not serve.
        return 0;
    }
}

intptr_t TarselVST::editorRequest(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    using namespace Vst2;
    // Linux hosts drive their user-interface thread through the editor's idle calls: they run
    // the module's interface timers (the idle list that redraws editors, the X event pump), and
    // the host hears of a latency that processing or automation changed.
    if (opcode == effEditIdle)
    {
        Os::pumpUiTimers();
        reportLatencyChange();
        reportOwedDisplayUpdate();
        return 0;
    }
    if (!editorWindow)
        return 0;
    switch (opcode)
    {
    case effEditGetRect:
        return editorWindow->getRect(static_cast<Rect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        // The X11 window id travels in the pointer slot.
        return editorWindow->open(ptr) ? 1 : 0;
    case effEditClose:
        editorWindow->close();
        return 1;
    case effEditKeyDown:
    case effEditKeyUp:
    {
        // Character in index, virtual key in value, modifier bits as the float's value.
        const auto modifiers = uint8_t(opt >= 0.0f && opt <= 255.0f ? opt : 0.0f);
        const KeyCode key{index, uint8_t(value), modifiers};
        const bool used =
            opcode == effEditKeyDown ? editorWindow->onKeyDown(key) : editorWindow->onKeyUp(key);
        return used ? 1 : 0;
    }
    default:
        return 0;
    }
}
