/*
 * Reads any file libsndfile can open into StereoAudio and writes StereoAudio back out as a stereo
 * 32-bit float WAV. On reading, the interleaved samples are split into two channels and any
 * non-finite sample becomes zero. On writing, the two channels are interleaved again. Both
 * functions close the file on every path and report failure through the error string.
 */
#include "WavFile.h"

#include <sndfile.h>

#include <cmath>

namespace host
{

bool readWav(const std::string& path, StereoAudio* audio, std::string* error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
    {
        *error = "cannot read \"" + path + "\": " + sf_strerror(nullptr);
        return false;
    }
    // A negative frame count or a missing channel or rate is rejected before any buffer is sized.
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0)
    {
        sf_close(file);
        *error = "\"" + path + "\" holds no usable audio";
        return false;
    }
    std::vector<float> interleaved(size_t(info.frames) * size_t(info.channels));
    // The read may return fewer frames than the header promises, and the channels are sized to the
    // frames actually read.
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    audio->sampleRate = info.samplerate;
    audio->left.assign(size_t(read), 0.0f);
    audio->right.assign(size_t(read), 0.0f);
    const size_t channels = size_t(info.channels);
    for (size_t i = 0; i < size_t(read); ++i)
    {
        // Frame i starts at i times the channel count. In a three-channel file, frame 2 reads
        // samples 6 and 7 and skips sample 8.
        const float left = interleaved[i * channels];
        const float right = channels > 1 ? interleaved[i * channels + 1] : left;
        // A damaged file must not feed the plug-in values no host would send.
        audio->left[i] = std::isfinite(left) ? left : 0.0f;
        audio->right[i] = std::isfinite(right) ? right : 0.0f;
    }
    return true;
}

bool writeWav(const std::string& path, const StereoAudio& audio, std::string* error)
{
    SF_INFO info{};
    // The rate is rounded to whole hertz, so 44100.4 is written as 44100.
    info.samplerate = int(std::lround(audio.sampleRate));
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
    {
        *error = "cannot write \"" + path + "\": " + sf_strerror(nullptr);
        return false;
    }
    // The peak chunk carries the time of writing: without it the same render gives the same
    // bytes, which is what comparing renders relies on.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Samples are interleaved as left, right, left, right, matching a two-channel file.
    std::vector<float> interleaved(audio.frames() * 2);
    for (size_t i = 0; i < audio.frames(); ++i)
    {
        interleaved[2 * i] = audio.left[i];
        interleaved[2 * i + 1] = audio.right[i];
    }
    const sf_count_t written = sf_writef_float(file, interleaved.data(), sf_count_t(audio.frames()));
    // A short write counts as failure, and the file is still closed.
    const bool complete = written == sf_count_t(audio.frames());
    if (!complete)
        *error = "cannot write \"" + path + "\": " + sf_strerror(file);
    sf_close(file);
    return complete;
}

} // namespace host
