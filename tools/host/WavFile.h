#pragma once
// Stereo audio in and out of WAV files (libsndfile): mono files are spread to both channels,
// files of more channels give their first two.

#include <string>
#include <vector>

namespace host
{

struct StereoAudio
{
    double sampleRate = 0.0;
    std::vector<float> left;
    std::vector<float> right;

    size_t frames() const { return left.size(); }
    void resize(size_t frames)
    {
        left.resize(frames, 0.0f);
        right.resize(frames, 0.0f);
    }
};

// False with a message naming the file and what is wrong with it.
bool readWav(const std::string& path, StereoAudio* audio, std::string* error);
// 32-bit float stereo WAV, replacing an existing file.
bool writeWav(const std::string& path, const StereoAudio& audio, std::string* error);

} // namespace host
