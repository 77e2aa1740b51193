// The state stream: chunk size and program number, int32 little-endian each, then the plug-in's
// chunk. Nothing is applied unless the whole stream arrived.

#include "framework/ByteOrder.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{

// Reads until count bytes arrived or the stream has no more; the bytes read.
int32_t readFully(Vst3::IBStream* stream, void* buffer, int32_t count)
{
    auto* at = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    while (total < count)
    {
        int32_t got = 0;
        if (stream->read(at + total, count - total, &got) != Vst3::kResultOk || got <= 0)
            break;
        total += std::min(got, count - total);
    }
    return total;
}

// Reads a chunk of the declared size in steps, so that memory grows only with what the stream
// really holds; false when it ends early.
bool readChunk(Vst3::IBStream* stream, int32_t size, std::vector<uint8_t>& chunk)
{
    constexpr int32_t kStep = 64 * 1024;
    chunk.clear();
    while (int32_t(chunk.size()) < size)
    {
        const int32_t have = int32_t(chunk.size());
        const int32_t want = std::min(kStep, size - have);
        chunk.resize(size_t(have + want));
        if (readFully(stream, chunk.data() + have, want) != want)
            return false;
    }
    return true;
}

} // namespace

Vst3::tresult Tarsel_VST3::setState(Vst3::IBStream* state)
{
    if (!state)
        return Vst3::kResultOk;
    if (!plugin)
        return Vst3::kResultFalse;
    uint8_t header[8];
    if (readFully(state, header, sizeof header) != int32_t(sizeof header))
        return Vst3::kResultFalse;
    const int32_t size = Tarsel::readLE32s(header);
    const int32_t program = Tarsel::readLE32s(header + 4);
    if (size < 0 || size > kMaxStateChunkSize)
        return Vst3::kResultFalse;
    std::vector<uint8_t> chunk;
    try
    {
        if (!readChunk(state, size, chunk))
            return Vst3::kResultFalse;
    }
    catch (const std::bad_alloc&)
    {
        return Vst3::kOutOfMemory;
    }
    static const uint8_t kNoBytes = 0;
    plugin->setProgram(program);
    plugin->setChunk(chunk.empty() ? &kNoBytes : chunk.data(), size);
    return Vst3::kResultOk;
}

Vst3::tresult Tarsel_VST3::getState(Vst3::IBStream* state)
{
    if (!state || !plugin)
        return Vst3::kResultFalse;
    const int32_t program = plugin->getProgram();
    void* data = nullptr;
    const int32_t size = plugin->getChunk(&data);
    if (size <= 0 || !data)
        return Vst3::kResultFalse;
    uint8_t header[8];
    Tarsel::writeLE32(header, uint32_t(size));
    Tarsel::writeLE32(header + 4, uint32_t(program));
    int32_t written = 0;
    Vst3::tresult result = state->write(header, 4, &written);
    if (result == Vst3::kResultOk && written == 4)
        result = state->write(header + 4, 4, &written);
    if (result != Vst3::kResultOk || written != 4)
        return Vst3::kResultFalse;
    written = 0;
    result = state->write(data, size, &written);
    return written == size ? result : Vst3::kResultFalse;
}
