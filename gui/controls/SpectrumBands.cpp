// Reductions of a spectrum to bands: equal stretches of positions, and third-octave energies.

#include "gui/controls/FFTRenderer.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{
namespace
{
constexpr double kThirdOctaveCentres[CFFTRenderer::kThirdOctaveBands] = {
    20,   25,   31,   40,   50,   63,   80,   100,  125,  160,  200,   250,   315,   400,   500,  630,
    800,  1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
// 2^(1/3) - 1: a third-octave band's width relative to its centre.
constexpr double kThirdOctaveWidth = 0.2599210498948732;
} // namespace

int sumBands(const float* source, float* target, int n, int bands, int first, int last)
{
    if (n < bands || n < 1 || bands < 1 || !source || !target)
        return -1;
    if (first < 1)
        first = 0;
    const double d = double(std::min(n - 1, last) - first) / double(bands);
    for (int i = 0; i < bands; ++i)
    {
        const double start = double(i) * d + double(first);
        const double end = start + d;
        float sum = 0.0f;
        for (int position = int(std::floor(start)); double(position) <= end; ++position)
            if (position >= 0 && position < n)
                sum += source[position];
        target[i] = sum;
    }
    return 0;
}

int thirdOctaveBandEnergies(const float* source, float* target, int count, double span)
{
    if (count <= 30 || span <= 0.0 || !source || !target)
        return -1;
    int previousUpper = -1;
    for (int band = 0; band < CFFTRenderer::kThirdOctaveBands; ++band)
    {
        const double centre = kThirdOctaveCentres[band];
        const double halfWidth = kThirdOctaveWidth * centre / 2.0;
        int lower = int((centre - halfWidth) / span * double(count));
        const int upper = int((centre + halfWidth) / span * double(count));
        if (lower < previousUpper)
            lower = previousUpper + 1;
        if (lower < 0 || upper < 0)
            return -1;
        float energy = 0.0f;
        for (int bin = lower; bin <= upper && bin < count; ++bin)
            energy += source[bin] * source[bin];
        target[band] = energy;
        previousUpper = upper;
    }
    return 0;
}

} // namespace Vesk
