// The process call runs with subnormal numbers flushed to zero: whatever the host's control word,
// a host's subnormal input reaches the effect's stages as silence and no stage hands a subnormal
// number on (the work buffer the displays read shows it), in each crossover and trigger mode.

#include "EffectRig.h"
#include "common/Subnormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#if defined(__x86_64__)
#include <xmmintrin.h>

namespace
{

TEST(YUF_GQO_Subnormal, SubnormalInputReachesTheStagesAsSilence)
{
    const unsigned original = _mm_getcsr();
    StereoSignal input = sine(44100, 80.0f, 0.5f, 44100.0f);
    SubnormalNoise noise(3);
    for (size_t i = 22050; i < input.size(); ++i)
    {
        input.left[i] = noise.next();
        input.right[i] = -input.left[i];
    }
    for (float filterType : {0.0f, 1.0f, 2.0f})
        for (float triggerMode : {0.0f, 1.0f, 2.0f})
        {
            SCOPED_TRACE("FILTERTYPE " + std::to_string(filterType) + ", TRIGGERMODE " + std::to_string(triggerMode));
            EffectRig rig;
            rig.set(kParamFilterType, filterType);
            rig.set(kParamTriggerMode, triggerMode);
            rig.set(kParamFftSource, 0.0f); // the spectrum source is the work buffer
            size_t found = 0;
            rig.afterBlock = [&](size_t, int32_t n)
            {
                int32_t count = 0;
                found += subnormalsIn(rig.effect.getDisplayBuffer(0, &count).left, size_t(n));
                found += subnormalsIn(rig.effect.getDisplayBuffer(0, &count).right, size_t(n));
            };
            // The host's word leaves subnormal numbers alone.
            _mm_setcsr(0x1F80);
            const StereoSignal output = rig.run(input);
            _mm_setcsr(original);
            EXPECT_EQ(found, 0u);
            EXPECT_EQ(subnormalsIn(output.left), 0u);
        }
}

} // namespace
#endif
