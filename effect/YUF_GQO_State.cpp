// The effect's state: the program chunk it writes, and the program, bank and legacy chunks it
// reads. Every chunk is checked whole before anything changes, so a rejected chunk leaves the
// current sound, names and connections as they were.

#include "CORE/CoreFormat.h"
#include "effect/PresetConverter.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_GQO_ChunkTags.h"
#include "effect/YUF_GQO_EditorLink.h"
#include "effect/YUF_GQO_ProgramChunk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

// Chunks shorter than this are ignored at once.
constexpr int32_t kSmallestChunk = 10;

// The eleven system parameters of "SystemData", in the record's order.
constexpr int32_t kSystemParameters[] = {kParamTriggerMode, kParamTriggerSense, kParamEnvHold,   kParamClickFilter,
                                         kParamBpmScale,    kParamTriggerShift, kParamDisplaySwitch, kParamScopeMode,
                                         kParamScopeSource, kParamFftSource,    kParamToggleOverlay};

// What a program chunk's "PPDATA" never changes: the display rows and the system parameters.
const std::vector<int32_t> kKeptByPrograms{kParamDisplaySwitch, kParamScopeMode,      kParamScopeSource,
                                           kParamFftSource,     kParamFftPos,         kParamLowBandEnvPos,
                                           kParamHighBandEnvPos, kParamTempo,         kParamToggleOverlay,
                                           kParamTriggerMode,   kParamTriggerSense,   kParamEnvHold,
                                           kParamClickFilter,   kParamBpmScale,       kParamTriggerShift};

// What a bank program's "PPDATA" never changes: the display rows.
const std::vector<int32_t> kKeptByBankPrograms{kParamDisplaySwitch, kParamScopeMode,      kParamScopeSource,
                                               kParamFftSource,     kParamFftPos,         kParamLowBandEnvPos,
                                               kParamHighBandEnvPos, kParamTempo,         kParamToggleOverlay};

constexpr const char* kDefaultTransmitter = "Transmitter 1";
constexpr const char* kDefaultKeyrelay = "Keyrelay 1";

bool isBankChunk(const void* data, int32_t size)
{
    const size_t tagBytes = std::strlen(YUF_GQO_Chunk::kBankTag) + 1;
    return size >= int32_t(tagBytes) && std::memcmp(data, YUF_GQO_Chunk::kBankTag, tagBytes) == 0;
}

// The number a bank's "CurrentPreset" names; 0 without one.
long currentProgramOf(const Tarsel::CChunkStore& bank)
{
    const void* text = nullptr;
    bank.findRecord(YUF_GQO_Chunk::kCurrentPreset, &text);
    return text != nullptr ? std::strtol(bank.getText(YUF_GQO_Chunk::kCurrentPreset).c_str(), nullptr, 10) : 0;
}

std::string programRecordName(long index)
{
    return CoreFormatString("PRESET%li", index);
}

// The multiplier "ENV_TIME_ADJUST" gives: 1 when missing, empty or not a usable number.
float timeMultiplierOf(const Tarsel::CChunkStore& store)
{
    const std::string text = store.getText(YUF_GQO_Chunk::kTimeAdjust);
    if (text.empty())
        return 1.0f;
    const float multiplier = float(CoreParseNumber(text.c_str()));
    return std::isfinite(multiplier) && multiplier > 0.0f ? multiplier : 1.0f;
}

} // namespace

// --- writing

int32_t CYUF_GQO::getChunk(void** data)
{
    YUF_GQO_Chunk::beginProgram(chunkStore, programName);
    YUF_GQO_Chunk::addProgramHead(chunkStore, programName, properties);
    if (presetFileMode == 0)
        writeSystemData(chunkStore);
    YUF_GQO_Chunk::addTimeAdjust(chunkStore, getTimeMultiplier());
    return chunkStore.build(data);
}

void CYUF_GQO::writeSystemData(Tarsel::CChunkStore& store)
{
    std::vector<Tarsel::ParameterProperty*> system;
    for (int32_t position : kSystemParameters)
        system.push_back(properties.getPropertyByIndex(position));
    void* chunk = nullptr;
    const int32_t size = properties.buildChunkOf(&chunk, system);
    if (chunk != nullptr && size > 0)
        store.addRecord(YUF_GQO_Chunk::kSystemData, chunk, size);

    char name[kChannelNameSize];
    getTransmitterName(name);
    store.addRecord(YUF_GQO_Chunk::kTransmitter, name, int32_t(strnlen(name, kChannelNameSize - 1) + 1));
    getKeyrelayName(name);
    store.addRecord(YUF_GQO_Chunk::kKeyrelay, name, int32_t(strnlen(name, kChannelNameSize - 1) + 1));
    store.addText(YUF_GQO_Chunk::kAuxInput, getAuxInput() ? "TRUE" : "FALSE");
    const int32_t mode = getAudioTriggerMode();
    store.addText(YUF_GQO_Chunk::kAudioTriggerMode,
                  mode == kAudioTriggerLevel ? "LEVEL" : mode == kAudioTriggerTransient ? "TRANSIENT" : "UNKNOWN");
}

// --- checking

bool CYUF_GQO::isAcceptableProgram(const void* data, int32_t size) const
{
    Tarsel::CChunkStore store;
    store.setTag(YUF_GQO_Chunk::kProgramTag);
    if (store.parse(data, size) != Tarsel::CChunkStore::kAccepted)
        return false;
    // A program is its parameters; any system parameters it carries must be whole too.
    const void* parameters = nullptr;
    const int32_t parametersSize = store.findRecord(YUF_GQO_Chunk::kParameters, &parameters);
    if (parameters == nullptr || !properties.isChunkReadable(parameters, parametersSize))
        return false;
    const void* system = nullptr;
    const int32_t systemSize = store.findRecord(YUF_GQO_Chunk::kSystemData, &system);
    return system == nullptr || systemSize == 0 || properties.isChunkReadable(system, systemSize);
}

bool CYUF_GQO::isAcceptableBank(const void* data, int32_t size) const
{
    Tarsel::CChunkStore bank;
    bank.setTag(YUF_GQO_Chunk::kBankTag);
    if (bank.parse(data, size) != Tarsel::CChunkStore::kAccepted)
        return false;
    // A bank is taken for the program it names: without one, loading it would only reset the
    // sound to defaults.
    const long current = currentProgramOf(bank);
    if (current < 0)
        return false;
    const void* program = nullptr;
    const int32_t programSize = bank.findRecord(programRecordName(current).c_str(), &program);
    if (program == nullptr || programSize <= 0 || !isAcceptableProgram(program, programSize))
        return false;
    const void* system = nullptr;
    const int32_t systemSize = bank.findRecord(YUF_GQO_Chunk::kSystemData, &system);
    return system == nullptr || systemSize == 0 || properties.isChunkReadable(system, systemSize);
}

// --- reading

bool CYUF_GQO::setChunk(const void* data, int32_t size)
{
    if (data == nullptr || size < kSmallestChunk)
        return false;
    if (isLegacyChunk(data, size))
    {
        // A legacy bank gives its first program; the converter yields current chunks only.
        CPresetConverter_V2 converter;
        converter.addChunk(data, size);
        const void* program = nullptr;
        const int32_t programSize = converter.getChunk(converter.getCurrentPreset(), &program);
        if (program == nullptr || programSize <= 0 || !isAcceptableProgram(program, programSize))
            return false;
        applyProgramChunk(program, programSize);
        return true;
    }
    if (isBankChunk(data, size))
    {
        if (!isAcceptableBank(data, size))
            return false;
        applyBankChunk(data, size);
        return true;
    }
    if (!isAcceptableProgram(data, size))
        return false;
    applyProgramChunk(data, size);
    return true;
}

void CYUF_GQO::resetUnkeptParameters()
{
    for (int32_t id = 0; id < kParamCount; ++id)
    {
        if (std::find(kKeptByPrograms.begin(), kKeptByPrograms.end(), id) == kKeptByPrograms.end())
            properties.getPropertyById(id)->resetToDefault();
    }
    properties.getPropertyById(kParamSplitFreq)->setNormalizedValue(1.0f);
}

void CYUF_GQO::applyProgramChunk(const void* data, int32_t size)
{
    float multiplier = 1.0f;
    {
        // No envelope-link step here: with LINKENVELOPES on it would copy the high band over the
        // low band, and a program saved after the bands were linked while they differed would
        // come back with its low band lost. The program holds both bands as they sounded.
        StateLoad load(*this);
        resetUnkeptParameters();
        chunkStore.reset();
        chunkStore.setTag(YUF_GQO_Chunk::kProgramTag);
        chunkStore.parse(data, size);

        const void* parameters = nullptr;
        const int32_t parametersSize = chunkStore.findRecord(YUF_GQO_Chunk::kParameters, &parameters);
        properties.applyChunk(parameters, parametersSize, kKeptByPrograms);
        setProgramName(chunkStore.getPresetName().c_str());
        if (presetFileMode == 0)
            readSystemData(chunkStore);

        multiplier = timeMultiplierOf(chunkStore);
        setTimeMultiplier(multiplier);
    }
    // The road is reset after the effect has heard of every loaded value.
    if (editorLink != nullptr)
        editorLink->setTimeMultiplier(multiplier);
    reset();
}

void CYUF_GQO::applyBankChunk(const void* data, int32_t size)
{
    StateLoad load(*this);
    resetUnkeptParameters();
    loadBankChunk(data, size);
}

void CYUF_GQO::loadBankChunk(const void* data, int32_t size)
{
    Tarsel::CChunkStore bank;
    bank.setTag(YUF_GQO_Chunk::kBankTag);
    bank.parse(data, size);
    const long current = currentProgramOf(bank);
    if (current >= 0)
    {
        const void* program = nullptr;
        const int32_t programSize = bank.findRecord(programRecordName(current).c_str(), &program);
        if (program != nullptr && programSize > 0)
        {
            chunkStore.reset();
            chunkStore.setTag(YUF_GQO_Chunk::kProgramTag);
            chunkStore.parse(program, programSize);
            setProgramName(chunkStore.getPresetName().c_str());
            const void* parameters = nullptr;
            const int32_t parametersSize = chunkStore.findRecord(YUF_GQO_Chunk::kParameters, &parameters);
            if (parameters != nullptr && parametersSize > 0)
                properties.applyChunk(parameters, parametersSize, kKeptByBankPrograms);
        }
    }
    // The bank's own system records count, whatever the preset-file mode.
    readSystemData(bank);
    chunkStore.reset();
}

void CYUF_GQO::readSystemData(Tarsel::CChunkStore& store)
{
    auto readName = [&](const char* record, ChannelSlot& slot, const char* fallback) {
        const void* data = nullptr;
        const int32_t size = store.findRecord(record, &data);
        if (data == nullptr || size <= 0)
        {
            setSlotName(slot, fallback);
            return;
        }
        char name[kChannelNameSize] = {};
        std::memcpy(name, data, size_t(std::min(size, kChannelNameSize - 1)));
        setSlotName(slot, name);
    };
    readName(YUF_GQO_Chunk::kTransmitter, audioSlot, kDefaultTransmitter);
    readName(YUF_GQO_Chunk::kKeyrelay, midiSlot, kDefaultKeyrelay);
    setAuxInput(store.getText(YUF_GQO_Chunk::kAuxInput) == "TRUE");

    const int32_t mode =
        store.getText(YUF_GQO_Chunk::kAudioTriggerMode) == "LEVEL" ? kAudioTriggerLevel : kAudioTriggerTransient;
    setAudioTriggerMode(mode);
    if (editorLink != nullptr)
        editorLink->setAudioTriggerMode(mode);

    const void* system = nullptr;
    const int32_t systemSize = store.findRecord(YUF_GQO_Chunk::kSystemData, &system);
    if (system == nullptr || systemSize <= 0)
        return;
    properties.applyChunkWithIndex(system, systemSize, -1);
    reconnectSlot(audioSlot, true);
    reconnectSlot(midiSlot, false);
}

void CYUF_GQO::reconnectSlot(ChannelSlot& slot, bool audioOnly)
{
    lockConnections();
    {
        CSharedChannelReadGuard guard;
        CSharedChannelRegistry& registry = CSharedChannelRegistry::instance();
        const int32_t index = slot.index.load();
        // A live connection stays, whatever name the chunk gave.
        if (index < 0 || registry.getChannel(index) != slot.channel.load())
        {
            char name[kChannelNameSize];
            copySlotName(slot, name);
            connectSlot(slot, registry.findByName(name), audioOnly, true);
            slot.markChanged();
        }
    }
    unlockConnections();
}

void CYUF_GQO::applyParameterValues(const float* values)
{
    properties.muteNotifications();
    LinksAtRest rest(*this);
    for (int32_t position = 0; position <= kParamLinkEnvelopes; ++position)
    {
        Tarsel::ParameterProperty* property = properties.getPropertyByIndex(position);
        linkMemory[size_t(property->getId())] = property->getValue();
        if (property->getId() != kParamTriggerMode && property->getId() != kParamTriggerSense)
            property->setValue(values[position]);
    }
    properties.unmuteAndNotifyAll();
}
