// Fuzzes the effect's setChunk on its three roads (program, bank, legacy), in and out of
// preset-file mode. Nothing may crash, setChunk answers whether it took the chunk, a rejected
// chunk may change nothing at all, and an accepted one leaves every parameter inside its range.
//
// Input: one byte of mode (0x80 preset-file mode; low bits: 0 the rest is the chunk, 1 the rest
// is a program's "PPDATA", 2 the rest is the current program of a bank, 3 the rest is cut or
// padded to a legacy blob size chosen by the next byte), then the bytes.

#include "effect/PresetConverter.h"
#include "effect/YUF_GQO.h"
#include "effect/YUF_GQO_ChunkTags.h"
#include "framework/ChunkStore.h"
#include "tests/common/TemporarySettings.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

struct State
{
    std::array<float, kParamCount> values{};
    std::string programName;
    std::array<char, CYUF_GQO::kChannelNameSize> transmitter{};
    std::array<char, CYUF_GQO::kChannelNameSize> keyrelay{};
    bool aux = false;
    int32_t mode = 0;
    float multiplier = 0.0f;

    explicit State(CYUF_GQO& effect)
    {
        for (int32_t id = 0; id < kParamCount; ++id)
            values[size_t(id)] = effect.getPropertyById(id)->getValue();
        programName = effect.getCurrentProgramName();
        effect.getTransmitterName(transmitter.data());
        effect.getKeyrelayName(keyrelay.data());
        aux = effect.getAuxInput();
        mode = effect.getAudioTriggerMode();
        multiplier = effect.getTimeMultiplier();
    }
    bool operator==(const State& other) const
    {
        // Bitwise for the floats: a NaN must not compare unequal to itself.
        return std::memcmp(values.data(), other.values.data(), sizeof values) == 0 &&
               programName == other.programName && transmitter == other.transmitter &&
               keyrelay == other.keyrelay && aux == other.aux && mode == other.mode &&
               std::memcmp(&multiplier, &other.multiplier, sizeof multiplier) == 0;
    }
};

Bytes container(const char* tag, const char* record, const Bytes& data)
{
    Tarsel::CChunkStore store;
    store.setTag(tag);
    store.addRecord(record, data.data(), int32_t(data.size()));
    void* out = nullptr;
    const int32_t size = store.build(&out);
    return Bytes(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + size);
}

// Whether a chunk should be taken, judged from the formats alone.
bool readable(const Tarsel::CChunkStore& store, const char* record, bool required)
{
    Tarsel::CPropertyManager properties;
    addEffectParameters(properties);
    const void* data = nullptr;
    const int32_t size = store.findRecord(record, &data);
    if (data == nullptr || size == 0)
        return !required;
    return properties.isChunkReadable(data, size);
}

bool programAcceptable(const void* data, int32_t size)
{
    Tarsel::CChunkStore store;
    store.setTag(YUF_GQO_Chunk::kProgramTag);
    return store.parse(data, size) == Tarsel::CChunkStore::kAccepted &&
           readable(store, YUF_GQO_Chunk::kParameters, true) && readable(store, YUF_GQO_Chunk::kSystemData, false);
}

bool acceptable(const Bytes& chunk)
{
    const int32_t size = int32_t(chunk.size());
    if (size < 10)
        return false;
    if (isLegacyChunk(chunk.data(), size))
    {
        CPresetConverter_V2 converter;
        converter.addChunk(chunk.data(), size);
        const void* program = nullptr;
        const int32_t programSize = converter.getChunk(0, &program);
        return program != nullptr && programAcceptable(program, programSize);
    }
    if (size >= 13 && std::memcmp(chunk.data(), "YUF_GQO_BANK", 13) == 0)
    {
        Tarsel::CChunkStore bank;
        bank.setTag(YUF_GQO_Chunk::kBankTag);
        if (bank.parse(chunk.data(), size) != Tarsel::CChunkStore::kAccepted)
            return false;
        const void* current = nullptr;
        bank.findRecord(YUF_GQO_Chunk::kCurrentPreset, &current);
        const long index = current != nullptr ? std::strtol(bank.getText(YUF_GQO_Chunk::kCurrentPreset).c_str(), nullptr, 10) : 0;
        // A bank is taken only with the program it names.
        if (index < 0)
            return false;
        const void* program = nullptr;
        const int32_t programSize = bank.findRecord(("PRESET" + std::to_string(index)).c_str(), &program);
        if (program == nullptr || programSize <= 0 || !programAcceptable(program, programSize))
            return false;
        return readable(bank, YUF_GQO_Chunk::kSystemData, false);
    }
    return programAcceptable(chunk.data(), size);
}

Bytes chunkFor(uint8_t mode, const uint8_t* data, size_t size)
{
    const Bytes rest(data, data + size);
    switch (mode & 3)
    {
    case 1:
        return container(YUF_GQO_Chunk::kProgramTag, YUF_GQO_Chunk::kParameters, rest);
    case 2:
        return container(YUF_GQO_Chunk::kBankTag, "PRESET0", rest);
    case 3:
    {
        static const size_t sizes[] = {184, 6728, 6860};
        Bytes blob(rest.begin() + (rest.empty() ? 0 : 1), rest.end());
        blob.resize(sizes[(rest.empty() ? 0 : rest[0]) % 3], 0);
        return blob;
    }
    default:
        return rest;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > size_t(std::numeric_limits<int32_t>::max() / 2))
        return 0;
    // Construction reads and stores the preset folder: keep it out of the user's settings.
    static const TemporarySettings settings;
    static CYUF_GQO effect(nullptr);

    const Bytes chunk = chunkFor(data[0], data + 1, size - 1);
    effect.setPresetFileMode((data[0] & 0x80) != 0 ? 1 : 0);
    const State before(effect);
    const bool taken = effect.setChunk(chunk.data(), int32_t(chunk.size()));
    const State after(effect);
    effect.setPresetFileMode(0);

    if (taken != acceptable(chunk))
        std::abort(); // the answer does not say what happened
    if (!taken && !(after == before))
        std::abort(); // a rejected chunk changed the effect
    for (int32_t id = 0; id < kParamCount; ++id)
    {
        Tarsel::ParameterProperty* property = effect.getPropertyById(id);
        const float v = property->getValue();
        if (!(v >= std::min(property->getMin(), property->getMax()) &&
              v <= std::max(property->getMin(), property->getMax())))
            std::abort();
    }
    if (!(std::isfinite(after.multiplier) && after.multiplier > 0.0f))
        std::abort();
    return 0;
}
