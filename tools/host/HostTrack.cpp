/*
 * Handles one track's work around its plug-in. load creates the plug-in and reads the WAV inputs.
 * configure checks sample rates and side-chain needs, then applies MIDI, state and parameter
 * settings. preparePlugin and prepareOutput size the buffers. processBlock then runs once per
 * cycle, and compensateLatency and finish trim and write the result. The calls are needed in that
 * order, because processBlock writes into an output buffer that prepareOutput sized for the whole
 * render.
 */
#include "HostTrack.h"

#include "CORE/CoreFormat.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace host
{

namespace
{

bool readBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        *error = "cannot read the state file \"" + path + "\"";
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // The stream state checked below also covers a file that failed to open, since writing to it
    // leaves it failed.
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file)
    {
        *error = "cannot write the state file \"" + path + "\"";
        return false;
    }
    return true;
}

float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    // Largest absolute sample; an empty channel gives 0.
    for (float x : samples)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

} // namespace

bool HostTrack::load(IPluginRoad& road, std::string* error)
{
    plugin = road.create(spec.plugin, error);
    if (!plugin)
        return false;
    hasInput = !spec.input.empty();
    hasSidechain = !spec.sidechain.empty();
    if (hasInput && !readWav(spec.input, &input, error))
        return false;
    if (hasSidechain && !readWav(spec.sidechain, &sidechain, error))
        return false;
    return true;
}

double HostTrack::inputSampleRate() const
{
    // The main input's rate comes first. 0 tells the session that this track offers no rate.
    return hasInput ? input.sampleRate : hasSidechain ? sidechain.sampleRate : 0.0;
}

bool HostTrack::configure(double sampleRate, double tempo, int64_t sessionStart, std::string* error)
{
    const std::string where = "track \"" + spec.name + "\": ";
    for (const StereoAudio* audio : {hasInput ? &input : nullptr, hasSidechain ? &sidechain : nullptr})
    {
        // Both files must match the session rate exactly; nothing is resampled.
        if (audio && audio->sampleRate != sampleRate)
        {
            *error = where + CoreFormatString("\"%s\" runs at %g Hz but the session at %g Hz (no resampling)",
                                              (audio == &input ? spec.input : spec.sidechain).c_str(),
                                              audio->sampleRate, sampleRate);
            return false;
        }
    }
    if (hasSidechain && plugin->getInputPairs() < 2)
    {
        *error = where + plugin->getName() + " has no side-chain input";
        return false;
    }
    if (spec.auxInput && !plugin->useSideChainTriggers(error))
    {
        *error = where + *error;
        return false;
    }
    if (!spec.midi.empty() && !readNoteList(spec.midi, sampleRate, tempo, &notes, error))
        return false;
    startSample = sessionStart;
    nextNote = 0;
    // Skips the notes before the session start, so they are never sent. The skip stops at the
    // first note not earlier than startSample.
    while (nextNote < notes.size() && notes[nextNote].samplePosition < startSample)
        ++nextNote;

    // State is restored before the --set and then the --set-text values are applied, so those
    // settings override the saved chunk.
    if (!spec.loadState.empty())
    {
        std::vector<uint8_t> state;
        if (!readBytes(spec.loadState, &state, error))
            return false;
        if (!plugin->loadState(state, error))
            return false;
    }
    for (const auto& [identifier, value] : spec.values)
    {
        if (!plugin->setParameter(identifier, value, error))
            return false;
    }
    for (const auto& [identifier, text] : spec.texts)
    {
        if (!plugin->setParameterText(identifier, text, error))
            return false;
    }
    return true;
}

size_t HostTrack::inputFrames() const
{
    return std::max(hasInput ? input.frames() : 0, hasSidechain ? sidechain.frames() : 0);
}

void HostTrack::preparePlugin(double sampleRate, int32_t blockSize)
{
    plugin->prepare(sampleRate, blockSize);
    output.sampleRate = sampleRate;
    // Every scratch channel is one block long, and a block's n never exceeds the block size.
    for (std::vector<float>& channel : scratch)
        channel.assign(size_t(blockSize), 0.0f);
    // Reserves room for every note, so filling blockMidi during the render needs no more capacity.
    blockMidi.reserve(notes.size());
}

void HostTrack::prepareOutput(size_t renderFrames, size_t keptFrames)
{
    output.resize(renderFrames);
    outputFrames = keptFrames;
}

void HostTrack::copyInput(const StereoAudio& source, int64_t start, int32_t n, float* left,
                          float* right) const
{
    for (int32_t i = 0; i < n; ++i)
    {
        const size_t at = size_t(start + i);
        // Past the file's end, or with no file at all, the input reads as silence.
        left[i] = at < source.frames() ? source.left[at] : 0.0f;
        right[i] = at < source.frames() ? source.right[at] : 0.0f;
    }
}

void HostTrack::processBlock(int64_t start, int32_t n, const Transport& transport)
{
    copyInput(input, start, n, scratch[0].data(), scratch[1].data());
    copyInput(sidechain, start, n, scratch[2].data(), scratch[3].data());
    float* inputs[] = {scratch[0].data(), scratch[1].data(), scratch[2].data(), scratch[3].data()};
    float* outputs[] = {scratch[4].data(), scratch[5].data()};
    // The inputs array always offers two pairs. The plug-in's own count, clamped to 1..2, decides
    // how many of them it receives.
    const int32_t inputPairs = std::clamp(plugin->getInputPairs(), 1, 2);

    blockMidi.clear();
    const int64_t blockStart = startSample + start;
    // Sends each note that is due before this block ends, at an offset within the block. With
    // blockStart 1024 and n 512, a note at 1100 gets offset 76, and a note at 1536 waits for the
    // next block.
    for (; nextNote < notes.size() && notes[nextNote].samplePosition < blockStart + n; ++nextNote)
    {
        BlockMidiMessage message;
        message.sampleOffset = int32_t(notes[nextNote].samplePosition - blockStart);
        std::copy(std::begin(notes[nextNote].bytes), std::end(notes[nextNote].bytes), message.bytes);
        blockMidi.push_back(message);
    }

    plugin->process(inputs, inputPairs, outputs, n, transport, blockMidi);
    // start counts from the beginning of the render, not from the session's start sample.
    std::copy(scratch[4].begin(), scratch[4].begin() + n, output.left.begin() + start);
    std::copy(scratch[5].begin(), scratch[5].begin() + n, output.right.begin() + start);
}

void HostTrack::compensateLatency(int32_t latency)
{
    // A negative latency shifts nothing, and a latency longer than the buffer empties it.
    const size_t shift = std::min(size_t(std::max(latency, 0)), output.frames());
    output.left.erase(output.left.begin(), output.left.begin() + std::ptrdiff_t(shift));
    output.right.erase(output.right.begin(), output.right.begin() + std::ptrdiff_t(shift));
}

bool HostTrack::finish(std::string* error)
{
    // Cuts the render, including any compensation frames, back to the kept length before writing.
    output.resize(outputFrames);
    if (!spec.output.empty() && !writeWav(spec.output, output, error))
        return false;
    // The state is saved after the render, so it reflects the plug-in after processing.
    if (!spec.saveState.empty() && !writeBytes(spec.saveState, plugin->saveState(), error))
        return false;
    return true;
}

std::string HostTrack::describe() const
{
    const float peak = std::max(peakOf(output.left), peakOf(output.right));
    // 20·log10 of the peak: 0.5 gives -6.0 dBFS. A peak at or below 1e-10, which is -200 dBFS,
    // reports "silent".
    const std::string level =
        peak > 1e-10f ? CoreFormatString("%.1f dBFS", 20.0 * std::log10(peak)) : "silent";
    return "track \"" + spec.name + "\": " + plugin->getName() + ", latency " +
           std::to_string(plugin->getLatency()) + " samples, output peak " + level +
           (spec.output.empty() ? "" : ", written to " + spec.output);
}

} // namespace host
