// The latency each road tells the host (VST 2 initial delay, VST 3 getLatencySamples, AAX signal
// latency, the in-house getLatency) is where an impulse comes out of the effect, for CLICKFILTER
// at its ends and between and at low, common and high sample rates; and of the Transmitter. A
// CLICKFILTER that changes inside processing or through a host's automation reaches the host
// from a user-interface-thread call only: VST 3 restartComponent(kLatencyChanged), VST 2 the
// initial delay with audioMasterIOChanged.

#include "RoadPlayer.h"
#include "Vst2Road.h"
#include "Vst3Bundle.h"

#include "platform/vst2/Vst2Constants.h"
#include "platform/vst2/Vst2Opcodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using roadplayer::clickFilter;
using roadplayer::Setting;
using roadplayer::Stereo;

constexpr int32_t kBlock = 256;
constexpr size_t kImpulseAt = 1000;
constexpr int32_t kClickFilterIndex = 30; // public index (VST 2, VST 3 identifier)

// The effect's look-ahead: int(500 x CLICKFILTER + 5) samples at 44.1 kHz, scaled by the rate.
int32_t lookAheadOf(double clickFilterValue, double rate)
{
    const auto at44100 = int32_t(500.0f * float(clickFilterValue) + 5.0f);
    return int32_t(float(rate) / 44100.0f * float(at44100));
}

Stereo impulse(size_t frames)
{
    Stereo signal(frames);
    signal.left[kImpulseAt] = signal.right[kImpulseAt] = 0.5f;
    return signal;
}

// Where the loudest sample of the channel lies.
size_t loudestAt(const std::vector<float>& samples)
{
    size_t at = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > std::fabs(samples[at]))
            at = i;
    return at;
}

TEST(Latency, EachRoadTellsTheHostWhereAnImpulseComesOut)
{
    const double rates[] = {8000.0, 44100.0, 48000.0, 96000.0};
    const double clickFilters[] = {0.0, 0.25, 0.6, 1.0};
    for (const char* name : roadplayer::kRoads)
    {
        roadplayer::Road road(name);
        for (double rate : rates)
        {
            const Stereo input = impulse(4096);
            for (double value : clickFilters)
            {
                SCOPED_TRACE(std::string(name) + ", " + std::to_string(rate) + " Hz, CLICKFILTER " +
                             std::to_string(value));
                // MIDI triggers: no note comes, so nothing ducks the impulse.
                auto effect = road.start("OKDL", {duckband::kMidiTriggers, clickFilter(value)}, rate, kBlock);
                ASSERT_NE(effect, nullptr);
                const Stereo output = roadplayer::play(*effect, input, rate, kBlock);
                const int32_t told = effect->getLatency();
                EXPECT_EQ(told, lookAheadOf(value, rate));
                EXPECT_EQ(loudestAt(output.left), kImpulseAt + size_t(told));
                EXPECT_EQ(loudestAt(output.right), kImpulseAt + size_t(told));
                EXPECT_NEAR(output.left[kImpulseAt + size_t(told)], 0.5f, 0.01f);
            }
            SCOPED_TRACE(std::string(name) + ", Transmitter at " + std::to_string(rate) + " Hz");
            auto transmitter = road.start("OHpw", {}, rate, kBlock);
            ASSERT_NE(transmitter, nullptr);
            const Stereo output = roadplayer::play(*transmitter, input, rate, kBlock);
            // Two of its blocks: the road's, or the block size AAX fixes.
            const int32_t told = transmitter->getLatency();
            EXPECT_EQ(told, std::string(name) == "aax" ? 2048 : 2 * kBlock);
            EXPECT_EQ(loudestAt(output.left), kImpulseAt + size_t(told));
        }
    }
}

// Counts the restarts that tell a new latency, and every restart that came while the test was
// inside process.
class LatencyHandler final : public Vst3::HostObject<Vst3::IComponentHandler>
{
public:
    Vst3::tresult beginEdit(Vst3::ParamID) override { return Vst3::kResultOk; }
    Vst3::tresult performEdit(Vst3::ParamID, Vst3::ParamValue) override { return Vst3::kResultOk; }
    Vst3::tresult endEdit(Vst3::ParamID) override { return Vst3::kResultOk; }
    Vst3::tresult restartComponent(int32_t flags) override
    {
        latencyRestarts += (flags & Vst3::kLatencyChanged) != 0 ? 1 : 0;
        restartsInsideProcess += insideProcess ? 1 : 0;
        return Vst3::kResultOk;
    }

    int latencyRestarts = 0;
    bool insideProcess = false;
    int restartsInsideProcess = 0;
};

TEST(Latency, AVst3ChangeInsideProcessIsRestartedFromTheNextUserInterfaceCall)
{
    vst3bundle::Module module;
    vst3bundle::Plugin plugin(module, "OKDL", 48000.0, kBlock);
    LatencyHandler handler;
    ASSERT_EQ(plugin.controller->setComponentHandler(&handler), Vst3::kResultOk);
    ASSERT_EQ(plugin.processor->getLatencySamples(), uint32_t(lookAheadOf(0.25, 48000.0)));
    const auto clickFilterId = Vst3::ParamID(kClickFilterIndex);
    std::vector<float> left(kBlock), right(kBlock);
    const std::vector<float> silence(kBlock, 0.0f);
    auto block = [&]
    {
        handler.insideProcess = true;
        plugin.process(silence.data(), silence.data(), left.data(), right.data(), kBlock);
        handler.insideProcess = false;
    };

    // The host automates CLICKFILTER: the change arrives inside process, then the host sets the
    // controller's value on its user-interface thread.
    plugin.changes.add(clickFilterId, 0, 1.0);
    block();
    EXPECT_EQ(handler.latencyRestarts, 0);
    ASSERT_EQ(plugin.controller->setParamNormalized(clickFilterId, 1.0), Vst3::kResultOk);
    EXPECT_EQ(handler.latencyRestarts, 1);
    EXPECT_EQ(plugin.processor->getLatencySamples(), uint32_t(lookAheadOf(1.0, 48000.0)));

    // A value the host already knows is not told again.
    ASSERT_EQ(plugin.controller->setParamNormalized(clickFilterId, 1.0), Vst3::kResultOk);
    plugin.changes.add(clickFilterId, 0, 0.0);
    block();
    plugin.changes.add(clickFilterId, 0, 1.0);
    block();
    ASSERT_EQ(plugin.controller->setParamNormalized(clickFilterId, 1.0), Vst3::kResultOk);
    EXPECT_EQ(handler.latencyRestarts, 1);

    // A state with another CLICKFILTER, and a new rate, are told as they are taken.
    Vst3::MemoryStream atZero;
    {
        vst3bundle::Plugin other(module, "OKDL", 48000.0, kBlock);
        other.changes.add(clickFilterId, 0, 0.0);
        other.flush();
        ASSERT_EQ(other.component->getState(&atZero), Vst3::kResultOk);
    }
    atZero.rewind();
    ASSERT_EQ(plugin.component->setState(&atZero), Vst3::kResultOk);
    EXPECT_EQ(handler.latencyRestarts, 2);
    EXPECT_EQ(plugin.processor->getLatencySamples(), uint32_t(lookAheadOf(0.0, 48000.0)));
    ASSERT_EQ(plugin.component->setActive(false), Vst3::kResultOk);
    Vst3::ProcessSetup setup{Vst3::kRealtime, Vst3::kSample32, kBlock, 96000.0};
    ASSERT_EQ(plugin.processor->setupProcessing(setup), Vst3::kResultOk);
    ASSERT_EQ(plugin.component->setActive(true), Vst3::kResultOk);
    EXPECT_EQ(handler.latencyRestarts, 3);
    EXPECT_EQ(plugin.processor->getLatencySamples(), uint32_t(lookAheadOf(0.0, 96000.0)));
    EXPECT_EQ(handler.restartsInsideProcess, 0) << "processing never calls the component handler";
    plugin.controller->setComponentHandler(nullptr);
}

TEST(Latency, AVst2ChangeByAutomationIsToldFromTheNextIdleOrResume)
{
    host::PluginModule module;
    std::string error;
    auto instance = openVst2Effect(module, "OKDL", &error);
    ASSERT_NE(instance, nullptr) << error;
    const Vst2::Effect* effect = instance->getEffect();
    EXPECT_EQ(effect->initialDelay, lookAheadOf(0.25, 44100.0)) << "the record the host gets tells it";
    instance->start(48000.0, kBlock);
    EXPECT_EQ(effect->initialDelay, lookAheadOf(0.25, 48000.0));
    auto ioChanges = [&]
    {
        int count = 0;
        for (const host::Vst2Instance::Notice& notice : instance->getNotices())
            count += notice.opcode == Vst2::audioMasterIOChanged ? 1 : 0;
        return count;
    };
    std::vector<float> silence(kBlock, 0.0f), left(kBlock), right(kBlock);
    float* inputs[] = {silence.data(), silence.data()};
    float* outputs[] = {left.data(), right.data()};

    // Automation may come on the host's audio thread: the host hears of it at its next idle call.
    instance->clearNotices();
    instance->setParameter(kClickFilterIndex, 1.0f);
    instance->process(inputs, 1, outputs, kBlock, {}, {});
    EXPECT_EQ(ioChanges(), 0);
    EXPECT_EQ(effect->initialDelay, lookAheadOf(0.25, 48000.0));
    instance->dispatch(Vst2::effEditIdle);
    EXPECT_EQ(ioChanges(), 1);
    EXPECT_EQ(effect->initialDelay, lookAheadOf(1.0, 48000.0));
    instance->dispatch(Vst2::effEditIdle);
    EXPECT_EQ(ioChanges(), 1) << "told once";

    // ... or as it stops and starts processing.
    const std::vector<uint8_t> atOne = instance->getChunk(true);
    instance->setParameter(kClickFilterIndex, 0.0f);
    instance->stop();
    EXPECT_EQ(ioChanges(), 2);
    EXPECT_EQ(effect->initialDelay, lookAheadOf(0.0, 48000.0));

    // A program loaded and a new rate, on the user-interface thread, are told at once (a
    // program also tells its new parameter texts with an I/O change).
    ASSERT_NE(instance->setChunk(atOne, true), 0);
    EXPECT_GT(ioChanges(), 2);
    EXPECT_EQ(effect->initialDelay, lookAheadOf(1.0, 48000.0));
    instance->clearNotices();
    instance->dispatch(Vst2::effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_EQ(ioChanges(), 1);
    EXPECT_EQ(effect->initialDelay, lookAheadOf(1.0, 96000.0));
}

} // namespace
