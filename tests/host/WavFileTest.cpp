/*
 * Checks that the host's WAV writer and reader give back the stereo samples and sample rate
 * exactly, and that writing the same audio twice produces identical bytes, which byte-for-byte
 * comparison of renders depends on.
 */
#include "WavFile.h"
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Reads the whole file as raw bytes; binary mode keeps line endings from being translated.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(WavFile, SamplesComeBackExactlyAndTheSameAudioGivesTheSameBytes)
{
    TempFolder folder;
    host::StereoAudio audio;
    audio.sampleRate = 48000.0;
    // A tiny value and 2.0, beyond full scale, must come back unchanged, so the file may neither
    // clip nor quantize the floats.
    audio.left = {0.0f, 0.5f, -1.0f, 1.0e-30f};
    audio.right = {1.0f, -0.25f, 0.125f, 2.0f};
    std::string error;
    ASSERT_TRUE(host::writeWav(folder / "a.wav", audio, &error)) << error;
    host::StereoAudio back;
    ASSERT_TRUE(host::readWav(folder / "a.wav", &back, &error)) << error;
    EXPECT_EQ(back.sampleRate, 48000.0);
    EXPECT_EQ(back.left, audio.left);
    EXPECT_EQ(back.right, audio.right);
    // No chunk that records when the file was written: renders compare byte for byte.
    const std::string bytes = bytesOf(folder / "a.wav");
    EXPECT_EQ(bytes.find("PEAK"), std::string::npos);
    ASSERT_TRUE(host::writeWav(folder / "b.wav", audio, &error)) << error;
    EXPECT_EQ(bytesOf(folder / "b.wav"), bytes);
}
