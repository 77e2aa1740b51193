// Through every road, in each crossover, with signal, silence and a host's subnormal input: every
// process call leaves the host's floating-point control word as the host set it (the effect
// flushes subnormal numbers to zero only while it works), and no sample it gives out is subnormal.

#include "RoadPlayer.h"
#include "common/Subnormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>

namespace
{

using roadplayer::Setting;
using roadplayer::Stereo;

constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 256;
// Exception masks, rounding, flush-to-zero and denormals-are-zero.
constexpr unsigned kControlBits = 0xFFC0u;

const Setting kCrossovers[] = {duckband::kDigitalSplit, duckband::kNotchSplit, duckband::kSteepSplit};

// Half a second of a low and a high tone, a second and a half of silence, then a second of
// noise below the smallest normal number.
Stereo signalSilenceSubnormals()
{
    const auto second = size_t(kRate);
    Stereo input(3 * second);
    for (size_t i = 0; i < second / 2; ++i)
    {
        const double t = double(i) / kRate;
        input.left[i] = input.right[i] = float(0.4 * std::sin(6.2832 * 60.0 * t) + 0.2 * std::sin(6.2832 * 5000.0 * t));
    }
    SubnormalNoise noise(7);
    for (size_t i = 2 * second; i < input.size(); ++i)
    {
        input.left[i] = noise.next();
        input.right[i] = -input.left[i];
    }
    return input;
}

TEST(SubnormalNumbers, EachProcessCallKeepsTheHostsControlWordAndNoneComeOut)
{
    const Stereo input = signalSilenceSubnormals();
    const unsigned original = _mm_getcsr();
    // Neither flush, as most hosts leave it; and round toward zero with denormals-are-zero.
    const unsigned hostWords[] = {0x1F80u, 0x1F80u | 0x6000u | 0x0040u};
    for (const char* name : roadplayer::kRoads)
    {
        roadplayer::Road road(name);
        for (const Setting& crossover : kCrossovers)
            for (unsigned hostWord : hostWords)
            {
                SCOPED_TRACE(std::string(name) + ", FILTERTYPE " + std::to_string(crossover.plain) + ", host word " +
                             std::to_string(hostWord));
                auto effect = road.start("OKDL", {crossover}, kRate, kBlock);
                ASSERT_NE(effect, nullptr);
                int wordsChanged = 0;
                auto checkWord = [&]
                {
                    wordsChanged += (_mm_getcsr() & kControlBits) != hostWord ? 1 : 0;
                    _mm_setcsr(hostWord);
                };
                _mm_setcsr(hostWord);
                const Stereo output = roadplayer::play(*effect, input, kRate, kBlock, checkWord);
                _mm_setcsr(original);
                EXPECT_EQ(wordsChanged, 0);
                EXPECT_EQ(subnormalsIn(output.left), 0u);
                EXPECT_EQ(subnormalsIn(output.right), 0u);
            }
    }
}

} // namespace
#endif
