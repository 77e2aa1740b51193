// The AAX road: the module's ACF exports register its effects into a recording collection; each
// plug-in is an effect instance created by its create procedure, initialised with the host's
// controller and rendered through the process procedure of one processing configuration.

#include "AaxHostEditor.h"
#include "AaxHostInstance.h"
#include "AaxRecordingCollection.h"
#include "HostedPlugin.h"

#include "effect/YUF_GQO.h"
#include "framework/PluginEditor.h"
#include "framework/TarselCallback.h"
#include "framework/TarselOS.h"
#include "framework/aax/TarselAAXContext.h"
#include "framework/aax/TarselAAXEditorWrapper.h"
#include "framework/aax/TarselAAXWrapper.h"
#include "platform/aax/ACFUnknown.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace host
{

namespace
{

using RegisterPlugin = ACFRESULT (*)(IACFUnknown*, IACFPluginDefinition**);
using ModuleCall = ACFRESULT (*)(IACFUnknown*);
using GetSamplerInterface = ISamplerEffect* (*)(Tarsel::TarselOS*);

// The one chunk type used for saving state, loading it and replaying it after the instance is
// restarted.
constexpr AAX_CTypeID kStateChunk = AAX_TypeID("zNOR");

// The four-character code the effect's configurations carry as product id.
std::string productCode(const AaxEffect& effect)
{
    // An effect without configurations has no product code. Otherwise the first configuration's
    // ProductID property is used, 0 when it is absent.
    if (effect.components.empty())
        return "";
    return codeText(effect.components.front().property(AAX_eProperty_ProductID).value_or(0));
}

// The name without the " (AAX)" the module adds.
std::string plainName(const AaxEffect& effect)
{
    // Falls back to the effect id when the module added no name; only the first name is used.
    std::string name = effect.names.empty() ? effect.id : effect.names.front();
    const std::string suffix = " (AAX)";
    // The strict size check keeps a name that is exactly " (AAX)" whole instead of emptying it.
    // For example, "Delay (AAX)" becomes "Delay", while " (AAX)" stays as it is.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return name;
}

// The effect's GUI object, as an AAX host shows a plug-in's view: the host's window as a view
// container of the native-window kind, and a timer wake-up on every turn of its loop.
class AaxEditor : public IHostedEditor
{
public:
    explicit AaxEditor(std::unique_ptr<AaxHostEditor> gui) : gui(std::move(gui)) {}
    ~AaxEditor() override { close(); }

    // What the GUI object told the host last, else what it answers when asked.
    bool getSize(int* width, int* height) override
    {
        // The last size the GUI object told the host takes precedence over viewSize(). A negative
        // width or height in either means no size is known.
        const AAX_Point size = gui->getToldSizes().empty() ? gui->viewSize() : gui->getToldSizes().back();
        if (size.horz < 0.0f || size.vert < 0.0f)
            return false;
        *width = int(size.horz);
        *height = int(size.vert);
        return true;
    }
    bool open(void* parent, std::string* error) override
    {
        gui->attach(parent);
        // Attaching is not enough on its own: when the wrapper opened no editor, the view is
        // detached again before failure is reported.
        if (!wrapper()->getOpenEditor())
        {
            gui->detach();
            *error = "the GUI object opened no editor in the window";
            return false;
        }
        return true;
    }
    void idle() override { gui->timerWakeup(); }
    void close() override { gui->detach(); }
    Tarsel::IPluginEditor* editorObject() override
    {
        // Null when the wrapper has no plug-in.
        Tarsel::TarselOS* plugin = wrapper()->getPlugin();
        return plugin ? plugin->getEditor() : nullptr;
    }

private:
    // The module's GUI object (same sources as the module).
    Tarsel_AAX_Editor_Wrapper* wrapper() const
    {
        // The cast holds because host and module are built from the same sources, so the GUI
        // object is a Tarsel_AAX_Editor_Wrapper.
        return static_cast<Tarsel_AAX_Editor_Wrapper*>(gui->object());
    }

    std::unique_ptr<AaxHostEditor> gui;
};

class AaxPlugin : public IHostedPlugin
{
public:
    AaxPlugin(const AaxEffect& effect, int32_t inputStem, int32_t outputStem,
              GetSamplerInterface samplerInterface, double sessionTempo)
        : effect(effect), inputStem(inputStem), outputStem(outputStem), samplerInterface(samplerInterface),
          sessionTempo(sessionTempo)
    {
        // Every plug-in first runs at 44100 Hz; prepare restarts it when the session rate turns
        // out different.
        start(44100.0f);
    }

    bool isRunning() const { return instance && instance->isCreated(); }

    std::string getName() const override { return plainName(effect); }

    void prepare(double sampleRate, int32_t) override
    {
        // The instance learns its rate when it is initialised. Until the session's rate is known
        // the host works with an instance at 44100 Hz; at another rate it makes the instance anew
        // and gives it what it gave the first one (state, parameter values, the trigger source),
        // as a host restoring a session does.
        if (float(sampleRate) == rate)
            return;
        start(float(sampleRate));
        // Settings are replayed in the order they were first given. A state loaded after some
        // parameter changes overrides them, and changes made after it apply on top, just as
        // before.
        for (const HostSetting& setting : settings)
        {
            if (setting.isState)
                instance->setChunk(kStateChunk, setting.state);
            else
                instance->parameters().UpdateParameterNormalizedValue(
                    setting.identifier.c_str(), setting.value, AAX_eUpdateSource_Parameter);
        }
        // The trigger-source choice lived in the replaced plug-in, so it has to be made again on
        // the new one.
        if (sideChainTriggers)
            setAuxInput();
    }

    // The track's side-chain pair is requested only when the instance has a side-chain field.
    int32_t getInputPairs() override { return instance->hasSideChainField() ? 2 : 1; }
    int32_t getLatency() override { return instance->getLatency(); }

    std::vector<PluginParameterInfo> getParameters() override
    {
        std::vector<PluginParameterInfo> parameters;
        AAX_IEffectParameters& effectParameters = instance->parameters();
        int32_t count = 0;
        // If the call fails, count stays 0 and the list comes back empty.
        effectParameters.GetNumberOfParameters(&count);
        for (int32_t i = 0; i < count; ++i)
        {
            AAX_CString id, name, text;
            double value = 0.0;
            effectParameters.GetParameterIDFromIndex(i, &id);
            effectParameters.GetParameterName(id.Get(), &name);
            effectParameters.GetParameterNormalizedValue(id.Get(), &value);
            effectParameters.GetParameterValueString(id.Get(), &text);
            // The range is always 0 to 1 because these values are normalised.
            parameters.push_back({id.Get(), name.Get(), 0.0, 1.0, value, text.Get()});
        }
        return parameters;
    }

    // AAX parameters are normalised: value is 0..1.
    bool setParameter(const std::string& identifier, double value, std::string* error) override
    {
        AAX_IEffectParameters& effectParameters = instance->parameters();
        if (effectParameters.UpdateParameterNormalizedValue(identifier.c_str(), value,
                                                            AAX_eUpdateSource_Parameter) != AAX_SUCCESS)
        {
            *error = getName() + " has no AAX parameter \"" + identifier + "\" (see --params)";
            return false;
        }
        // Coefficients are regenerated after each accepted change so that the next process call
        // uses the new value.
        effectParameters.GenerateCoefficients();
        // Only accepted changes are remembered, so prepare replays nothing the instance refused.
        settings.push_back({false, identifier, value, {}});
        return true;
    }

    bool setParameterText(const std::string& identifier, const std::string&, std::string* error) override
    {
        *error = "AAX parameters take normalised values between 0 and 1: use --set " + identifier + "=VALUE";
        return false;
    }

    void process(float* const* inputs, int32_t inputPairs, float* const* outputs, int32_t n,
                 const Transport& transport, const std::vector<BlockMidiMessage>& midi) override
    {
        AaxTransportState& state = instance->transport();
        state.tempo = transport.tempo;
        state.playing = transport.playing;
        state.sampleLocation = int64_t(transport.samplePosition);
        std::vector<AAX_CMidiPacket> packets;
        for (const BlockMidiMessage& message : midi)
            packets.push_back({uint32_t(std::max(message.sampleOffset, 0)),
                               3,
                               {message.bytes[0], message.bytes[1], message.bytes[2], 0},
                               0});
        instance->setMidi(packets);

        // The stem's channels, then the side chain (the left side of the track's side-chain pair).
        const int32_t stemChannels = AAX_StemFormatChannelCount(inputStem);
        // Inputs 0 and 1 are the main pair. The slot right after the stem's channels receives
        // either the side chain or silence.
        float* channels[3] = {inputs[0], inputs[1], nullptr};
        const bool sideChain = instance->hasSideChainField() && inputPairs > 1;
        // For a stereo stem, stemChannels is 2, so the side chain goes into channels[2] and the
        // instance is told index 2. Without a usable side chain, that slot gets a zero buffer of n
        // samples and the index is 0.
        channels[stemChannels] = sideChain ? inputs[2] : silence(n);
        instance->setSideChainIndex(sideChain ? stemChannels : 0);
        instance->process(channels, outputs, n);
        // A mono output stem fills only outputs[0], which is copied into outputs[1] so the track
        // stays stereo.
        if (AAX_StemFormatChannelCount(outputStem) == 1)
            std::copy_n(outputs[0], n, outputs[1]);
    }

    bool useSideChainTriggers(std::string* error) override
    {
        // Fails when the module exports no getSamplerInterface, or when the wrapper has no plug-in
        // behind it.
        if (!setAuxInput())
        {
            *error = getName() + " takes no side-chain triggers";
            return false;
        }
        // Remembered so that prepare sets the trigger source again on a restarted instance.
        sideChainTriggers = true;
        return true;
    }

    std::vector<uint8_t> saveState() override { return instance->getChunk(kStateChunk); }

    bool loadState(const std::vector<uint8_t>& state, std::string* error) override
    {
        // The same bare chunk given to setChunk is the one kept for replay in prepare.
        const std::vector<uint8_t> chunk = bareChunkOf(state);
        if (instance->setChunk(kStateChunk, chunk) != AAX_SUCCESS)
        {
            *error = getName() + " refused the state";
            return false;
        }
        // Recorded only after the instance has accepted the state.
        settings.push_back({true, "", 0.0, chunk});
        return true;
    }

    std::unique_ptr<IHostedEditor> createEditor(bool, std::string* error) override
    {
        auto gui = std::make_unique<AaxHostEditor>(*instance);
        if (!gui->isCreated())
        {
            *error = getName() + " has no AAX GUI object";
            return nullptr;
        }
        auto editor = std::make_unique<AaxEditor>(std::move(gui));
        // A GUI object without a plug-in editor behind it counts as having no editor.
        if (!editor->editorObject())
        {
            *error = getName() + " has no editor";
            return nullptr;
        }
        return editor;
    }

private:
    void start(float sampleRate)
    {
        // The old instance is destroyed before the new one is made, so two instances never
        // coexist.
        instance.reset();
        instance = std::make_unique<AaxHostInstance>(effect);
        rate = sampleRate;
        // When the create procedure gave no effect, the instance is left unconfigured; isRunning
        // then reports false and create turns that into an error.
        if (!instance->isCreated())
            return;
        // The session tempo and the rate are set before initialize, and the stems only after it.
        instance->transport().tempo = sessionTempo;
        instance->setSampleRate(sampleRate);
        instance->initialize();
        instance->configure(inputStem, outputStem);
    }

    // The editor's choice of the side chain as trigger source. The host is built from the same
    // sources: the wrapper's address in the context leads to the plug-in, and the module's own
    // check tells whether it is the effect.
    bool setAuxInput()
    {
        // The context field holds the address of the wrapper pointer, not the wrapper itself;
        // either the slot or the pointer in it may be null.
        const auto* slot =
            static_cast<Tarsel_AAX_Wrapper* const*>(instance->context()[kTarselAAXFieldWrapper]);
        Tarsel::TarselOS* plugin = slot && *slot ? (*slot)->getPlugin() : nullptr;
        ISamplerEffect* sampler = plugin && samplerInterface ? samplerInterface(plugin) : nullptr;
        if (!sampler)
            return false;
        // The sampler interface is taken to be a CYUF_GQO, the effect class built from the same
        // sources as the module.
        static_cast<CYUF_GQO*>(sampler)->setAuxInput(true);
        return true;
    }

    float* silence(int32_t n)
    {
        // The buffer is resized to n samples (0 when n is negative) and zeroed on every call. The
        // pointer stays valid until the next call.
        zeros.assign(size_t(std::max(n, 0)), 0.0f);
        return zeros.data();
    }

    // A reference into the road's collection; it stays valid only while that effect list is
    // unchanged.
    const AaxEffect& effect;
    int32_t inputStem;
    int32_t outputStem;
    GetSamplerInterface samplerInterface;
    double sessionTempo;
    float rate = 0.0f;
    bool sideChainTriggers = false;
    // What the host gave the instance, in order.
    struct HostSetting
    {
        bool isState;
        std::string identifier;
        double value;
        std::vector<uint8_t> state;
    };
    std::vector<HostSetting> settings;
    // Replaced on every restart in start, and never null once the constructor has run.
    std::unique_ptr<AaxHostInstance> instance;
    std::vector<float> zeros;
};

class AaxRoad : public IPluginRoad
{
public:
    AaxRoad(ModuleCall shutdown, GetSamplerInterface samplerInterface, int32_t inputStem, int32_t outputStem)
        : shutdown(shutdown), samplerInterface(samplerInterface), inputStem(inputStem), outputStem(outputStem)
    {
    }
    ~AaxRoad() override
    {
        // ACFShutdown receives the same collection that ACFStartup and registration received.
        if (shutdown)
            shutdown(&collection);
    }

    AaxRecordingCollection collection;

    std::vector<std::string> describePlugins() override
    {
        std::vector<std::string> lines;
        for (const AaxEffect& effect : collection.getEffects())
        {
            // An effect counts as an instrument when its categories include SWGenerators.
            const bool instrument =
                std::find(effect.categories.begin(), effect.categories.end(),
                          uint32_t(AAX_ePlugInCategory_SWGenerators)) != effect.categories.end();
            // Effects without a configuration for the chosen stems are still listed, marked
            // instead of left out.
            const AaxComponent* component = effect.component(inputStem, outputStem);
            lines.push_back(plainName(effect) + " (" + productCode(effect) + ", " + effect.id + ", " +
                            (instrument ? "instrument" : "effect") +
                            (component && component->property(AAX_eProperty_SupportsSideChainInput)
                                 ? ", side chain"
                                 : "") +
                            (component ? "" : ", no such configuration") + ")");
        }
        return lines;
    }

    std::unique_ptr<IHostedPlugin> create(const std::string& nameOrCode, std::string* error) override
    {
        for (const AaxEffect& effect : collection.getEffects())
        {
            // A plug-in can be picked by its plain name, its product code or its effect id, and
            // the first effect matching any of these is taken.
            if (nameOrCode != plainName(effect) && nameOrCode != productCode(effect) &&
                nameOrCode != effect.id)
                continue;
            // A matching effect without these stems ends the search with an error instead of
            // trying later effects.
            if (!effect.component(inputStem, outputStem))
            {
                *error = plainName(effect) + " has no AAX configuration with these stems";
                return nullptr;
            }
            auto plugin =
                std::make_unique<AaxPlugin>(effect, inputStem, outputStem, samplerInterface, sessionTempo);
            if (!plugin->isRunning())
            {
                *error = "the AAX create procedure of " + plainName(effect) + " gave no effect";
                return nullptr;
            }
            return plugin;
        }
        *error = "the module describes no AAX effect \"" + nameOrCode + "\"; it describes:";
        for (const std::string& line : describePlugins())
            *error += "\n  " + line;
        return nullptr;
    }

    void setSessionTempo(double bpm) override { sessionTempo = bpm; }

private:
    ModuleCall shutdown;
    GetSamplerInterface samplerInterface;
    int32_t inputStem;
    int32_t outputStem;
    double sessionTempo = Tarsel::kDefaultHostTempo;
};

} // namespace

std::unique_ptr<IPluginRoad> openAaxRoad(const PluginModule& module, int32_t inputStem, int32_t outputStem,
                                         std::string* error)
{
    // All three ACF entry points are required, while getSamplerInterface is optional and may be
    // null.
    auto registerPlugin = reinterpret_cast<RegisterPlugin>(module.symbol("ACFRegisterPlugin"));
    auto startup = reinterpret_cast<ModuleCall>(module.symbol("ACFStartup"));
    auto shutdown = reinterpret_cast<ModuleCall>(module.symbol("ACFShutdown"));
    if (!registerPlugin || !startup || !shutdown)
    {
        *error = "\"" + module.getPath() + "\" does not export the ACF entry points";
        return nullptr;
    }
    auto samplerInterface = reinterpret_cast<GetSamplerInterface>(module.symbol("getSamplerInterface"));
    // The road is built before startup, so the collection it owns is the one passed to startup, to
    // registration and, from its destructor, to shutdown.
    auto road = std::make_unique<AaxRoad>(shutdown, samplerInterface, inputStem, outputStem);
    startup(&road->collection);
    IACFPluginDefinition* definition = nullptr;
    // The definition handed back is not kept; only what the collection recorded is used.
    const ACFRESULT result = registerPlugin(&road->collection, &definition);
    // On failure the road is destroyed when this function returns, so ACFShutdown still runs after
    // ACFStartup.
    if (result != ACF_OK)
    {
        *error = "the module's AAX registration failed with " + std::to_string(result);
        return nullptr;
    }
    return road;
}

} // namespace host
