#pragma once
// Connects one plug-in instance to a VST 2 host. The adapter picks the plug-in to run from the
// module's plug-in list (or presents itself as a shell over the whole list), creates it, declares
// it to the host, answers the host's requests by forwarding them to the plug-in, reports the
// values the plug-in changes to the host as automation (a notification that leaves a value the
// host knows only changed texts: the host reads them again at its next idle), and serves the
// plug-in as its host.
//
// Threads: the host calls setParameter and getParameter from any thread, effProcessEvents and
// processReplacing from its audio thread, everything else from its user-interface thread.

#include "framework/HostChangeScope.h"
#include "framework/HostEditReporter.h"
#include "framework/HostHeldValues.h"
#include "framework/MidiEvent.h"
#include "framework/NChannelBuffer.h"
#include "framework/ParameterProperty.h"
#include "framework/PluginList.h"
#include "framework/ProcessBlock.h"
#include "framework/TarselCallback.h"
#include "framework/ThreadScopeMark.h"
#include "framework/TransportTracker.h"
#include "framework/vst2/TarselVST2Editor.h"
#include "platform/vst2/Vst2Constants.h"
#include "platform/vst2/Vst2EffectInstance.h"
#include "platform/vst2/Vst2Structures.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tarsel
{
class TarselOS;
}

class TarselVST : public Vst2::EffectInstance,
                  public Tarsel::ParameterChangeListener,
                  public Tarsel::TarselCallback,
                  private Tarsel::HostEditRoad
{
public:
    // Creates the plug-in of a list entry for the given host services (createTarselInstance).
    using InstanceFactory = Tarsel::TarselOS* (*)(Tarsel::TarselCallback* host, int32_t uniqueId);

    // Nothing beyond 24 stereo pairs reaches the plug-in's blocks.
    static constexpr int32_t kMaxChannels = 48;
    // Events one block holds before the pending list has to grow.
    static constexpr size_t kReservedEvents = 1024;

    TarselVST(Vst2::HostCallback host, const Tarsel::PluginList& plugins, InstanceFactory factory);
    ~TarselVST() override;

    // What the adapter runs; null while a host only scans the shell's members.
    Tarsel::TarselOS* getPlugin() const { return plugin.get(); }
    const PluginListEntry& getEntry() const { return entry; }
    // The editor's VST 2 face; null when the plug-in has no editor object.
    CTarselVST2_Editor* getEditorWindow() const { return editorWindow.get(); }

    // Tarsel::ParameterChangeListener: the echo of a parameter change to the host; within the
    // editor's gestures the edits report it; a value the host's own load brought is only noted.
    // called on the audio thread too; no allocation
    void parameterChanged(Tarsel::ParameterProperty* property) override;

    // Tarsel::TarselCallback
    void idle() override;
    bool getHostVendorString(char* out) override;
    bool getHostProductString(char* out) override;
    int32_t getHostVendorVersion() override;
    int32_t programListChanged() override;
    // audioMasterIOChanged, only when the record's latency or channels differ from what the host
    // read or was told last.
    int32_t ioChanged() override;
    int32_t setNumInputs(int32_t channels) override;
    int32_t setNumOutputs(int32_t channels) override;
    // The effect record's initial delay, then audioMasterIOChanged. A change made inside
    // processReplacing or setParameter (threads a host may run its audio on) waits for the next
    // effEditIdle or effMainsChanged, one made during a load for its end (after its values); one
    // made while the adapter is being built goes into the record the host is about to get.
    // called on any thread, the audio thread included; no allocation
    int32_t setLatency(int32_t samples) override;
    int32_t beginEdit(int32_t index) override;
    int32_t endEdit(int32_t index) override;
    void automate(int32_t index, float normalized) override;
    float getTempo() override;
    int32_t getHostFormat() override;
    // audioMasterUpdateDisplay and any I/O change; during a load or a text request the host's
    // texts are read again after its values: at the load's end or the host's next idle.
    void parametersChanged(const char* text) override;

protected:
    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
    // Any host thread.
    void setParameter(int32_t index, float normalized) override;
    // Any host thread.
    float getParameter(int32_t index) override;
    // called on the audio thread; no allocation (unless the host's block outgrows the block size)
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;

private:
    // Construction: the shell choice, then the set-up of a chosen plug-in.
    void choosePlugin(InstanceFactory factory);
    void setUp(bool runsShellMember);
    // The side chain is withheld from Cubase before its version 7.
    bool hostRefusesSideChain();
    // Whether the host's product text is the name, ignoring case.
    bool hostProductIs(const char* lowerCaseName);

    // Description and capabilities.
    intptr_t getPinProperties(bool input, int32_t index, Vst2::PinProperties* properties) const;
    intptr_t getPlugCategory() const;
    intptr_t canDo(const char* text) const;
    intptr_t vendorSpecific(int32_t index, intptr_t value, float opt);
    intptr_t shellGetNextPlugin(char* name);
    intptr_t getNumMidiChannels() const;
    // effEditGetRect, effEditOpen, effEditClose, effEditIdle and the editor's keys.
    intptr_t editorRequest(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    bool receivesMidi() const;

    // Parameters, programs and chunks.
    intptr_t getParameterText(int32_t opcode, int32_t index, char* text);
    intptr_t canBeAutomated(int32_t index);
    intptr_t getParameterProperties(int32_t index, Vst2::ParameterProperties* properties);
    intptr_t setProgram(intptr_t program);
    intptr_t getProgramName(char* name);
    intptr_t getProgramNameIndexed(int32_t index, char* name);
    intptr_t setProgramName(const char* name);
    intptr_t getChunk(bool isPreset, void** data);
    intptr_t setChunk(bool isPreset, intptr_t size, const void* data);

    // State, audio and MIDI.
    void setSampleRate(float rate);
    void setBlockSize(intptr_t size);
    void mainsChanged(bool on);
    intptr_t setBypass(bool on);
    // called on the audio thread; no allocation within kReservedEvents
    intptr_t processEvents(const Vst2::Events* events);
    intptr_t setSpeakerArrangement(const Vst2::SpeakerArrangement* input,
                                   const Vst2::SpeakerArrangement* output);
    void shapeChannelBuffers();
    // The host's vendor or product text, cut to kHostStringSize bytes.
    bool askHostText(int32_t opcode, char* out);
    // Tarsel::HostEditRoad: audioMasterBeginEdit, audioMasterAutomate and audioMasterEndEdit.
    bool hostBeginEdit(int32_t index) override;
    // called on the audio thread too; no allocation
    void hostPerformEdit(int32_t index, float normalized) override;
    bool hostEndEdit(int32_t index) override;
    // audioMasterGetTime with the filter: only what the answer marks valid, nothing for none.
    // called on the audio thread too; no allocation
    Tarsel::ReportedTransport hostTransport(int32_t filter);
    // The parameter queue is shared between setParameter's thread and the audio thread: whoever
    // takes it first uses it, the other never waits. Held for one scope.
    class QueueHold
    {
    public:
        explicit QueueHold(std::atomic<bool>& inUse);
        ~QueueHold();
        QueueHold(const QueueHold&) = delete;
        QueueHold& operator=(const QueueHold&) = delete;
        bool held() const { return taken; }

    private:
        std::atomic<bool>& inUse;
        bool taken;
    };
    // Marks the calling thread, for one scope, as one the host may run its audio on.
    using AudioThreadScope = Tarsel::ThreadScopeMark<TarselVST>;
    // Marks the calling thread as answering the host's text request: whatever the plug-in
    // changes meanwhile is told to the host afterwards, never from inside its own call.
    struct TextRequestTag;
    using TextRequestScope = Tarsel::ThreadScopeMark<TarselVST, TextRequestTag>;
    // Texts that changed while the host asked for one, or with a value it knows already:
    // audioMasterUpdateDisplay at the next effEditIdle or effIdle, on the host's user-interface
    // thread.
    void reportOwedDisplayUpdate();
    // audioMasterUpdateDisplay now, answering whatever was owed until then; the host's answer.
    intptr_t tellHostTextsChanged();
    // A latency the host has not been told yet goes into the record, with audioMasterIOChanged.
    void reportLatencyChange();
    // What the calling thread is doing for this adapter: telling the host of a change inside
    // audioMasterAutomate, where the host's setParameter on that thread is the echo of what it
    // is told; or loading the host's state or program (effSetChunk, effSetProgram), which is no
    // edit: the host reads the values it brings after one audioMasterUpdateDisplay at its end.
    // The host's own change of a parameter (setParameter, a block applying its queued changes)
    // is marked by Tarsel::HostChangeScope and not told back; whatever else the plug-in changes
    // meanwhile (what a listener sets) is its own, told as every other. The marks belong to the
    // thread that set them: another thread's change is never the host's doing through them.
    struct AutomateTag;
    using AutomateScope = Tarsel::ThreadScopeMark<TarselVST, AutomateTag>;
    struct HostLoadTag;
    using HostLoadScope = Tarsel::ThreadScopeMark<TarselVST, HostLoadTag>;
    // What the host read of the record's latency and channels when it got it, or was told since.
    struct IoShape
    {
        int32_t initialDelay = 0;
        int32_t numInputs = 0;
        int32_t numOutputs = 0;
        bool operator==(const IoShape&) const = default;
    };
    IoShape recordIo() const { return {record.initialDelay, record.numInputs, record.numOutputs}; }

    std::unique_ptr<Tarsel::TarselOS> plugin;
    // Deleted before the plug-in, whose editor object it shows.
    std::unique_ptr<CTarselVST2_Editor> editorWindow;
    std::atomic<bool> queueInUse{false};
    std::atomic<bool> displayUpdateOwed{false};
    // User-interface thread only.
    IoShape ioTold;
    // Made in setUp with the values the host first reads; a notification that leaves a value
    // there is no edit: at most its text changed (a tempo re-announces the times).
    Tarsel::HostHeldValues hostHolds;
    Tarsel::HostEditReporter edits{*this};
    // What the host leaves out of its time info (audio thread; the tempo is read anywhere).
    Tarsel::TransportTracker transportTracker;
    bool bypassed = false;
    int32_t inputPairs = 1;
    int32_t outputPairs = 1;
    int32_t shellIndex = 0;
    int32_t category = Vst2::kPlugCategShell;
    PluginListEntry entry{};
    Tarsel::PluginList plugins;
    std::vector<Tarsel::MidiEvent> pendingEvents;
    int32_t inputChannels = 2;
    int32_t outputChannels = 2;
    Tarsel::CNChannelBuffer inputBuffer;
    Tarsel::CNChannelBuffer outputBuffer;
    // The block a host call renders, over the host's channels or the copies above; kept, so that
    // its 48 pairs are not made and let go of on every call (audio thread only).
    Tarsel::ProcessBlock processBlock;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
};

// The VST 2 entry: asks the host's version (null when it answers 0) and creates an adapter over
// the list, answering its effect record; null when creation fails.
Vst2::Effect* createTarselVSTEffect(Vst2::HostCallback host, const Tarsel::PluginList& plugins,
                                    TarselVST::InstanceFactory factory);
