// The in-house road: the module's getTarselPluginListPTR and createTarselInstance, and the
// plug-in base class's operations called directly.

#include "HostedPlugin.h"

#include "effect/YUF_GQO.h"
#include "framework/ByteOrder.h"
#include "framework/PluginEditor.h"
#include "framework/PluginList.h"
#include "framework/ProcessBlock.h"
#include "framework/TarselCallback.h"
#include "framework/TarselOS.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace host
{

namespace
{

using CreateInstance = Tarsel::TarselOS* (*)(Tarsel::TarselCallback*, int32_t);
using GetPluginList = Tarsel::PluginList* (*)();
using GetSamplerInterface = ISamplerEffect* (*)(Tarsel::TarselOS*);

// The module's exported functions as openInHouseRoad resolves them. createInstance and pluginList
// are required there, so the road and its plug-ins call them unchecked; samplerInterface may stay
// null.
struct EntryPoints
{
    CreateInstance createInstance = nullptr;
    GetPluginList pluginList = nullptr;
    GetSamplerInterface samplerInterface = nullptr; // optional
};

// The host side handed to each plug-in instance at creation. It answers the instance's queries for
// host identity, tempo and format. Each InHousePlugin has its own callback, so instances never
// share a tempo.
class InHouseCallback : public Tarsel::TarselCallback
{
public:
    bool getHostVendorString(char* out) override { return copy(out, "Orlesta"); }
    bool getHostProductString(char* out) override { return copy(out, "YUF Test Host"); }
    int32_t getHostVendorVersion() override { return 1; }
    int32_t setLatency(int32_t samples) override
    {
        latency.store(samples);
        return 1;
    }
    // Atomic because process stores each block's tempo on the track's thread while the instance
    // may query it. Before the first block it answers the session tempo set in the InHousePlugin
    // constructor.
    float getTempo() override { return tempo.load(); }
    int32_t getHostFormat() override { return Tarsel::kHostFormatTarsel; }

    std::atomic<float> tempo{Tarsel::kDefaultHostTempo};
    std::atomic<int32_t> latency{0};

private:
    // Copies at most kHostStringSize - 1 characters and always terminates the string, so a longer
    // text is cut off. out must hold kHostStringSize bytes.
    static bool copy(char* out, const char* text)
    {
        std::strncpy(out, text, size_t(Tarsel::kHostStringSize) - 1);
        out[Tarsel::kHostStringSize - 1] = '\0';
        return true;
    }
};

// The editor object itself, opened, idled and closed as in-house hosts do. The module's
// interface timers are out of their reach, so the host idles the editor directly, and its
// window's events are never pumped: the in-house road shows editors headless only.
class InHouseEditor : public IHostedEditor
{
public:
    // Keeps the pointer the plug-in's getEditor returned, without deleting it.
    explicit InHouseEditor(Tarsel::IPluginEditor* editor) : editor(editor) {}
    // An editor dropped while still open gets closed here. Because close is guarded by opened, an
    // earlier explicit close is not repeated.
    ~InHouseEditor() override { close(); }

    bool getSize(int* width, int* height) override
    {
        // getRect hands back a rectangle pointer. A false return and a null rectangle both count
        // as no size, and width and height are then left untouched. Example: left 0, right 800
        // gives a width of 800.
        CRectangle* rect = nullptr;
        if (!editor->getRect(&rect) || !rect)
            return false;
        *width = int(rect->right - rect->left);
        *height = int(rect->bottom - rect->top);
        return true;
    }
    // The error is never set, since the editor's open reports no failure; this always returns
    // true.
    bool open(void* parent, std::string*) override
    {
        editor->open(parent);
        opened = true;
        return true;
    }
    void idle() override { editor->idle(); }
    void close() override
    {
        if (opened)
            editor->close();
        opened = false;
    }
    Tarsel::IPluginEditor* editorObject() override { return editor; }

private:
    Tarsel::IPluginEditor* editor;
    bool opened = false;
};

// One instance of an in-house plug-in, driven through the base class's operations directly. The
// constructor creates the instance with this object's callback. prepare comes before processing,
// and parameter and state calls act on the instance at once.
class InHousePlugin : public IHostedPlugin
{
public:
    InHousePlugin(const EntryPoints& entryPoints, const PluginListEntry& entry, double sessionTempo)
        : entryPoints(entryPoints), name(entry.name)
    {
        // Stored before createInstance, so a tempo query made during creation already gets the
        // session tempo.
        callback.tempo.store(float(sessionTempo));
        plugin = entryPoints.createInstance(&callback, entry.uniqueId);
        // Reserved so that filling events on the track's thread usually reuses storage; clear
        // keeps the capacity.
        events.reserve(256);
    }
    // The instance createInstance returned is deleted here. callback is a member and is destroyed
    // only after this body, so it outlives the instance.
    ~InHousePlugin() override { delete plugin; }

    std::string getName() const override { return name; }

    void prepare(double sampleRate, int32_t maxBlockSize) override
    {
        plugin->setSampleRate(float(sampleRate));
        plugin->setBlockSize(maxBlockSize);
    }

    int32_t getInputPairs() override { return plugin->getNumInputPairs(); }
    int32_t getLatency() override { return plugin->getLatency(); }

    std::vector<PluginParameterInfo> getParameters() override
    {
        std::vector<PluginParameterInfo> parameters;
        plugin->prepareParameterTexts();
        for (int32_t i = 0; i < plugin->getPropertyCount(); ++i)
        {
            Tarsel::ParameterProperty* property = plugin->getPropertyByIndex(i);
            // Null properties are skipped, so the list can be shorter than getPropertyCount.
            if (!property)
                continue;
            char text[Tarsel::kValueTextSize] = {};
            // Formats the current value with its unit into a zero-filled buffer, which becomes
            // valueText.
            property->formatValue(property->getValue(), text, Tarsel::kFormatWithUnit);
            parameters.push_back({property->getIdentifier(), property->getName(), property->getMin(),
                                  property->getMax(), property->getValue(), text});
        }
        return parameters;
    }

    bool setParameter(const std::string& identifier, double value, std::string* error) override
    {
        // find sets the error only when no property matches. The value is narrowed to float before
        // it is set.
        Tarsel::ParameterProperty* property = find(identifier, error);
        if (property)
            property->setValue(float(value));
        return property != nullptr;
    }

    bool setParameterText(const std::string& identifier, const std::string& text, std::string* error) override
    {
        Tarsel::ParameterProperty* property = find(identifier, error);
        if (property)
            property->setValueFromText(text.c_str());
        return property != nullptr;
    }

    void process(float* const* inputs, int32_t inputPairs, float* const* outputs, int32_t n,
                 const Transport& transport, const std::vector<BlockMidiMessage>& midi) override
    {
        // Updated every block, so getTempo answers this block's tempo while the block is
        // processed.
        callback.tempo.store(float(transport.tempo));
        Tarsel::ProcessBlock block;
        // Always one output pair, matching the interface's single output pair.
        Tarsel::buildProcessBlock(&block, inputs, inputPairs, outputs, 1, n);
        fillTransport(transport, &block.transport);
        // A block without messages skips processMidiEvents entirely; events then keeps the
        // previous block's contents, which go unused.
        if (!midi.empty())
        {
            events.clear();
            for (const BlockMidiMessage& message : midi)
            {
                Tarsel::MidiEvent event;
                event.sampleOffset = message.sampleOffset;
                std::memcpy(event.bytes, message.bytes, 3);
                // The type is the status byte's upper four bits: 0x93 (a note-on with channel
                // nibble 3) gives 0x90.
                event.type = message.bytes[0] & 0xF0;
                events.push_back(event);
            }
            // The block's events are handed over before process is called for the same block.
            plugin->processMidiEvents(events);
        }
        plugin->process(&block);
    }

    bool useSideChainTriggers(std::string* error) override
    {
        // The module's own check that this is the effect; the host is built from the same
        // sources, so the effect's layout is known here.
        ISamplerEffect* effect =
            entryPoints.samplerInterface ? entryPoints.samplerInterface(plugin) : nullptr;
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
        void* data = nullptr;
        // getChunk points data at the instance's bytes, which are copied into the returned vector.
        // A null pointer or a size of 0 or less gives an empty state.
        const int32_t size = plugin->getChunk(&data);
        if (!data || size <= 0)
            return {};
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }

    bool loadState(const std::vector<uint8_t>& state, std::string* error) override
    {
        // A VST 3 state stream is cut down to its chunk and a bare chunk passes through unchanged,
        // so a state saved on any road loads here.
        const std::vector<uint8_t> chunk = bareChunkOf(state);
        if (!plugin->setChunk(chunk.data(), int32_t(chunk.size())))
        {
            *error = name + " refused the state";
            return false;
        }
        return true;
    }

    std::unique_ptr<IHostedEditor> createEditor(bool inWindow, std::string* error) override
    {
        // The missing-editor check comes before the window check, so a plug-in with no editor
        // reports that, whatever inWindow is.
        if (!plugin->getEditor())
        {
            *error = name + " has no editor";
            return nullptr;
        }
        if (inWindow)
        {
            *error = "the in-house road cannot run an editor's window (nothing there pumps the module's "
                     "interface timers): use --road vst2, vst3 or aax";
            return nullptr;
        }
        return std::make_unique<InHouseEditor>(plugin->getEditor());
    }

private:
    Tarsel::ParameterProperty* find(const std::string& identifier, std::string* error)
    {
        // The identifier text is looked up through getPropertyByName. On failure the message
        // points the user to --params.
        Tarsel::ParameterProperty* property = plugin->getPropertyByName(identifier.c_str());
        if (!property)
            *error = name + " has no parameter \"" + identifier + "\" (see --params)";
        return property;
    }

    static void fillTransport(const Transport& from, Tarsel::TransportState* to)
    {
        // Example: 48000 Hz at 120 bpm gives 24000 samples per beat.
        const double samplesPerBeat = from.sampleRate * 60.0 / from.tempo;
        to->samplePosition = from.samplePosition;
        to->ppqPosition = from.ppqPosition;
        // Bars are taken as four quarter notes, matching the fixed 4/4 set below. ppq 9.5 gives a
        // bar start of 8.
        to->barStartPpq = std::floor(from.ppqPosition / 4.0) * 4.0;
        to->tempo = float(from.tempo);
        // Example: ppq 9.5 at 24000 samples a beat gives (10 - 9.5) * 24000 = 12000. Exactly on a
        // beat, ceil equals the position and the result is 0.
        to->samplesToNextBeat = int32_t((std::ceil(from.ppqPosition) - from.ppqPosition) * samplesPerBeat);
        to->playing = from.playing ? 1 : 0;
        to->timeSigNumerator = 4;
        to->timeSigDenominator = 4;
    }

    // Each instance's own callback; its address is passed to createInstance.
    InHouseCallback callback;
    EntryPoints entryPoints;
    Tarsel::TarselOS* plugin = nullptr;
    std::string name;
    std::vector<Tarsel::MidiEvent> events;
};

// Lists and creates the module's plug-ins through the entry points. It keeps the session tempo so
// that each plug-in it creates starts with it.
class InHouseRoad : public IPluginRoad
{
public:
    explicit InHouseRoad(const EntryPoints& entryPoints) : entryPoints(entryPoints) {}

    std::vector<std::string> describePlugins() override
    {
        std::vector<std::string> lines;
        // pluginList may return null, and then nothing is listed; the loop condition tests it on
        // every pass.
        const Tarsel::PluginList* list = entryPoints.pluginList();
        for (int32_t i = 0; list && i < list->getCount(); ++i)
        {
            const PluginListEntry* entry = list->get(i);
            // Example line: "NAME (ABCD, effect, side chain)", where the side-chain part appears
            // only for entries that have one.
            lines.push_back(std::string(entry->name) + " (" + codeText(entry->uniqueId) + ", " +
                            (entry->kind == kPluginKindInstrument ? "instrument" : "effect") +
                            (entry->hasSidechain ? ", side chain" : "") + ")");
        }
        return lines;
    }

    std::unique_ptr<IHostedPlugin> create(const std::string& nameOrCode, std::string* error) override
    {
        const Tarsel::PluginList* list = entryPoints.pluginList();
        for (int32_t i = 0; list && i < list->getCount(); ++i)
        {
            const PluginListEntry* entry = list->get(i);
            // Matches by display name or by four-character code; the first matching entry wins.
            if (nameOrCode == entry->name || nameOrCode == codeText(entry->uniqueId))
                return std::make_unique<InHousePlugin>(entryPoints, *entry, sessionTempo);
        }
        *error = "the module offers no plug-in \"" + nameOrCode + "\"; it offers:";
        for (const std::string& line : describePlugins())
            *error += "\n  " + line;
        return nullptr;
    }

    // Only stored here; it takes effect when create is next called.
    void setSessionTempo(double bpm) override { sessionTempo = bpm; }

private:
    EntryPoints entryPoints;
    double sessionTempo = Tarsel::kDefaultHostTempo;
};

} // namespace

// Resolves the three entry points by their exported names. Only createInstance and
// getTarselPluginListPTR are required. Without getSamplerInterface, useSideChainTriggers refuses
// every plug-in.
std::unique_ptr<IPluginRoad> openInHouseRoad(const PluginModule& module, std::string* error)
{
    EntryPoints entryPoints;
    entryPoints.createInstance = reinterpret_cast<CreateInstance>(module.symbol("createTarselInstance"));
    entryPoints.pluginList = reinterpret_cast<GetPluginList>(module.symbol("getTarselPluginListPTR"));
    entryPoints.samplerInterface =
        reinterpret_cast<GetSamplerInterface>(module.symbol("getSamplerInterface"));
    // A module lacking either required export is refused here, before any road object exists.
    if (!entryPoints.createInstance || !entryPoints.pluginList)
    {
        *error =
            "\"" + module.getPath() + "\" does not export createTarselInstance and getTarselPluginListPTR";
        return nullptr;
    }
    return std::make_unique<InHouseRoad>(entryPoints);
}

} // namespace host
