#include "DemoSignals.h"

#include <cmath>
#include <cstdint>

namespace demo
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;

size_t frameCount(const DemoSettings& settings)
{
    return size_t(std::llround(settings.seconds * settings.sampleRate));
}

host::StereoAudio silence(const DemoSettings& settings)
{
    host::StereoAudio audio;
    audio.sampleRate = settings.sampleRate;
    audio.resize(frameCount(settings));
    return audio;
}

} // namespace

host::StereoAudio makeKick(const DemoSettings& settings)
{
    host::StereoAudio audio = silence(settings);
    const auto beat = size_t(std::llround(settings.sampleRate * 60.0 / settings.tempo));
    const auto length = size_t(0.3 * settings.sampleRate);
    uint32_t noise = 0x12345678u;
    for (size_t start = 0; start < audio.frames(); start += beat)
    {
        double phase = 0.0;
        for (size_t i = 0; i < length && start + i < audio.frames(); ++i)
        {
            const double t = double(i) / settings.sampleRate;
            const double frequency = 45.0 + 90.0 * std::exp(-t / 0.03);
            phase += kTwoPi * frequency / settings.sampleRate;
            noise = noise * 1664525u + 1013904223u;
            const double click = t < 0.002 ? (double(noise >> 8) / double(1 << 24) - 0.5) * 0.3 : 0.0;
            const double value = 0.75 * std::sin(phase) * std::exp(-t / 0.12) + click;
            audio.left[start + i] = audio.right[start + i] = float(value);
        }
    }
    return audio;
}

host::StereoAudio makeLoop(const DemoSettings& settings)
{
    host::StereoAudio audio = silence(settings);
    const double bar = 4.0 * 60.0 / settings.tempo;
    const double bassNotes[] = {55.0, 43.65, 65.41, 49.0}; // A1 F1 C2 G1
    const double pad[] = {440.0, 523.25, 659.26};          // A4 C5 E5
    double bassPhase = 0.0;
    for (size_t i = 0; i < audio.frames(); ++i)
    {
        const double t = double(i) / settings.sampleRate;
        const double bass = bassNotes[size_t(t / bar) % 4];
        bassPhase += kTwoPi * bass / settings.sampleRate;
        const double bassValue = 0.32 * (std::sin(bassPhase) + 0.35 * std::sin(2.0 * bassPhase) +
                                         0.15 * std::sin(3.0 * bassPhase));
        double left = bassValue;
        double right = bassValue;
        const double swell = std::min(1.0, t / 0.5);
        for (size_t k = 0; k < 3; ++k)
        {
            // Two slightly detuned voices per note, one a side, for width.
            left += swell * 0.07 * std::sin(kTwoPi * pad[k] * 1.003 * t);
            right += swell * 0.07 * std::sin(kTwoPi * pad[k] * 0.997 * t);
            left += swell * 0.03 * std::sin(kTwoPi * pad[k] * 4.0 * t);
            right += swell * 0.03 * std::sin(kTwoPi * pad[k] * 4.01 * t);
        }
        audio.left[i] = float(left);
        audio.right[i] = float(right);
    }
    return audio;
}

} // namespace demo
