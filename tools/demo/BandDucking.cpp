#include "BandDucking.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace demo
{

namespace
{

// A second-order Butterworth section (bilinear transform); run twice for fourth order.
class Biquad
{
public:
    Biquad(double sampleRate, double frequency, bool highPass)
    {
        const double w = std::tan(3.141592653589793 * frequency / sampleRate);
        const double norm = 1.0 / (1.0 + std::sqrt(2.0) * w + w * w);
        if (highPass)
        {
            b0 = norm;
            b1 = -2.0 * norm;
        }
        else
        {
            b0 = w * w * norm;
            b1 = 2.0 * b0;
        }
        b2 = b0;
        a1 = 2.0 * (w * w - 1.0) * norm;
        a2 = (1.0 - std::sqrt(2.0) * w + w * w) * norm;
    }

    double run(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// The band's mid signal, split with two sections in series.
std::vector<double> band(const host::StereoAudio& audio, double splitHz, bool high)
{
    Biquad first(audio.sampleRate, splitHz, high);
    Biquad second(audio.sampleRate, splitHz, high);
    std::vector<double> out(audio.frames());
    for (size_t i = 0; i < audio.frames(); ++i)
        out[i] = second.run(first.run(0.5 * (double(audio.left[i]) + double(audio.right[i]))));
    return out;
}

BandReduction compare(const std::vector<double>& dry, const std::vector<double>& wet, size_t window)
{
    std::vector<double> changes;
    for (size_t start = 0; start + window <= dry.size(); start += window)
    {
        double dryEnergy = 0.0, wetEnergy = 0.0;
        for (size_t i = start; i < start + window; ++i)
        {
            dryEnergy += dry[i] * dry[i];
            wetEnergy += wet[i] * wet[i];
        }
        const double dryRms = std::sqrt(dryEnergy / double(window));
        if (dryRms < 1e-3) // below -60 dB the dry band says nothing
            continue;
        const double wetRms = std::max(std::sqrt(wetEnergy / double(window)), 1e-9);
        changes.push_back(20.0 * std::log10(wetRms / dryRms));
    }
    BandReduction reduction;
    reduction.windows = changes.size();
    if (changes.empty())
        return reduction;
    double sum = 0.0;
    for (double change : changes)
        sum += change;
    reduction.averageDb = sum / double(changes.size());
    std::sort(changes.begin(), changes.end());
    reduction.deepestDb = changes[changes.size() / 50];
    return reduction;
}

// The lag (0 to maxLag samples) at which the processed mid signal best matches the dry one.
size_t findDelay(const host::StereoAudio& dry, const host::StereoAudio& wet, size_t maxLag)
{
    const size_t span = std::min<size_t>(dry.frames(), size_t(dry.sampleRate));
    if (wet.frames() < span + maxLag)
        return 0;
    size_t best = 0;
    double bestScore = -1.0;
    for (size_t lag = 0; lag <= maxLag; ++lag)
    {
        double product = 0.0, energy = 0.0;
        for (size_t i = 0; i < span; ++i)
        {
            const double a = double(dry.left[i]) + double(dry.right[i]);
            const double b = double(wet.left[i + lag]) + double(wet.right[i + lag]);
            product += a * b;
            energy += b * b;
        }
        const double score = energy > 0.0 ? product / std::sqrt(energy) : 0.0;
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

} // namespace

bool measureDucking(const host::StereoAudio& dry, const host::StereoAudio& wet, double splitHz,
                    DuckingReport* report, std::string* error)
{
    if (dry.sampleRate != wet.sampleRate)
    {
        *error = "the dry and the processed file have different sample rates";
        return false;
    }
    if (splitHz <= 0.0 || splitHz >= dry.sampleRate / 2.0)
    {
        *error = "the split frequency must lie between 0 and half the sample rate";
        return false;
    }
    report->delay = findDelay(dry, wet, 2048);
    host::StereoAudio dryPart = dry, wetPart = wet;
    wetPart.left.erase(wetPart.left.begin(), wetPart.left.begin() + std::ptrdiff_t(report->delay));
    wetPart.right.erase(wetPart.right.begin(), wetPart.right.begin() + std::ptrdiff_t(report->delay));
    const size_t frames = std::min(dryPart.frames(), wetPart.frames());
    dryPart.resize(frames);
    wetPart.resize(frames);
    const auto window = size_t(std::max(1.0, 0.01 * dry.sampleRate));
    report->low = compare(band(dryPart, splitHz, false), band(wetPart, splitHz, false), window);
    report->high = compare(band(dryPart, splitHz, true), band(wetPart, splitHz, true), window);
    return true;
}

} // namespace demo
