// The audio road heard at the output: latency, bypass, band split and band volumes, EQ bands,
// gain glides, and hosts that send odd blocks.

#include "EffectRig.h"
#include "platform/ManualTickClock.h"

#include "effect/SharedAudioChannel.h"
#include "effect/SharedChannelRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A host whose product text and version the effect asks for.
struct NamedHost : Tarsel::TarselCallback
{
    NamedHost(const char* product, int32_t version) : product(product), version(version) {}
    bool getHostProductString(char* out) override
    {
        std::strcpy(out, product);
        return true;
    }
    int32_t getHostVendorVersion() override { return version; }
    int32_t setNumInputs(int32_t channels) override
    {
        inputs = channels;
        return 1;
    }
    float getTempo() override { return 90.0f; }
    const char* product;
    int32_t version;
    int32_t inputs = 0;
};

// Settings under which nothing ducks: Host Sync with the transport stopped.
void quiet(EffectRig& rig)
{
    rig.playing = false;
}

StereoSignal impulse(size_t n, size_t at)
{
    StereoSignal s(n);
    s.left[at] = 1.0f;
    s.right[at] = -0.5f;
    return s;
}

} // namespace

TEST(YUF_GQO_Process, OutputIsTheInputDelayedByTheLookAhead)
{
    struct Case
    {
        int32_t blockSize;
        float rate;
        float clickFilter;
        int32_t lookAhead;
    };
    // d = int(rate / 44100 x int(500 x CLICKFILTER + 5)).
    const Case cases[] = {
        {64, 44100, 0.25f, 130}, {512, 44100, 0.25f, 130}, {128, 88200, 0.25f, 260},
        {256, 44100, 1.0f, 505}, {256, 88200, 1.0f, 1010}, {32, 48000, 0.25f, 141},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blockSize << " " << c.rate << " " << c.clickFilter);
        EffectRig rig(c.blockSize, c.rate);
        quiet(rig);
        rig.set(kParamClickFilter, c.clickFilter);
        ASSERT_EQ(rig.effect.getLookAhead(), c.lookAhead);
        const StereoSignal out = rig.run(impulse(4096, 10));
        const size_t at = 10 + size_t(c.lookAhead);
        for (size_t i = 0; i < at; ++i)
            ASSERT_NEAR(out.left[i], 0.0f, 1e-6f) << i;
        // The one-pole split and the EQ bands at 0 dB give the impulse back almost unchanged.
        EXPECT_NEAR(out.left[at], 1.0f, 1e-3f);
        EXPECT_NEAR(out.right[at], -0.5f, 1e-3f);
    }
}

TEST(YUF_GQO_Process, ALookAheadLongerThanTheLineHoldsIsCutToWhatFits)
{
    // The line holds the longest CLICKFILTER look-ahead at the rate and more; the audio thread,
    // which takes the new length over, never has to grow it.
    EffectRig rig(256);
    quiet(rig);
    rig.effect.setLookAheadSamples(100000);
    const int32_t d = rig.effect.getLookAhead();
    EXPECT_GE(d, CYUF_GQO::kMaxLookAheadAt44100);
    EXPECT_LT(d, 100000);
    const StereoSignal out = rig.run(impulse(size_t(d) + 1024, 10));
    for (size_t i = 0; i < size_t(d) + 10; ++i)
        ASSERT_NEAR(out.left[i], 0.0f, 1e-6f) << i;
    EXPECT_NEAR(out.left[size_t(d) + 10], 1.0f, 1e-3f);
}

TEST(YUF_GQO_Process, BypassDelaysTheInputExactlyAndShowsItOnTheMeters)
{
    for (const bool byParameter : {true, false})
    {
        EffectRig rig(64);
        const int32_t d = rig.effect.getLookAhead();
        if (byParameter)
            rig.set(kParamBypass, 1.0f);
        StereoSignal in = sine(64 * 8, 440.0f, 0.8f, 44100.0f);
        in.left[3] = 0.9f;
        StereoSignal out(in.size());
        CYUF_GQO& fx = rig.effect;
        // The bypass road processes the same way whichever way it was chosen.
        if (byParameter)
        {
            out = rig.run(in);
        }
        else
        {
            for (size_t at = 0; at < in.size(); at += 64)
            {
                float* inputs[2] = {in.left.data() + at, in.right.data() + at};
                float* outputs[2] = {out.left.data() + at, out.right.data() + at};
                Tarsel::ProcessBlock block;
                Tarsel::buildProcessBlock(&block, inputs, 1, outputs, 1, 64);
                fx.processBypassed(&block);
            }
        }
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out.left[i], i < size_t(d) ? 0.0f : in.left[i - size_t(d)]) << i;
        int32_t count = 0;
        EXPECT_EQ(fx.getDisplayBuffer(2, &count).left[0], -1.0f);
        EXPECT_EQ(fx.getDisplayBuffer(3, &count).left[63], -1.0f);
        if (byParameter)
        {
            float inLeft = 0, inRight = 0, outLeft = 0, outRight = 0;
            fx.readInputPeaks(&inLeft, &inRight);
            fx.readOutputPeaks(&outLeft, &outRight);
            EXPECT_FLOAT_EQ(inLeft, 0.9f);
            EXPECT_EQ(outLeft, inLeft);
            EXPECT_EQ(outRight, inRight);
            fx.readInputPeaks(&inLeft, &inRight);
            EXPECT_EQ(inLeft, 0.0f);
        }
    }
}

TEST(YUF_GQO_Process, MidiEventsThatReachABypassedInstanceAreLost)
{
    EffectRig rig(256);
    rig.set(kParamTriggerMode, kTriggerMidi);
    rig.set(kParamBypass, 1.0f);
    Tarsel::MidiEvent on;
    on.bytes[0] = 0x90;
    on.bytes[1] = 60;
    on.bytes[2] = 127;
    std::vector<Tarsel::MidiEvent> events = {on};
    rig.effect.processMidiEvents(events);
    rig.run(StereoSignal(256, 0.5f));
    rig.set(kParamBypass, 0.0f);
    const StereoSignal out = rig.run(StereoSignal(2048, 0.5f));
    EXPECT_NEAR(out.left[2047], 0.5f, 1e-4f);
}

TEST(YUF_GQO_Process, FilterTypesSplitAtTheCrossoverFrequency)
{
    struct Case
    {
        int32_t filterType;
        float lowBandLowTone;   // RMS gain of a 100 Hz tone in the low band
        float lowBandHighTone;  // ... of a 10 kHz tone
        float highBandHighTone; // of a 10 kHz tone in the high band
        float highBandLowTone;  // of a 100 Hz tone in the high band
        float tolerance;
    };
    // Split at 1 kHz. The one-pole split maps the cutoff linearly onto its coefficient, so its
    // low band already falls off around 320 Hz.
    const Case cases[] = {
        {kFilterDigital, 0.95f, 0.04f, 1.0f, 0.29f, 0.05f},
        {kFilterNotch, 1.0f, 0.0f, 1.0f, 0.0f, 0.06f},
        {kFilterSteep, 1.0f, 0.0f, 1.0f, 0.0f, 0.02f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "filter type " << c.filterType);
        auto bandGain = [&](int32_t listenTo, float hz)
        {
            EffectRig rig(256);
            quiet(rig);
            rig.set(kParamFilterType, float(c.filterType));
            rig.set(kParamSplitFreq, 1000.0f);
            rig.set(kParamListenTo, float(listenTo));
            const StereoSignal out = rig.run(sine(22050, hz, 0.5f, 44100.0f));
            return rms(out.left, 11025, 22050) / (0.5f / std::sqrt(2.0f));
        };
        EXPECT_NEAR(bandGain(kListenLowBand, 100.0f), c.lowBandLowTone, c.tolerance);
        EXPECT_NEAR(bandGain(kListenLowBand, 10000.0f), c.lowBandHighTone, c.tolerance);
        EXPECT_NEAR(bandGain(kListenHighBand, 10000.0f), c.highBandHighTone, c.tolerance);
        EXPECT_NEAR(bandGain(kListenHighBand, 100.0f), c.highBandLowTone, c.tolerance);
    }
}

TEST(YUF_GQO_Process, BandVolumesScaleTheirBandOnly)
{
    struct Case
    {
        float lowVolume;
        float highVolume;
    };
    for (const Case& c : {Case{0.5f, 1.0f}, Case{1.0f, 0.25f}, Case{0.0f, 0.0f}})
    {
        EffectRig rig(256);
        quiet(rig);
        rig.set(kParamFilterType, kFilterSteep);
        rig.set(kParamSplitFreq, 1000.0f);
        rig.set(kParamLowBandVolume, c.lowVolume);
        rig.set(kParamHighBandVolume, c.highVolume);
        StereoSignal mix = sine(22050, 100.0f, 0.3f, 44100.0f);
        const StereoSignal high = sine(22050, 10000.0f, 0.3f, 44100.0f);
        for (size_t i = 0; i < mix.size(); ++i)
            mix.left[i] = mix.right[i] = mix.left[i] + high.left[i];
        rig.set(kParamListenTo, kListenLowBand);
        const float low = rms(rig.run(mix).left, 11025, 22050);
        rig.set(kParamListenTo, kListenHighBand);
        const float highBand = rms(rig.run(mix).right, 11025, 22050);
        const float reference = 0.3f / std::sqrt(2.0f);
        EXPECT_NEAR(low, reference * c.lowVolume, 0.01f);
        EXPECT_NEAR(highBand, reference * c.highVolume, 0.01f);
    }
}

TEST(YUF_GQO_Process, EqBandsBoostAndCutAroundTheirFrequency)
{
    struct Case
    {
        int32_t freq;
        int32_t gain;
        float hz;
        float db;
        float expected; // RMS gain
    };
    const Case cases[] = {
        {kParamEq1Freq, kParamEq1Gain, 1000.0f, 10.0f, 3.162f},
        {kParamEq2Freq, kParamEq2Gain, 5000.0f, -10.0f, 0.316f},
        {kParamEq1Freq, kParamEq1Gain, 1000.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        EffectRig rig(256);
        quiet(rig);
        rig.set(c.freq, c.hz);
        rig.set(c.gain, c.db);
        const StereoSignal out = rig.run(sine(22050, c.hz, 0.1f, 44100.0f));
        EXPECT_NEAR(rms(out.left, 11025, 22050) / (0.1f / std::sqrt(2.0f)), c.expected, 0.02f * c.expected)
            << c.hz << " Hz " << c.db << " dB";
        // Two octaves away the band leaves the tone nearly as it is.
        EffectRig far(256);
        quiet(far);
        far.set(c.freq, c.hz);
        far.set(c.gain, c.db);
        const StereoSignal away = far.run(sine(22050, c.hz / 4.0f, 0.1f, 44100.0f));
        EXPECT_NEAR(rms(away.left, 11025, 22050) / (0.1f / std::sqrt(2.0f)), 1.0f, 0.15f);
    }
}

TEST(YUF_GQO_Process, InputAndOutputGainsGlideToTheirTargets)
{
    struct Case
    {
        int32_t id;
        bool delayed; // the input gain sits before the look-ahead delay
    };
    for (const Case& c : {Case{kParamInputGain, true}, Case{kParamOutputGain, false}})
    {
        EffectRig rig(256);
        quiet(rig);
        const size_t d = c.delayed ? size_t(rig.effect.getLookAhead()) : 0;
        rig.run(StereoSignal(2048, 0.5f));
        rig.set(c.id, 0.5f);
        const StereoSignal out = rig.run(StereoSignal(4096, 0.5f));
        // Up to the change the level is untouched; the first glided sample is x 0.9975; after
        // about 920 samples 1/100 of the distance is left.
        EXPECT_NEAR(out.left[d] / 0.5f, 0.9975f, 1e-4f);
        if (d > 0)
        {
            EXPECT_NEAR(out.left[d - 1], 0.5f, 1e-5f);
        }
        EXPECT_NEAR(out.left[d + 919] / 0.5f, 0.5f + 0.5f * std::pow(0.995f, 920.0f), 1e-3f);
        EXPECT_LT(out.left[d + 100], out.left[d + 50]);
        EXPECT_NEAR(out.right[4095], 0.25f, 1e-3f);
    }
}

TEST(YUF_GQO_Process, LongHostBlocksRunAsSeveralBlocksOfTheSetSize)
{
    // A host that sends more than it announced gets the same result as with proper blocks and
    // no buffer overruns (the sanitizer build checks the latter).
    const StereoSignal in = sine(4000, 300.0f, 0.5f, 44100.0f);
    EffectRig proper(128);
    const StereoSignal expected = proper.run(in);
    EffectRig oversize(128);
    const StereoSignal out = oversize.run(in, nullptr, 1000);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(out.left[i], expected.left[i], 1e-6f) << i;

    // Side chain and a Transmitter's oversize block: the capture holds twice the block size.
    CSharedChannelRegistry& registry = CSharedChannelRegistry::instance();
    auto* channel = static_cast<CSharedAudioChannel*>(registry.create(kSharedChannelAudio));
    channel->prepare(4096);
    EffectRig rig(512);
    rig.set(kParamTriggerMode, kTriggerAudio);
    rig.set(kParamScopeSource, 2.0f);
    rig.effect.connectTransmitter(channel);
    channel->setTimeStamp(0.0);
    channel->setSampleCount(4096);
    channel->notify(kSharedChannelAudioBlock);
    int32_t count = 0;
    const CYUF_GQO::DisplayBuffer capture = rig.effect.getDisplayBuffer(5, &count);
    EXPECT_EQ(count, 1024);
    EXPECT_NE(capture.left, nullptr);
    registry.remove(channel);
}

TEST(YUF_GQO_Process, EmptyBlocksAndMissingBlockSize)
{
    CYUF_GQO fx(nullptr);
    StereoSignal io(64, 0.7f);
    float* channels[2] = {io.left.data(), io.right.data()};
    Tarsel::ProcessBlock block;
    // No block size yet: nothing is allocated, the output is silence.
    Tarsel::buildProcessBlock(&block, channels, 1, channels, 1, 64);
    fx.process(&block);
    EXPECT_EQ(io.left[0], 0.0f);
    fx.setBlockSize(64);
    Tarsel::buildProcessBlock(&block, channels, 1, channels, 1, 0);
    fx.process(&block);
    fx.process(nullptr);
}

TEST(YUF_GQO_Process, ListenToPicksTheBands)
{
    // Both envelopes ducking, LISTENTO 1 leaves the high band out entirely.
    EffectRig rig(256);
    rig.set(kParamFilterType, kFilterSteep);
    rig.set(kParamSplitFreq, 1000.0f);
    rig.set(kParamListenTo, kListenLowBand);
    const StereoSignal out = rig.run(sine(22050, 10000.0f, 0.5f, 44100.0f));
    EXPECT_LT(rms(out.left, 11025, 22050), 0.005f);
}

TEST(YUF_GQO_Instance, InputPairsFollowTheHost)
{
    struct Case
    {
        const char* product;
        int32_t version;
        int32_t pairs;
    };
    const Case cases[] = {{"Cubase", 6999, 1}, {"Cubase", 7000, 2}, {"Nuendo", 100, 2}, {"Cubase Pro", -1, 1}};
    for (const Case& c : cases)
    {
        NamedHost host(c.product, c.version);
        CYUF_GQO fx(&host);
        EXPECT_EQ(fx.getNumInputPairs(), c.pairs) << c.product << " " << c.version;
        EXPECT_EQ(host.inputs, 2 * c.pairs);
        // Construction takes the host's tempo.
        EXPECT_EQ(fx.getTempo(), 90.0f);
    }
    CYUF_GQO alone(nullptr);
    EXPECT_EQ(alone.getNumInputPairs(), 2);
}

TEST(YUF_GQO_Instance, ScopeProvidersAndEditorAccessWithoutAnEditor)
{
    CYUF_GQO fx(nullptr);
    EXPECT_NE(fx.getScopeDataProvider(0), fx.getScopeDataProvider(1));
    for (int32_t band : {2, -1})
        EXPECT_EQ(fx.getScopeDataProvider(band), fx.getScopeDataProvider(0));
    EXPECT_EQ(fx.getScopeDataProvider(0)->getNumLayers(), 3);
    EXPECT_TRUE(fx.getScopeDataProvider(1)->isSynced() == false); // SCOPEMODE 2: flowing
    EXPECT_EQ(fx.getScopeDataProvider(1)->getSyncDivider(), 2);   // Host Sync
    CRectangle rect{1, 2, 3, 4};
    fx.getEditorRect(&rect);
    EXPECT_EQ(rect.right, 3.0);
    fx.openEditor(&rect);
    fx.closeEditor();
    EXPECT_EQ(getSamplerInterface(&fx), static_cast<ISamplerEffect*>(&fx));
    EXPECT_EQ(getSamplerInterface(nullptr), nullptr);
    int32_t count = -5;
    EXPECT_EQ(fx.getDisplayBuffer(4, &count).left, nullptr);
    EXPECT_EQ(count, -5);
}

TEST(YUF_GQO_Process, WhileNoBlockRunsTheHostsAnswerIsTakenAndRunningBlocksBringTheirOwnTempo)
{
    ManualTickClock clock(5000);
    struct TempoHost : Tarsel::TarselCallback
    {
        float getTempo() override { return tempo; }
        float tempo = 90.0f;
    } host;
    EffectRig rig(128, 44100.0f, &host);
    EXPECT_EQ(rig.effect.getTempo(), 90.0f);
    EXPECT_EQ(rig.effect.getPropertyById(kParamTempo)->getValue(), 90.0f);
    // The host's project changed its tempo before playback; a text request or the editor asks again.
    host.tempo = 100.0f;
    rig.effect.takeHostTempo();
    EXPECT_EQ(rig.effect.getTempo(), 100.0f);
    // An answer of no tempo keeps the one there is.
    host.tempo = 0.0f;
    rig.effect.takeHostTempo();
    EXPECT_EQ(rig.effect.getTempo(), 100.0f);
    // While blocks run, they alone set it.
    rig.tempo = 130.0f;
    rig.run(StereoSignal(128));
    EXPECT_EQ(rig.effect.getTempo(), 130.0f);
    host.tempo = 70.0f;
    clock.advance(CYUF_GQO::kBlocksQuietMs - 1);
    rig.effect.takeHostTempo();
    EXPECT_EQ(rig.effect.getTempo(), 130.0f);
    // The host stopped calling blocks without suspending the effect: its answer is taken all
    // the same, though the audio thread keeps the road between its blocks.
    clock.advance(1);
    rig.effect.takeHostTempo();
    EXPECT_EQ(rig.effect.getTempo(), 70.0f);
    EXPECT_EQ(rig.effect.getPropertyById(kParamTempo)->getValue(), 70.0f);
    // Blocks bring their own tempo as soon as they run again.
    rig.run(StereoSignal(128));
    EXPECT_EQ(rig.effect.getTempo(), 130.0f);
    host.tempo = 60.0f;
    rig.effect.takeHostTempo();
    EXPECT_EQ(rig.effect.getTempo(), 130.0f);
}

TEST(YUF_GQO_Process, TheFirstBlockAppliesTheHostTempoAndLaterEqualTempiReannounceNothing)
{
    struct Counter : Tarsel::ParameterChangeListener
    {
        void parameterChanged(Tarsel::ParameterProperty*) override { ++calls; }
        int calls = 0;
    } counter;
    EffectRig rig(128);
    rig.effect.getPropertyById(kParamAttackTime)->addListener(&counter, false);
    EXPECT_EQ(rig.effect.getTempo(), 120.0f);
    // The tempo construction left: the first block applies it all the same, the second not.
    rig.tempo = 120.0f;
    rig.run(StereoSignal(256));
    EXPECT_EQ(counter.calls, 1);
    rig.tempo = 97.0f;
    rig.run(StereoSignal(384));
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(rig.effect.getTempo(), 97.0f);
    EXPECT_EQ(rig.effect.getPropertyById(kParamTempo)->getValue(), 97.0f);
    // A host without a tempo (0) leaves the last one in place.
    rig.tempo = 0.0f;
    rig.run(StereoSignal(128));
    EXPECT_EQ(rig.effect.getTempo(), 97.0f);
}
