#pragma once
// How much a processed signal was ducked against its dry original, per band: the processed file
// is first aligned with the dry one (a plug-in's look-ahead delays it), both are split at the
// same frequency (fourth-order low-pass and high-pass) and compared in short windows.

#include "WavFile.h"

#include <string>

namespace demo
{

struct BandReduction
{
    double averageDb = 0.0; // mean level change of the windows, in dB (negative: ducked)
    double deepestDb = 0.0; // the 2nd percentile of the windows: the depth of the ducks
    size_t windows = 0;     // windows in which the dry band was audible
};

struct DuckingReport
{
    BandReduction low;
    BandReduction high;
    size_t delay = 0; // samples the processed file lags behind the dry one (look-ahead)
};

// False with a message when the two files do not match (rate, length).
bool measureDucking(const host::StereoAudio& dry, const host::StereoAudio& wet, double splitHz,
                    DuckingReport* report, std::string* error);

} // namespace demo
