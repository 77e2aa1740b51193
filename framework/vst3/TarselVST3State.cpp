// The state stream: chunk size and program number, int32 little-endian each, then the plug-in's
// chunk; for a plug-in whose bypass is the adapter's own ('MByp'), then the tag "MByp" and the
// bypass (int32, 0 or 1). A stream that ends with the chunk is one saved before the bypass was
// kept and loads with bypass off. Nothing is applied unless the whole stream arrived and the
// plug-in took its chunk.

#include "framework/ByteOrder.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "framework/vst3/TarselVST3Parameter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace
{

constexpr char kBypassTag[4] = {'M', 'B', 'y', 'p'};
constexpr int32_t kBypassTailSize = 8;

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

enum class BypassTail
{
    Off,
    On,
    Cut
};

// The bypass kept behind the chunk: off when the stream ends with the chunk; a tail cut short
// is damage. Bytes that are not the tail are none of ours and are given back to the stream
// where it can seek.
BypassTail readBypassTail(Vst3::IBStream* stream)
{
    uint8_t tail[kBypassTailSize];
    const int32_t got = readFully(stream, tail, kBypassTailSize);
    const bool tagged = std::memcmp(tail, kBypassTag, size_t(std::min<int32_t>(got, sizeof kBypassTag))) == 0;
    if (got == kBypassTailSize && tagged)
        return Tarsel::readLE32(tail + 4) != 0 ? BypassTail::On : BypassTail::Off;
    if (got > 0 && tagged)
        return BypassTail::Cut;
    if (got > 0)
        stream->seek(-got, Vst3::kIBSeekCur, nullptr);
    return BypassTail::Off;
}

bool writeAll(Vst3::IBStream* stream, const void* data, int32_t size)
{
    int32_t written = 0;
    return stream->write(const_cast<void*>(data), size, &written) == Vst3::kResultOk && written == size;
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
    const BypassTail tail = ownBypass ? readBypassTail(state) : BypassTail::Off;
    if (tail == BypassTail::Cut)
        return Vst3::kResultFalse;
    const bool bypassOn = tail == BypassTail::On;

    // The plug-in checks its chunk whole and refuses it unchanged; only a taken chunk lets the
    // program number and the bypass follow.
    static const uint8_t kNoBytes = 0;
    if (!plugin->setChunk(chunk.empty() ? &kNoBytes : chunk.data(), size))
        return Vst3::kResultFalse;
    plugin->setProgram(program);
    if (ownBypass)
    {
        // The audio thread takes it at its next block, as it takes the host's switch.
        restoredBypass.store(bypassOn ? 1 : 0);
        if (Vst3::Parameter* bypass = parameters.find(kBypassId))
            bypass->setNormalized(bypassOn ? 1.0 : 0.0);
    }
    takeControllerValuesFromPlugin();
    reportLatencyChange();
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
    if (!writeAll(state, header, 4) || !writeAll(state, header + 4, 4) || !writeAll(state, data, size))
        return Vst3::kResultFalse;
    if (!ownBypass)
        return Vst3::kResultOk;
    uint8_t tail[kBypassTailSize];
    std::memcpy(tail, kBypassTag, sizeof kBypassTag);
    Tarsel::writeLE32(tail + 4, isOwnBypassOn() ? 1u : 0u);
    return writeAll(state, tail, kBypassTailSize) ? Vst3::kResultOk : Vst3::kResultFalse;
}

bool Tarsel_VST3::isOwnBypassOn() const
{
    const int32_t restored = restoredBypass.load();
    return restored >= 0 ? restored != 0 : ownBypassOn.load();
}

void Tarsel_VST3::takeRestoredBypass(bool on)
{
    // As the host's own switch would do it, and only when it switches.
    if (ownBypassOn.exchange(on) != on)
        setActive(!on);
}

void Tarsel_VST3::takeControllerValuesFromPlugin()
{
    // A chunk that sets a parameter to the value it had tells no listener, so a value the host
    // set on the controller alone would stay behind.
    for (TarselVST3Parameter* parameter : pluginParameters)
        if (parameter)
            parameter->storeNormalized(double(parameter->getProperty()->getNormalizedValue()));
}
