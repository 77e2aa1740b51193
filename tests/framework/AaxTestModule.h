#pragma once
// A small module for the AAX adapter's tests: three list entries shaped like the module's
// (a side-chain effect with MIDI, an audio-only companion, an instrument) over a fake plug-in
// whose parameters, chunk and sub-block size each test chooses, and the create procedures the
// descriptions register for them.

#include "AaxRecordingCollection.h"
#include "ModuleListEntries.h"

#include "framework/PluginList.h"
#include "framework/ProcessBlock.h"
#include "framework/PropertyManager.h"
#include "framework/TarselOS.h"
#include "framework/aax/TarselAAXDescriptions.h"
#include "framework/aax/TarselAAXEditorWrapper.h"
#include "framework/aax/TarselAAXWrapper.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace aaxtest
{

// What one process call saw.
struct ProcessCall
{
    int32_t numSamples;
    int32_t inputPairs;
    int32_t outputPairs;
    std::vector<std::pair<float*, float*>> inputs;
    std::vector<std::pair<float*, float*>> outputs;
    Tarsel::TransportState transport;
};

class FakePlugin : public Tarsel::TarselOS
{
public:
    FakePlugin(Tarsel::TarselCallback* host, const std::vector<Tarsel::ParameterDescription>& rows)
        : TarselOS(host)
    {
        for (const Tarsel::ParameterDescription& row : rows)
            properties.addProperty(row);
    }

    Tarsel::ParameterProperty* getPropertyByName(const char* identifier) override
    {
        return properties.getPropertyByName(identifier);
    }
    Tarsel::ParameterProperty* getPropertyByIndex(int32_t index) override
    {
        return properties.getPropertyByIndex(index);
    }
    int32_t getPropertyCount() override { return properties.getPropertyCount(); }
    int32_t getMaxSubBlockSize() override { return maxSubBlock; }
    int32_t getNumInputPairs() override { return inputPairs; }

    // Records the call (unless quiet); writes 1 to every left and 2 to every right output sample.
    void process(Tarsel::ProcessBlock* block) override
    {
        if (quiet)
        {
            for (int32_t i = 0; i < block->numOutputPairs; ++i)
                std::fill_n(block->outputs[i].getLeft(), block->numSamples, 1.0f);
            return;
        }
        ProcessCall call{block->numSamples, block->numInputPairs, block->numOutputPairs, {}, {},
                         block->transport};
        for (int32_t i = 0; i < block->numInputPairs; ++i)
            call.inputs.emplace_back(block->inputs[i].getLeft(), block->inputs[i].getRight());
        for (int32_t i = 0; i < block->numOutputPairs; ++i)
        {
            call.outputs.emplace_back(block->outputs[i].getLeft(), block->outputs[i].getRight());
            std::fill_n(block->outputs[i].getLeft(), block->numSamples, 1.0f);
            std::fill_n(block->outputs[i].getRight(), block->numSamples, 2.0f);
        }
        calls.push_back(std::move(call));
    }
    void processMidiEvent(Tarsel::MidiEvent* event) override
    {
        if (!quiet)
            events.push_back(*event);
    }

    // A new buffer on every call, so that an old pointer shows up as stale.
    int32_t getChunk(void** data) override
    {
        ++chunkRequests;
        chunkBuffer = chunk;
        *data = chunkBuffer.empty() ? nullptr : chunkBuffer.data();
        return int32_t(chunkBuffer.size());
    }
    // An empty chunk is refused and changes nothing.
    bool setChunk(const void* data, int32_t size) override
    {
        if (size <= 0)
            return false;
        const auto* bytes = static_cast<const uint8_t*>(data);
        restored.assign(bytes, bytes + size);
        return true;
    }
    void suspend() override { log.push_back("suspend"); }
    void resume() override { log.push_back("resume"); }
    void prepareParameterTexts() override { ++textPreparations; }
    // The plug-in owns the editor object from here on.
    void adoptEditor(Tarsel::IPluginEditor* object) { editor = object; }

    Tarsel::CPropertyManager properties;
    int32_t maxSubBlock = -1;
    int32_t inputPairs = 1;
    // Records nothing, so that processing allocates nothing of its own.
    bool quiet = false;
    std::vector<uint8_t> chunk;
    std::vector<uint8_t> chunkBuffer;
    std::vector<uint8_t> restored;
    int32_t chunkRequests = 0;
    int32_t textPreparations = 0;
    std::vector<ProcessCall> calls;
    std::vector<Tarsel::MidiEvent> events;
    std::vector<std::string> log;
};

// What the next created plug-in gets, and the last one created.
inline std::vector<Tarsel::ParameterDescription> nextRows;
inline int32_t nextMaxSubBlock = -1;
inline int32_t nextInputPairs = 1;
// Makes the editor object of each new plug-in when set.
inline Tarsel::IPluginEditor* (*nextEditor)(Tarsel::TarselOS* plugin) = nullptr;
inline FakePlugin* lastPlugin = nullptr;
inline int32_t lastUniqueId = 0;

inline Tarsel::ParameterDescription row(int32_t id, const char* identifier, float minimum, float maximum,
                                        float initial)
{
    Tarsel::ParameterDescription description;
    description.identifier = identifier;
    description.name = std::string("Name of ") + identifier;
    description.shortName = identifier;
    description.minimum = minimum;
    description.maximum = maximum;
    description.initial = initial;
    description.defaultValue = initial;
    description.id = id;
    return description;
}

inline Tarsel::TarselOS* createFake(Tarsel::TarselCallback* host, int32_t uniqueId)
{
    lastPlugin = new FakePlugin(host, nextRows);
    lastPlugin->maxSubBlock = nextMaxSubBlock;
    lastPlugin->inputPairs = nextInputPairs;
    lastUniqueId = uniqueId;
    if (nextEditor)
        lastPlugin->adoptEditor(nextEditor(lastPlugin));
    return lastPlugin;
}

using moduleentries::effectEntry;
using moduleentries::kEffectCode;
using moduleentries::keyrelayEntry;
using moduleentries::kTransmitterCode;
using moduleentries::transmitterEntry;

// The list the create procedures read.
inline std::vector<PluginListEntry> entries = {effectEntry(), transmitterEntry(), keyrelayEntry()};

template <int32_t Index> AAX_IEffectParameters* createProcedure()
{
    if (Index >= int32_t(entries.size()))
        return nullptr;
    return new Tarsel_AAX_Wrapper(entries[size_t(Index)], &createFake);
}

inline AAX_IEffectGUI* createGui()
{
    return createTarselAAXEditor();
}

inline const TarselAAXProcedures procedures = {
    {&createProcedure<0>, &createProcedure<1>, &createProcedure<2>, &createProcedure<3>, &createProcedure<4>,
     &createProcedure<5>, &createProcedure<6>, &createProcedure<7>, &createProcedure<8>, &createProcedure<9>},
    &createGui};

inline void fillList(Tarsel::PluginList& list)
{
    for (const PluginListEntry& entry : entries)
        list.append(&entry);
}

// Describes the entries into the collection; the result of the descriptions.
inline AAX_Result describe(host::AaxRecordingCollection& collection)
{
    Tarsel::PluginList list;
    fillList(list);
    return describeTarselAAXEffects(&collection, list, procedures);
}

// Restores the default list and plug-in settings (each test starts from them).
inline void resetModule()
{
    entries = {effectEntry(), transmitterEntry(), keyrelayEntry()};
    nextRows = {row(1, "GAIN", 0.0f, 2.0f, 1.0f), row(2, "BYPASS", 0.0f, 1.0f, 0.0f),
                row(3, "MIX", 0.0f, 10.0f, 3.0f)};
    nextMaxSubBlock = -1;
    nextInputPairs = 1;
    nextEditor = nullptr;
    lastPlugin = nullptr;
    lastUniqueId = 0;
}

} // namespace aaxtest
