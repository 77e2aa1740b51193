// In steady state the effect's audio thread neither allocates nor takes a blocking lock, in any
// trigger mode, while companions publish to it from threads of their own.

#include "../dsp/AllocationCounter.h"
#include "EffectAccess.h"
#include "EffectRig.h"

#include "effect/YUF_Keyrelay.h"
#include "effect/YUF_Transmitter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{

constexpr int32_t kBlock = 128;

// Runs a companion block after block on a thread of its own until stopped.
class CompanionThread
{
public:
    explicit CompanionThread(Tarsel::TarselOS& plugin)
        : thread(
              [this, &plugin]
              {
                  std::vector<float> in(kBlock * 2, 0.0f), out(kBlock * 2);
                  int64_t position = 0;
                  while (!stop.load())
                  {
                      // A click every few blocks, for both the audio and the MIDI road.
                      in[0] = (position / kBlock) % 4 == 0 ? 1.0f : 0.0f;
                      if ((position / kBlock) % 4 == 0)
                      {
                          std::vector<Tarsel::MidiEvent> events(1);
                          events[0].bytes[0] = 0x90;
                          events[0].bytes[1] = 60;
                          events[0].bytes[2] = 100;
                          plugin.processMidiEvents(events);
                      }
                      float* inputs[2] = {in.data(), in.data() + kBlock};
                      float* outputs[2] = {out.data(), out.data() + kBlock};
                      Tarsel::ProcessBlock block;
                      Tarsel::buildProcessBlock(&block, inputs, 1, outputs, 1, kBlock);
                      block.transport.tempo = 120.0f;
                      block.transport.playing = 1;
                      block.transport.ppqPosition = double(position) / 22050.0;
                      plugin.process(&block);
                      position += kBlock;
                      ++blocks;
                      std::this_thread::yield();
                  }
              })
    {
    }
    ~CompanionThread()
    {
        stop.store(true);
        thread.join();
    }
    std::atomic<int> blocks{0};

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

void prepare(Tarsel::TarselOS& plugin)
{
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(kBlock);
}

// What one block did on the processing thread that the audio thread must not do.
struct BlockWatch
{
    size_t allocations = 0;
    int locks = 0;
};

// The first block of main (with the side chain, when given) through the effect, watched.
BlockWatch watchOneBlock(CYUF_GQO& effect, const StereoSignal& main, const StereoSignal* side = nullptr)
{
    StereoSignal in = main, sideIn = side != nullptr ? *side : StereoSignal(main.size()), out(kBlock);
    float* inputs[4] = {in.left.data(), in.right.data(), sideIn.left.data(), sideIn.right.data()};
    float* outputs[2] = {out.left.data(), out.right.data()};
    Tarsel::ProcessBlock block;
    Tarsel::buildProcessBlock(&block, inputs, side != nullptr ? 2 : 1, outputs, 1, kBlock);
    block.transport.tempo = 120.0f;
    block.transport.playing = 1;
    AudioThreadWatch watch;
    effect.process(&block);
    return {watch.allocations(), watch.locks()};
}

} // namespace

TEST(YUF_GQO_AudioThread, NoAllocationAndNoBlockingLockInAnyTriggerMode)
{
    CYUF_Transmitter transmitter(nullptr);
    CYUF_Keyrelay keyrelay(nullptr);
    prepare(transmitter);
    prepare(keyrelay);
    struct Case
    {
        const char* what;
        int32_t triggerMode;
        int32_t audioMode;
        bool aux;
    };
    const Case cases[] = {
        {"audio, Transmitter, transients", kTriggerAudio, kAudioTriggerTransient, false},
        {"audio, Transmitter, levels", kTriggerAudio, kAudioTriggerLevel, false},
        {"audio, side chain", kTriggerAudio, kAudioTriggerLevel, true},
        {"MIDI, host and Keyrelay", kTriggerMidi, kAudioTriggerTransient, false},
        {"Host Sync", kTriggerHostSync, kAudioTriggerTransient, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EffectRig rig(kBlock);
        rig.set(kParamTriggerMode, float(c.triggerMode));
        rig.effect.setAudioTriggerMode(c.audioMode);
        rig.effect.setAuxInput(c.aux);
        rig.effect.connectTransmitter(transmitter.getChannel());
        rig.effect.connectKeyrelay(keyrelay.getChannel());
        CompanionThread sendingAudio(transmitter);
        CompanionThread sendingMidi(keyrelay);

        StereoSignal main = sine(kBlock * 400, 220.0f, 0.5f, 44100.0f);
        StereoSignal side(main.size());
        for (size_t i = 0; i < side.size(); i += 3000)
            side.left[i] = 1.0f;
        std::vector<Tarsel::MidiEvent> hostEvents(2);
        hostEvents[0].bytes[0] = 0x90;
        hostEvents[0].bytes[1] = 64;
        hostEvents[0].bytes[2] = 90;
        hostEvents[1].sampleOffset = 60;
        hostEvents[1].bytes[0] = 0x80;
        hostEvents[1].bytes[1] = 64;
        // Warm up (the first blocks find the channels, the companions get going), then watch.
        while (sendingAudio.blocks.load() < 4 || sendingMidi.blocks.load() < 4)
            std::this_thread::yield();
        rig.run(StereoSignal(kBlock * 8), &side);
        size_t allocations = 0;
        int locks = 0;
        rig.beforeBlock = [&](size_t at, int32_t)
        {
            if (at % (kBlock * 16) == 0)
            {
                std::vector<Tarsel::MidiEvent> events = hostEvents; // copied outside the watch
                AudioThreadWatch watch;
                rig.effect.processMidiEvents(events);
                allocations += watch.allocations();
                locks += watch.locks();
            }
        };
        {
            // The rig's own buffers are made before the watch opens; process runs inside it.
            StereoSignal out(main.size());
            for (size_t at = 0; at < main.size(); at += kBlock)
            {
                rig.beforeBlock(at, kBlock);
                float* inputs[4] = {main.left.data() + at, main.right.data() + at, side.left.data() + at,
                                    side.right.data() + at};
                float* outputs[2] = {out.left.data() + at, out.right.data() + at};
                Tarsel::ProcessBlock block;
                Tarsel::buildProcessBlock(&block, inputs, 2, outputs, 1, kBlock);
                block.transport.tempo = 120.0f;
                block.transport.playing = 1;
                block.transport.ppqPosition = double(rig.position) / 22050.0;
                AudioThreadWatch watch;
                rig.effect.process(&block);
                allocations += watch.allocations();
                locks += watch.locks();
                rig.position += kBlock;
            }
        }
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(locks, 0);
    }
}

TEST(YUF_GQO_AudioThread, ChangesFromAnotherThreadApplyAtTheNextBlockWithoutAllocationOrLock)
{
    EffectRig rig(kBlock);
    const StereoSignal main = sine(kBlock * 4, 220.0f, 0.5f, 44100.0f);
    rig.run(main);
    // Every parameter (bypass aside), the time base and the look-ahead change on a thread of
    // their own, as a VST 2 or AAX host's user-interface thread changes them.
    std::thread changer(
        [&rig]
        {
            for (int32_t id = 0; id < kParamCount; ++id)
            {
                if (id != kParamBypass)
                    rig.effect.getPropertyById(id)->setNormalizedValue(0.7f);
            }
            rig.effect.setTimeMultiplier(2.0f);
            rig.effect.setLookAheadSamples(100000);
        });
    changer.join();
    const BlockWatch watched = watchOneBlock(rig.effect, main);
    EXPECT_EQ(watched.allocations, 0u);
    EXPECT_EQ(watched.locks, 0);
    EXPECT_EQ(rig.effect.getLookAhead(), 2048) << "cut to what the line holds at 44.1 kHz";
}

// A state, the init program and a reset, each made on a thread of their own as a host's or the
// editor's user-interface thread makes them while the instance processes: the audio thread
// resets its signal chain at its next block start, without allocation or lock.
TEST(YUF_GQO_AudioThread, LoadsFromAnotherThreadResetTheRoadAtTheNextBlockWithoutAllocationOrLock)
{
    EffectRig source(kBlock);
    source.set(kParamTriggerMode, float(kTriggerAudio));
    source.set(kParamFilterType, float(kFilterSteep));
    source.effect.setAuxInput(true);
    const std::vector<uint8_t> state = chunkOf(source.effect);
    const StereoSignal main = sine(kBlock * 4, 220.0f, 0.5f, 44100.0f);
    StereoSignal side(main.size());
    side.left[10] = side.right[10] = 1.0f;
    const std::function<void(CYUF_GQO&)> loads[] = {
        [&state](CYUF_GQO& effect) { EXPECT_TRUE(load(effect, state)); },
        [](CYUF_GQO& effect) { effect.resetToInitPreset(); },
        [](CYUF_GQO& effect) { effect.reset(); },
    };
    for (const auto& loadOnce : loads)
    {
        EffectRig rig(kBlock);
        rig.run(main, &side);
        std::thread([&] { loadOnce(rig.effect); }).join();
        const BlockWatch watched = watchOneBlock(rig.effect, main, &side);
        EXPECT_EQ(watched.allocations, 0u);
        EXPECT_EQ(watched.locks, 0);
    }
}
