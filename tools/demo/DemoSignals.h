#pragma once
// The demo's generated material: a kick on every beat, and a bass and pad loop to be ducked by it.

#include "WavFile.h"

namespace demo
{

struct DemoSettings
{
    double sampleRate = 44100.0;
    double tempo = 120.0;
    double seconds = 8.0;
};

// A kick drum on every beat: a falling sine with a short click.
host::StereoAudio makeKick(const DemoSettings& settings);
// A bass line (one note per bar) under a sustained three-note pad.
host::StereoAudio makeLoop(const DemoSettings& settings);

} // namespace demo
