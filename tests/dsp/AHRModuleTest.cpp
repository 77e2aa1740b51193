/*
 * Steps CAHRModule one sample at a time through render, mostly at a sample rate of 1000 so that
 * times in ms are counts of samples, and checks the idle state, the attack-hold-release values,
 * note hold, a time change mid attack and the return to Idle.
 */
#include "dsp/AHRModule.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<float> render(CAHRModule& m, int n)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i)
        v.push_back(m.next());
    return v;
}
} // namespace

TEST(AHRModule, IdleUntilTriggered)
{
    CAHRModule m;
    EXPECT_EQ(m.getStage(), CAHRModule::Idle);
    EXPECT_EQ(m.getPeakLevel(), 1.0f);
    for (float v : render(m, 5))
        EXPECT_EQ(v, 0.0f);
}

TEST(AHRModule, ShapesInWholeSamples)
{
    struct Case
    {
        float attack, hold, release;
        std::vector<float> expected;
    };
    // In the first case the attack rises by quarters from 0, three samples sit at the peak and the
    // release falls by quarters, after which the level stays 0 and the stage is Done.
    const Case cases[] = {
        {4, 2, 4, {0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0, 0}},
        // An attack of exactly 0 starts in the hold at the peak.
        {0, 2, 2, {1, 1, 1, 0.5f, 0, 0}},
        // Times below one sample last one sample.
        {0.1f, 0.2f, 0.3f, {0, 1, 1, 0, 0}},
        // 2.5 ms rounds up to 3 samples.
        {2.5f, 1, 2, {0, 1.0f / 3, 2.0f / 3, 1, 1, 0.5f, 0}},
    };
    for (const Case& c : cases)
    {
        CAHRModule m;
        m.setSampleRate(1000);
        m.setAttackTime(c.attack);
        m.setHoldTime(c.hold);
        m.setReleaseTime(c.release);
        m.trigger();
        const std::vector<float> v = render(m, static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < v.size(); ++i)
            EXPECT_FLOAT_EQ(v[i], c.expected[i]) << c.attack << " at " << i;
        EXPECT_EQ(m.getStage(), CAHRModule::Done);
    }
}

TEST(AHRModule, NoteHoldSustainsAtThePeak)
{
    CAHRModule m;
    m.setSampleRate(1000);
    m.setAttackTime(2);
    m.setHoldTime(1);
    m.setReleaseTime(2);
    m.setNoteHold(1);
    m.trigger();
    const std::vector<float> v = render(m, 100);
    EXPECT_EQ(v.back(), 1.0f);
    EXPECT_EQ(m.getStage(), CAHRModule::Hold);
    // With a release of 2 samples the first value after noteOff is still the peak, then the level
    // falls by halves.
    m.noteOff();
    const std::vector<float> after = render(m, 4);
    EXPECT_FLOAT_EQ(after[0], 1.0f);
    EXPECT_FLOAT_EQ(after[1], 0.5f);
    EXPECT_FLOAT_EQ(after[2], 0.0f);
}

TEST(AHRModule, TimeChangeMidSegmentKeepsThePosition)
{
    CAHRModule m;
    m.setSampleRate(1000);
    m.setAttackTime(4);
    m.setHoldTime(1);
    m.setReleaseTime(1);
    m.trigger();
    render(m, 2); // 0, 0.25
    // The position in samples is kept, not the fraction: the next value would have been 2/4 = 0.5
    // and becomes 2/8 = 0.25.
    m.setAttackTime(8);
    EXPECT_FLOAT_EQ(m.next(), 0.25f); // position 2 of 8
}

TEST(AHRModule, StopAndResetReturnToIdle)
{
    CAHRModule m;
    m.setSampleRate(1000);
    m.setAttackTime(4);
    m.trigger();
    render(m, 2);
    m.stop();
    EXPECT_EQ(m.getStage(), CAHRModule::Idle);
    EXPECT_EQ(m.next(), 0.0f);
    m.trigger();
    render(m, 2);
    m.reset();
    EXPECT_EQ(m.getStage(), CAHRModule::Idle);
}
