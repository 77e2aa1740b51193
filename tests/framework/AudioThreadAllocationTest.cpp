// The operations a host calls on the audio thread must not allocate: this file counts every
// operator new made on the test's thread while a check is running.

#include "framework/MidiEvent.h"
#include "framework/ParameterProperty.h"
#include "framework/ProcessBlock.h"
#include "framework/SubBlocks.h"
#include "framework/TarselOS.h"

#include "AaxHostInstance.h"
#include "AaxTestModule.h"
#include "Vst2Fixtures.h"
#include "Vst3TestFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace
{
// Thread-local, so allocations made on any other thread are never counted, including those of
// gtest and of threads a check starts.
thread_local bool tCounting = false;
thread_local int tAllocations = 0;

void* countedAllocation(std::size_t size)
{
    if (tCounting)
        ++tAllocations;
    // A zero-size request is turned into one byte, so operator new still returns a distinct
    // non-null pointer; if malloc fails, bad_alloc is thrown.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Counts the allocations that run() makes.
template <typename F> int allocationsOf(F&& run)
{
    // The counter is reset first, then switched on only for run(). A nested call would reset the
    // count and stop counting when the inner call ends.
    tAllocations = 0;
    tCounting = true;
    run();
    tCounting = false;
    return tAllocations;
}
} // namespace

// These global replacements serve the whole test binary, so every plain and array new goes through
// the counter.
void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
// Every delete form frees with std::free, to match the malloc in countedAllocation.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
// The sized forms ignore the size and release memory the same way as the unsized ones.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

TEST(AudioThread, QueueSubBlocksAndMidiDoNotAllocate)
{
    Tarsel::TarselOS plugin(nullptr);
    // The plugin has a null host, and the parameters are queued directly.
    std::vector<Tarsel::ParameterProperty> parameters(45);
    std::vector<Tarsel::MidiEvent> events(64);
    std::vector<float> samples(512);
    float* channels[2] = {samples.data(), samples.data() + 256};
    Tarsel::ProcessBlock block;
    for (size_t i = 0; i < events.size(); ++i)
    {
        // The 64 events share 16 sample offsets, four to each (i / 4 gives 0 to 15). Every third
        // event is a note-on; the others carry status 0xB0.
        events[i].sampleOffset = int32_t(i / 4);
        events[i].bytes[0] = uint8_t(i % 3 == 0 ? 0x90 : 0xB0);
        events[i].bytes[1] = uint8_t(i % 2 ? 123 : 60);
    }
    EXPECT_EQ(0, allocationsOf(
                     [&]
                     {
                         // Three rounds, so that an allocation made only on the first pass, or
                         // only on later passes, still counts.
                         for (int round = 0; round < 3; ++round)
                         {
                             for (size_t i = 0; i < parameters.size(); ++i)
                                 plugin.queueParameterChange(&parameters[i], 0.5f, int32_t(i * 7));
                             // Input and output point at the same two channels, so the block is
                             // processed in place.
                             Tarsel::buildProcessBlock(&block, channels, 1, channels, 1, 256);
                             block.transport.tempo = 120.0f;
                             plugin.beginParameterBlock(&block.transport, 256);
                             Tarsel::processSubBlocks(plugin, block, -1, true, 44100.0);
                             plugin.clearParameterQueue();
                             plugin.processMidiEvents(events);
                         }
                     }));
    EXPECT_EQ(parameters[44].getValue(), 0.5f);
    // The counter itself works.
    EXPECT_EQ(1, allocationsOf([] { delete new int(3); }));
}

TEST(AudioThread, Vst2EventsAndProcessDoNotAllocate)
{
    vst2test::AdapterFixture fixture;
    fixture.host.currentId = vst2test::kEffectId;
    ASSERT_NE(fixture.open(), nullptr);
    fixture.dispatch(Vst2::effSetBlockSize, 0, 256);
    fixture.dispatch(Vst2::effMainsChanged, 0, 1);
    // The scripted host and plug-in log into vectors; room for the log is made up front.
    fixture.host.calls.reserve(256);
    fixture.log.subBlocks.reserve(16);
    fixture.log.events.reserve(64);
    fixture.log.subBlocksBeforeEvent.reserve(64);
    // With sub-blocks of at most 64 samples, each 256-sample call splits into 4; three rounds give
    // 12 sub-blocks.
    fixture.plugin()->maxSubBlock = 64;

    Vst2::MidiEvent notes[8] = {};
    std::vector<Vst2::Event*> pointers;
    for (int32_t i = 0; i < 8; ++i)
    {
        notes[i].type = Vst2::kMidiType;
        // Offsets are 0, 30, … 210, which all fall inside the 256-sample block; 8 events per round
        // over three rounds give 24.
        notes[i].deltaFrames = 30 * i;
        notes[i].midiData[0] = uint8_t(i % 2 ? 0x80 : 0x90);
        notes[i].midiData[1] = uint8_t(60 + i);
        notes[i].midiData[2] = 100;
        pointers.push_back(reinterpret_cast<Vst2::Event*>(&notes[i]));
    }
    // The storage is sized for the list header plus one pointer per event.
    std::vector<unsigned char> listStorage(sizeof(Vst2::Events) + pointers.size() * sizeof(Vst2::Event*));
    auto* list = reinterpret_cast<Vst2::Events*>(listStorage.data());
    list->numEvents = int32_t(pointers.size());
    for (size_t i = 0; i < pointers.size(); ++i)
        list->events[i] = pointers[i];
    std::vector<float> samples(6 * 256, 0.25f);
    // The four inputs and two outputs are disjoint 256-sample slices of one buffer.
    float* inputs[4] = {samples.data(), samples.data() + 256, samples.data() + 512, samples.data() + 768};
    float* outputs[2] = {samples.data() + 1024, samples.data() + 1280};
    Vst2::Effect* effect = fixture.effect;
    EXPECT_EQ(0, allocationsOf(
                     [&]
                     {
                         for (int round = 0; round < 3; ++round)
                         {
                             effect->setParameter(effect, 1, 0.1f * float(round));
                             effect->dispatcher(effect, Vst2::effProcessEvents, 0, 0, list, 0.0f);
                             effect->processReplacing(effect, inputs, outputs, 256);
                         }
                     }));
    EXPECT_EQ(fixture.log.events.size(), 24u);
    EXPECT_EQ(fixture.log.subBlocks.size(), 12u);
}

TEST(AudioThread, Vst3ProcessDoesNotAllocate)
{
    vst3test::Component component(vst3test::effectEntry());
    std::vector<float> samples(4 * 256, 0.25f);
    float* mono[1] = {samples.data()};
    float* stereo[2] = {samples.data() + 256, samples.data() + 512};
    float* out[2] = {samples.data() + 768, nullptr};
    Vst3::AudioBusBuffers inputs[2] = {{1, 0, {mono}}, {2, 0, {stereo}}};
    Vst3::AudioBusBuffers outputs[1] = {{2, 0, {out}}};
    Vst3::ParameterChanges changes;
    Vst3::EventList events;
    Vst3::ProcessContext context{};
    context.tempo = 120.0;
    context.sampleRate = 44100.0;
    Vst3::ProcessData data{};
    data.symbolicSampleSize = Vst3::kSample32;
    data.numSamples = 256;
    data.numInputs = 2;
    data.numOutputs = 1;
    data.inputs = inputs;
    data.outputs = outputs;
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    data.processContext = &context;
    for (int32_t i = 0; i < 8; ++i)
    {
        // Each round carries changes to parameters 0 and 1 at offsets 30 × i, controller IDs at
        // offsets i, and 8 note-ons at offsets 10 × i.
        changes.add(Vst3::ParamID(i % 2), 30 * i, 0.1 * i);
        changes.add(Tarsel_VST3::kFirstControllerId + Vst3::ParamID(i), i, 0.5);
        events.addNoteOn(10 * i, 0, int16_t(60 + i), 0.8f);
    }
    EXPECT_EQ(0, allocationsOf(
                     [&]
                     {
                         for (int round = 0; round < 3; ++round)
                             component->process(data);
                     }));
    // The changes at different offsets split the blocks, so more than three sub-blocks are
    // expected across the three calls.
    EXPECT_EQ(component.plugin().subBlocks.size() > 3, true);
}

TEST(AudioThread, AaxProcessProceduresDoNotAllocate)
{
    aaxtest::resetModule();
    // Must be set before describe() and initialize(), because createFake copies it into each new
    // plug-in.
    aaxtest::nextMaxSubBlock = 64;
    host::AaxRecordingCollection collection;
    aaxtest::describe(collection);
    std::vector<float> samples(5 * 256, 0.25f);
    float* inputs[3] = {samples.data(), samples.data() + 256, samples.data() + 512};
    float* outputs[2] = {samples.data() + 768, samples.data() + 1024};
    std::vector<AAX_CMidiPacket> packets;
    for (uint32_t i = 0; i < 64; ++i)
        packets.push_back({4 * i, 3, {0x90, uint8_t(36 + i), 100, 0}, 0});
    const std::pair<int32_t, int32_t> configurations[] = {{AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo},
                                                          {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo},
                                                          {AAX_eStemFormat_Mono, AAX_eStemFormat_Mono}};
    for (const auto& [inputStem, outputStem] : configurations)
    {
        host::AaxHostInstance instance(collection.getEffects()[0]);
        instance.initialize();
        ASSERT_TRUE(instance.configure(inputStem, outputStem));
        // Set to quiet, the fake records nothing, so its own logging vectors cannot allocate
        // inside the check.
        aaxtest::lastPlugin->quiet = true;
        // The side chain is the channel after the main inputs: index 2 for a stereo input and
        // index 1 for a mono one.
        instance.setSideChainIndex(AAX_StemFormatChannelCount(inputStem));
        for (int round = 0; round < 3; ++round)
        {
            // The MIDI is given outside the counted region, so only the process call itself is
            // checked.
            instance.setMidi(packets);
            EXPECT_EQ(0, allocationsOf([&] { instance.process(inputs, outputs, 256); }))
                << inputStem << outputStem;
        }
    }
}
