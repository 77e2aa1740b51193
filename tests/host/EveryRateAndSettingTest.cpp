// Every filter the effect designs (the EQ bands, the three crossovers, the trigger detector's
// followers) stays finite and stable at every rate a host plays at, with every parameter anywhere
// in its range: through the VST 2 and VST 3 entries of the built module, with each parameter at
// either end, all of them at one end together, each EQ band at the corners of its settings and
// seeded random settings, the effect's output is finite and no louder than its gains allow.

#include "HostRun.h"
#include "HostedPlugin.h"
#include "PluginModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kBlock = 512;
const double kRates[] = {8000.0,  11025.0, 16000.0,  22050.0,  32000.0,  44100.0, 48000.0,
                         88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0};
constexpr int kRandomSettings = 8;
constexpr int kBlocksPerSetting = 4;
constexpr size_t kRunLength = size_t(kBlock) * kBlocksPerSetting;
// Input and output gain at 2 each and both EQ bands at +10 dB make 40 times the input; the
// crossovers' bands overshoot a little. An unstable filter grows far past this.
constexpr float kLoudestGain = 64.0f;

struct Setting
{
    std::string identifier;
    double value;
};

struct Case
{
    std::string name;
    std::vector<Setting> settings;
};

// The VST 3 adapter's program list: a program sets the other parameters, each within its range.
const std::string kProgramChange = "VST3PrgChange";
const std::string kFilterType = "FilterType";
const int kFilterTypes = 3; // Digital, Notch, Steep

// Each parameter at either end, every parameter at one end together, each EQ band at the corners
// of its settings, and random settings, as the road shows the parameters (VST 2 normalised, VST 3
// plain).
std::vector<Case> makeCases(const std::vector<host::PluginParameterInfo>& parameters)
{
    std::vector<Case> cases;
    Case allLowest{"every parameter at its lowest", {}};
    Case allHighest{"every parameter at its highest", {}};
    for (const host::PluginParameterInfo& p : parameters)
    {
        cases.push_back({p.name + " at its lowest", {{p.identifier, p.minimum}}});
        cases.push_back({p.name + " at its highest", {{p.identifier, p.maximum}}});
        allLowest.settings.push_back({p.identifier, p.minimum});
        allHighest.settings.push_back({p.identifier, p.maximum});
    }
    cases.push_back(allLowest);
    cases.push_back(allHighest);
    // The settings an EQ band's design takes together, at every corner of their ranges.
    for (const std::string band : {"EQ1", "EQ2"})
    {
        std::vector<const host::PluginParameterInfo*> knobs;
        for (const std::string knob : {" Frequency", " Gain", " Bandwidth"})
        {
            const auto found =
                std::find_if(parameters.begin(), parameters.end(),
                             [&](const host::PluginParameterInfo& p) { return p.name == band + knob; });
            if (found != parameters.end())
                knobs.push_back(&*found);
        }
        EXPECT_EQ(knobs.size(), 3u) << band;
        for (unsigned corner = 0; corner < (1u << knobs.size()); ++corner)
        {
            Case c{band + " at a corner:", {}};
            for (size_t k = 0; k < knobs.size(); ++k)
            {
                const bool highest = (corner >> k & 1u) != 0;
                c.name += " " + knobs[k]->name + (highest ? " highest" : " lowest");
                c.settings.push_back({knobs[k]->identifier, highest ? knobs[k]->maximum : knobs[k]->minimum});
            }
            cases.push_back(c);
        }
    }
    std::mt19937 random(1904);
    for (int i = 0; i < kRandomSettings; ++i)
    {
        Case c{"random setting " + std::to_string(i), {}};
        for (const host::PluginParameterInfo& p : parameters)
        {
            const double u = double(random()) / double(std::mt19937::max());
            c.settings.push_back({p.identifier, p.minimum + u * (p.maximum - p.minimum)});
        }
        cases.push_back(c);
    }
    return cases;
}

// Noise at about -12 dB, never louder than kNoisePeak.
constexpr float kNoisePeak = 0.25f;
std::vector<float> makeNoise(size_t frames, uint32_t seed)
{
    std::vector<float> noise(frames);
    std::mt19937 random(seed);
    for (float& sample : noise)
        sample = float(double(random()) / double(std::mt19937::max()) - 0.5) * 2.0f * kNoisePeak;
    return noise;
}

std::vector<float> makeClicks(size_t frames)
{
    std::vector<float> clicks(frames, 0.0f);
    for (size_t i = 0; i < frames; ++i)
        clicks[i] = i % (2 * kBlock) < 20 ? 0.9f : 0.0f;
    return clicks;
}

// The effect on one road at one rate, set between runs as a host sets it before it starts.
class Session
{
public:
    Session(host::IPluginRoad& road, double rate) : rate(rate)
    {
        std::string error;
        effect = road.create("OKDL", &error);
        EXPECT_NE(effect, nullptr) << error;
        if (effect == nullptr)
            return;
        for (const host::PluginParameterInfo& p : effect->getParameters())
        {
            if (p.name != kProgramChange)
                parameters.push_back(p);
        }
        // Audio triggers, when a setting asks for them, come from the side chain.
        EXPECT_TRUE(effect->useSideChainTriggers(&error)) << error;
        effect->prepare(rate, kBlock);
    }

    const std::vector<host::PluginParameterInfo>& getParameters() const { return parameters; }

    // Every parameter back at its first value, the crossover of that type chosen, then the
    // case's settings; then the effect starts again and plays kBlocksPerSetting blocks. The
    // first problem found, or an empty text.
    std::string play(const Case& c, int filterType)
    {
        if (effect == nullptr)
            return "no effect";
        std::map<std::string, double> values;
        for (const host::PluginParameterInfo& p : parameters)
        {
            values[p.identifier] = p.value;
            if (p.name == kFilterType)
                values[p.identifier] = p.minimum + (p.maximum - p.minimum) * filterType / (kFilterTypes - 1);
        }
        for (const Setting& s : c.settings)
            values[s.identifier] = s.value;
        std::string error;
        for (const auto& [identifier, value] : values)
        {
            if (!effect->setParameter(identifier, value, &error))
                return "refused " + identifier + ": " + error;
        }
        // From rest: a jump of a filter's design while it rings is not what is measured here.
        effect->prepare(rate, kBlock);
        for (int block = 0; block < kBlocksPerSetting; ++block)
        {
            std::string problem = playBlock(block);
            if (!problem.empty())
                return problem;
        }
        return {};
    }

private:
    std::string playBlock(int block)
    {
        const size_t start = size_t(block) * kBlock;
        // Copies: a plug-in may use its input buffers as scratch.
        const std::vector<float>* sources[] = {&noise[0], &noise[1], &clicks, &clicks};
        float* inputs[4];
        for (int k = 0; k < 4; ++k)
        {
            std::copy_n(sources[k]->begin() + long(start), kBlock, in[k].begin());
            inputs[k] = in[k].data();
        }
        float* outputs[] = {out[0].data(), out[1].data()};
        host::Transport transport;
        transport.sampleRate = rate;
        transport.samplePosition = double(position);
        transport.ppqPosition = double(position) / (rate * 60.0 / transport.tempo);
        effect->process(inputs, 2, outputs, kBlock, transport, {});
        position += kBlock;
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int32_t i = 0; i < kBlock; ++i)
            {
                const float y = out[channel][size_t(i)];
                if (!std::isfinite(y) || std::fabs(y) > kLoudestGain * kNoisePeak)
                    return "sample " + std::to_string(start + size_t(i)) + " of channel " +
                           std::to_string(channel) + " is " + std::to_string(y);
            }
        }
        return {};
    }

    double rate;
    // Each run hears the same noise on its main input and a click at the start of every other
    // block on its side chain.
    std::vector<float> noise[2] = {makeNoise(kRunLength, 1), makeNoise(kRunLength, 2)};
    std::vector<float> clicks = makeClicks(kRunLength);
    std::vector<float> in[4] = {std::vector<float>(kBlock), std::vector<float>(kBlock),
                                std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::unique_ptr<host::IHostedPlugin> effect;
    std::vector<host::PluginParameterInfo> parameters;
    int64_t position = 0;
};

const char* const kFilterTypeNames[kFilterTypes] = {"Digital", "Notch", "Steep"};

class EveryRateAndSetting : public testing::TestWithParam<const char*>
{
};

TEST_P(EveryRateAndSetting, TheEffectsOutputIsFiniteAndBounded)
{
    host::PluginModule module;
    std::string error;
    ASSERT_TRUE(module.open(modulePath(), &error)) << error;
    std::unique_ptr<host::IPluginRoad> road = host::openRoad(GetParam(), module, &error);
    ASSERT_NE(road, nullptr) << error;
    for (double rate : kRates)
    {
        Session session(*road, rate);
        const std::vector<Case> cases = makeCases(session.getParameters());
        for (int filterType = 0; filterType < kFilterTypes; ++filterType)
        {
            for (const Case& c : cases)
            {
                EXPECT_EQ(session.play(c, filterType), "")
                    << c.name << ", " << kFilterTypeNames[filterType] << ", at " << rate << " Hz";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, EveryRateAndSetting, testing::Values("vst2", "vst3"));

} // namespace
