// The effect's audio thread beside its editor: with the window open and drawing, and after it
// closed, a block neither allocates nor takes a blocking lock in any trigger mode or crossover;
// the audio is the same, sample for sample, whether the editor shows or not; and the scopes are
// fed only while it shows.

#include "EffectEditorRig.h"

#include "dsp/AllocationCounter.h"
#include "effect/YUF_GQO_Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int32_t kBlock = 128;

struct Mode
{
    const char* name;
    int32_t triggerMode;
    bool sideChain; // the side chain carries a kick; audio triggers take it
};

const Mode kModes[] = {
    {"Host Sync", kTriggerHostSync, false},
    {"MIDI", kTriggerMidi, false},
    {"side chain", kTriggerAudio, true},
};

const int32_t kSplits[] = {kFilterDigital, kFilterNotch, kFilterSteep};

// A bass-like main input and a click on every beat of 120 BPM at 44.1 kHz, `blocks` blocks long.
struct Signals
{
    StereoSignal main;
    StereoSignal side;
    explicit Signals(size_t blocks) : main(sine(kBlock * blocks, 55.0f, 0.5f, 44100.0f)), side(main.size())
    {
        for (size_t i = 0; i < side.size(); i += 22050)
            side.left[i] = side.right[i] = 1.0f;
    }
};

void setUp(EffectRig& rig, const Mode& mode, int32_t split)
{
    rig.blockSize = kBlock;
    rig.effect.setBlockSize(kBlock);
    rig.set(kParamTriggerMode, float(mode.triggerMode));
    rig.set(kParamFilterType, float(split));
    rig.effect.setAudioTriggerMode(kAudioTriggerTransient);
    rig.effect.setAuxInput(mode.sideChain);
    // A note on every beat, handed over before its block as hosts do.
    rig.beforeBlock = [&rig, mode](size_t at, int32_t n)
    {
        const size_t beat = 22050;
        const size_t next = (at + beat - 1) / beat * beat;
        if (mode.triggerMode != kTriggerMidi || next >= at + size_t(n))
            return;
        std::vector<Tarsel::MidiEvent> events(1);
        events[0].sampleOffset = int32_t(next - at);
        events[0].bytes[0] = 0x90;
        events[0].bytes[1] = 36;
        events[0].bytes[2] = 100;
        rig.effect.processMidiEvents(events);
    };
}

// Runs the signals from `from` to `to` block by block, the editor idled every eighth block (every
// 23 ms of audio) as a host's interface thread draws it; what the blocks' process calls allocate
// and lock is added up.
void runWatched(EffectEditorRig& rig, const Signals& s, size_t from, size_t to, size_t* allocations,
                int* locks, StereoSignal* out)
{
    ASSERT_LE(to, s.main.size());
    for (size_t at = from; at < to; at += kBlock)
    {
        if ((at / kBlock) % 8 == 0)
            rig.editor->idle();
        if (rig.rig.beforeBlock)
            rig.rig.beforeBlock(at, kBlock);
        float* inputs[4] = {
            const_cast<float*>(s.main.left.data()) + at, const_cast<float*>(s.main.right.data()) + at,
            const_cast<float*>(s.side.left.data()) + at, const_cast<float*>(s.side.right.data()) + at};
        float* outputs[2] = {out->left.data() + at, out->right.data() + at};
        Tarsel::ProcessBlock block;
        Tarsel::buildProcessBlock(&block, inputs, 2, outputs, 1, kBlock);
        block.transport.tempo = rig.rig.tempo;
        block.transport.playing = 1;
        block.transport.samplePosition = double(rig.rig.position);
        block.transport.ppqPosition = double(rig.rig.position) / 22050.0;
        AudioThreadWatch watch;
        rig.rig.effect.process(&block);
        *allocations += watch.allocations();
        *locks += watch.locks();
        rig.rig.position += kBlock;
    }
}

TEST(EffectAudioThread, NeitherAllocatesNorLocksWithTheEditorOpenOrClosed)
{
    const Signals s(3 * 160);
    const size_t third = s.main.size() / 3 / kBlock * kBlock;
    for (const int32_t split : kSplits)
        for (const Mode& mode : kModes)
        {
            SCOPED_TRACE(std::string(mode.name) + ", crossover " + std::to_string(split));
            EffectEditorRig rig;
            setUp(rig.rig, mode, split);
            ASSERT_TRUE(rig.open());
            StereoSignal out(s.main.size());
            size_t allocations = 0;
            int locks = 0;
            // The first block takes the host's tempo over, which the time knobs show: a change
            // of the editor's views, not the steady state of the audio road.
            runWatched(rig, s, 0, kBlock, &allocations, &locks, &out);
            allocations = 0;
            locks = 0;
            // The blocks after opening start the displays afresh; then they draw.
            runWatched(rig, s, kBlock, third, &allocations, &locks, &out);
            EXPECT_EQ(allocations, 0u) << "editor open";
            EXPECT_EQ(locks, 0) << "editor open";
            rig.close();
            runWatched(rig, s, third, 2 * third, &allocations, &locks, &out);
            EXPECT_EQ(allocations, 0u) << "editor closed";
            EXPECT_EQ(locks, 0) << "editor closed";
            ASSERT_TRUE(rig.open());
            rig.parameter(kParamBypass)->setValue(1.0f);
            runWatched(rig, s, 2 * third, 3 * third, &allocations, &locks, &out);
            EXPECT_EQ(allocations, 0u) << "bypassed, editor open";
            EXPECT_EQ(locks, 0) << "bypassed, editor open";
        }
}

TEST(EffectAudioThread, TheAudioIsTheSameWhetherTheEditorShowsOrNot)
{
    const Signals s(400);
    // Every trigger mode with the default crossover, and the side chain with the others.
    const std::pair<Mode, int32_t> cases[] = {{kModes[0], kFilterDigital},
                                              {kModes[1], kFilterDigital},
                                              {kModes[2], kFilterDigital},
                                              {kModes[2], kFilterNotch},
                                              {kModes[2], kFilterSteep}};
    for (const auto& [mode, split] : cases)
    {
        SCOPED_TRACE(std::string(mode.name) + ", crossover " + std::to_string(split));
        EffectEditorRig shown;
        EffectEditorRig hidden;
        setUp(shown.rig, mode, split);
        setUp(hidden.rig, mode, split);
        ASSERT_TRUE(shown.open());
        size_t allocations = 0;
        int locks = 0;
        StereoSignal shownOut(s.main.size());
        StereoSignal hiddenOut(s.main.size());
        // The editor also closes and opens again on the way.
        const size_t half = s.main.size() / 2 / kBlock * kBlock;
        runWatched(shown, s, 0, half, &allocations, &locks, &shownOut);
        shown.close();
        runWatched(shown, s, half, half + 20 * kBlock, &allocations, &locks, &shownOut);
        ASSERT_TRUE(shown.open());
        runWatched(shown, s, half + 20 * kBlock, s.main.size(), &allocations, &locks, &shownOut);
        runWatched(hidden, s, 0, s.main.size(), &allocations, &locks, &hiddenOut);
        EXPECT_EQ(shownOut.left, hiddenOut.left);
        EXPECT_EQ(shownOut.right, hiddenOut.right);
    }
}

// FNV-1a over the bits of both channels.
uint64_t fingerprint(const StereoSignal& signal)
{
    uint64_t hash = 14695981039346656037ull;
    for (const std::vector<float>* channel : {&signal.left, &signal.right})
        for (float sample : *channel)
        {
            uint32_t bits;
            std::memcpy(&bits, &sample, sizeof(bits));
            for (int byte = 0; byte < 4; ++byte)
                hash = (hash ^ ((bits >> (8 * byte)) & 0xFFu)) * 1099511628211ull;
        }
    return hash;
}

// The side chain's transients are found in the band-split pass and the samples from each one on
// are mixed again once the band gains know of it. Clicks at a block's first and last samples,
// several in one long block, with each crossover, band choice and look-ahead, the editor open or
// not: the very samples that finding them before the split gave (their fingerprints were taken
// from that road, which every road's output must still match bit for bit).
TEST(EffectAudioThread, SideChainTransientsFoundInTheSplitPassDuckTheSameSamples)
{
    const uint64_t kFoundBeforeTheSplit[4][5] = {
        {0x3a87b5f5fb4e1a2dull, 0xb53eca88cef80604ull, 0x2ac9b0a7c960bfcbull, 0xa0fb809741c0ee07ull, 0xc5c27cc2dc8a8346ull},
        {0x73dc9640a67bfb29ull, 0xe90b615aaa6097aeull, 0x4458b15282316d9aull, 0x9c22da2cc9499f54ull, 0x44d99531c2dd3d0aull},
        {0x298b7c994d7af934ull, 0xa1ada325d5a76502ull, 0x7bed8fddb5d9bc95ull, 0xd7a43fea05a5c393ull, 0x4b29570f7e8db373ull},
        {0x7d7131e8fc5b6f27ull, 0x49402be8e6d15e6eull, 0x5dd91634387dba59ull, 0x73e62be485cede07ull, 0xe39fc086947f1074ull}};
    struct Case
    {
        int32_t block;
        std::vector<size_t> clicks;
    };
    const Case cases[] = {
        {128, {0, 127, 128, 5000, 9000, 13055, 30000}},
        {32, {31, 4000, 4063, 12000, 25000}},
        {8192, {0, 3000, 8191, 8192, 12000, 16383, 20000, 24500, 28000, 32767}},
        {4096, {4095, 4096, 4100, 9000, 12287, 20000, 26000}},
    };
    struct Setting
    {
        int32_t split;
        int32_t listen;
        float clickFilter;
    };
    const Setting settings[] = {{kFilterDigital, 0, 0.25f}, {kFilterNotch, 1, 0.0f}, {kFilterSteep, 2, 1.0f},
                                {kFilterSteep, 0, 0.25f},   {kFilterDigital, 2, 1.0f}};
    for (size_t caseIndex = 0; caseIndex < std::size(cases); ++caseIndex)
        for (size_t settingIndex = 0; settingIndex < std::size(settings); ++settingIndex)
        {
            const Case& c = cases[caseIndex];
            const Setting& setting = settings[settingIndex];
            SCOPED_TRACE("block " + std::to_string(c.block) + ", crossover " + std::to_string(setting.split) +
                         ", listen " + std::to_string(setting.listen));
            const size_t length = 36864;
            StereoSignal main = sine(length, 55.0f, 0.5f, 44100.0f);
            for (size_t i = 0; i < length; ++i)
                main.right[i] += 0.2f * float((i * 7919u) % 1000u) / 1000.0f - 0.1f;
            StereoSignal side(length);
            for (size_t at : c.clicks)
                for (size_t k = 0; k < 600 && at + k < length; ++k)
                    side.left[at + k] = side.right[at + k] = 0.9f * std::exp(-float(k) / 150.0f);
            const auto prepare = [&](EffectRig& rig)
            {
                setUp(rig, kModes[2], setting.split);
                rig.beforeBlock = nullptr;
                rig.blockSize = c.block;
                rig.effect.setBlockSize(c.block);
                rig.set(kParamListenTo, float(setting.listen));
                rig.set(kParamClickFilter, setting.clickFilter);
            };
            StereoSignal outputs[2];
            for (int shown = 0; shown < 2; ++shown)
            {
                EffectEditorRig rig;
                prepare(rig.rig);
                if (shown == 1)
                {
                    ASSERT_TRUE(rig.open());
                }
                outputs[shown] = rig.rig.run(main, &side);
            }
            EXPECT_EQ(fingerprint(outputs[0]), kFoundBeforeTheSplit[caseIndex][settingIndex]) << "editor closed";
            EXPECT_EQ(fingerprint(outputs[1]), kFoundBeforeTheSplit[caseIndex][settingIndex]) << "editor open";
            // The clicks duck: the output is not the input's split and mix alone.
            StereoSignal quiet(length);
            EffectEditorRig plain;
            prepare(plain.rig);
            EXPECT_NE(plain.rig.run(main, &quiet).left, outputs[0].left);
        }
}

// The number of points of a band scope's first layer that hold anything.
int drawnPoints(CYUF_GQO& effect)
{
    Vesk::IScopeDataProvider* scope = effect.getScopeDataProvider(0);
    std::vector<ScopePoint> points(YUF_GQO_Editor::kScopePoints);
    scope->lock();
    scope->copyLayer(0, points.data(), int32_t(points.size()));
    scope->unlock();
    int drawn = 0;
    for (const ScopePoint& point : points)
        drawn += point.minimum != 0.0f || point.maximum != 0.0f ? 1 : 0;
    return drawn;
}

TEST(EffectAudioThread, TheScopesAreFedOnlyWhileTheEditorShowsAndStartEmpty)
{
    const Signals s(3 * 44100 / kBlock + 4);
    EffectEditorRig rig;
    setUp(rig.rig, kModes[0], kFilterDigital);
    StereoSignal out(s.main.size());
    size_t allocations = 0;
    int locks = 0;
    const size_t second = 44100 / kBlock * kBlock;
    runWatched(rig, s, 0, second, &allocations, &locks, &out);
    EXPECT_EQ(drawnPoints(rig.rig.effect), 0) << "nothing folded for a closed editor";
    ASSERT_TRUE(rig.open());
    EXPECT_EQ(drawnPoints(rig.rig.effect), 0) << "opened empty";
    // The scope spans two beats (one second at 120 BPM): it is full within that.
    runWatched(rig, s, second, 2 * second + 2 * kBlock, &allocations, &locks, &out);
    EXPECT_GT(drawnPoints(rig.rig.effect), YUF_GQO_Editor::kScopePoints * 9 / 10);
    // Closed and opened again, it starts empty once more, not with the picture of before.
    rig.close();
    runWatched(rig, s, 2 * second + 2 * kBlock, 3 * second, &allocations, &locks, &out);
    ASSERT_TRUE(rig.open());
    EXPECT_EQ(drawnPoints(rig.rig.effect), 0);
}

} // namespace
