// The audio paths of the signal modules must not allocate or take a blocking lock.

#include "AllocationCounter.h"

#include "dsp/AHREnvelope.h"
#include "dsp/AHRModule.h"
#include "dsp/AHRModuleCache.h"
#include "dsp/BiquadFilter.h"
#include "dsp/DuckEnvelope.h"
#include "dsp/FFTSetup.h"
#include "dsp/FXStereoDelayLine.h"
#include "dsp/MultibandSplitter.h"
#include "dsp/SampleConversions.h"
#include "dsp/SectionPairFilter.h"
#include "dsp/Splitter.h"
#include "dsp/TransientDetector.h"
#include "dsp/VectorOps.h"
#include "platform/ipp/Fft.h"
#include "platform/ipp/IppPrimitives.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <vector>

using Watch = AudioThreadWatch;

// The counters are checked first, so that the zero counts expected in the later tests cannot come
// from a counter that never counts.
TEST(AudioPath, TheCountersSeeWhatTheyCount)
{
    {
        Watch w;
        // Through volatile pointers, so that the compiler cannot drop the pairs.
        int* volatile object = new int(3);
        delete object;
        // EXPECT_GE rather than EXPECT_EQ, so that other operator new calls on this thread inside
        // the scope do not fail the check.
        EXPECT_GE(w.allocations(), 1u);
    }
    // Under the sanitizers the C allocator and the pthread lock are not interposed, so these two
    // counts would stay at zero; the block runs only where the build sees them.
    if (AudioThreadWatch::kSeesCAllocatorAndLocks)
    {
        Watch w;
        void* volatile block = std::malloc(16);
        std::free(block);
        pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
        pthread_mutex_lock(&m);
        pthread_mutex_unlock(&m);
        // One malloc plus one free must total exactly one allocation, and one lock/unlock pair
        // exactly one lock.
        EXPECT_EQ(w.allocations(), 1u);
        EXPECT_EQ(w.locks(), 1);
    }
}

TEST(AudioPath, DuckEnvelopeAndStagedEnvelope)
{
    CDuckEnvelope env;
    env.setSampleRate(48000);
    env.setTempo(120);
    env.setLookAhead(205);
    env.setParameter(DuckAttackTime, 10);
    env.setParameter(DuckHoldTime, 50);
    env.setParameter(DuckReleaseTime, 200);
    env.setNoteHold(true);
    env.reset();
    std::vector<float> left(512, 0.5f), right(512, 0.5f), display(512);
    // The watch opens only after configuration and reset, so only the block loop and cancelTrigger
    // are measured.
    Watch w;
    // Over 200 blocks, triggers come every 7th block, note-offs every 11th and release changes
    // every 13th, so these events land on many different mixes of envelope state.
    for (int block = 0; block < 200; ++block)
    {
        if (block % 7 == 0)
        {
            env.setVelocity(0.8f);
            env.trigger(block % 300);
        }
        if (block % 11 == 0)
            env.noteOff(17);
        if (block % 13 == 0)
            env.setParameter(DuckReleaseTime, 100.0f + block); // re-read inside process
        env.process(left.data(), right.data(), display.data(), 512);
    }
    env.cancelTrigger();
    EXPECT_EQ(w.allocations(), 0u);
    EXPECT_EQ(w.locks(), 0);
}

TEST(AudioPath, TransientDetector)
{
    CTransientDetector d;
    d.setSampleRate(44100);
    d.reset();
    std::vector<float> x(4096, 0.0f);
    for (int i = 1000; i < 1100; ++i)
        x[i] = 0.8f;
    // Twenty passes over the same 4096-sample block, which holds a 100-sample burst at 0.8, with
    // the same buffer passed as both channels.
    Watch w;
    for (int block = 0; block < 20; ++block)
        d.detect(x.data(), x.data(), 4096);
    EXPECT_EQ(w.allocations(), 0u);
    EXPECT_EQ(w.locks(), 0);
}

TEST(AudioPath, DelayLineModulesAndFilters)
{
    CFXStereoDelayLine delay;
    delay.setLengths(300, 200);
    CAHRModule ahr;
    ahr.setAttackTime(5);
    ahr.setHoldTime(5);
    ahr.setReleaseTime(5);
    SectionPairFilter filter;
    filter.setCoefficients(0.2f, 0.4f, -0.5f, 0.2f, 0.1f, 1.0f, 1.0f);
    std::vector<float> left(1024, 0.25f), right(1024, -0.25f);
    std::vector<std::int16_t> pcm(1024);
    // The buffers and the PCM vector are sized before the watch, so only the processing calls that
    // follow are counted.
    Watch w;
    delay.processBlock(left.data(), right.data(), 1024);
    delay.processSample(&left[0], &right[0]);
    ahr.trigger();
    for (int i = 0; i < 2000; ++i)
        ahr.next();
    filter.processInPlace(left.data(), 1024);
    filter.processAdd(left.data(), right.data(), 1024);
    float m = 0.0f;
    vectorMax(left.data(), 1024, &m);
    vectorCopy(left.data(), right.data(), 1024);
    floatToInt16(left.data(), pcm.data(), 1024);
    int16ToFloat(pcm.data(), right.data(), 1024);
    addScaled(left.data(), 0.5f, right.data(), 1024);
    applyGainRamp(right.data(), 0.0f, 1.0f, 1024);
    EXPECT_EQ(w.allocations(), 0u);
    EXPECT_EQ(w.locks(), 0);
}

TEST(AudioPath, TransformsWithASetUp)
{
    // Order 11 gives 2048 points. The CCS output needs N + 2 = 2050 floats (1025 complex bins),
    // and the complex transform reads 4096 floats as 2048 pairs.
    FFTSetup real, complex;
    createRealFFTSpec(&real.spec, 11, 1, 1, &real.work);
    createComplexFFTSpec(&complex.spec, 11, 1, 1, &complex.work);
    std::vector<float> samples(2048, 0.1f), bins(2050), pairs(4096, 0.2f);
    {
        Watch w;
        ipp::fftForwardRealToCCS(samples.data(), bins.data(), real.spec, real.work);
        ipp::fftForwardRealToPerm(samples.data(), samples.data(), real.spec, real.work);
        ipp::fftInversePermToReal(samples.data(), samples.data(), real.spec, real.work);
        ipp::fftForwardComplex(pairs.data(), pairs.data(), complex.spec, complex.work);
        ipp::fftInverseComplex(pairs.data(), pairs.data(), complex.spec, complex.work);
        EXPECT_EQ(w.allocations(), 0u);
        EXPECT_EQ(w.locks(), 0);
    }
    // The specs and work buffers are freed after the watch's scope has closed, so they sit outside
    // the measurement, just as their creation does.
    for (void* p : {real.spec, real.work, complex.spec, complex.work})
        ipp::freeBlock(p);
}

TEST(AudioPath, CachedEnvelopePlaybackOnlyTriesTheLock)
{
    CAHRModuleCache cache;
    cache.setAttackTime(100);
    cache.setHoldTime(100);
    cache.setReleaseTime(300);
    // locks() counts only blocking mutex locks. The playback calls below may try the lock to swap
    // in the pending table, but they must never wait on it.
    cache.renderNow(); // a finished table waits to be swapped in
    Watch w;
    cache.trigger();
    for (int i = 0; i < 3000; ++i)
        cache.next();
    cache.noteOff();
    cache.restart();
    cache.getStartValue();
    EXPECT_EQ(w.allocations(), 0u);
    EXPECT_EQ(w.locks(), 0);
}

TEST(AudioPath, MultibandSplitterInEveryArithmetic)
{
    CMultibandSplitter splitter;
    splitter.setSampleRate(48000);
    std::vector<std::vector<float>> buffers(8, std::vector<float>(256, 0.1f));
    float* const channels[8] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data(),
                                buffers[4].data(), buffers[5].data(), buffers[6].data(), buffers[7].data()};
    Watch w;
    // The three bits of mode cover all eight combinations. For example, mode 5 (binary 101)
    // enables band 2, disables band 3 and selects double precision.
    for (int mode = 0; mode < 8; ++mode)
    {
        splitter.setEnabled(2, mode & 1);
        splitter.setEnabled(3, mode & 2);
        splitter.setDoublePrecision(mode & 4);
        splitter.process(channels, 256);
    }
    splitter.reset();
    EXPECT_EQ(w.allocations(), 0u);
    EXPECT_EQ(w.locks(), 0);
}

// The crossover redesigns its filters while the cutoff glides, and the EQ biquads are redesigned
// when a parameter moves: both happen on the audio thread.
TEST(AudioPath, GlidingCrossoverAndBiquadRedesigns)
{
    CSplitter splitter;
    splitter.setSampleRate(96000.0f);
    CBiquadFilter eq;
    eq.design(BiquadType::Peaking, 1000.0f, 1.0f, 6.0f, true);
    std::vector<float> left(512, 0.5f), right(512, -0.5f), lowL(512), lowR(512), highL(512), highR(512);
    Watch w;
    // Each pass moves the glide target and redesigns the EQ. Width target / 1000 and gain -target
    // / 2000 give, for example, width 0.02 and -0.01 dB at 20 Hz, and width about 22.05 and about
    // -11.02 dB at 22049 Hz.
    for (float target : {20.0f, 22049.0f, 1000.0f})
    {
        splitter.setCutoff(target);
        // Each target gets 16 × 512 = 8192 samples, which is about 29 redesigns.
        for (int block = 0; block < 16; ++block) // a redesign every 279 samples
            splitter.process(left.data(), right.data(), lowL.data(), lowR.data(), highL.data(), highR.data(),
                             512);
        eq.setFrequency(target);
        eq.setWidth(target / 1000.0f);
        eq.setGainDb(-target / 2000.0f);
        // The setters above only store values; update() is the call that recomputes the
        // coefficients, inside the watch.
        eq.update();
        eq.process(lowL.data(), lowR.data(), lowL.data(), lowR.data(), 512);
    }
    // Changing the rate and resetting are also audio-thread calls, so both stay inside the watched
    // scope.
    splitter.setSampleRate(44100.0f);
    splitter.reset();
    EXPECT_EQ(w.allocations(), 0u);
    EXPECT_EQ(w.locks(), 0);
}
