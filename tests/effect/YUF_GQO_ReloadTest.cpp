// A reloaded effect sounds like the one whose state was saved, sample for sample: whatever order
// the host gives the state, the sample rate and the block size in, and however the original got
// to its settings (live changes with their glides and links, the time base, the trigger source).

#include "effect/EffectAccess.h"
#include "effect/EffectRig.h"
#include "effect/YUF_GQO.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

Tarsel::MidiEvent note(uint8_t status, int32_t offset, uint8_t velocity)
{
    Tarsel::MidiEvent event;
    event.sampleOffset = offset;
    event.bytes[0] = status;
    event.bytes[1] = 36;
    event.bytes[2] = velocity;
    return event;
}

// Bass and a high tone on the main input; on the side chain a click right at the start (inside
// the detector's hold-off at any rate above 44100 Hz) and then every 9000 samples.
struct Material
{
    StereoSignal main;
    StereoSignal side;

    explicit Material(float rate) : main(sine(40000, 70.0f, 0.5f, rate)), side(40000)
    {
        const StereoSignal high = sine(main.size(), 5000.0f, 0.25f, rate);
        for (size_t i = 0; i < main.size(); ++i)
        {
            main.left[i] += high.left[i];
            main.right[i] += 0.5f * high.right[i];
        }
        for (size_t at : {size_t(100), size_t(9000), size_t(18000), size_t(27000), size_t(36000)})
            for (size_t i = 0; i < 40; ++i)
                side.left[at + i] = side.right[at + i] = 0.9f;
    }
};

struct SessionSetup
{
    const char* what;
    // Settings made live on the original, as the editor or a host makes them.
    std::function<void(CYUF_GQO&)> settle;
    bool midi = false;
    // The rate the reloaded instance gets its state at before it moves to the session's rate.
    float loadRate = 44100.0f;
};

void sendNotes(EffectRig& rig)
{
    rig.beforeBlock = [&rig](size_t at, int32_t n)
    {
        std::vector<Tarsel::MidiEvent> events;
        for (size_t start : {size_t(2000), size_t(15000), size_t(30000)})
        {
            if (start >= at && start < at + size_t(n))
                events.push_back(note(0x90, int32_t(start - at), 100));
            if (start + 3000 >= at && start + 3000 < at + size_t(n))
                events.push_back(note(0x80, int32_t(start + 3000 - at), 0));
        }
        if (!events.empty())
            rig.effect.processMidiEvents(events);
    };
}

StereoSignal render(EffectRig& rig, const Material& material, bool midi)
{
    rig.position = 0;
    if (midi)
        sendNotes(rig);
    return rig.run(material.main, &material.side);
}

size_t differences(const StereoSignal& a, const StereoSignal& b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += (a.left[i] != b.left[i] || a.right[i] != b.right[i]) ? 1 : 0;
    return count;
}

const std::vector<SessionSetup>& setups()
{
    static const std::vector<SessionSetup> all = {
        {"host sync, steep split moved, gains, triplet time base",
         [](CYUF_GQO& e)
         {
             set(e, kParamTriggerMode, kTriggerHostSync);
             set(e, kParamFilterType, kFilterSteep);
             set(e, kParamSplitFreq, 250.0f);
             set(e, kParamInputGain, 0.7f);
             set(e, kParamOutputGain, 1.3f);
             set(e, kParamTriggerShift, 0.1f);
             set(e, kParamBpmScale, 0.0f);
             e.setTimeMultiplier(2.0f / 3.0f);
         }},
        {"MIDI with note hold, linked times, bands linked while they differ",
         [](CYUF_GQO& e)
         {
             set(e, kParamTriggerMode, kTriggerMidi);
             set(e, kParamEnvHold, 1.0f);
             set(e, kParamAttackTime, 30.0f);
             set(e, kParamStrengthHi, 0.5f);
             set(e, kParamReleaseTimeHi, 150.0f);
             set(e, kParamLinkEnvelopes, 1.0f);
         },
         true},
        {"side chain, transient detection, one-pole split",
         [](CYUF_GQO& e)
         {
             set(e, kParamTriggerMode, kTriggerAudio);
             e.setAuxInput(true);
             e.setAudioTriggerMode(kAudioTriggerTransient);
             set(e, kParamFilterType, kFilterDigital);
             set(e, kParamSplitFreq, 500.0f);
             set(e, kParamClickFilter, 0.6f);
             set(e, kParamEq1Freq, 200.0f);
             set(e, kParamEq1Gain, 6.0f);
         }},
        {"side chain, level detection, notch split loaded at a low rate",
         [](CYUF_GQO& e)
         {
             set(e, kParamTriggerMode, kTriggerAudio);
             e.setAuxInput(true);
             e.setAudioTriggerMode(kAudioTriggerLevel);
             set(e, kParamTriggerSense, 0.3f);
             set(e, kParamLockTime, 100.0f);
             set(e, kParamFilterType, kFilterNotch);
             set(e, kParamSplitFreq, 15000.0f);
             set(e, kParamEq2Freq, 16000.0f);
             set(e, kParamEq2Gain, -8.0f);
         },
         false, 22050.0f},
    };
    return all;
}

} // namespace

// A host reloading a project makes a new instance, hands it the saved state before or after the
// sample rate, and plays from the start; the original, restarted by its host (a reset), plays the
// same samples.
TEST(YUF_GQO_Reload, ARestoredInstanceSoundsLikeTheOriginalRestarted)
{
    for (float rate : {44100.0f, 48000.0f})
    {
        const Material material(rate);
        for (const SessionSetup& setup : setups())
        {
            SCOPED_TRACE(testing::Message() << setup.what << " at " << rate << " Hz");
            EffectRig original(512, rate);
            setup.settle(original.effect);
            render(original, material, setup.midi); // the session, glides and all
            const Bytes state = chunkOf(original.effect);
            original.effect.reset();
            const StereoSignal expected = render(original, material, setup.midi);

            // The state first, then the session's rate (no reset after it).
            EffectRig stateFirst(512, setup.loadRate);
            load(stateFirst.effect, state);
            stateFirst.effect.setSampleRate(rate);
            stateFirst.rate = rate;
            EXPECT_EQ(differences(render(stateFirst, material, setup.midi), expected), 0u);

            // The rate first, then the state.
            EffectRig rateFirst(512, rate);
            load(rateFirst.effect, state);
            const StereoSignal restored = render(rateFirst, material, setup.midi);
            EXPECT_EQ(differences(restored, expected), 0u);
            EXPECT_EQ(value(rateFirst.effect, kParamStrength), value(original.effect, kParamStrength));

            // The settings are heard: a default instance sounds different.
            EffectRig plain(512, rate);
            EXPECT_GT(differences(render(plain, material, setup.midi), restored), material.main.size() / 4);
        }
    }
}

// A host loads a state on its user-interface thread while the instance plays (preset browsing,
// undo). The audio thread resets the signal chain at its next block start, after the loaded
// values: from that block on the instance sounds exactly as one given the state while stopped.
TEST(YUF_GQO_Reload, AStateLoadedWhilePlayingSoundsFromTheNextBlockAsOneLoadedStopped)
{
    constexpr float kRate = 44100.0f;
    const Material material(kRate);
    const size_t half = 40 * 512;
    const auto part = [](const StereoSignal& whole, size_t from, size_t to)
    {
        StereoSignal piece;
        piece.left.assign(whole.left.begin() + long(from), whole.left.begin() + long(to));
        piece.right.assign(whole.right.begin() + long(from), whole.right.begin() + long(to));
        return piece;
    };
    const StereoSignal firstMain = part(material.main, 0, half), firstSide = part(material.side, 0, half);
    const StereoSignal secondMain = part(material.main, half, material.main.size());
    const StereoSignal secondSide = part(material.side, half, material.side.size());
    for (const SessionSetup& setup : setups())
    {
        SCOPED_TRACE(setup.what);
        EffectRig original(512, kRate);
        setup.settle(original.effect);
        render(original, material, setup.midi);
        const Bytes state = chunkOf(original.effect);

        EffectRig playing(512, kRate), stopped(512, kRate), kept(512, kRate);
        for (EffectRig* rig : {&playing, &stopped, &kept})
        {
            if (setup.midi)
                sendNotes(*rig);
            rig->run(firstMain, &firstSide);
        }
        std::thread([&] { EXPECT_TRUE(load(playing.effect, state)); }).join();
        stopped.effect.suspend();
        EXPECT_TRUE(load(stopped.effect, state));
        const StereoSignal afterLoad = playing.run(secondMain, &secondSide);
        EXPECT_EQ(differences(afterLoad, stopped.run(secondMain, &secondSide)), 0u);
        EXPECT_GT(differences(afterLoad, kept.run(secondMain, &secondSide)), secondMain.size() / 4)
            << "the loaded settings are heard";
    }
}

// A host that never resets (AAX) plays a new instance as it comes; given its own state it must
// play the same samples at any rate.
TEST(YUF_GQO_Reload, AnInstanceGivenItsOwnStateSoundsTheSame)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        const Material material(rate);
        for (int32_t trigger : {kTriggerHostSync, kTriggerAudio})
        {
            SCOPED_TRACE(testing::Message() << "trigger mode " << trigger << " at " << rate << " Hz");
            EffectRig first(512, rate, nullptr, false), second(512, rate, nullptr, false);
            for (EffectRig* rig : {&first, &second})
            {
                set(rig->effect, kParamTriggerMode, float(trigger)); // changes that do not glide
                rig->effect.setAuxInput(true);
            }
            load(second.effect, chunkOf(first.effect));
            EXPECT_EQ(differences(render(first, material, false), render(second, material, false)), 0u);
        }
    }
}

// A program saved while LINKENVELOPES is on and the bands differ comes back with both bands as
// they were, and later edits link them as they would have on the original.
TEST(YUF_GQO_Reload, LinkedBandsComeBackAsSavedAndKeepLinkingAlike)
{
    CYUF_GQO original(nullptr);
    set(original, kParamStrengthHi, 0.5f);
    set(original, kParamHoldTimeHi, 80.0f);
    edit(original, kParamAttackTime, 10.0f); // LINKTIMES: the hold gives the attack its 10 ms
    set(original, kParamLinkEnvelopes, 1.0f);
    const Bytes state = chunkOf(original);

    CYUF_GQO restored(nullptr);
    load(restored, state);
    for (int32_t id = 0; id < kParamCount; ++id)
        EXPECT_EQ(value(restored, id), value(original, id)) << "parameter " << id;

    // The link memory holds the restored values: the next attack change trades the same hold
    // and is copied to the other band the same way.
    for (CYUF_GQO* effect : {&original, &restored})
        edit(*effect, kParamAttackTime, 25.0f);
    for (int32_t id = 0; id < kParamCount; ++id)
        EXPECT_EQ(value(restored, id), value(original, id)) << "parameter " << id;
    EXPECT_EQ(value(restored, kParamHoldTime), value(restored, kParamHoldTimeHi));
}

TEST(YUF_GQO_Reload, EveryTimeBaseComesBackExactly)
{
    // The time bases the editor offers; the host-synced grid is the beat times the multiplier.
    const float multipliers[] = {0.25f,       0.5f,        1.0f,        2.0f,        4.0f,
                                 1.0f / 6.0f, 1.0f / 3.0f, 2.0f / 3.0f, 4.0f / 3.0f, 8.0f / 3.0f,
                                 0.375f,      0.75f,       1.5f,        3.0f,        6.0f};
    CYUF_GQO original(nullptr), restored(nullptr);
    for (float m : multipliers)
    {
        original.setTimeMultiplier(m);
        load(restored, chunkOf(original));
        EXPECT_EQ(restored.getTimeMultiplier(), m);
    }
}
