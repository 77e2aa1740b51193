// Hosts and upstream plug-ins that misbehave, through the built module's entry points: a
// non-finite or absurdly large sample on the effect's main input, in each crossover, disturbs only
// a short stretch, then the output carries the signal again while a channel the bad samples never
// touched plays on unchanged; bad samples in the trigger audio, on a Transmitter's track or on the
// side chain, leave the effect triggered as before; and whatever sample rate a host sets, every
// plug-in's output is finite.

#include "RoadPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using duckband::kAudioTriggers;
using roadplayer::playBlock;
using roadplayer::Road;
using roadplayer::Setting;
using roadplayer::Stereo;

constexpr int32_t kBlock = 512;
constexpr double kRate = 44100.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kLargest = std::numeric_limits<float>::max();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinite = std::numeric_limits<double>::infinity();

// Noise at about -12 dB, each channel its own.
Stereo makeNoise(size_t frames)
{
    Stereo signal(frames);
    uint32_t state = 2024;
    auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return float(int32_t(state >> 8) - (1 << 23)) / float(1 << 25);
    };
    for (size_t i = 0; i < frames; ++i)
    {
        signal.left[i] = next();
        signal.right[i] = next();
    }
    return signal;
}

// A click of 20 samples every 4410.
Stereo makeClicks(size_t frames)
{
    Stereo clicks(frames);
    for (size_t i = 0; i < frames; ++i)
        clicks.left[i] = clicks.right[i] = i % 4410 < 20 ? 0.9f : 0.0f;
    return clicks;
}

size_t firstNonFinite(const std::vector<float>& samples, size_t from)
{
    for (size_t i = from; i < samples.size(); ++i)
    {
        if (!std::isfinite(samples[i]))
            return i;
    }
    return samples.size();
}

double energy(const std::vector<float>& samples, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
        sum += double(samples[i]) * double(samples[i]);
    return sum;
}

// From sample `from` on, the output is finite and sounds like the expected one: the same shape
// (correlation) at the same level.
void expectCarriesTheSignal(const std::vector<float>& output, const std::vector<float>& expected, size_t from)
{
    ASSERT_EQ(firstNonFinite(output, from), output.size());
    ASSERT_GT(energy(expected, from), 0.0);
    double product = 0.0;
    for (size_t i = from; i < output.size(); ++i)
        product += double(output[i]) * double(expected[i]);
    EXPECT_GT(product / std::sqrt(energy(output, from) * energy(expected, from)), 0.999);
    EXPECT_NEAR(energy(output, from) / energy(expected, from), 1.0, 0.01);
}

struct Crossover
{
    const char* name;
    Setting filterType;
};
const Crossover kCrossovers[] = {
    {"Digital", duckband::kDigitalSplit}, {"Notch", duckband::kNotchSplit}, {"Steep", duckband::kSteepSplit}};
const Setting kLowestSplitFrequency = {"SPLIT_FREQ", 0, 22.0, 0.0};

// A stretch of bad samples on the main input.
struct BadStretch
{
    const char* name;
    std::vector<float> values; // repeated over the stretch
    size_t start;
    size_t length;
    bool bothSides; // false: the left channel only
};
// Inside a block, on the last sample of one (the filters then meet it only in the next block)
// and across two block edges.
constexpr size_t kInsideBlock = 5 * kBlock + 100;
constexpr size_t kLastOfBlock = 6 * kBlock - 1;
const BadStretch kBadStretches[] = {
    {"NaN", {kNaN}, kInsideBlock, 1, false},
    {"+Inf", {kInf}, kInsideBlock, 1, false},
    {"-Inf", {-kInf}, kInsideBlock, 1, false},
    {"3e38", {3.0e38f}, kInsideBlock, 1, false},
    {"-3e38", {-3.0e38f}, kInsideBlock, 1, false},
    {"largest float, then its negative", {kLargest, -kLargest}, kInsideBlock, 2, false},
    {"3e38 as a block's last sample", {3.0e38f}, kLastOfBlock, 1, false},
    {"+Inf as a block's last sample", {kInf}, kLastOfBlock, 1, false},
    {"NaN across two block edges", {kNaN}, kInsideBlock, 1200, true},
    {"Inf on both sides", {kInf}, kInsideBlock, 3, true},
};
// The look-ahead delay plus two blocks: by then the bad samples have left the delay line, and
// each filter has started again from silence and settled.
constexpr size_t kRecovery = 4096;

TEST(BadSamples, TheEffectCarriesTheSignalAgainSoonAfterBadSamplesOnItsMainInput)
{
    Road road("vst2");
    const Stereo clean = makeNoise(32768);
    for (const Crossover& crossover : kCrossovers)
    {
        auto reference = road.start("OKDL", {crossover.filterType}, kRate, kBlock);
        ASSERT_NE(reference, nullptr);
        const Stereo expected = roadplayer::play(*reference, clean, kRate, kBlock);
        for (const BadStretch& bad : kBadStretches)
        {
            SCOPED_TRACE(std::string(crossover.name) + ", " + bad.name);
            Stereo input = clean;
            for (size_t i = 0; i < bad.length; ++i)
            {
                const float value = bad.values[i % bad.values.size()];
                input.left[bad.start + i] = value;
                if (bad.bothSides)
                    input.right[bad.start + i] = value;
            }
            auto plugin = road.start("OKDL", {crossover.filterType}, kRate, kBlock);
            ASSERT_NE(plugin, nullptr);
            const Stereo output = roadplayer::play(*plugin, input, kRate, kBlock);
            const size_t recovered = bad.start + bad.length + kRecovery;
            expectCarriesTheSignal(output.left, expected.left, recovered);
            expectCarriesTheSignal(output.right, expected.right, recovered);
            // The other channel never noticed.
            if (!bad.bothSides)
            {
                EXPECT_EQ(output.right, expected.right);
            }
        }
    }
}

TEST(BadSamples, TheEffectRecoversAtTheLowestSplitFrequency)
{
    // The slowest filters of each crossover: a state they kept would take longest to decay.
    Road road("vst2");
    const Stereo clean = makeNoise(32768);
    Stereo input = clean;
    input.left[kInsideBlock] = kNaN;
    input.right[kInsideBlock + 1] = -kInf;
    for (const Crossover& crossover : kCrossovers)
    {
        SCOPED_TRACE(crossover.name);
        const std::vector<Setting> parameters = {crossover.filterType, kLowestSplitFrequency};
        auto reference = road.start("OKDL", parameters, kRate, kBlock);
        auto plugin = road.start("OKDL", parameters, kRate, kBlock);
        ASSERT_NE(reference, nullptr);
        ASSERT_NE(plugin, nullptr);
        const Stereo expected = roadplayer::play(*reference, clean, kRate, kBlock);
        const Stereo output = roadplayer::play(*plugin, input, kRate, kBlock);
        expectCarriesTheSignal(output.left, expected.left, kInsideBlock + 2 + kRecovery);
        expectCarriesTheSignal(output.right, expected.right, kInsideBlock + 2 + kRecovery);
    }
}

TEST(BadSamples, BadSamplesInTheTriggerAudioLeaveTheEffectListening)
{
    // The trigger audio, from a Transmitter's track or on the side chain, plays clicks, then a
    // stretch of bad samples, then clicks again; the effect on the noise track ducks on the clicks.
    Road road("vst2");
    const Stereo noise = makeNoise(8 * 4410);
    const Stereo clicks = makeClicks(noise.size());
    constexpr size_t kBadStart = 4410 + 1000;
    constexpr size_t kBadLength = 1500;
    struct Case
    {
        const char* name;
        float value;
    };
    const Case cases[] = {{"NaN", kNaN}, {"+Inf", kInf}, {"-Inf", -kInf}};
    for (bool fromTransmitter : {true, false})
    {
        // The effect's output for this trigger audio.
        auto render = [&](const Stereo& trigger)
        {
            auto transmitter = fromTransmitter ? road.start("OHpw", {}, kRate, kBlock) : nullptr;
            auto effect = road.start("OKDL", {kAudioTriggers}, kRate, kBlock);
            std::string error;
            if (!fromTransmitter)
            {
                EXPECT_TRUE(effect != nullptr && effect->useSideChainTriggers(&error)) << error;
            }
            Stereo sent, output;
            for (size_t position = 0; effect != nullptr && position < noise.size(); position += kBlock)
            {
                if (transmitter != nullptr)
                    playBlock(*transmitter, trigger, position, kRate, kBlock, sent);
                playBlock(*effect, noise, position, kRate, kBlock, output, fromTransmitter ? nullptr : &trigger);
            }
            return output;
        };
        const Stereo expected = render(clicks);
        // The clicks duck the effect: without them it sounds otherwise.
        ASSERT_NE(expected.left, render(Stereo(noise.size())).left);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(fromTransmitter ? "Transmitter, " : "side chain, ") + c.name);
            Stereo broken = clicks;
            for (size_t i = kBadStart; i < kBadStart + kBadLength; ++i)
                broken.left[i] = broken.right[i] = c.value;
            const Stereo output = render(broken);
            ASSERT_EQ(output.size(), expected.size());
            // From the next click on, ducked as without the bad stretch.
            const size_t recovered = 2 * 4410;
            EXPECT_EQ(firstNonFinite(output.left, 0), output.size());
            EXPECT_EQ(std::vector<float>(output.left.begin() + long(recovered), output.left.end()),
                      std::vector<float>(expected.left.begin() + long(recovered), expected.left.end()));
        }
    }
}

// Rates no host plays at, and rates the effect's filters cannot be designed for: the effect
// then keeps the rate it had.
const double kAbsurdRates[] = {1.0, 10.0, 100.0,    999.0,       1.1e7,    1.0e30,
                               0.0, -1.0, -44100.0, kNotANumber, kInfinite};

// The rate a transport may run at for a set rate: a plug-in that kept its rate hears the
// transport of the host's old rate.
double transportRateFor(double rate)
{
    return rate >= 1000.0 && rate <= 1.0e7 ? rate : kRate;
}

void expectFinite(const Stereo& output)
{
    EXPECT_EQ(firstNonFinite(output.left, 0), output.size());
    EXPECT_EQ(firstNonFinite(output.right, 0), output.size());
}

TEST(BadRates, EachCrossoverGivesFiniteOutputAtAnyRate)
{
    Road road("vst3");
    std::vector<double> rates(std::begin(kAbsurdRates), std::end(kAbsurdRates));
    rates.insert(rates.end(), {1000.0, 8000.0, 22050.0, 384000.0, 1.0e7});
    const Stereo input = makeNoise(6 * kBlock);
    for (double rate : rates)
    {
        for (const Crossover& crossover : kCrossovers)
        {
            SCOPED_TRACE(std::string(crossover.name) + " at " + std::to_string(rate));
            auto effect = road.start("OKDL", {crossover.filterType}, rate, kBlock);
            ASSERT_NE(effect, nullptr);
            expectFinite(roadplayer::play(*effect, input, transportRateFor(rate), kBlock));
        }
    }
}

TEST(BadRates, EveryPluginGivesFiniteOutputAtAnAbsurdRateThroughEachRoad)
{
    // Each road hands the rate over in its own way.
    const Stereo input = makeNoise(4 * kBlock);
    for (const char* roadName : {"inhouse", "vst2", "vst3", "aax"})
    {
        Road road(roadName);
        for (double rate : {1.0, 1.0e30, 0.0, -44100.0, kNotANumber})
        {
            for (const char* code : {"OKDL", "OHpw", "Ognq"})
            {
                SCOPED_TRACE(std::string(roadName) + ", " + code + " at " + std::to_string(rate));
                auto plugin = road.start(code, {}, rate, kBlock);
                ASSERT_NE(plugin, nullptr);
                expectFinite(roadplayer::play(*plugin, input, transportRateFor(rate), kBlock));
            }
        }
    }
}

} // namespace
