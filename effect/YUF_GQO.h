#pragma once
// "YUF Duckband": the two-band side-chain ducking effect. An input gain and a look-ahead delay
// come first; a crossover splits the signal into a low and a high band, each ducked by an
// envelope of its own that the host's tempo grid, MIDI notes or audio (the side chain or a
// Transmitter's channel) retrigger; the bands are mixed, two peaking EQ bands and the output gain
// follow.
//
// Threads: construction, state, sample rate, block size and reset on the host's user-interface
// thread; process on the host's audio thread; channel notifications on the audio threads of
// Transmitter and Keyrelay instances. The instance lock serialises a Transmitter's notifications
// with the effect's own work, the event lock a Keyrelay's; the effect's audio thread only ever
// tries them. Parameters, the time base and
// the look-ahead may change on any thread, also while a block is processed: the audio road takes
// such changes over at its next block start (see RecordedChange). So does a reset, and with it a
// state, program or preset load, made while the instance processes; one made while no block can
// run resets the road at once (see CAudioRoadClaim).

#include "CORE/CoreMutex.h"
#include "dsp/BiquadFilter.h"
#include "dsp/DuckEnvelope.h"
#include "dsp/GainRamp.h"
#include "dsp/OnePoleSplitter.h"
#include "dsp/Splitter.h"
#include "dsp/TransientDetector.h"
#include "effect/AudioRoadClaim.h"
#include "effect/LookAheadDelay.h"
#include "effect/PresetStore.h"
#include "effect/SamplerEffect.h"
#include "effect/SharedChannel.h"
#include "effect/TriggerPositions.h"
#include "effect/YUF_GQO_Parameters.h"
#include "framework/ChunkStore.h"
#include "framework/MidiEvent.h"
#include "framework/ParameterChangeBatch.h"
#include "framework/ProcessBlock.h"
#include "framework/PropertyManager.h"
#include "framework/StereoBuffer.h"
#include "framework/TarselCallback.h"
#include "framework/TarselOS.h"
#include "framework/ThreadScopeMark.h"
#include "gui/controls/scope/SyncFlowScopeProvider.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

class IYUF_GQO_EditorLink;

class CYUF_GQO : public Tarsel::TarselOS, public CSharedChannelEventListener, public ISamplerEffect
{
public:
    static constexpr int32_t kChannelNameSize = 128;
    static constexpr int32_t kProgramNameSize = 256;
    // The look-ahead at 44.1 kHz that CLICKFILTER 1 gives; the delay line always has room for it.
    static constexpr int32_t kMaxLookAheadAt44100 = 505;
    static constexpr int32_t kMinDelayLineSamples = 2050;

    // The tempo, BPMSCALE flag and time-base multiplier that envelope-time texts are shown with.
    struct TempoBlock
    {
        std::atomic<float> tempo{Tarsel::kDefaultHostTempo};
        std::atomic<bool> bpmScale{true};
        std::atomic<float> timeMultiplier{1.0f};
    };

    // A stereo (or mono: right null) read-only view for the editor's displays.
    struct DisplayBuffer
    {
        const float* left = nullptr;
        const float* right = nullptr;
    };

    explicit CYUF_GQO(Tarsel::TarselCallback* host);
    ~CYUF_GQO() override;

    // --- framework operations
    void parameterChanged(Tarsel::ParameterProperty* property) override;
    // The editor's gestures: as the first one on a band's envelope rows begins, the band's
    // attack, hold and release are taken as where the links count from until the last ends.
    void beginEdit(Tarsel::ParameterProperty* parameter) override;
    Tarsel::ParameterProperty* getPropertyByName(const char* identifier) override;
    // By public index (the hosts' numbering); null outside 0..30.
    Tarsel::ParameterProperty* getPropertyByIndex(int32_t index) override;
    // By id (= row of the parameter table).
    Tarsel::ParameterProperty* getPropertyById(int32_t id) override;
    Tarsel::ParameterProperty* getParameter(int32_t index) override;
    int32_t getPropertyCount() override;
    // called on the audio thread; no allocation
    void process(Tarsel::ProcessBlock* block) override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t samples) override;
    // called on the audio thread; no allocation
    void processMidiEvent(Tarsel::MidiEvent* event) override;
    // The time texts follow the host's tempo while no block runs.
    void prepareParameterTexts() override { takeHostTempo(); }
    void setProgram(int32_t) override {}
    // Silences the audio road and starts its filters, envelopes and gains afresh; while the
    // instance processes, at the next block start.
    void reset() override;
    // The host has stopped processing: resets ask no block to wait for until the next one.
    void suspend() override;
    // Bypassed, the instance goes on processing (its bypass road keeps the latency), so unlike the
    // framework's this bypass suspends nothing.
    void setBypass(bool on) override;

    // --- shared channels: notifications on the sending plug-in's thread
    void channelEvent(int32_t code) override;
    void channelRemoved(CSharedChannel* channel) override;
    // Listens to the channel (only an audio channel for the Transmitter slot; null disconnects);
    // answers its registry index or -1. Not on the audio thread.
    int32_t connectTransmitter(CSharedChannel* channel);
    int32_t connectKeyrelay(CSharedChannel* channel);
    // The channel listened to. A removal empties the slot at once, except while a look for the
    // channel is in flight on another thread (in the effect's block, or a connect): that look may
    // have just taken the channel and leaves it again before it ends, so the slot is empty by the
    // end of the effect's next block or of that connect. Removal does not wait for the look, as
    // the look waits for the removal's notification pass. Compare the answer with null or with a
    // channel you hold; never use it as a channel.
    CSharedChannel* getConnectedTransmitter() const { return audioSlot.channel.load(); }
    CSharedChannel* getConnectedKeyrelay() const { return midiSlot.channel.load(); }
    // Copies the name of the channel listened to (or to be listened to) into out
    // (kChannelNameSize bytes).
    void getTransmitterName(char* out) const;
    void getKeyrelayName(char* out) const;
    // Audio triggers come from the host's second input pair instead of a Transmitter.
    void setAuxInput(bool on) { auxInput.store(on); }
    bool getAuxInput() const { return auxInput.load(); }
    // 0 transient detection, 1 level detection; re-announces TRIGGERSENSE for its text.
    void setAudioTriggerMode(int32_t mode);
    int32_t getAudioTriggerMode() const { return audioTriggerMode.load(std::memory_order_relaxed); }

    // --- parameters, links and tempo
    // A tempo of zero or a non-number would leave every tempo-derived quantity undefined.
    static bool isUsableTempo(float bpm) { return bpm > 0.0f && std::isfinite(bpm); }
    // The tempo change: on the audio thread, or while no block can run.
    void setTempo(float bpm);
    // While no block runs (none yet, or none for kBlocksQuietMs), the host's answer to its tempo
    // query, so that what a host or an open editor shows while stopped follows the host's tempo.
    // Applied only while the audio road is held; running blocks bring their own tempo. On the
    // user-interface thread (or a thread on which the host reads texts).
    void takeHostTempo();
    // How long after the last block a host counts as having stopped processing.
    static constexpr uint32_t kBlocksQuietMs = 500;
    // A block started within kBlocksQuietMs. Any thread.
    bool blocksRunning() const;
    float getTempo() const { return tempoBlock.tempo.load(std::memory_order_relaxed); }
    void setTimeMultiplier(float multiplier);
    float getTimeMultiplier() const { return timeMultiplier.load(std::memory_order_relaxed); }
    // The look-ahead in samples at 44.1 kHz; the delay and both envelopes follow at the
    // current rate, cut to what the delay line holds (at least CLICKFILTER's longest), and the
    // host is told the delay as the effect's latency.
    // called on any thread (VST 3 automation: the audio thread); no allocation
    void setLookAheadSamples(int32_t samplesAt44100);
    // The delay of the output behind the input, in samples at the current rate, from the next
    // block on.
    int32_t getLookAhead() const { return lookAhead.load(std::memory_order_relaxed); }

private:
    struct LinkRestTag;

public:
    // The envelope links act on the editor's edits alone (Tarsel::TarselOS::isEditorsEdit): a
    // host's automation, undo and loads set each parameter by itself. While one of these lives,
    // they rest on the calling thread even there: what that thread changes (a load, the editor's
    // band copy or swap, the link step's own writes) moves no partner and copies nothing between
    // the bands. Another thread's edits are not held back. A nested one puts back what it found.
    class LinksAtRest
    {
    public:
        explicit LinksAtRest(const CYUF_GQO& effect) : mark(&effect) {}

    private:
        Tarsel::ThreadScopeMark<CYUF_GQO, LinkRestTag> mark;
    };
    // Whether the links rest on the calling thread. Any thread; no allocation
    bool linksRestHere() const;
    void propagateEnvelopeLinks(int32_t id);
    void propagateEnvelopeLinksGuarded(int32_t id);
    Tarsel::CPropertyManager& getPropertyManager() { return properties; }

    // --- state (YUF_GQO_State.cpp). Hosts, the preset store and the init program go through
    // getChunk and setChunk, on the user-interface thread.
    // The program chunk "YUF_GQO_PRESET": every parameter, the time multiplier and, outside
    // preset-file mode, the system records (channels, AUX input, audio trigger mode and the
    // routing, trigger and display parameters). Valid until the next getChunk or setChunk.
    int32_t getChunk(void** data) override;
    // Takes a program chunk, a bank chunk ("YUF_GQO_BANK": the program its "CurrentPreset"
    // names) or a chunk of the older layouts. The whole chunk is checked first: one that is
    // rejected, or that yields no program, changes nothing and answers false.
    bool setChunk(const void* data, int32_t size) override;
    // While on, program chunks leave the system records out and setChunk leaves them alone.
    void setPresetFileMode(int32_t on) { presetFileMode = on; }
    int32_t getPresetFileMode() const { return presetFileMode; }
    void writeSystemData(Tarsel::CChunkStore& store);
    void readSystemData(Tarsel::CChunkStore& store);
    // The bank road of setChunk alone.
    void loadBankChunk(const void* data, int32_t size);
    // Plain values for list positions 0 to 30 (TRIGGERMODE and TRIGGERSENSE keep theirs), set
    // with notifications muted, then every listener told once.
    void applyParameterValues(const float* values);

    // --- programs and the preset folder (YUF_GQO_Programs.cpp)
    // The name without its number prefix ("05-Kick" gives "Kick"); null is ignored.
    void setProgramName(const char* name) override;
    // The name in a 28-byte field (at most 27 bytes); 1.
    int32_t getProgramName(char* out) override;
    int32_t getProgramNameIndexed(int32_t index, char* out) override;
    const char* getCurrentProgramName() const { return programName; }
    Tarsel::ParameterProperty* getProgramNameProperty() { return &programNameProperty; }
    // The envelope, routing and link rows to their defaults, then the module's init program,
    // named "Init".
    virtual void resetToInitPreset();
    // Writes the factory bank's programs as preset files into the preset folder.
    virtual void loadDefaultBank();
    // The preset folder ('/' separators, a final '/'), read from the settings on first use.
    const char* getPresetFolder();
    // Takes the folder and stores it in the settings; the preset store keeps its own.
    void setPresetFolder(const char* path);
    CPresetInterface& getPresetStore() { return presetStore; }

    // --- editor access; the read-outs run on the audio thread inside the display hand-over
    CMultiLayerScopeDataProvider_SyncFlow* getScopeDataProvider(int32_t band);
    // The SCOPEMODE and SCOPESOURCE values the scopes were last set up with.
    int32_t getScopeMode() const { return scopeMode.load(std::memory_order_relaxed); }
    int32_t getScopeSource() const { return scopeSource.load(std::memory_order_relaxed); }
    // 0 spectrum source, 2 low-band and 3 high-band gain curve, 5 scope source; count receives
    // the valid samples. Other kinds: an empty view and count untouched.
    DisplayBuffer getDisplayBuffer(int32_t kind, int32_t* count) const;
    // The largest magnitudes since the last read, then cleared.
    void readInputPeaks(float* left, float* right);
    void readOutputPeaks(float* left, float* right);
    // Each band's smoothed gain (1 = no ducking).
    void getBandGains(float* low, float* high) const;

    // --- ISamplerEffect
    void getEditorRect(CRectangle* out) override;
    void openEditor(void* parentWindow) override;
    void closeEditor() override;

    // --- the pieces of the audio road, public for hosts of their own and for the editor
    // called on the audio thread; no allocation
    void processBypassed(Tarsel::ProcessBlock* block);
    // Restarts both envelopes at the offset and marks the scopes' sync point.
    // called on the audio thread; no allocation
    void triggerAt(int32_t offset);

    // --- value texts (hooks of the parameter properties)
    static void formatTime(Tarsel::ParameterProperty* property, float value, char* text, bool withUnit,
                           void* userData);
    static void formatSensitivity(Tarsel::ParameterProperty* property, float value, char* text, bool withUnit,
                                  void* userData);
    static void formatFilterType(float value, char* text, bool withUnit);
    static void formatTriggerMode(float value, char* text, bool withUnit);
    static void formatListenTo(float value, char* text, bool withUnit);

private:
    // One listened channel: the channel, its registry slot and the name it is found by.
    struct ChannelSlot
    {
        static constexpr uint64_t kNeverResolved = ~uint64_t(0);

        // After every change of channel, index or name that another thread than the audio
        // thread's re-resolve makes.
        void markChanged() { changes.fetch_add(1, std::memory_order_release); }

        std::atomic<CSharedChannel*> channel{nullptr};
        std::atomic<int32_t> index{-1};
        char name[kChannelNameSize] = {};
        // Guards name between the threads that rename, connect and look up.
        mutable std::atomic_flag nameBusy;
        std::atomic<uint64_t> changes{0};
        // The changes and the registry generation that the last completed re-resolve read before
        // it looked (audio thread only): while both still hold, another look would change nothing.
        uint64_t resolvedChanges = kNeverResolved;
        uint64_t resolvedGeneration = kNeverResolved;
    };

    // The range of one host block that the effect processes in one go (at most the block size).
    struct Span
    {
        const float* inLeft = nullptr;
        const float* inRight = nullptr;
        const float* sideLeft = nullptr; // null without a second input pair
        const float* sideRight = nullptr;
        float* outLeft = nullptr;
        float* outRight = nullptr;
        int32_t n = 0;
        Tarsel::TransportState transport;
    };

    // construction
    void declareInputPairs();
    void createParameters();
    void setUpScopes();
    void rebindScopeInputs();

    // audio road (YUF_GQO_Process.cpp)
    void runBlock(Tarsel::ProcessBlock* block, bool bypassed);
    void processSpan(const Span& span);
    void processSpanBypassed(const Span& span);
    void handOverPendingEvents(int64_t songPosition);
    // Whether this block feeds the displays: only while an editor shows them. Feeding that
    // resumes starts the scopes and meters afresh.
    bool startDisplayFeed();
    void feedDisplays(int32_t n, bool showing);
    // The band split, the ducked band mix and EQ1 and EQ2 of the work buffer into the output
    // buffer, after the band gains.
    void splitDuckAndEqualise(int32_t n);
    // The band gains, then the same pass with the side chain's transients detected in it; under
    // the instance lock, which it lets go of.
    void splitDetectDuckAndEqualise(const Span& span);
    // The band split of the work buffer, each sample's bands handed to sink(i, low, high).
    template <typename Sink> void splitInto(int32_t n, Sink& sink);

    // triggers (YUF_GQO_Triggers.cpp)
    // True when the side chain's transients are left to the band-split pass
    // (splitDetectDuckAndEqualise), with the instance lock held for it.
    bool updateTriggers(const Span& span);
    bool updateAudioTriggers(const Span& span);
    void updateHostSyncTriggers(const Span& span);
    // One step of the Host Sync grid in samples at the transport's tempo; 0 without a usable one.
    double hostSyncGrid(const Tarsel::TransportState& transport) const;
    // The longest span that still sees every grid point in time (each span schedules only the
    // next one, and only within half a step): the block size outside a playing Host Sync.
    int32_t longestSpan(const Tarsel::TransportState& transport) const;
    bool detectAuxInput(const Span& span, int64_t songPosition);
    // Fires the positions that come due in the block; returns how many fired.
    int32_t fireDueTriggers(int64_t songPosition, int32_t n);
    // Copies the source into the side-chain capture (unless it is the capture) and stores the
    // positions detected in it; under the instance lock.
    void captureAndDetect(const float* left, const float* right, bool sourceIsCapture, int64_t start,
                          int32_t count);
    // captureAndDetect up to the detection; false when there is nothing to detect.
    bool prepareDetection(const float* left, const float* right, bool sourceIsCapture, int32_t count);
    // Whether this block's side-chain transients can be found in the band-split pass: nothing
    // else fires in the block and no earlier trigger is still under way, so that the band gains
    // before the first transient are the same whether it is known or not.
    bool canDetectInSplit(int64_t songPosition, int32_t n) const;
    // Level triggers or transients, by the audio trigger mode.
    void detectPositions(const float* left, const float* right, int64_t start, int32_t count);
    void detectLevels(const float* left, const float* right, int64_t start, int32_t count);
    void detectTransients(const float* left, const float* right, int64_t start, int32_t count);
    void clearCaptureLocked();
    void receiveTransmitterBlock();
    void receiveKeyrelayEvents();
    int32_t connectSlot(ChannelSlot& slot, CSharedChannel* channel, bool audioOnly, bool takeName);
    void reResolve(ChannelSlot& slot, bool audioOnly);
    void copySlotName(const ChannelSlot& slot, char* out) const;
    void setSlotName(ChannelSlot& slot, const char* name);
    void lockConnections();
    void unlockConnections();

    // parameter changes (YUF_GQO_ParameterChanges.cpp)
    // What a change does to the objects of the audio road (filters, envelopes, gains, the delay
    // line, the scope inputs) is recorded by whichever thread makes it and applied by the audio
    // thread at the start of its next block, or by the operations that run while it is stopped;
    // so those objects are only ever used by one thread at a time. A change is a parameter id or
    // one of these.
    enum RecordedChange : int32_t
    {
        kChangeTimeMultiplier = kParamCount,
        kChangeLookAhead,
        kChangeNoteHold,
        // The reset of the whole road: the last bit, so it follows every change made before it.
        kChangeReset,
        kChangeCount
    };
    static_assert(kChangeCount <= 64, "one bit of recordedChanges per change");
    void recordChange(int32_t change, float value = 0.0f);
    // Takes the road for this block and applies what was recorded; false while another thread
    // works on the road of a stopped instance, and the block must leave it alone.
    // called on the audio thread; no allocation
    bool enterAudioBlock();
    // called on the audio thread; no allocation
    void applyRecordedChanges();
    void applyRecordedChange(int32_t change, float value);
    // What reset does to the road, on the thread that holds it.
    void resetAudioRoad();
    // Where a band's times stood as the editor's first open gesture on the band began: the links
    // act only inside the editor's gestures, and count from there, so that a drag that comes
    // back leaves the partners where they were and a host's change meanwhile shifts nothing.
    // Written on the gesture thread, read on the thread that links.
    struct GestureAnchor
    {
        std::atomic<float> attack{0.0f};
        std::atomic<float> release{0.0f};
        std::atomic<float> hold{0.0f};
    };
    void applyEnvelopeParameter(Tarsel::ParameterProperty* property, float value);
    // The anchor of the band the envelope row belongs to.
    GestureAnchor& gestureAnchorOf(int32_t id);
    // Whether the editor touches any of the band's six rows.
    bool editorTouchesBand(int32_t first) const;
    void setTriggerMode(int32_t mode);
    void setNoteHoldFromFlags();
    void updateTriggerShift();
    void reannounceTimeParameters();
    void applySplitFrequency(float hz);
    void reapplyFrequencies();
    void reserveDelayLine();

    // state (YUF_GQO_State.cpp)
    // One load of a state, program or preset, on the thread that makes it: the envelope links
    // rest, and what the parameters tell waits until the load is complete, so that every
    // listener (a VST 2 host among them) hears of each changed parameter once, with its final
    // value, never with one passed on the way. A load inside another joins it.
    class StateLoad
    {
    public:
        explicit StateLoad(CYUF_GQO& effect) : links(effect) {}

    private:
        // Made first and undone last: the effect hears of the loaded values while its links
        // still rest.
        LinksAtRest links;
        Tarsel::ParameterChangeBatch batch;
    };
    bool isAcceptableProgram(const void* data, int32_t size) const;
    bool isAcceptableBank(const void* data, int32_t size) const;
    void resetUnkeptParameters();
    void applyProgramChunk(const void* data, int32_t size);
    void applyBankChunk(const void* data, int32_t size);
    void reconnectSlot(ChannelSlot& slot, bool audioOnly);

    // programs (YUF_GQO_Programs.cpp)
    void applyInitProgram();

    IYUF_GQO_EditorLink* editorLink = nullptr;
    Tarsel::CPropertyManager properties;
    COnePoleSplitter onePoleSplitter;
    CDuckEnvelope lowEnvelope;
    CDuckEnvelope highEnvelope;
    CBiquadFilter eq1;
    CBiquadFilter eq2;
    CBiquadFilter notchLowPass;
    CBiquadFilter notchHighPass;
    CSplitter crossover;
    GainRamp inputGain;
    GainRamp outputGain;

    std::atomic<int32_t> triggerMode{kTriggerHostSync};
    float velocityDepth = 1.0f; // audio thread only

    Tarsel::StereoBuffer workBuffer;
    Tarsel::StereoBuffer outputBuffer;
    Tarsel::StereoBuffer lowBuffer;
    Tarsel::StereoBuffer highBuffer;
    Tarsel::StereoBuffer gainCurves; // left: low band, right: high band
    // The side chain of the current block, twice the block size; under the instance lock.
    Tarsel::StereoBuffer sideChain;
    int32_t sideChainWritePosition = 0;
    int32_t sideChainValid = 0;
    int32_t sideChainDirty = 0; // samples that may be non-zero
    std::atomic<bool> sideChainClearRequested{false};
    // The transient detector starts afresh with the next detection (under the instance lock).
    std::atomic<bool> detectorResetRequested{false};
    int32_t blockLength = 0;
    bool displaysFed = false; // this block feeds the displays (audio thread only)

    std::atomic<bool> envHold{false};
    std::atomic<int32_t> scopeMode{2};
    std::atomic<int32_t> scopeSource{1};
    std::atomic<int32_t> fftSource{1};
    std::atomic<int32_t> filterType{kFilterDigital};
    std::atomic<float> levelThreshold{0.0f};
    std::atomic<float> detectorSensitivity{0.0f};
    float appliedDetectorSensitivity = -1.0f; // under the instance lock
    int32_t lockOutEnd = -1;                  // audio thread only
    // Where the next span's song position continues the last one's, while Host Sync plays
    // (audio thread only).
    double hostSyncNextPosition = 0.0;
    bool hostSyncFollows = false;
    std::atomic<int32_t> lockTimeSamples{1000};
    std::atomic<float> lockTimeMs{400.0f}; // written by whichever thread changes LOCKTIME
    std::atomic<int32_t> triggerShiftSamples{0}; // written by the audio thread or while it stops
    std::atomic<float> triggerShift{0.0f};
    std::atomic<int32_t> listenTo{kListenBothBands};

    ChannelSlot audioSlot;
    ChannelSlot midiSlot;
    // Serialises connecting between the user-interface thread and the audio thread's re-resolve.
    std::atomic_flag connecting;

    std::vector<Tarsel::MidiEvent> blockEvents;   // audio thread only
    std::vector<Tarsel::MidiEvent> pendingEvents; // under the event lock

    TempoBlock tempoBlock;
    // Set by the first block that tells a usable tempo; that block applies it whatever the
    // tempo was before.
    std::atomic<bool> tempoFromBlocks{false};
    // When the last block started (tick clock), once a block has run.
    std::atomic<uint32_t> lastBlockTick{0};
    std::atomic<bool> blockHasRun{false};
    std::atomic<bool> linkEnvelopes{false};
    std::atomic<bool> linkTimes{true};
    // The value each envelope parameter had when parameterChanged last saw it (0 until then).
    std::array<std::atomic<float>, kParamCount> linkMemory{};
    std::array<GestureAnchor, 2> gestureAnchors; // low band, high band
    std::atomic<bool> auxInput{false};

    float bypassPeaks[4] = {}; // input left, input right, output left, output right
    std::atomic<int32_t> lookAheadAt44100{200}; // written by whichever thread changes CLICKFILTER
    std::atomic<int32_t> lookAhead{0}; // the delay length and envelope look-ahead to apply
    std::array<std::atomic<float>, kChangeCount> recordedValues{};
    std::atomic<uint64_t> recordedChanges{0}; // one bit per RecordedChange
    CAudioRoadClaim audioRoad;
    char programName[kProgramNameSize] = "Init";
    Tarsel::ParameterProperty programNameProperty;

    CLookAheadDelay delay;
    CoreMutex instanceLock = nullptr;
    // A Keyrelay's hand-over of events has a lock of its own, so that its thread never waits for
    // the effect's detection and split pass, which hold the instance lock.
    CoreMutex eventLock = nullptr;
    // The side chain that the band-split pass detects in, when updateTriggers leaves it there.
    const float* splitSideLeft = nullptr;
    const float* splitSideRight = nullptr;
    CTriggerPositionQueue incomingTriggers; // written under the instance lock
    CTriggerPositionList dueTriggers;       // audio thread only
    int64_t drainScratch[CTriggerPositionQueue::kCapacity] = {};
    int32_t offsetScratch[CTriggerPositionList::kCapacity] = {};
    std::atomic<float> timeMultiplier{1.0f};

    ScopeLayerInput layerInputs[6];
    ScopeLayerInput* lowLayerPointers[3] = {};
    ScopeLayerInput* highLayerPointers[3] = {};
    CMultiLayerScopeDataProvider_SyncFlow lowScope;
    CMultiLayerScopeDataProvider_SyncFlow highScope;

    CTransientDetector transientDetector; // under the instance lock
    std::atomic<int32_t> audioTriggerMode{kAudioTriggerTransient};
    Tarsel::ParameterProperty* triggerSenseProperty = nullptr;

    Tarsel::CChunkStore chunkStore; // the chunk last written or read
    int32_t presetFileMode = 0;
    std::string presetFolder;
    CPresetInterface presetStore{this};
};

// The name after its number prefix: a third character '-' after two characters that read as a
// number from 1 to 999 ("05-Kick" gives "Kick"; "00-Kick" and "5-Kick" stay). Null stays null.
const char* skipPresetNumberPrefix(const char* name);

// The default preset folder: the data folder followed by "Orlesta/YUF Duckband/".
std::string makeDefaultPresetFolder();
