#pragma once
// One plug-in of the module's list as a VST 3 host sees it: a single object that is the host's
// component, audio processor and edit controller, owning the framework plug-in it runs and
// serving that plug-in as its host. Units, buses and the parameter list are registered in
// initialize; audio, queued parameter changes and MIDI arrive in process.
//
// Threads: process runs on the host's audio thread; everything else on its user-interface
// thread.

#include "framework/HostEditReporter.h"
#include "framework/MidiEvent.h"
#include "framework/ParameterChangeBatch.h"
#include "framework/ParameterProperty.h"
#include "framework/PluginList.h"
#include "framework/ProcessBlock.h"
#include "framework/StereoBuffer.h"
#include "framework/TarselCallback.h"
#include "framework/TransportTracker.h"
#include "platform/vst3/Vst3ControllerInterfaces.h"
#include "platform/vst3/Vst3SingleComponentEffect.h"
#include "platform/vst3/Vst3Unit.h"

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Tarsel
{
class TarselOS;
struct TransportState;
} // namespace Tarsel
class TarselVST3Parameter;
class Tarsel_VST3_EditorView;

class Tarsel_VST3 : public Vst3::SingleComponentEffect,
                    public Tarsel::TarselCallback,
                    public Tarsel::ParameterChangeListener,
                    public Vst3::IUnitInfo,
                    public Vst3::IProgramListData,
                    public Vst3::IMidiMapping,
                    private Tarsel::HostEditRoad,
                    private Tarsel::BatchFollower
{
public:
    // Creates the plug-in of a list entry for the given host services (createTarselInstance).
    using InstanceFactory = Tarsel::TarselOS* (*)(Tarsel::TarselCallback* host, int32_t uniqueId);

    // Parameter identifiers of the program list, the adapter's own bypass and the first MIDI
    // controller ('C000' + channel * 130 + controller; 128 aftertouch, 129 pitch bend).
    static constexpr Vst3::ParamID kProgramListId = 0x506C7374;     // 'Plst'
    static constexpr Vst3::ParamID kBypassId = 0x4D427970;          // 'MByp'
    static constexpr Vst3::ParamID kFirstControllerId = 0x43303030; // 'C000'
    static constexpr int32_t kControllersPerChannel = 130;
    static constexpr int32_t kMidiChannels = 16;
    static constexpr int32_t kControllerCount = kMidiChannels * kControllersPerChannel;
    // Scratch channels hold this many samples until the host sets a block size.
    static constexpr int32_t kInitialScratchSamples = 4096;
    // What setState accepts as one chunk.
    static constexpr int32_t kMaxStateChunkSize = 256 * 1024 * 1024;

    // The component of list entry listIndex with its plug-in already created; the reference of
    // the creation goes to the caller. factory also serves a later initialize after terminate.
    Tarsel_VST3(int32_t listIndex, const PluginListEntry& entry, InstanceFactory factory);
    ~Tarsel_VST3() override;

    // FUnknown for every interface of the object.
    Vst3::tresult queryInterface(const Vst3::TUID iid, void** obj) override;
    uint32_t addRef() override { return SingleComponentEffect::addRef(); }
    uint32_t release() override { return SingleComponentEffect::release(); }

    // Registers the unit, the buses and every parameter; kInternalError when no plug-in can be
    // made.
    Vst3::tresult initialize(Vst3::FUnknown* context) override;
    // Unregisters everything and deletes the plug-in.
    Vst3::tresult terminate() override;
    // true: resume and reset the plug-in; false: suspend it.
    Vst3::tresult setActive(Vst3::TBool state) override;
    // Stream: chunk size and program number (int32 little-endian each), then the chunk, and for
    // a plug-in with the adapter's own bypass the tag "MByp" and the bypass (int32). A stream
    // that is short, declares an impossible size or holds a chunk the plug-in refuses fails
    // (kResultFalse) and changes nothing. A taken state sets the program, the own bypass (the
    // controller's at once, the processor's at the next block; off for a stream without it),
    // and the controller's values from the plug-in's parameters.
    Vst3::tresult setState(Vst3::IBStream* state) override;
    Vst3::tresult getState(Vst3::IBStream* state) override;
    Vst3::tresult setComponentState(Vst3::IBStream* state) override { return setState(state); }

    // The plug-in's latency, which the host then knows.
    // called on any thread; no allocation
    uint32_t getLatencySamples() override;
    Vst3::tresult setupProcessing(Vst3::ProcessSetup& setup) override;
    // called on the audio thread; no allocation (unless more MIDI arrives than ever before)
    Vst3::tresult process(Vst3::ProcessData& data) override;
    // 44100 samples at any rate.
    uint32_t getTailSamples() override;

    // A view of the plug-in's editor for the name "editor"; null otherwise or without an editor.
    Vst3::IPlugView* createView(Vst3::FIDString name) override;

    // Stores the value as the controller's, to be read back by getParamNormalized; the host is
    // not told. The plug-in's parameters change only through processing. The program list
    // also selects the program and tells the host that values moved. kResultFalse for an
    // unknown identifier. A latency the processing changed is told to the host here.
    Vst3::tresult setParamNormalized(Vst3::ParamID id, Vst3::ParamValue value) override;

    // Tarsel::TarselCallback
    int32_t programListChanged() override;
    // The buses stay as registered: restartComponent with I/O and latency changed only for a
    // latency the host has not read or been told of.
    int32_t ioChanged() override;
    // Answered by getLatencySamples at once; restartComponent with kLatencyChanged follows on the
    // user-interface thread: now, or for a change made inside process at the next setupProcessing,
    // setState or setParamNormalized.
    // called on any thread, the audio thread included; no allocation
    int32_t setLatency(int32_t samples) override;
    int32_t beginEdit(int32_t index) override;
    int32_t endEdit(int32_t index) override;
    void automate(int32_t index, float normalized) override;
    // The last valid tempo of a process context, else 120 BPM. Any thread.
    float getTempo() override;
    int32_t getHostFormat() override;
    // restartComponent with values and titles changed; inside a load (a batch open on this
    // thread) once the load has told its values, so that the host reads the final ones.
    void parametersChanged(const char* text) override;

    // Tarsel::ParameterChangeListener: a change the editor's gesture made reaches the host as
    // its edits; one the plug-in makes inside processing goes to the output parameter changes
    // of that process call, once per parameter with its final value, never to the component
    // handler. Others are only stored by the parameter objects.
    // called on the audio thread too; no allocation
    void parameterChanged(Tarsel::ParameterProperty* property) override;

    // Vst3::IUnitInfo
    int32_t getUnitCount() override;
    Vst3::tresult getUnitInfo(int32_t unitIndex, Vst3::UnitInfo& info) override;
    int32_t getProgramListCount() override;
    Vst3::tresult getProgramListInfo(int32_t listIndex, Vst3::ProgramListInfo& info) override;
    Vst3::tresult getProgramName(Vst3::ProgramListID listId, int32_t programIndex,
                                 Vst3::String128 name) override;
    Vst3::tresult getProgramInfo(Vst3::ProgramListID listId, int32_t programIndex,
                                 Vst3::FIDString attributeId, Vst3::String128 attributeValue) override;
    Vst3::tresult hasProgramPitchNames(Vst3::ProgramListID listId, int32_t programIndex) override;
    Vst3::tresult getProgramPitchName(Vst3::ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                      Vst3::String128 name) override;
    Vst3::UnitID getSelectedUnit() override;
    Vst3::tresult selectUnit(Vst3::UnitID unitId) override;
    Vst3::tresult getUnitByBus(Vst3::MediaType type, Vst3::BusDirection dir, int32_t busIndex,
                               int32_t channel, Vst3::UnitID& unitId) override;
    Vst3::tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex,
                                     Vst3::IBStream* data) override;

    // Vst3::IProgramListData: supported in name only.
    Vst3::tresult programDataSupported(Vst3::ProgramListID listId) override;
    Vst3::tresult getProgramData(Vst3::ProgramListID listId, int32_t programIndex,
                                 Vst3::IBStream* data) override;
    Vst3::tresult setProgramData(Vst3::ProgramListID listId, int32_t programIndex,
                                 Vst3::IBStream* data) override;

    // Vst3::IMidiMapping: controllers 0..127, aftertouch (128) and pitch bend (129) of MIDI
    // channels 0..15 on event bus 0, for plug-ins that take MIDI.
    Vst3::tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel,
                                              Vst3::CtrlNumber midiControllerNumber,
                                              Vst3::ParamID& id) override;

    Tarsel::TarselOS* getPlugin() const { return plugin; }
    // Views leave the list when they are destroyed.
    void forgetView(Tarsel_VST3_EditorView* view);
    // True while a view shows the editor.
    bool hasAttachedView() const;
    const PluginListEntry& getEntry() const { return entry; }
    int32_t getListIndex() const { return listIndex; }

private:
    // Steps of initialize.
    void registerUnit();
    void registerBuses();
    void registerPluginParameters();
    void registerMidiControllerParameters();
    void allocateScratch(int32_t samples);
    // Parameters, units and listeners go; the plug-in stays.
    void unregisterAll();

    // Steps of process.
    // called on the audio thread; no allocation
    void readParameterChanges(Vst3::IParameterChanges* changes);
    // called on the audio thread; no allocation (unless more MIDI arrives than ever before)
    void readEvents(Vst3::IEventList* events);
    // Reads the event list and hands every gathered event to the plug-in.
    // called on the audio thread; no allocation (unless more MIDI arrives than ever before)
    void deliverEvents(Vst3::IEventList* events);
    // The block's transport from what the host's context marks valid, the rest derived (also
    // without a context); answers the rate the host's positions count in.
    // called on the audio thread; no allocation
    double fillTransport(const Vst3::ProcessContext* context, int32_t numSamples,
                         Tarsel::TransportState& transport);
    // called on the audio thread; no allocation
    void makeControllerEvent(Vst3::ParamID id, int32_t sampleOffset, double value,
                             Tarsel::MidiEvent& event) const;
    // called on the audio thread; no allocation
    bool isControllerParameter(Vst3::ParamID id) const;
    // called on the audio thread; no allocation
    void bindChannels(Vst3::AudioBusBuffers* buses, int32_t count, bool inputs, int32_t numSamples);

    // The framework parameter's VST 3 object by identifier (the plug-in's own only).
    TarselVST3Parameter* pluginParameter(Vst3::ParamID id) const;

    // Tarsel::HostEditRoad: the component handler's beginEdit, performEdit and endEdit, on the
    // user-interface thread.
    bool hostBeginEdit(int32_t index) override;
    void hostPerformEdit(int32_t index, float normalized) override;
    bool hostEndEdit(int32_t index) override;
    // What the host holds as a process call begins to change parameters: the controller's
    // values, its own incoming changes among them.
    // called on the audio thread; no allocation
    void holdHostValues();
    // A change the plug-in made inside processing is marked with the offset of the sub-block it
    // falls in; the host's own incoming change is not marked.
    // called on the audio thread; no allocation
    void reportProcessChange(Tarsel::ParameterProperty* property);
    // When the process call ends: one point per marked parameter, at its last change's offset
    // with its final value, in the order the parameters first changed; the marks are cleared.
    // A value the host holds is left out, unless it was told outside the host's own changes
    // (a tempo re-announcing texts, which a host reads again only for a point).
    // called on the audio thread; no allocation
    void sendProcessChanges();
    // Tarsel::BatchFollower: the restart parametersChanged held back, once the load has told
    // its values.
    void batchTold() override;
    // Marks the calling thread as the one inside process for one scope.
    class ProcessScope
    {
    public:
        ProcessScope(Tarsel_VST3& component, Vst3::IParameterChanges* output);
        ~ProcessScope();
        ProcessScope(const ProcessScope&) = delete;
        ProcessScope& operator=(const ProcessScope&) = delete;
        // The block's transport, whose position moves on with each sub-block.
        void follow(const Tarsel::TransportState& transport, int32_t numSamples);

    private:
        Tarsel_VST3& component;
    };

    // The adapter's own bypass as the processor has it, or the one a taken state restored that
    // the audio thread has yet to take.
    bool isOwnBypassOn() const;
    // A restored bypass switched as the host's 'MByp' switches it.
    // called on the audio thread; no allocation
    void takeRestoredBypass(bool on);
    // Every plug-in parameter's controller value becomes its framework parameter's.
    void takeControllerValuesFromPlugin();
    // restartComponent(flags) when the latency is not the one the host last read or heard of;
    // nothing on the thread inside process, whose changes wait for the next
    // user-interface-thread call. Without a handler the host reads the latency itself.
    void reportLatencyChange(int32_t flags = Vst3::kLatencyChanged);

    std::vector<Tarsel_VST3_EditorView*> editorViews;
    Tarsel::TarselOS* plugin = nullptr;
    PluginListEntry entry;
    InstanceFactory factory;
    int32_t listIndex;
    std::vector<Tarsel::MidiEvent> midiEvents;
    Tarsel::ParameterProperty programChange;
    std::vector<Vst3::Unit> units;
    Vst3::UnitID selectedUnit = Vst3::kRootUnitId;
    std::atomic<int32_t> latency{0};
    // The latency the host last read or was told of.
    std::atomic<int32_t> latencyKnown{0};
    std::array<int32_t, kControllerCount> midiControllerIds{};
    // The plug-in's parameters by identifier, the program list and the adapter's own bypass.
    std::vector<TarselVST3Parameter*> pluginParameters;
    TarselVST3Parameter* programChangeParameter = nullptr;
    bool ownBypass = false;
    // The own bypass: as the last 'MByp' change in processing set it, and that of a taken state
    // (0 off, 1 on) until the audio thread takes it (-1 none).
    std::atomic<bool> ownBypassOn{false};
    std::atomic<int32_t> restoredBypass{-1};
    // One scratch pair per declared input and output bus: a missing host channel gets a channel
    // of its own.
    std::vector<std::unique_ptr<Tarsel::StereoBuffer>> inputScratch;
    std::vector<std::unique_ptr<Tarsel::StereoBuffer>> outputScratch;
    int32_t scratchSamples = kInitialScratchSamples;
    // 48 channel pointers (24 pairs) per side, filled per process call.
    std::array<float*, 48> inputChannels{};
    std::array<float*, 48> outputChannels{};
    // The block a process call renders, over those channels; kept, so that its 48 pairs are not
    // made and let go of on every call.
    Tarsel::ProcessBlock processBlock;
    // What the host leaves out of its process context (audio thread); its last valid tempo is
    // what the plug-in is told outside processing, where VST 3 has no way to ask.
    Tarsel::TransportTracker transportTracker;
    Tarsel::HostEditReporter edits{*this};
    // The thread inside process, and what it writes (that thread only): the host's output
    // changes, and the block's transport with the position of its first sample.
    std::atomic<std::thread::id> processingThread{};
    Vst3::IParameterChanges* outputChanges = nullptr;
    // The plug-in's changes of the process call under way (that thread only), by identifier,
    // and the identifiers in the order they first changed. Sized when the parameters are
    // registered.
    struct ProcessChange
    {
        static constexpr int32_t kNone = -1;
        int32_t offset = kNone;  // of the last change
        float held = 0.0f;       // what the host held as the call began
        bool unprompted = false; // told outside the host's own changes
    };
    std::vector<ProcessChange> processChanges;
    std::vector<Vst3::ParamID> processChangeOrder;
    const Tarsel::TransportState* processTransport = nullptr;
    double processStart = 0.0;
    int32_t processSamples = 0;
};
