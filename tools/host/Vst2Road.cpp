// The VST 2 road: the module's VSTPluginMain, the shell's member list, and every plug-in driven
// through its effect record as a VST 2 host drives it.

#include "Vst2Road.h"

#include "effect/SamplerEffect.h"
#include "effect/YUF_GQO.h"
#include "framework/PluginEditor.h"
#include "framework/vst2/TarselVST.h"
#include "platform/vst2/Vst2Constants.h"

#include "CORE/CoreFormat.h"

#include <cmath>
#include <cstdlib>

namespace host
{

bool Vst2Editor::getSize(int* width, int* height)
{
    Vst2::Rect* rect = nullptr;
    // effEditGetRect writes a pointer to the effect's rectangle into rect, and an answer of 0 or a
    // null rectangle means no size. For example, left 0, right 640, top 0 and bottom 480 give 640
    // by 480.
    if (dispatch(Vst2::effEditGetRect, &rect) == 0 || !rect)
        return false;
    *width = rect->right - rect->left;
    *height = rect->bottom - rect->top;
    return true;
}

bool Vst2Editor::open(void* parent, std::string* error)
{
    // parent goes unchanged into the dispatcher's pointer argument, and an answer of 0 counts as
    // refusal.
    if (dispatch(Vst2::effEditOpen, parent) == 0)
    {
        *error = "effEditOpen refused the window";
        return false;
    }
    // Records that effEditClose is owed; close, which the destructor also runs, sends it at most
    // once per open.
    opened = true;
    return true;
}

void Vst2Editor::close()
{
    if (opened)
        dispatch(Vst2::effEditClose);
    opened = false;
}

intptr_t Vst2Editor::dispatch(int32_t opcode, void* ptr)
{
    return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
}

namespace
{

using GetSamplerInterface = ISamplerEffect* (*)(Tarsel::TarselOS*);

// Drives one opened Vst2Instance behind the host's plug-in interface. Parameters are known by
// index and name, and the sampler hook comes from the module's optional getSamplerInterface
// export.
class Vst2Plugin : public IHostedPlugin
{
public:
    Vst2Plugin(std::unique_ptr<Vst2Instance> instance, GetSamplerInterface samplerInterface)
        : instance(std::move(instance)), samplerInterface(samplerInterface)
    {
    }

    std::string getName() const override { return instance->text(Vst2::effGetEffectName); }

    void prepare(double sampleRate, int32_t maxBlockSize) override
    {
        instance->start(sampleRate, maxBlockSize);
    }

    // Stereo pairs by integer division: four declared inputs give 2, and three give 1.
    int32_t getInputPairs() override { return instance->getEffect()->numInputs / 2; }
    int32_t getLatency() override { return instance->getEffect()->initialDelay; }

    // VST 2 knows parameters by number and name, with normalised values.
    std::vector<PluginParameterInfo> getParameters() override
    {
        std::vector<PluginParameterInfo> parameters;
        for (int32_t i = 0; i < instance->getEffect()->numParams; ++i)
        {
            // The shown value is the display text, followed by a space and the unit label when the
            // effect gives one.
            std::string shown = instance->text(Vst2::effGetParamDisplay, i);
            const std::string unit = instance->text(Vst2::effGetParamLabel, i);
            if (!unit.empty())
                shown += " " + unit;
            // The identifier is the index as decimal text, which find accepts back, and every
            // range is 0 to 1.
            parameters.push_back({std::to_string(i), instance->parameterName(i), 0.0, 1.0,
                                  double(instance->getParameter(i)), shown});
        }
        return parameters;
    }

    bool setParameter(const std::string& identifier, double value, std::string* error) override
    {
        const int32_t index = find(identifier, error);
        if (index < 0)
            return false;
        // Written as a negated range test, so NaN is refused along with out-of-range values.
        if (!(value >= 0.0 && value <= 1.0))
        {
            *error = CoreFormatString("the VST 2 road takes normalised values from 0 to 1, not %g", value);
            return false;
        }
        instance->setParameter(index, float(value));
        return true;
    }

    bool setParameterText(const std::string&, const std::string&, std::string* error) override
    {
        *error = "the VST 2 road cannot set values from text; give a normalised value with --set";
        return false;
    }

    void process(float* const* inputs, int32_t inputPairs, float* const* outputs, int32_t n,
                 const Transport& transport, const std::vector<BlockMidiMessage>& midi) override
    {
        instance->process(inputs, inputPairs, outputs, n, transport, midi);
    }

    // Stands in for the effect's editor, where a user chooses the side chain: the host is built
    // from the module's sources, so it can find the plug-in behind the effect record.
    bool useSideChainTriggers(std::string* error) override
    {
        // Needs both the exported getSamplerInterface and the adapter behind the record; if either
        // is missing, the no-side-chain message results.
        ISamplerEffect* effect =
            samplerInterface && adapter() ? samplerInterface(adapter()->getPlugin()) : nullptr;
        if (!effect)
        {
            *error = getName() + " takes no side-chain triggers";
            return false;
        }
        static_cast<CYUF_GQO*>(effect)->setAuxInput(true);
        return true;
    }

    std::vector<uint8_t> saveState() override { return instance->getChunk(true); }
    bool loadState(const std::vector<uint8_t>& state, std::string* error) override
    {
        // effSetChunk answers 0 for a chunk the plug-in refused.
        if (instance->setChunk(bareChunkOf(state), true) == 0)
        {
            *error = getName() + " refused the state";
            return false;
        }
        return true;
    }

    std::unique_ptr<IHostedEditor> createEditor(bool, std::string* error) override
    {
        // The effect's own editor flag is checked before an editor is built; the editor object
        // passed along comes from the adapter's plug-in.
        if ((instance->getEffect()->flags & Vst2::effFlagsHasEditor) == 0)
        {
            *error = getName() + " claims no editor";
            return nullptr;
        }
        return std::make_unique<Vst2Editor>(instance->getEffect(), adapter()->getPlugin()->getEditor());
    }

private:
    // The adapter behind the effect record (same sources as the module).
    TarselVST* adapter() const
    {
        // The record's object field is read as the adapter's effect-instance base and cast down to
        // TarselVST.
        return static_cast<TarselVST*>(static_cast<Vst2::EffectInstance*>(instance->getEffect()->object));
    }

    // A parameter by its number or its name; -1 with a message.
    int32_t find(const std::string& identifier, std::string* error)
    {
        const int32_t count = instance->getEffect()->numParams;
        char* end = nullptr;
        // A whole-string decimal in range is taken as an index: with 8 parameters, "3" gives 3,
        // while "12", "3a" and "-1" fall through to the name search. The empty check is needed
        // because strtol leaves end at the terminator for an empty string.
        const long number = std::strtol(identifier.c_str(), &end, 10);
        if (!identifier.empty() && *end == 0 && number >= 0 && number < count)
            return int32_t(number);
        for (int32_t i = 0; i < count; ++i)
        {
            // A name matches either the properties label that parameterName prefers or the plain
            // effGetParamName text, so both spellings find the parameter.
            if (identifier == instance->parameterName(i) ||
                identifier == instance->text(Vst2::effGetParamName, i))
                return i;
        }
        *error = getName() + " has no VST 2 parameter \"" + identifier + "\" (see --params)";
        return -1;
    }

    std::unique_ptr<Vst2Instance> instance;
    GetSamplerInterface samplerInterface;
};

class Vst2Road : public IPluginRoad
{
public:
    Vst2Road(Vst2::EntryPoint entry, GetSamplerInterface samplerInterface, const Vst2HostIdentity& identity)
        : entry(entry), samplerInterface(samplerInterface), identity(identity)
    {
    }

    // Each member is opened with its own id, so category and input count come from that member.
    // Members that fail to open are left out, and scan errors are dropped.
    std::vector<std::string> describePlugins() override
    {
        std::vector<std::string> lines;
        std::string error;
        for (const Vst2ShellMember& member : scanVst2Shell(entry, identity, &error))
        {
            std::unique_ptr<Vst2Instance> instance =
                Vst2Instance::open(entry, member.uniqueId, identity, &error);
            if (!instance)
                continue;
            // The synth category reads as instrument, and more than two declared inputs are
            // reported as a side chain.
            const bool instrument = instance->dispatch(Vst2::effGetPlugCategory) == Vst2::kPlugCategSynth;
            lines.push_back(member.name + " (" + codeText(member.uniqueId) + ", " +
                            (instrument ? "instrument" : "effect") +
                            (instance->getEffect()->numInputs > 2 ? ", side chain" : "") + ")");
        }
        return lines;
    }

    std::unique_ptr<IHostedPlugin> create(const std::string& nameOrCode, std::string* error) override
    {
        // The module is rescanned on every call; a member's name or its code text selects it, and
        // the first match wins.
        const std::vector<Vst2ShellMember> members = scanVst2Shell(entry, identity, error);
        for (const Vst2ShellMember& member : members)
        {
            if (nameOrCode != member.name && nameOrCode != codeText(member.uniqueId))
                continue;
            std::unique_ptr<Vst2Instance> instance =
                Vst2Instance::open(entry, member.uniqueId, identity, error);
            if (!instance)
                return nullptr;
            return std::make_unique<Vst2Plugin>(std::move(instance), samplerInterface);
        }
        *error = "the module offers no VST 2 plug-in \"" + nameOrCode + "\"; it offers:";
        for (const std::string& line : describePlugins())
            *error += "\n  " + line;
        return nullptr;
    }

    // Only instances opened after this call see the new tempo, since each instance copies the
    // identity when it is made.
    void setSessionTempo(double bpm) override { identity.tempo = bpm; }

private:
    Vst2::EntryPoint entry;
    GetSamplerInterface samplerInterface;
    Vst2HostIdentity identity;
};

} // namespace

std::vector<Vst2ShellMember> scanVst2Shell(Vst2::EntryPoint entry, const Vst2HostIdentity& identity,
                                           std::string* error)
{
    std::vector<Vst2ShellMember> members;
    // The scanning instance opens with currentId 0 and is closed when the function returns, since
    // scan owns it.
    std::unique_ptr<Vst2Instance> scan = Vst2Instance::open(entry, 0, identity, error);
    if (!scan)
        return members;
    // A module that is not a shell yields exactly one member: its own unique id and effect name.
    if (scan->dispatch(Vst2::effGetPlugCategory) != Vst2::kPlugCategShell)
    {
        members.push_back({scan->getEffect()->uniqueId, scan->text(Vst2::effGetEffectName)});
        return members;
    }
    for (;;)
    {
        // Zeroed and one byte longer than the name limit, so the name stays terminated however
        // much the effect writes.
        char name[Vst2::kMaxNameLen + 1] = {};
        const int32_t id = int32_t(scan->dispatch(Vst2::effShellGetNextPlugin, 0, 0, name));
        // An id of 0 ends the list.
        if (id == 0)
            break;
        members.push_back({id, name});
    }
    return members;
}

std::unique_ptr<IPluginRoad> openVst2Road(const PluginModule& module, std::string* error,
                                          const Vst2HostIdentity& identity)
{
    auto entry = reinterpret_cast<Vst2::EntryPoint>(module.symbol("VSTPluginMain"));
    if (!entry)
    {
        *error = "\"" + module.getPath() + "\" does not export VSTPluginMain";
        return nullptr;
    }
    // This export is optional: when it is null the road still works, but side-chain triggers are
    // unavailable.
    auto samplerInterface = reinterpret_cast<GetSamplerInterface>(module.symbol("getSamplerInterface"));
    return std::make_unique<Vst2Road>(entry, samplerInterface, identity);
}

} // namespace host
