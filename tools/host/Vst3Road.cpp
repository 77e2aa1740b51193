// The VST 3 road: the module's ModuleEntry and GetPluginFactory, then each plug-in as a VST 3
// host drives it: component and controller, buses (main, side chain, MIDI), activation,
// processing with parameter queues and events, and state through a memory stream.

#include "HostedPlugin.h"
#include "Vst3HostFrame.h"

#include "effect/YUF_GQO.h"
#include "framework/PluginEditor.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "platform/vst3/Vst3ControllerInterfaces.h"
#include "platform/vst3/Vst3FactoryInterfaces.h"
#include "platform/vst3/Vst3HostObjects.h"
#include "platform/vst3/Vst3ProcessorInterfaces.h"
#include "platform/vst3/Vst3Text.h"
#include "platform/vst3/Vst3ViewInterfaces.h"

#include <cmath>
#include <cstring>

namespace host
{

namespace
{

using Vst3::RefPtr;
using GetSamplerInterface = ISamplerEffect* (*)(Tarsel::TarselOS*);

// Converts UTF-16 text one code unit at a time. ASCII units pass through and every other unit
// becomes '?', so a title "Gain µ" reads "Gain ?". A null pointer gives an empty string.
std::string narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? char(*text) : '?';
    return out;
}

// Each byte of the text becomes one UTF-16 unit, so only ASCII text reaches the controller exactly
// as typed.
std::u16string widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Takes the four bytes at offsets 12 to 15 of the 16-byte class identifier as characters. create
// accepts this code as well as the class name.
std::string codeOf(const Vst3::TUID cid)
{
    return std::string(cid + 12, 4);
}

// Records the host-side calls a controller makes; a host would redraw or restart on them.
class ComponentHandler final : public Vst3::HostObject<Vst3::IComponentHandler>
{
public:
    // Every call is answered with kResultOk, and nothing is kept.
    Vst3::tresult beginEdit(Vst3::ParamID) override { return Vst3::kResultOk; }
    Vst3::tresult performEdit(Vst3::ParamID, Vst3::ParamValue) override { return Vst3::kResultOk; }
    Vst3::tresult endEdit(Vst3::ParamID) override { return Vst3::kResultOk; }
    Vst3::tresult restartComponent(int32_t) override { return Vst3::kResultOk; }
};

// The controller's editor view in a host window, as a Linux VST 3 host shows it: the view gets
// the host's frame with its run loop, whose descriptor handlers and timers each idle turn runs.
class Vst3Editor : public IHostedEditor
{
public:
    Vst3Editor(RefPtr<Vst3::IPlugView> view, Tarsel::IPluginEditor* object)
        : view(std::move(view)), object(object)
    {
        // The frame is handed over before open can attach the view, so handlers the view registers
        // when it attaches land in this frame's run loop.
        this->view->setFrame(&frame);
    }
    ~Vst3Editor() override
    {
        // Teardown runs in reverse order. The view is removed from its window if it is attached,
        // then loses the frame, then is released while the frame still exists. The frame's own
        // destructor runs afterwards.
        close();
        view->setFrame(nullptr);
        view.reset();
    }

    bool getSize(int* width, int* height) override
    {
        Vst3::ViewRect rect{};
        // For a rect of left 0, top 0, right 640, bottom 480 the size is 640 by 480. On failure
        // the outputs are left untouched.
        if (view->getSize(&rect) != Vst3::kResultOk)
            return false;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return true;
    }
    bool open(void* parent, std::string* error) override
    {
        // The parent is taken as an X11 embed window ID. attachedNow ensures removed is called
        // only for a view that actually attached.
        if (view->attached(parent, Vst3::kPlatformTypeX11EmbedWindowID) != Vst3::kResultOk)
        {
            *error = "the editor view refused to attach to the window";
            return false;
        }
        attachedNow = true;
        return true;
    }
    // The view gets no thread of its own here: its descriptor handlers and timers run only when
    // the host calls idle.
    void idle() override { frame.turn(); }
    void close() override
    {
        if (attachedNow)
            view->removed();
        // A second close finds attachedNow false and does nothing, so the destructor may call
        // close after the host already has.
        attachedNow = false;
    }
    Tarsel::IPluginEditor* editorObject() override { return object; }

private:
    Vst3HostFrame frame;
    RefPtr<Vst3::IPlugView> view;
    Tarsel::IPluginEditor* object;
    bool attachedNow = false;
};

// Holds one instantiated plug-in. Construction wires the buses, prepare activates, process feeds
// blocks, and destruction deactivates and terminates. Values the host sets wait in settings until
// the start of the next process call.
class Vst3Plugin : public IHostedPlugin
{
public:
    Vst3Plugin(RefPtr<Vst3::IComponent> component, RefPtr<Vst3::IEditController> controller,
               bool ownController, std::string name, GetSamplerInterface samplerInterface)
        : component(std::move(component)), controller(std::move(controller)), ownController(ownController),
          name(std::move(name)), samplerInterface(samplerInterface)
    {
        // processor is used without a null check from here on, so the component must implement
        // IAudioProcessor. midiMapping may be null, and addMidi then drops controller and
        // pitch-bend messages.
        processor = Vst3::queryInterfaceOf<Vst3::IAudioProcessor>(this->component.get());
        midiMapping = Vst3::queryInterfaceOf<Vst3::IMidiMapping>(this->controller.get());
        // handler is a member, so its address stays valid until the destructor clears it from the
        // controller again.
        this->controller->setComponentHandler(&handler);
        inputBuses = this->component->getBusCount(Vst3::kAudio, Vst3::kInput);
        outputBuses = this->component->getBusCount(Vst3::kAudio, Vst3::kOutput);
        // Every bus active and stereo, as a host with a side chain and MIDI routed does.
        std::vector<Vst3::SpeakerArrangement> ins(size_t(inputBuses), Vst3::SpeakerArr::kStereo);
        std::vector<Vst3::SpeakerArrangement> outs(size_t(outputBuses), Vst3::SpeakerArr::kStereo);
        // For example, a plug-in with a main and a side-chain input and one output gets two stereo
        // input arrangements and one stereo output.
        processor->setBusArrangements(ins.data(), inputBuses, outs.data(), outputBuses);
        for (int32_t i = 0; i < inputBuses; ++i)
            this->component->activateBus(Vst3::kAudio, Vst3::kInput, i, true);
        for (int32_t i = 0; i < outputBuses; ++i)
            this->component->activateBus(Vst3::kAudio, Vst3::kOutput, i, true);
        // Event input buses are activated too, so note events in process reach the processor.
        for (int32_t i = 0; i < this->component->getBusCount(Vst3::kEvent, Vst3::kInput); ++i)
            this->component->activateBus(Vst3::kEvent, Vst3::kInput, i, true);
        // Keeps two scratch channels per output bus, and two even with no output bus. prepare
        // gives each channel maxBlockSize samples. process uses only the channels of buses 1 and
        // up, since bus 0 writes into the caller's outputs.
        outputScratch.resize(size_t(2 * std::max(outputBuses, 1)));
    }

    ~Vst3Plugin() override
    {
        // Processing stops first. The handler is detached and the queried interfaces are released
        // before anything is terminated. The controller is terminated only when it was created and
        // initialised separately; a single-component plug-in's controller is the component, which
        // is terminated once at the end.
        deactivate();
        controller->setComponentHandler(nullptr);
        midiMapping.reset();
        processor.reset();
        if (ownController)
            controller->terminate();
        controller.reset();
        component->terminate();
    }

    std::string getName() const override { return name; }

    void prepare(double sampleRate, int32_t maxBlockSize) override
    {
        // A host sets up processing only while the processor is inactive: preparing again
        // restarts it, as a host does when its engine stops and starts.
        deactivate();
        // Offline mode with 32-bit float samples. makeData uses the same pair, so every block
        // agrees with the setup.
        Vst3::ProcessSetup setup{Vst3::kOffline, Vst3::kSample32, maxBlockSize, sampleRate};
        processor->setupProcessing(setup);
        // The component is activated before processing starts, the reverse of the order deactivate
        // uses.
        component->setActive(true);
        processor->setProcessing(true);
        active = true;
        // Scratch channels are refilled with zeros at the new block size, and events left over
        // from an earlier block are dropped.
        for (std::vector<float>& channel : outputScratch)
            channel.assign(size_t(maxBlockSize), 0.0f);
        events.clear();
    }

    int32_t getInputPairs() override { return inputBuses; }
    int32_t getLatency() override { return int32_t(processor->getLatencySamples()); }

    std::vector<PluginParameterInfo> getParameters() override
    {
        std::vector<PluginParameterInfo> parameters;
        // Parameters are fetched by index. One whose info fails, or whose ID lies in the
        // controller range, is left out of the list.
        for (int32_t i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst3::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) != Vst3::kResultOk || isControllerParameter(info))
                continue;
            // A value sent but not yet processed shows as sent, as a host's own display does.
            double normalized = controller->getParamNormalized(info.id);
            pendingSetting(info.id, &normalized);
            Vst3::String128 text{};
            controller->getParamStringByValue(info.id, normalized, text);
            // Hosts show the text beside the parameter's units.
            std::string shown = narrow(text);
            if (const std::string units = narrow(info.units); !units.empty())
                shown += " " + units;
            // Minimum and maximum are the plain values of normalized 0 and 1. For a linear 0 to
            // 100 range, a normalized 0.25 shows a current value of 25.
            parameters.push_back({std::to_string(info.id), narrow(info.title),
                                  controller->normalizedParamToPlain(info.id, 0.0),
                                  controller->normalizedParamToPlain(info.id, 1.0),
                                  controller->normalizedParamToPlain(info.id, normalized), shown});
        }
        return parameters;
    }

    bool setParameter(const std::string& identifier, double value, std::string* error) override
    {
        Vst3::ParamID id = 0;
        if (!find(identifier, &id, error))
            return false;
        // The plain value is turned into a normalized one and queued at offset 0. getParameters
        // reads it back through pendingSetting until the next block sends it.
        settings.add(id, 0, controller->plainParamToNormalized(id, value));
        return true;
    }

    bool setParameterText(const std::string& identifier, const std::string& text, std::string* error) override
    {
        Vst3::ParamID id = 0;
        if (!find(identifier, &id, error))
            return false;
        std::u16string typed = widen(text);
        double normalized = 0.0;
        // The controller parses the text itself, so the accepted forms are the plug-in's own.
        if (controller->getParamValueByString(id, typed.data(), normalized) != Vst3::kResultOk)
        {
            *error = name + " cannot read \"" + text + "\" for " + identifier;
            return false;
        }
        settings.add(id, 0, normalized);
        return true;
    }

    void process(float* const* inputs, int32_t inputPairs, float* const* outputs, int32_t n,
                 const Transport& transport, const std::vector<BlockMidiMessage>& midi) override
    {
        // The context is filled once per block before both process calls, so the flush and the
        // block see the same transport.
        fillContext(transport);
        // Settings made between blocks arrive in a flush before the block, as hosts send them.
        if (settings.getParameterCount() > 0)
        {
            // The flush is a zero-sample call with no audio buses, only parameter changes.
            // settings is cleared afterwards, so each value is sent once.
            Vst3::ProcessData flush = makeData(0);
            flush.inputParameterChanges = &settings;
            processor->process(flush);
            settings.clear();
        }
        // At most 24 buses are passed each way, two channel pointers each, in 48-entry arrays.
        // With three input buses and inputPairs of 1, bus 0 takes inputs[0] and inputs[1], while
        // buses 1 and 2 get silence.
        Vst3::AudioBusBuffers ins[24]{};
        Vst3::AudioBusBuffers outs[24]{};
        float* inputChannels[48]{};
        float* outputChannels[48]{};
        const int32_t inputCount = std::min(inputBuses, 24);
        for (int32_t b = 0; b < inputCount; ++b)
        {
            // A bus the track does not feed gets silence of its own.
            const bool fed = b < inputPairs;
            inputChannels[2 * b] = fed ? inputs[2 * b] : silence(n, 2 * b);
            inputChannels[2 * b + 1] = fed ? inputs[2 * b + 1] : silence(n, 2 * b + 1);
            // Each bus has two channels and no silence flags, and points at its own pair in the
            // channel array.
            ins[b] = {2, 0, {&inputChannels[2 * b]}};
        }
        const int32_t outputCount = std::min(outputBuses, 24);
        for (int32_t b = 0; b < outputCount; ++b)
        {
            // Output bus 0 renders straight into the caller's buffers. Other buses render into
            // scratch, which nothing reads afterwards.
            outputChannels[2 * b] = b == 0 ? outputs[0] : outputScratch[size_t(2 * b)].data();
            outputChannels[2 * b + 1] = b == 0 ? outputs[1] : outputScratch[size_t(2 * b + 1)].data();
            outs[b] = {2, 0, {&outputChannels[2 * b]}};
        }
        // Parameter changes and events are rebuilt from this block's MIDI alone.
        changes.clear();
        events.clear();
        for (const BlockMidiMessage& message : midi)
            addMidi(message);
        Vst3::ProcessData data = makeData(n);
        data.numInputs = inputCount;
        data.numOutputs = outputCount;
        data.inputs = ins;
        data.outputs = outs;
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        processor->process(data);
    }

    bool useSideChainTriggers(std::string* error) override
    {
        // The side-chain choice is made in the effect's editor, not through a host interface; the
        // host is built from the module's sources, so it reaches the effect behind the component.
        auto* adapter = static_cast<Tarsel_VST3*>(component.get());
        // samplerInterface is null when the module exports no getSamplerInterface. That case, like
        // a missing plug-in object, ends in the error below.
        ISamplerEffect* effect =
            samplerInterface && adapter->getPlugin() ? samplerInterface(adapter->getPlugin()) : nullptr;
        if (!effect)
        {
            *error = name + " takes no side-chain triggers";
            return false;
        }
        static_cast<CYUF_GQO*>(effect)->setAuxInput(true);
        return true;
    }

    std::vector<uint8_t> saveState() override
    {
        Vst3::MemoryStream stream;
        // An empty vector means the component refused to give its state.
        if (component->getState(&stream) != Vst3::kResultOk)
            return {};
        return stream.bytes();
    }

    std::unique_ptr<IHostedEditor> createEditor(bool, std::string* error) override
    {
        // adopt takes over the reference createView returns. A null view means the plug-in has no
        // editor.
        auto view = RefPtr<Vst3::IPlugView>::adopt(controller->createView(Vst3::kEditorViewType));
        if (!view)
        {
            *error = name + " has no editor view";
            return nullptr;
        }
        // Support is checked here because open attaches with this same platform type.
        if (view->isPlatformTypeSupported(Vst3::kPlatformTypeX11EmbedWindowID) != Vst3::kResultOk)
        {
            *error = name + "'s editor view takes no X11 window";
            return nullptr;
        }
        // Behind the view (same sources as the module): the plug-in's editor object.
        Tarsel::TarselOS* plugin = static_cast<Tarsel_VST3*>(component.get())->getPlugin();
        // The editor object is null when the adapter holds no plug-in.
        return std::make_unique<Vst3Editor>(std::move(view), plugin ? plugin->getEditor() : nullptr);
    }

    bool loadState(const std::vector<uint8_t>& state, std::string* error) override
    {
        // Hosts hand the same stream to the component and then to its controller.
        Vst3::MemoryStream stream(vst3StreamOf(state));
        // The component is set first and the rewound stream then goes to the controller. If the
        // controller refuses, the component already holds the new state.
        if (component->setState(&stream) != Vst3::kResultOk)
        {
            *error = name + " refused the state";
            return false;
        }
        stream.rewind();
        if (controller->setComponentState(&stream) != Vst3::kResultOk)
        {
            *error = name + "'s controller refused the state";
            return false;
        }
        return true;
    }

private:
    void deactivate()
    {
        // active lets deactivate be called any number of times, for example by a second prepare or
        // by the destructor.
        if (!active)
            return;
        processor->setProcessing(false);
        component->setActive(false);
        active = false;
    }

    static bool isControllerParameter(const Vst3::ParameterInfo& info)
    {
        // Covers the half-open range from kFirstControllerId up to, but not including,
        // kFirstControllerId plus kControllerCount.
        return info.id >= Tarsel_VST3::kFirstControllerId &&
               info.id < Tarsel_VST3::kFirstControllerId + Tarsel_VST3::kControllerCount;
    }

    // By identifier number, title, or the plug-in's own parameter identifier.
    bool find(const std::string& identifier, Vst3::ParamID* id, std::string* error)
    {
        // The first match in controller order wins. The identifier "3" finds the parameter with ID
        // 3 before any parameter titled "3", and a title shared by two parameters finds the
        // earlier one.
        for (int32_t i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst3::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) != Vst3::kResultOk)
                continue;
            if (identifier == std::to_string(info.id) || identifier == narrow(info.title))
            {
                *id = info.id;
                return true;
            }
        }
        // The plug-in's identifiers are not part of VST 3; the host knows the component's
        // layout (same sources) and finds the position, which is the parameter's identifier.
        auto* adapter = static_cast<Tarsel_VST3*>(component.get());
        Tarsel::TarselOS* plugin = adapter->getPlugin();
        if (Tarsel::ParameterProperty* property =
                plugin ? plugin->getPropertyByName(identifier.c_str()) : nullptr)
        {
            // The property's position becomes the ParamID, so index 5 gives ID 5. A negative index
            // falls through to the error.
            const int32_t index = plugin->getParameterIndex(property);
            if (index >= 0)
            {
                *id = Vst3::ParamID(index);
                return true;
            }
        }
        *error = name + " has no parameter \"" + identifier + "\" (see --params)";
        return false;
    }

    bool pendingSetting(Vst3::ParamID id, double* value)
    {
        // Looks for the queue of the matching parameter and takes its latest point. Returning
        // false leaves *value unchanged, so getParameters keeps the controller's own value.
        for (int32_t i = 0; i < settings.getParameterCount(); ++i)
        {
            Vst3::IParamValueQueue* queue = settings.getParameterData(i);
            int32_t offset = 0;
            const int32_t points = queue->getPointCount();
            if (queue->getParameterId() == id && points > 0)
                return queue->getPoint(points - 1, offset, *value) == Vst3::kResultOk;
        }
        return false;
    }

    float* silence(int32_t n, int32_t channel)
    {
        // Four buffers are shared by channel index modulo 4, so bus 2's channels 4 and 5 use
        // buffers 0 and 1. Each call zero-fills n samples.
        std::vector<float>& buffer = silent[size_t(channel) % 4];
        buffer.assign(size_t(n), 0.0f);
        return buffer.data();
    }

    void addMidi(const BlockMidiMessage& message)
    {
        const uint8_t status = message.bytes[0] & 0xF0;
        const auto channel = int16_t(message.bytes[0] & 0x0F);
        const uint8_t d1 = message.bytes[1] & 0x7F;
        const uint8_t d2 = message.bytes[2] & 0x7F;
        // The bytes 0x91 0x3C 0x64 give a note on, channel 1, key 60, velocity 100/127 ≈ 0.787.
        // With velocity 0 the same message falls to the next branch as a note off.
        if (status == 0x90 && d2 > 0)
        {
            events.addNoteOn(message.sampleOffset, channel, int16_t(d1), float(d2) / 127.0f);
        }
        else if (status == 0x80 || status == 0x90)
        {
            events.addNoteOff(message.sampleOffset, channel, int16_t(d1));
        }
        else if ((status == 0xB0 || status == 0xE0) && midiMapping)
        {
            // Controllers and pitch bend travel as the parameters the controller maps them to.
            const int16_t number = status == 0xB0 ? int16_t(d1) : int16_t(129);
            Vst3::ParamID id = 0;
            if (midiMapping->getMidiControllerAssignment(0, channel, number, id) != Vst3::kResultOk)
                return;
            // Controller value 64 gives 64/127 ≈ 0.504. Pitch bend takes d1 as its low seven bits,
            // so the centre message (d1 0, d2 64) gives 8192/16383 ≈ 0.50003.
            const double value = status == 0xB0 ? d2 / 127.0 : double((d2 << 7) | d1) / 16383.0;
            changes.add(id, message.sampleOffset, value);
        }
    }

    void fillContext(const Transport& transport)
    {
        // The context is rebuilt from nothing each block, always in 4/4.
        context = {};
        context.state = Vst3::ProcessContext::kTempoValid | Vst3::ProcessContext::kProjectTimeMusicValid |
                        Vst3::ProcessContext::kBarPositionValid | Vst3::ProcessContext::kTimeSigValid |
                        (transport.playing ? Vst3::ProcessContext::kPlaying : 0u);
        context.sampleRate = transport.sampleRate;
        context.projectTimeSamples = int64_t(transport.samplePosition);
        context.projectTimeMusic = transport.ppqPosition;
        // The bar starts at the last multiple of four quarter notes, so a position of 9.5 gives
        // 8.0.
        context.barPositionMusic = std::floor(transport.ppqPosition / 4.0) * 4.0;
        context.tempo = transport.tempo;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
    }

    Vst3::ProcessData makeData(int32_t n)
    {
        // Zero-initialised, so the data has no buses, parameter changes or events until the caller
        // adds them.
        Vst3::ProcessData data{};
        data.processMode = Vst3::kOffline;
        data.symbolicSampleSize = Vst3::kSample32;
        data.numSamples = n;
        data.processContext = &context;
        return data;
    }

    RefPtr<Vst3::IComponent> component;
    RefPtr<Vst3::IEditController> controller;
    RefPtr<Vst3::IAudioProcessor> processor;
    RefPtr<Vst3::IMidiMapping> midiMapping;
    bool ownController;
    std::string name;
    GetSamplerInterface samplerInterface;
    ComponentHandler handler;
    int32_t inputBuses = 0;
    int32_t outputBuses = 0;
    bool active = false;
    Vst3::ParameterChanges settings;
    Vst3::ParameterChanges changes;
    Vst3::EventList events;
    Vst3::ProcessContext context{};
    std::vector<std::vector<float>> outputScratch;
    std::vector<float> silent[4];
};

class Vst3Road : public IPluginRoad
{
public:
    Vst3Road(RefPtr<Vst3::IPluginFactory> factory, Vst3::ModuleExitProc exit,
             GetSamplerInterface samplerInterface)
        : factory(std::move(factory)), moduleExit(exit), samplerInterface(samplerInterface)
    {
    }
    ~Vst3Road() override
    {
        // The factory is released before ModuleExit, so the module exits only after this road's
        // reference to its factory is gone.
        factory.reset();
        moduleExit();
    }

    std::vector<std::string> describePlugins() override
    {
        std::vector<std::string> lines;
        // Each line reads name (code, kind, subcategories), where the kind is "instrument" when
        // the subcategories contain "Instrument", and "effect" otherwise.
        for (const Vst3::PClassInfo2& info : classes())
            lines.push_back(std::string(info.name) + " (" + codeOf(info.cid) + ", " +
                            (std::strstr(info.subCategories, "Instrument") ? "instrument" : "effect") + ", " +
                            info.subCategories + ")");
        return lines;
    }

    std::unique_ptr<IHostedPlugin> create(const std::string& nameOrCode, std::string* error) override
    {
        // The first class whose name or code matches exactly is created. If none matches, the
        // error lists every class on offer.
        for (const Vst3::PClassInfo2& info : classes())
        {
            if (nameOrCode != info.name && nameOrCode != codeOf(info.cid))
                continue;
            return instantiate(info, error);
        }
        *error = "the module offers no VST 3 class \"" + nameOrCode + "\"; it offers:";
        for (const std::string& line : describePlugins())
            *error += "\n  " + line;
        return nullptr;
    }

    // VST 3 has no tempo query outside processing: its plug-ins learn the tempo from the process
    // context of their first block.
    void setSessionTempo(double) override {}

private:
    std::vector<Vst3::PClassInfo2> classes()
    {
        std::vector<Vst3::PClassInfo2> found;
        auto factory2 = Vst3::queryInterfaceOf<Vst3::IPluginFactory2>(factory.get());
        // A factory without IPluginFactory2 yields no classes. Only the audio-module category is
        // kept, so controller classes never appear.
        for (int32_t i = 0; factory2 && i < factory->countClasses(); ++i)
        {
            Vst3::PClassInfo2 info{};
            if (factory2->getClassInfo2(i, &info) == Vst3::kResultOk &&
                std::strcmp(info.category, Vst3::kVstAudioEffectClass) == 0)
                found.push_back(info);
        }
        return found;
    }

    std::unique_ptr<IHostedPlugin> instantiate(const Vst3::PClassInfo2& info, std::string* error)
    {
        void* object = nullptr;
        // A call that reports success but returns a null object also counts as failure.
        if (factory->createInstance(info.cid, Vst3::IComponent::iid.data(), &object) != Vst3::kResultOk ||
            !object)
        {
            *error = std::string("the factory made no component of ") + info.name;
            return nullptr;
        }
        auto component = RefPtr<Vst3::IComponent>::adopt(static_cast<Vst3::IComponent*>(object));
        if (component->initialize(nullptr) != Vst3::kResultOk)
        {
            *error = std::string(info.name) + " refused to initialise";
            return nullptr;
        }
        // A single-component plug-in is its own controller; otherwise the controller class.
        bool ownController = false;
        // A single-component plug-in answers this query itself.
        auto controller = Vst3::queryInterfaceOf<Vst3::IEditController>(component.get());
        Vst3::TUID controllerId{};
        // A separate controller is created only when the component is not its own controller and
        // names a controller class.
        if (!controller && component->getControllerClassId(controllerId) == Vst3::kResultOk &&
            factory->createInstance(controllerId, Vst3::IEditController::iid.data(), &object) ==
                Vst3::kResultOk)
        {
            controller = RefPtr<Vst3::IEditController>::adopt(static_cast<Vst3::IEditController*>(object));
            // ownController is true only when that separate controller initialised.
            ownController = controller->initialize(nullptr) == Vst3::kResultOk;
        }
        if (!controller)
        {
            // The already initialised component is terminated before giving up.
            component->terminate();
            *error = std::string(info.name) + " has no edit controller";
            return nullptr;
        }
        if (ownController)
        {
            // The controller starts from the component's state, as hosts do.
            Vst3::MemoryStream state;
            if (component->getState(&state) == Vst3::kResultOk)
            {
                // The stream is rewound so the controller reads the state from its start.
                state.rewind();
                controller->setComponentState(&state);
            }
        }
        return std::make_unique<Vst3Plugin>(std::move(component), std::move(controller), ownController,
                                            info.name, samplerInterface);
    }

    RefPtr<Vst3::IPluginFactory> factory;
    Vst3::ModuleExitProc moduleExit;
    GetSamplerInterface samplerInterface;
};

} // namespace

std::unique_ptr<IPluginRoad> openVst3Road(const PluginModule& module, std::string* error)
{
    // All three entry points are required, while getSamplerInterface is optional and may stay
    // null.
    auto entry = reinterpret_cast<Vst3::ModuleEntryProc>(module.symbol("ModuleEntry"));
    auto exit = reinterpret_cast<Vst3::ModuleExitProc>(module.symbol("ModuleExit"));
    auto getFactory = reinterpret_cast<Vst3::GetFactoryProc>(module.symbol("GetPluginFactory"));
    if (!entry || !exit || !getFactory)
    {
        *error = "\"" + module.getPath() + "\" does not export ModuleEntry, ModuleExit and GetPluginFactory";
        return nullptr;
    }
    // ModuleEntry receives the module's handle, and a false answer stops here before any factory
    // is requested.
    if (!entry(module.getHandle()))
    {
        *error = "ModuleEntry of \"" + module.getPath() + "\" refused";
        return nullptr;
    }
    auto factory = RefPtr<Vst3::IPluginFactory>::adopt(getFactory());
    if (!factory)
    {
        // A successful ModuleEntry is balanced by ModuleExit even when no factory comes back.
        exit();
        *error = "GetPluginFactory of \"" + module.getPath() + "\" answered no factory";
        return nullptr;
    }
    auto samplerInterface = reinterpret_cast<GetSamplerInterface>(module.symbol("getSamplerInterface"));
    // The road calls exit in its destructor, after releasing the factory.
    return std::make_unique<Vst3Road>(std::move(factory), exit, samplerInterface);
}

} // namespace host
