#pragma once
// The AAX effect-parameters object of one plug-in instance. Its initialisation creates the
// framework plug-in and publishes one AAX parameter per framework parameter (plus a master
// bypass when the plug-in has no "kBypass" or "Bypass" of its own); it carries host parameter
// updates into the framework parameters, keeps the plug-in's state as the chunk 'zNOR', answers
// the plug-in's host requests and hands its own address to the process procedures through the
// instance context. The host's update of a parameter moves that parameter alone, unless it hands
// back what the editor is touching, which is the editor's edit. The editor's gestures reach the
// host as touches, values and releases, and a parameter that a gesture changes through a link
// gets a touch and release of its own. Every other change the plug-in makes (a load's final
// values, what a listener sets) is asked of the host as a value, unless the host already holds it.
//
// Threads: the host calls everything here outside the process procedures; the procedures reach
// the plug-in through the context on the host's real-time thread. No lock is taken: any
// serialisation with processing is the plug-in's own.

#include "framework/HostChangeScope.h"
#include "framework/HostEditReporter.h"
#include "framework/HostHeldValues.h"
#include "framework/MidiEvent.h"
#include "framework/ParameterProperty.h"
#include "framework/PluginList.h"
#include "framework/TarselCallback.h"
#include "framework/ThreadScopeMark.h"
#include "framework/TransportTracker.h"
#include "platform/aax/AAXChunkData.h"
#include "platform/aax/AAXEffectParameters.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarsel
{
class TarselOS;
} // namespace Tarsel

class Tarsel_AAX_Wrapper : public AAX_CEffectParameters,
                           public Tarsel::TarselCallback,
                           public Tarsel::ParameterChangeListener,
                           private Tarsel::HostEditRoad
{
public:
    // Creates the plug-in of a list entry for the given host services (createTarselInstance).
    using InstanceFactory = Tarsel::TarselOS* (*)(Tarsel::TarselCallback* host, int32_t uniqueId);

    static constexpr AAX_CTypeID kStateChunkID = AAX_TypeID("zNOR");
    static constexpr const char* kStateChunkName = "TarselOSChunk";
    // Events one block holds before the list has to grow.
    static constexpr size_t kReservedMidiEvents = 1024;

    // No plug-in exists until EffectInit.
    Tarsel_AAX_Wrapper(const PluginListEntry& entry, InstanceFactory factory);
    // Leaves the plug-in's parameters and deletes the plug-in.
    ~Tarsel_AAX_Wrapper() override;

    // AAX_CEffectParameters
    AAX_Result GetMasterBypassParameter(AAX_IString* id) const override;
    // The plug-in brings texts that follow the host's state up to date first.
    AAX_Result GetParameterValueString(AAX_CParamID id, AAX_IString* text) const override;
    // The host settles a parameter: the framework parameter takes the value as the host's own
    // change (which moves no other), or as the editor's edit where the editor touches the
    // parameter; unless the update restores the state chunk (which restores the plug-in itself)
    // or echoes a value the plug-in handed the host on this thread (which the plug-in has).
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double normalized,
                                              AAX_EUpdateSource source) override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const override;
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
    AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) override;
    AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
    AAX_Result GetNumberOfChanges(int32_t* count) override;

    // Tarsel::TarselCallback
    bool getHostProductString(char* out) override;
    // SetSignalLatency for a latency other than the one last told; the first is always told.
    // called on any thread; no allocation
    int32_t setLatency(int32_t samples) override;
    int32_t beginEdit(int32_t index) override;
    int32_t endEdit(int32_t index) override;
    void automate(int32_t index, float normalized) override;
    // called on the audio thread too (the plug-in's tempo queries)
    float getTempo() override;
    int32_t getHostFormat() override;

    // Tarsel::ParameterChangeListener: the host's own change is noted, the changes an editor's
    // gesture makes reach the host as its edits, and any other as a value the host is asked to
    // take, on whichever thread it came, when the host holds another.
    // called on the audio thread too; no allocation (nothing is asked there for a value held)
    void parameterChanged(Tarsel::ParameterProperty* property) override;

    // What the process procedures read.
    Tarsel::TarselOS* getPlugin() const { return plugin; }
    const PluginListEntry& getEntry() const { return entry; }
    bool hasMidiInput() const { return midiInput; }
    // The procedures' list of the block's events; its room is reserved up front.
    std::vector<Tarsel::MidiEvent>& blockMidiEvents() { return midiEvents; }
    // What the host's transport leaves out (the process procedures; the tempo is read anywhere).
    Tarsel::TransportTracker& getTransportTracker() { return transportTracker; }

protected:
    AAX_Result EffectInit() override;

private:
    void publishParameter(Tarsel::ParameterProperty* parameter, int32_t index);
    void addMasterBypass();
    const char* parameterIdAt(int32_t index) const;
    // Tarsel::HostEditRoad: TouchParameter, SetParameterNormalizedValue and ReleaseParameter.
    bool hostBeginEdit(int32_t index) override;
    void hostPerformEdit(int32_t index, float normalized) override;
    bool hostEndEdit(int32_t index) override;
    // A change that is neither the host's nor a gesture's: the host is asked to take the value
    // when what it holds is another.
    // called on the audio thread too; no allocation (nothing is asked there for a value held)
    void tellHostOfPluginChange(Tarsel::ParameterProperty* property);
    // Takes what the AAX parameter of the identifier now holds as what the host holds.
    void noteHostHolds(AAX_CParamID id);
    // Marks the calling thread as handing the host a value of ours, which the host may answer at
    // once with an update of the same value. Another thread's update meanwhile is the host's
    // news and is applied, under Tarsel::HostChangeScope.
    struct ForwardingTag;
    using ForwardingScope = Tarsel::ThreadScopeMark<Tarsel_AAX_Wrapper, ForwardingTag>;
    static constexpr int32_t kNoLatencyTold = INT32_MIN;

    Tarsel::TarselOS* plugin = nullptr;
    PluginListEntry entry;
    InstanceFactory factory;
    Tarsel::ParameterProperty* bypassParameter = nullptr;
    std::string bypassId;
    std::vector<std::string> parameterIds;
    // The state chunk as GetChunkSize built it.
    AAX_CBuiltChunk stateChunk;
    int32_t changeCount = 0;
    bool midiInput = false;
    int32_t stateChunkIndex = 0;
    std::vector<Tarsel::MidiEvent> midiEvents;
    Tarsel::TransportTracker transportTracker;
    Tarsel::HostEditReporter edits{*this};
    // What the host holds of each published parameter, by public index, as its AAX parameter
    // last settled: read on any thread, the audio thread's text news included.
    Tarsel::HostHeldValues hostHolds;
    std::atomic<int32_t> latencyTold{kNoLatencyTold};
};
