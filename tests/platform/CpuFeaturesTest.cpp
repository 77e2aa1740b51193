/*
 * Tests that detectCpuFeatures agrees with the compiler's runtime CPU checks for each SIMD flag,
 * reports fxsr and clears vectorPathEnabled, that processorFeatures() agrees with a fresh
 * detection, and that a null record is ignored.
 */
#include "platform/ipp/CpuFeatures.h"

#include <gtest/gtest.h>

namespace
{

TEST(CpuFeatures, FlagsAgreeWithCompilerRuntimeDetection)
{
    CpuFeatures features;
    // Set to 1 first so the check at the end shows that detection resets it to 0.
    features.vectorPathEnabled = 1;
    detectCpuFeatures(&features);
    // Runs before __builtin_cpu_supports so that the compiler's CPU data is set up.
    __builtin_cpu_init();
    EXPECT_EQ(features.mmx, __builtin_cpu_supports("mmx") ? 1 : 0);
    EXPECT_EQ(features.sse, __builtin_cpu_supports("sse") ? 1 : 0);
    EXPECT_EQ(features.sse3, __builtin_cpu_supports("sse3") ? 1 : 0);
    EXPECT_EQ(features.ssse3, __builtin_cpu_supports("ssse3") ? 1 : 0);
    EXPECT_EQ(features.sse41, __builtin_cpu_supports("sse4.1") ? 1 : 0);
    EXPECT_EQ(features.sse42, __builtin_cpu_supports("sse4.2") ? 1 : 0);
    EXPECT_EQ(features.fxsr, 1); // every x86-64 processor has it
    EXPECT_EQ(features.vectorPathEnabled, 0);
}

TEST(CpuFeatures, GlobalRecordMatchesDetectionAndNullIsIgnored)
{
    CpuFeatures detected;
    detectCpuFeatures(&detected);
    const CpuFeatures& global = processorFeatures();
    EXPECT_EQ(global.sse, detected.sse);
    EXPECT_EQ(global.sse42, detected.sse42);
    detectCpuFeatures(nullptr);
}

} // namespace
