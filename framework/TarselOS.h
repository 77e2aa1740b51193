#pragma once
// The base class of every plug-in. Host adapters see a plug-in only through it (parameters,
// audio, MIDI, state, programs, bypass, latency, editor), and a plug-in sees its host only
// through the TarselCallback it was created with. Every operation has a base behaviour; plug-ins
// override what they need.

#include "framework/MidiEvent.h"
#include "framework/ParameterProperty.h"
#include "framework/ParameterQueue.h"
#include "framework/TarselCallback.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace Tarsel
{

class IPluginEditor;
struct ProcessBlock;
struct TransportState;

class TarselOS : public ParameterChangeListener
{
public:
    // Sample rate 44100, one input and one output pair; calls no host service. host may be null.
    explicit TarselOS(TarselCallback* host);
    // Deletes the editor object.
    ~TarselOS() override;
    TarselOS(const TarselOS&) = delete;
    TarselOS& operator=(const TarselOS&) = delete;

    void parameterChanged(ParameterProperty* property) override;

    // Programs. getProgramName writes the empty text and answers 0; the indexed form writes
    // nothing and answers 0.
    virtual void setProgramName(const char* name);
    virtual int32_t getProgramName(char* out);
    virtual int32_t getProgramNameIndexed(int32_t index, char* out);

    // Parameters by identifier, public index and id (null in the base).
    virtual ParameterProperty* getPropertyByName(const char* identifier);
    virtual ParameterProperty* getPropertyByIndex(int32_t index);
    virtual ParameterProperty* getPropertyById(int32_t id);
    virtual ParameterProperty* getParameter(int32_t index);
    // The first public index whose parameter has the given parameter's id; -1 for none or null.
    virtual int32_t getParameterIndex(ParameterProperty* parameter);
    virtual int32_t getPropertyCount();
    virtual int32_t getParameterCount();
    // Takes the listener off every parameter (an adapter that goes before its plug-in).
    void removeParameterListener(ParameterChangeListener* listener);

    // Renders one sub-block.
    // called on the audio thread; no allocation
    virtual void process(ProcessBlock* block);
    virtual void setSampleRate(float rate);
    virtual float getSampleRate();
    virtual void setBlockSize(int32_t samples);
    virtual int32_t getBlockSize();

    // One normalised event.
    // called on the audio thread; no allocation
    virtual void processMidiEvent(MidiEvent* event);
    // Normalises every event in place, then hands each to processMidiEvent in order.
    // called on the audio thread; no allocation
    virtual void processMidiEvents(std::vector<MidiEvent>& events);

    // State: the program as one chunk (the buffer stays the plug-in's), and the bank.
    // setChunk and setBankChunk answer whether the plug-in took the chunk; a refused chunk
    // changes nothing. The base has no state and takes none.
    virtual int32_t getChunk(void** data);
    virtual bool setChunk(const void* data, int32_t size);
    virtual int32_t getBankChunk(void** data);
    virtual bool setBankChunk(const void* data, int32_t size);
    virtual void setProgram(int32_t program);
    virtual int32_t getProgram();

    // Stores the latency and reports it to the host (0 without one). Each adapter tells its host
    // from the thread its format allows, so a plug-in may call this on any thread.
    // called on any thread, the audio thread included; no allocation
    virtual int32_t setLatency(int32_t samples);
    // called on any thread; no allocation
    virtual int32_t getLatency();

    virtual void resume();
    virtual void suspend();
    // suspend, then resume.
    virtual void reset();

    // The editor's edit gestures: each is counted on its parameter, on the thread it began on,
    // then reaches the host (only for automatable parameters), as does its automation.
    virtual void beginEdit(ParameterProperty* parameter);
    virtual void beginEditByIndex(int32_t index);
    virtual void endEdit(ParameterProperty* parameter);
    virtual void endEditByIndex(int32_t index);
    virtual void automate(ParameterProperty* parameter);
    virtual void automateByIndex(int32_t index, float normalized);
    // Whether the calling thread's change of the parameter is an edit of the plug-in's editor,
    // one that may move others with it: made inside a gesture of that parameter on the thread
    // of the editor's gestures while no host's value is applied there, or the host handing back
    // the editor's edit (HostChangeScope). A host's automation, undo, controls and loads, and
    // whatever the plug-in changes itself, set their parameter alone.
    // called on any thread; no allocation
    bool isEditorsEdit(const ParameterProperty* parameter) const;

    // A bypassed plug-in is a suspended one.
    virtual void setBypass(bool on);
    virtual bool getBypass();

    // Stereo pairs; the host is told the channel counts.
    virtual void setNumInputPairs(int32_t pairs);
    virtual void setNumOutputPairs(int32_t pairs);
    virtual int32_t getNumInputPairs();
    virtual int32_t getNumOutputPairs();

    virtual void hostIdle();
    // A host is about to read parameter texts (VST 2 effGetParamDisplay, AAX value strings, an
    // in-house host's formatValue): texts that follow what the plug-in learns only by asking its
    // host are brought up to date first. Nothing in the base. Not on the audio thread.
    virtual void prepareParameterTexts() {}
    // kDefaultHostTempo without a host.
    virtual float getHostTempo();
    // Longest sub-block the plug-in accepts; -1: the whole host block.
    virtual int32_t getMaxSubBlockSize();
    // "NO_CALLBACK" without a host, else the name of the host's format.
    virtual const char* getHostFormatName();

    // Asked before the framework applies a due queued change; false: the framework sets it.
    // called on the audio thread; no allocation
    virtual bool applyQueuedParameterChange(int32_t index, float normalized, ParameterProperty* parameter);
    // The process-wide quantise grid index (-1 off).
    virtual void setParameterQuantize(int32_t grid);
    virtual int32_t getParameterQuantize();

    // The parameter-change queue (see ParameterQueue.h).
    // called on the audio thread; no allocation
    bool queueParameterChange(ParameterProperty* parameter, float normalized, int32_t sampleOffset);
    // Once per host block: grid off, every change falls inside the block; grid on, every change
    // waits for the next grid line in the block (or applies at once when the transport stops).
    // called on the audio thread; no allocation
    void beginParameterBlock(const TransportState* transport, int32_t numSamples);
    // called on the audio thread; no allocation
    void applyDueParameterChanges(int32_t* subBlockLength);
    // called on the audio thread; no allocation
    void clearParameterQueue();
    ParameterQueue& parameterQueue() { return parameterQueue_; }

    IPluginEditor* getEditor() const { return editor; }
    TarselCallback* getHost() const { return host; }

protected:
    std::atomic<int32_t> latency{0};
    int32_t blockSize = 0;
    float sampleRate = 44100.0f;
    // Created by the derived plug-in's constructor; owned.
    IPluginEditor* editor = nullptr;
    int32_t currentProgram = 0;
    TarselCallback* host;
    // Set on the user-interface thread (VST 2 and AAX hosts), read by process on the audio thread.
    std::atomic<bool> bypass{false};
    int32_t numInputPairs = 1;
    int32_t numOutputPairs = 1;

private:
    ParameterQueue parameterQueue_;
    // The editor's open gestures, and the thread they began on (the host's user-interface
    // thread).
    std::atomic<int32_t> openGestures{0};
    std::atomic<std::thread::id> gestureThread{};
};

} // namespace Tarsel
