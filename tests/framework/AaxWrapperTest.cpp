/*
 * Tests the AAX parameter wrapper through a scripted host instance over the test module's fake
 * plug-in. Each test's SetUp resets the module's shared settings and describes its entries into a
 * fresh recording collection. start() then creates and initialises one effect at 48 kHz, and the
 * fake it creates stays reachable as aaxtest::lastPlugin. Tests drive the wrapper through
 * AAX_IEffectParameters calls and check two sides: what reaches the plug-in (values, bypass,
 * restored chunks, the suspend and resume log) and what reaches the host (automation requests,
 * data packets, latency). Module settings such as nextRows must be changed before start(), because
 * createFake reads them when the plug-in is created.
 */
#include "AaxHostInstance.h"
#include "AaxTestModule.h"
#include "ParameterLink.h"

#include "framework/aax/TarselAAXContext.h"
#include "platform/aax/AAXChunkData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>

using host::AaxAutomationRequest;
using host::AaxHostInstance;
using host::AaxRecordingCollection;

namespace
{

// The two chunk type IDs the wrapper answers for: kState carries the plug-in's own chunk, and
// kControls the controls chunk that AAX_ReadControlsChunk reads. By index, kControls comes first
// and kState second.
constexpr AAX_CTypeID kState = AAX_TypeID("zNOR");
constexpr AAX_CTypeID kControls = AAX_TypeID("elck");

// What the host was asked, in order: "touch ID", "release ID", "set ID percent".
std::vector<std::string> requestTexts(const AaxHostInstance& host)
{
    std::vector<std::string> texts;
    for (const AaxAutomationRequest& request : host.getRequests())
    {
        // Indexed by request.kind, so the order here must follow the order of
        // AaxAutomationRequest's kinds.
        const char* kinds[] = {"touch", "release", "set"};
        std::string text = std::string(kinds[request.kind]) + " " + request.id;
        // A set value is shown as a whole percent rounded to nearest: 0.7 gives 70.5, printed as
        // 70, and 0.8999 gives 90.49, printed as 90.
        if (request.kind == AaxAutomationRequest::SetValue)
            text += " " + std::to_string(int(request.value * 100.0 + 0.5));
        texts.push_back(text);
    }
    return texts;
}

class AaxWrapper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Puts the entries and rows back to their defaults before describing, so changes one test
        // makes to the module's globals never reach the next test.
        aaxtest::resetModule();
        // Effects are registered in entry order, so start(0) is the side-chain effect and start(1)
        // the companion whose unique ID is kTransmitterCode.
        aaxtest::describe(collection);
    }

    // Creates and initialises the instance of effect i.
    AaxHostInstance& start(size_t i = 0)
    {
        // Replacing the instance destroys the previous one, so a loop that calls start() again
        // gets a new plug-in, and lastPlugin moves to it.
        instance = std::make_unique<AaxHostInstance>(collection.getEffects()[i]);
        EXPECT_TRUE(instance->isCreated());
        // Must come before initialize(), since the plug-in is created during initialisation with
        // the host's rate.
        instance->setSampleRate(48000.0f);
        EXPECT_EQ(instance->initialize(), AAX_SUCCESS);
        return *instance;
    }

    // Takes a pointer to any of the const string getters (name or value text), so one helper
    // serves both; a failed call is reported together with the ID.
    std::string text(AAX_Result (AAX_IEffectParameters::*get)(AAX_CParamID, AAX_IString*) const,
                     const char* id)
    {
        AAX_CString out;
        EXPECT_EQ((instance->parameters().*get)(id, &out), AAX_SUCCESS) << id;
        return out.Get();
    }

    double normalized(const char* id)
    {
        // Starts outside the 0 to 1 range, so a call that writes nothing cannot pass for a real
        // value.
        double value = -1.0;
        EXPECT_EQ(instance->parameters().GetParameterNormalizedValue(id, &value), AAX_SUCCESS) << id;
        return value;
    }

    std::vector<std::string> parameterIds()
    {
        int32_t count = 0;
        instance->parameters().GetNumberOfParameters(&count);
        std::vector<std::string> ids;
        for (int32_t i = 0; i < count; ++i)
        {
            AAX_CString id;
            instance->parameters().GetParameterIDFromIndex(i, &id);
            ids.push_back(id.Get());
        }
        return ids;
    }

    Tarsel::ParameterProperty* frameworkParameter(const char* id)
    {
        // Looks into the plug-in made by the latest start(); the pointer is valid only while that
        // instance lives.
        return aaxtest::lastPlugin->getPropertyByName(id);
    }

    AaxRecordingCollection collection;
    std::unique_ptr<AaxHostInstance> instance;
};

TEST_F(AaxWrapper, EffectInitCreatesThePluginWithTheHostsRate)
{
    start(1);
    ASSERT_NE(aaxtest::lastPlugin, nullptr);
    EXPECT_EQ(aaxtest::lastUniqueId, aaxtest::kTransmitterCode);
    EXPECT_EQ(aaxtest::lastPlugin->getSampleRate(), 48000.0f);
    // The test sets no block size, so 1024 is what the plug-in is given at initialisation.
    EXPECT_EQ(aaxtest::lastPlugin->getBlockSize(), 1024);
    EXPECT_STREQ(aaxtest::lastPlugin->getHostFormatName(), "AAX");
}

TEST_F(AaxWrapper, TheHostsValueTextRequestHasThePluginBringItsTextsUpToDateFirst)
{
    start();
    EXPECT_EQ(aaxtest::lastPlugin->textPreparations, 0);
    // Each value-text request calls prepareParameterTexts once before the text is read.
    text(&AAX_IEffectParameters::GetParameterValueString, "MIX");
    EXPECT_EQ(aaxtest::lastPlugin->textPreparations, 1);
    // Names follow nothing the host is asked.
    text(&AAX_IEffectParameters::GetParameterName, "MIX");
    EXPECT_EQ(aaxtest::lastPlugin->textPreparations, 1);
}

TEST_F(AaxWrapper, OneParameterPerFrameworkParameterAndAMasterBypass)
{
    start();
    // "BYPASS" is not a bypass of the plug-in's own here.
    EXPECT_EQ(parameterIds(), (std::vector<std::string>{"GAIN", "BYPASS", "MIX", "MasterBypassID"}));
    EXPECT_EQ(text(&AAX_IEffectParameters::GetParameterName, "MIX"), "MIX");
    double defaultValue = 0.0;
    instance->parameters().GetParameterDefaultNormalizedValue("MIX", &defaultValue);
    // MIX starts at 3 in a range of 0 to 10, so its normalized default is 3 / 10 = 0.3.
    EXPECT_NEAR(defaultValue, 0.3, 1e-6);
    EXPECT_EQ(text(&AAX_IEffectParameters::GetParameterValueString, "MIX"), "0.30");
    int32_t steps = 0;
    AAX_EParameterType type{};
    AAX_CBoolean automatable = 0;
    instance->parameters().GetParameterNumberOfSteps("GAIN", &steps);
    instance->parameters().GetParameterType("GAIN", &type);
    instance->parameters().GetParameterIsAutomatable("GAIN", &automatable);
    EXPECT_EQ(steps, 128);
    EXPECT_EQ(type, AAX_eParameterType_Continuous);
    EXPECT_EQ(automatable, 1);

    EXPECT_EQ(text(&AAX_IEffectParameters::GetParameterName, "MasterBypassID"), "Master Bypass");
    instance->parameters().GetParameterNumberOfSteps("MasterBypassID", &steps);
    instance->parameters().GetParameterType("MasterBypassID", &type);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(type, AAX_eParameterType_Discrete);
    // At normalized 0 the master bypass shows the text "bypass"; at 1 it shows "on".
    EXPECT_EQ(text(&AAX_IEffectParameters::GetParameterValueString, "MasterBypassID"), "bypass");
    AAX_CString bypass;
    instance->parameters().GetMasterBypassParameter(&bypass);
    EXPECT_STREQ(bypass.Get(), "MasterBypassID");
}

TEST_F(AaxWrapper, MasterBypassSwitchesThePluginsBypass)
{
    AaxHostInstance& host = start();
    // Over the two bypass changes the plug-in is suspended once and then resumed once, which the
    // log checks below.
    instance->configure(AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo);
    AAX_IEffectParameters& parameters = host.parameters();
    EXPECT_EQ(parameters.UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    EXPECT_TRUE(aaxtest::lastPlugin->getBypass());
    EXPECT_EQ(text(&AAX_IEffectParameters::GetParameterValueString, "MasterBypassID"), "on");
    parameters.UpdateParameterNormalizedValue("MasterBypassID", 0.0, AAX_eUpdateSource_Parameter);
    EXPECT_FALSE(aaxtest::lastPlugin->getBypass());
    EXPECT_EQ(aaxtest::lastPlugin->log, (std::vector<std::string>{"suspend", "resume"}));
}

TEST_F(AaxWrapper, BypassPacketsGoToTheDataInPort)
{
    AaxHostInstance& host = start();
    // Each GenerateCoefficients call posts one packet to the bypass port; the first is sent before
    // the bypass is set and the second after it.
    host.parameters().GenerateCoefficients();
    host.parameters().UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Parameter);
    host.parameters().GenerateCoefficients();
    ASSERT_EQ(host.getPackets().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(host.getPackets()[i].field, kTarselAAXFieldBypassPort);
        int32_t value = -1;
        ASSERT_EQ(host.getPackets()[i].data.size(), 4u);
        std::memcpy(&value, host.getPackets()[i].data.data(), 4);
        // The packets carry an int32 of 0 and then 1, matching the bypass state when each one was
        // generated.
        EXPECT_EQ(value, int32_t(i));
    }
}

TEST_F(AaxWrapper, APluginBypassParameterReplacesTheMasterBypass)
{
    // The identifier "Bypass" differs from the default row "BYPASS" only in case; this row, and
    // not the default one, takes the master bypass role.
    aaxtest::nextRows.push_back(aaxtest::row(9, "Bypass", 0.0f, 1.0f, 0.0f));
    AaxHostInstance& host = start();
    EXPECT_EQ(parameterIds(), (std::vector<std::string>{"GAIN", "BYPASS", "MIX", "Bypass"}));
    AAX_CString bypass;
    host.parameters().GetMasterBypassParameter(&bypass);
    EXPECT_STREQ(bypass.Get(), "Bypass");
    host.parameters().UpdateParameterNormalizedValue("Bypass", 1.0, AAX_eUpdateSource_Parameter);
    EXPECT_EQ(frameworkParameter("Bypass")->getValue(), 1.0f);
    // The value goes to the framework parameter, not to the plug-in's own bypass switch, and the
    // bypass packet then carries it as the float 1.0.
    EXPECT_FALSE(aaxtest::lastPlugin->getBypass());
    host.parameters().GenerateCoefficients();
    ASSERT_EQ(host.getPackets().size(), 1u);
    float value = 0.0f;
    std::memcpy(&value, host.getPackets()[0].data.data(), 4);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(AaxWrapper, HostUpdatesReachTheFrameworkParameter)
{
    AaxHostInstance& host = start();
    // GAIN runs from 0 to 2, so normalized 0.25 becomes 0.25 × 2 = 0.5.
    host.parameters().UpdateParameterNormalizedValue("GAIN", 0.25, AAX_eUpdateSource_Parameter);
    EXPECT_FLOAT_EQ(frameworkParameter("GAIN")->getValue(), 0.5f);
    EXPECT_DOUBLE_EQ(normalized("GAIN"), 0.25);
}

TEST_F(AaxWrapper, ChunkRestoreUpdatesChangeNothing)
{
    AaxHostInstance& host = start();
    // Updates coming from a chunk restore are ignored: GAIN keeps its initial 1 (normalized 0.5),
    // and the bypass stays off.
    host.parameters().UpdateParameterNormalizedValue("GAIN", 0.25, AAX_eUpdateSource_Chunk);
    host.parameters().UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Chunk);
    EXPECT_FLOAT_EQ(frameworkParameter("GAIN")->getValue(), 1.0f);
    EXPECT_DOUBLE_EQ(normalized("GAIN"), 0.5);
    EXPECT_FALSE(aaxtest::lastPlugin->getBypass());
    EXPECT_DOUBLE_EQ(normalized("MasterBypassID"), 0.0);
}

TEST_F(AaxWrapper, PluginEditsAndAutomationReachTheHost)
{
    AaxHostInstance& host = start();
    Tarsel::ParameterProperty* mix = frameworkParameter("MIX");
    aaxtest::lastPlugin->beginEdit(mix);
    mix->setValue(7.0f);
    aaxtest::lastPlugin->automate(mix);
    aaxtest::lastPlugin->endEdit(mix);
    // An index of 99 and an index of -1 are outside the three rows, and they add no requests: only
    // the three MIX requests are counted below.
    aaxtest::lastPlugin->beginEditByIndex(99);
    aaxtest::lastPlugin->automateByIndex(-1, 0.5f);
    const auto& requests = host.getRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, AaxAutomationRequest::Touch);
    EXPECT_EQ(requests[0].id, "MIX");
    EXPECT_EQ(requests[1].kind, AaxAutomationRequest::SetValue);
    // Setting 7 in a range of 0 to 10 is asked of the host as normalized 0.7.
    EXPECT_NEAR(requests[1].value, 0.7, 1e-6);
    EXPECT_EQ(requests[2].kind, AaxAutomationRequest::Release);
    // The host's immediate echo of the plug-in's own value settles the AAX parameter on it and
    // is not applied to the plug-in a second time.
    EXPECT_NEAR(normalized("MIX"), 0.7, 1e-6);
    EXPECT_FLOAT_EQ(mix->getValue(), 7.0f);
}

TEST_F(AaxWrapper, AnotherThreadsUpdateWhileThePluginsValueIsHandedToTheHostIsApplied)
{
    AaxHostInstance& host = start();
    Tarsel::ParameterProperty* mix = frameworkParameter("MIX");
    // While the host takes the plug-in's value of MIX, its automation thread moves GAIN, and
    // echoes MIX from there too: news from another thread, not the echo of this one.
    host.onSetValueRequest(
        [&host](const AaxAutomationRequest& request)
        {
            if (request.id != "MIX")
                return;
            std::thread automation(
                [&host]
                {
                    host.parameters().UpdateParameterNormalizedValue("GAIN", 0.25,
                                                                     AAX_eUpdateSource_Parameter);
                    host.parameters().UpdateParameterNormalizedValue("MIX", 0.9, AAX_eUpdateSource_Parameter);
                });
            automation.join();
        });
    aaxtest::lastPlugin->beginEdit(mix);
    mix->setValue(7.0f);
    aaxtest::lastPlugin->automate(mix);
    aaxtest::lastPlugin->endEdit(mix);
    // Clears the handler so that no later set request starts the automation thread again.
    host.onSetValueRequest(nullptr);
    EXPECT_FLOAT_EQ(frameworkParameter("GAIN")->getValue(), 0.5f);
    EXPECT_DOUBLE_EQ(normalized("GAIN"), 0.25);
    // MIX ends at the other thread's 0.9, not at the plug-in's 0.7: an update from that thread is
    // not taken for the echo of this one.
    EXPECT_FLOAT_EQ(frameworkParameter("MIX")->getNormalizedValue(), 0.9f);
}

TEST_F(AaxWrapper, AGestureReachesTheHostOncePerChangeAndALinkedParameterGetsItsOwnTouch)
{
    AaxHostInstance& host = start();
    Tarsel::ParameterProperty* mix = frameworkParameter("MIX");
    // In the expected requests below, every MIX change is followed by a matching GAIN change, and
    // GAIN gets its own touch and release.
    ParameterLink link(*mix, *frameworkParameter("GAIN"));
    aaxtest::lastPlugin->beginEdit(mix);
    for (float value : {7.0f, 5.0f})
    {
        mix->setValue(value);
        aaxtest::lastPlugin->automate(mix);
    }
    // The host hands back a value of the MIX the editor touches (its way of taking edits): no news
    // to it; what the link sets in answer is.
    host.parameters().UpdateParameterNormalizedValue("MIX", 0.9, AAX_eUpdateSource_Unspecified);
    aaxtest::lastPlugin->endEdit(mix);
    // Each automate gives "set GAIN" before "set MIX", because the link reacts during setValue.
    // The host's 0.9 update produces only "set GAIN 90". The releases come in the same order as
    // the touches.
    EXPECT_EQ(requestTexts(host),
              (std::vector<std::string>{"touch MIX", "touch GAIN", "set GAIN 70", "set MIX 70", "set GAIN 50",
                                        "set MIX 50", "set GAIN 90", "release MIX", "release GAIN"}));
    EXPECT_FLOAT_EQ(frameworkParameter("GAIN")->getNormalizedValue(), 0.9f);
}

// What the host hears of a change the plug-in makes outside its editor's gestures: the value it is
// asked to take, on the thread of the change, unless it holds that value already.
TEST_F(AaxWrapper, APluginChangeOutsideAGestureIsAskedOfTheHostUnlessItHoldsTheValue)
{
    struct Case
    {
        const char* what;
        // Whether the host takes a requested value at once, so that it already holds that value
        // when asked again.
        bool hostEchoes;
        std::function<void(AaxHostInstance& host, Tarsel::ParameterProperty& mix,
                           Tarsel::ParameterProperty& gain)>
            act;
        std::vector<std::string> requests;
    };
    const std::vector<Case> cases = {
        {"what a listener sets after the host's update",
         true,
         [](AaxHostInstance& host, Tarsel::ParameterProperty& mix, Tarsel::ParameterProperty& gain)
         {
             ParameterLink link(mix, gain);
             host.parameters().UpdateParameterNormalizedValue("MIX", 0.9, AAX_eUpdateSource_Parameter);
         },
         {"set GAIN 90"}},
        {"an editor's change without a gesture",
         true,
         [](AaxHostInstance&, Tarsel::ParameterProperty& mix, Tarsel::ParameterProperty&)
         { mix.setNormalizedValue(0.4f); },
         {"set MIX 40"}},
        {"a change on another thread",
         true,
         [](AaxHostInstance&, Tarsel::ParameterProperty& mix, Tarsel::ParameterProperty&)
         { std::thread([&mix] { mix.setNormalizedValue(0.4f); }).join(); },
         {"set MIX 40"}},
        {"a value within the host's rounding of the one it holds",
         true,
         [](AaxHostInstance&, Tarsel::ParameterProperty&, Tarsel::ParameterProperty& gain)
         { gain.setNormalizedValue(0.5f + 2e-6f); },
         {}},
        // A host that settles later: the value it was asked to take is not yet what it holds.
        {"a host that does not settle at once, asked twice",
         false,
         [](AaxHostInstance&, Tarsel::ParameterProperty& mix, Tarsel::ParameterProperty&)
         {
             mix.setNormalizedValue(0.4f);
             mix.setNormalizedValue(0.6f);
         },
         {"set MIX 40", "set MIX 60"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AaxHostInstance& host = start();
        // Has to be set before the case acts, since requests are answered while the case runs.
        host.echoSetValueRequests(c.hostEchoes);
        Tarsel::ParameterProperty& mix = *frameworkParameter("MIX");
        Tarsel::ParameterProperty& gain = *frameworkParameter("GAIN");
        c.act(host, mix, gain);
        EXPECT_EQ(requestTexts(host), c.requests);
        // Without an echo the host's values are not expected to match the plug-in's, so the
        // comparison is skipped.
        if (!c.hostEchoes)
            continue;
        for (const char* id : {"MIX", "GAIN"})
            EXPECT_NEAR(normalized(id), frameworkParameter(id)->getNormalizedValue(), 5e-6) << id;
    }
}

TEST_F(AaxWrapper, ChunkIdentifiersByIndex)
{
    AaxHostInstance& host = start();
    int32_t count = 0;
    host.parameters().GetNumberOfChunks(&count);
    EXPECT_EQ(count, 2);
    // Index 2 is past the two chunks and fails with the error shown.
    const std::pair<int32_t, AAX_Result> expected[] = {{0, AAX_SUCCESS}, {1, AAX_SUCCESS}, {2, -20006}};
    const AAX_CTypeID ids[] = {kControls, kState, 0};
    for (size_t i = 0; i < 3; ++i)
    {
        // Starts at a value that no answer gives, so the check proves that the failed index 2 also
        // writes 0.
        AAX_CTypeID id = 0xFFFFFFFF;
        EXPECT_EQ(host.parameters().GetChunkIDFromIndex(expected[i].first, &id), expected[i].second);
        EXPECT_EQ(id, ids[i]) << i;
    }
}

TEST_F(AaxWrapper, StateChunkRecord)
{
    AaxHostInstance& host = start();
    aaxtest::lastPlugin->chunk = {1, 2, 3, 4, 5};
    uint32_t size = 0;
    ASSERT_EQ(host.parameters().GetChunkSize(kState, &size), AAX_SUCCESS);
    ASSERT_EQ(size, 5u);
    // The record is filled with 0xEE, so any header field the wrapper does not write still shows
    // as 0xEE.
    std::vector<uint8_t> record(AAX_ChunkRecordSize(size), 0xEE);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    // The host states the room it made; the wrapper writes the real size back into fSize.
    chunk->fSize = int32_t(size);
    ASSERT_EQ(host.parameters().GetChunk(kState, chunk), AAX_SUCCESS);
    EXPECT_EQ(chunk->fSize, 5);
    EXPECT_EQ(chunk->fVersion, 1);
    EXPECT_EQ(chunk->fManufacturerID, 0xEEEEEEEEu); // left as the host set it
    EXPECT_EQ(chunk->fChunkID, 0xEEEEEEEEu);
    // Compared over all 32 bytes, so the name must be padded with zeros to the end of the field.
    const uint8_t name[32] = {'T', 'a', 'r', 's', 'e', 'l', 'O', 'S', 'C', 'h', 'u', 'n', 'k'};
    EXPECT_EQ(std::memcmp(chunk->fName, name, 32), 0);
    EXPECT_EQ(std::memcmp(chunk->fData, "\1\2\3\4\5", 5), 0);
}

TEST_F(AaxWrapper, StateChunkIsTheOneWhoseSizeTheHostAskedFor)
{
    AaxHostInstance& host = start();
    aaxtest::lastPlugin->chunk = {1, 2, 3};
    uint32_t size = 0;
    host.parameters().GetChunkSize(kState, &size);
    // The plug-in rebuilds its chunk (from its editor, say) before the host fetches the data.
    aaxtest::lastPlugin->chunk = {9, 9, 9, 9, 9, 9, 9, 9};
    void* ignored = nullptr;
    aaxtest::lastPlugin->getChunk(&ignored);
    std::vector<uint8_t> record(AAX_ChunkRecordSize(size));
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = int32_t(size);
    ASSERT_EQ(host.parameters().GetChunk(kState, chunk), AAX_SUCCESS);
    EXPECT_EQ(chunk->fSize, 3);
    // GetChunk returns the three bytes captured when the size was asked, not the plug-in's newer
    // eight.
    EXPECT_EQ(std::memcmp(chunk->fData, "\1\2\3", 3), 0);
}

TEST_F(AaxWrapper, StateChunkFailures)
{
    // Built directly and never given EffectInit, so it has no plug-in; that failure is unrelated
    // to the instance start() creates next.
    auto wrapper = std::make_unique<Tarsel_AAX_Wrapper>(aaxtest::effectEntry(), &aaxtest::createFake);
    uint32_t size = 0;
    EXPECT_EQ(wrapper->GetChunkSize(kState, &size), AAX_ERROR_NULL_OBJECT); // before EffectInit

    AaxHostInstance& host = start();
    std::vector<uint8_t> record(AAX_ChunkRecordSize(16));
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = 16;
    // GetChunk fails until GetChunkSize has been called.
    EXPECT_EQ(host.parameters().GetChunk(kState, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE); // no size asked
    host.parameters().GetChunkSize(kState, &size);
    EXPECT_EQ(size, 0u);
    // A size of zero leaves nothing that can be fetched.
    EXPECT_EQ(host.parameters().GetChunk(kState, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE); // empty
    aaxtest::lastPlugin->chunk.assign(20, 7);
    host.parameters().GetChunkSize(kState, &size);
    chunk->fSize = 16;
    EXPECT_EQ(host.parameters().GetChunk(kState, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE); // no room
    // A record with less room than the 20 bytes of data is refused, and its fSize is left as the
    // host wrote it.
    EXPECT_EQ(chunk->fSize, 16);
    chunk->fSize = -1;
    EXPECT_EQ(host.parameters().SetChunk(kState, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    // A negative size is refused before the plug-in sees anything.
    EXPECT_TRUE(aaxtest::lastPlugin->restored.empty());
}

TEST_F(AaxWrapper, StateChunkRoundTrip)
{
    AaxHostInstance& host = start();
    aaxtest::lastPlugin->chunk = {4, 5, 6, 7};
    // The host's getChunk asks for the size and then for the data, in that order.
    const std::vector<uint8_t> saved = host.getChunk(kState);
    EXPECT_EQ(saved, aaxtest::lastPlugin->chunk);
    EXPECT_EQ(host.setChunk(kState, saved), AAX_SUCCESS);
    EXPECT_EQ(aaxtest::lastPlugin->restored, saved);
    // A chunk the plug-in refuses is an error to the host, and the plug-in kept what it had.
    EXPECT_EQ(host.setChunk(kState, {}), AAX_ERROR_MALFORMED_CHUNK);
    EXPECT_EQ(aaxtest::lastPlugin->restored, saved);
}

TEST_F(AaxWrapper, ControlsChunkHoldsTheMasterBypassOnly)
{
    AaxHostInstance& host = start();
    host.parameters().UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Parameter);
    const std::vector<uint8_t> saved = host.getChunk(kControls);
    std::vector<AAX_ControlValue> values;
    ASSERT_TRUE(AAX_ReadControlsChunk(saved.data(), int32_t(saved.size()), &values));
    // Only the master bypass is stored, not the plug-in's rows.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].id, "MasterBypassID");
    EXPECT_EQ(values[0].normalized, 1.0);

    host.parameters().UpdateParameterNormalizedValue("MasterBypassID", 0.0, AAX_eUpdateSource_Parameter);
    EXPECT_FALSE(aaxtest::lastPlugin->getBypass());
    // Restoring the chunk applies the value both to the AAX parameter and to the plug-in's bypass.
    EXPECT_EQ(host.setChunk(kControls, saved), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(normalized("MasterBypassID"), 1.0);
    EXPECT_TRUE(aaxtest::lastPlugin->getBypass());

    std::vector<uint8_t> damaged(saved.begin(), saved.end() - 1);
    host.parameters().UpdateParameterNormalizedValue("MasterBypassID", 0.0, AAX_eUpdateSource_Parameter);
    // A record one byte short is refused as a whole, so the bypass keeps the 0 set just before.
    EXPECT_EQ(host.setChunk(kControls, damaged), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_DOUBLE_EQ(normalized("MasterBypassID"), 0.0);
}

TEST_F(AaxWrapper, EveryChangeQueryReportsOneMore)
{
    AaxHostInstance& host = start();
    // Nothing changes between the queries, yet the count still rises by one each time, starting
    // from 1.
    for (int32_t expected = 1; expected <= 3; ++expected)
    {
        int32_t changes = 0;
        host.parameters().GetNumberOfChanges(&changes);
        EXPECT_EQ(changes, expected);
    }
}

TEST_F(AaxWrapper, ContextPrivateData)
{
    AaxHostInstance& host = start(1);
    ASSERT_TRUE(host.configure(AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo));
    // The wrapper field holds a pointer to the wrapper, which is the same object as the host's
    // parameters interface.
    auto* slot = static_cast<Tarsel_AAX_Wrapper* const*>(host.context()[kTarselAAXFieldWrapper]);
    EXPECT_EQ(static_cast<AAX_IEffectParameters*>(*slot), &host.parameters());
    // The companion's unused side-chain and MIDI fields are zeroed private data.
    EXPECT_EQ(*static_cast<const int32_t*>(host.context()[kTarselAAXFieldSideChain]), 0);
    EXPECT_EQ(*static_cast<const int32_t*>(host.context()[kTarselAAXFieldMidiInput]), 0);

    uint32_t small = 0;
    // Resetting the wrapper field with a buffer of only sizeof(uint32_t) fails, and the buffer is
    // left untouched.
    EXPECT_EQ(host.parameters().ResetFieldData(kTarselAAXFieldWrapper, &small, sizeof small),
              AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(small, 0u);
}

TEST_F(AaxWrapper, HostServicesForThePlugin)
{
    // Built directly rather than through start(), so the host name and tempo can be set before
    // initialize().
    AaxHostInstance host(collection.getEffects()[0]);
    host.setHostName(std::string(100, 'h'));
    host.transport().tempo = 97.5;
    host.initialize();
    Tarsel::TarselCallback* services = aaxtest::lastPlugin->getHost();
    char name[Tarsel::kHostStringSize + 8];
    std::memset(name, 'x', sizeof name);
    EXPECT_TRUE(services->getHostProductString(name));
    // The 100-character host name is cut to kHostStringSize - 1 characters plus the terminator,
    // and the bytes past kHostStringSize keep their 'x'.
    EXPECT_EQ(std::strlen(name), size_t(Tarsel::kHostStringSize - 1));
    EXPECT_EQ(name[Tarsel::kHostStringSize], 'x');
    EXPECT_EQ(services->setLatency(256), 1);
    EXPECT_EQ(host.getLatency(), 256);
    // A latency the host was told is not told again.
    EXPECT_EQ(services->setLatency(256), 1);
    // The host was called once for the two identical values of 256; the change to 128 makes a
    // second call.
    EXPECT_EQ(host.getLatencyCalls(), 1);
    services->setLatency(128);
    EXPECT_EQ(host.getLatencyCalls(), 2);
    EXPECT_EQ(host.getLatency(), 128);
    EXPECT_EQ(services->getTempo(), 97.5f);
    host.transport().tempo.reset();
    // Without a tempo from the host, 120 is reported until a block has been processed.
    EXPECT_EQ(services->getTempo(), 120.0f); // none processed yet
    EXPECT_EQ(services->getHostFormat(), Tarsel::kHostFormatAax);
}

TEST_F(AaxWrapper, WithoutTransportTheTempoIs120)
{
    AaxHostInstance host(collection.getEffects()[0]);
    host.offerTransport(false);
    host.initialize();
    // With no transport offered at all, the tempo is likewise 120.
    EXPECT_EQ(aaxtest::lastPlugin->getHost()->getTempo(), 120.0f);
}

} // namespace
