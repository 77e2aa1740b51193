// What a fresh "YUF Duckband" shows before the host has played a note, through the built module's
// entry points: its envelope times go by the host's tempo where the road's host tells one before
// processing (in-house, VST 2, AAX), by 120 BPM where it cannot (VST 3), and the first block's tempo
// still takes over. A VST 2 host that cannot be asked anything while the entry point runs (as
// Audacity) sees 120 BPM until it reads a text or opens the editor, then its own tempo.

#include "EditorRender.h"
#include "EditorTimeRows.h"
#include "HiddenDisplay.h"
#include "HostParameterText.h"
#include "HostRun.h"
#include "HostedPlugin.h"
#include "Vst2TimelineHost.h"

#include "editor/YUF_GQO_Editor.h"
#include "effect/YUF_GQO.h"
#include "framework/ParameterProperty.h"
#include "framework/TarselOS.h"
#include "framework/vst2/TarselVST.h"
#include "platform/vst2/Vst2Constants.h"
#include "platform/vst2/Vst2Structures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr double kSessionTempo = 90.0;
constexpr double kFirstBlockTempo = 150.0;
constexpr double kRate = 44100.0;
constexpr int32_t kBlock = 512;

// The six envelope times: low attack, release, hold, then the high band's.
constexpr int32_t kTimeIds[] = {kParamAttackTime,   kParamReleaseTime,   kParamHoldTime,
                                kParamAttackTimeHi, kParamReleaseTimeHi, kParamHoldTimeHi};

// What the release (450) and hold (20) defaults read at a tempo: times are kept at 128 BPM.
struct ExpectedTimes
{
    double tempo;
    const char* release;
    const char* hold;
};
constexpr ExpectedTimes kAt90 = {90.0, "640.00 ms", "28.44 ms"};
constexpr ExpectedTimes kAt120 = {120.0, "480.00 ms", "21.33 ms"};
constexpr ExpectedTimes kAt150 = {150.0, "384.00 ms", "17.07 ms"};
// What an effect goes by before it could ask its host.
constexpr double kKnownTempoBeforeAsking = 120.0;

struct RoadCase
{
    const char* road;
    // The tempo the fresh instance goes by: the session's where the road's host tells it
    // outside processing.
    ExpectedTimes fresh;
    // Whether the host reads the plug-in's own texts (AAX hosts read plain numbers).
    bool hostReadsTexts;
};

const RoadCase kRoadCases[] = {
    {"inhouse", kAt90, true},
    {"vst2", kAt90, true},
    {"vst3", kAt120, true},
    {"aax", kAt90, false},
};

std::string effectText(CYUF_GQO& effect, int32_t id)
{
    Tarsel::ParameterProperty* property = effect.getPropertyManager().getPropertyById(id);
    char text[Tarsel::kValueTextSize] = {};
    property->formatValue(property->getValue(), text, Tarsel::kFormatWithUnit);
    return text;
}

// Every envelope time's text, read as a number of milliseconds, lies in its parameter's range as
// shown at that tempo (the range is kept at 128 BPM, as the values are).
void expectTimesInRange(CYUF_GQO& effect, double tempo)
{
    const double scale = 128.0 / tempo;
    for (int32_t id : kTimeIds)
    {
        Tarsel::ParameterProperty* property = effect.getPropertyManager().getPropertyById(id);
        const std::string text = effectText(effect, id);
        const double shown = std::strtod(text.c_str(), nullptr);
        EXPECT_GE(shown, property->getMin() * scale - 0.005) << property->getName() << ": " << text;
        EXPECT_LE(shown, property->getMax() * scale + 0.005) << property->getName() << ": " << text;
    }
}

void expectTimes(CYUF_GQO& effect, host::IHostedPlugin& plugin, const RoadCase& road, const ExpectedTimes& times)
{
    EXPECT_EQ(effectText(effect, kParamReleaseTime), times.release);
    EXPECT_EQ(effectText(effect, kParamHoldTimeHi), times.hold);
    if (road.hostReadsTexts)
    {
        EXPECT_EQ(hostParameterText(plugin, "Low Band Release Time"), times.release);
        EXPECT_EQ(hostParameterText(plugin, "Low Band Hold Time"), times.hold);
        EXPECT_EQ(hostParameterText(plugin, "Highband Release Time"), times.release);
    }
    expectTimesInRange(effect, times.tempo);
}

void playSilentBlock(host::IHostedPlugin& plugin, double tempo)
{
    std::vector<float> silence(size_t(kBlock) * 4, 0.0f);
    float* inputs[4] = {silence.data(), silence.data() + kBlock, silence.data() + 2 * kBlock,
                        silence.data() + 3 * kBlock};
    std::vector<float> left(static_cast<size_t>(kBlock)), right(static_cast<size_t>(kBlock));
    float* outputs[2] = {left.data(), right.data()};
    host::Transport transport;
    transport.tempo = tempo;
    transport.sampleRate = kRate;
    plugin.process(inputs, plugin.getInputPairs(), outputs, kBlock, transport, {});
}

// The editor's picture, opened headless as the test host does; closed again afterwards.
host::RgbaPicture editorPicture(host::IHostedEditor& editor)
{
    host::RgbaPicture picture;
    std::string error;
    EXPECT_TRUE(host::pictureHeadless(editor, &picture, &error)) << error;
    return picture;
}

class FreshEffect : public ::testing::TestWithParam<RoadCase>
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(module.open(modulePath(), &error)) << error;
        road = host::openRoad(GetParam().road, module, &error);
        ASSERT_NE(road, nullptr) << error;
        road->setSessionTempo(kSessionTempo);
    }

    // A fresh effect and its editor object, no window yet; the effect is reached through that
    // object (the host is built from the module's sources). False with a failure.
    bool create()
    {
        std::string error;
        plugin = road->create("YUF Duckband", &error);
        EXPECT_NE(plugin, nullptr) << error;
        editor = plugin ? plugin->createEditor(false, &error) : nullptr;
        EXPECT_NE(editor, nullptr) << error;
        editorObject = editor ? static_cast<YUF_GQO_Editor*>(editor->editorObject()) : nullptr;
        return editorObject != nullptr;
    }

    host::PluginModule module;
    std::unique_ptr<host::IPluginRoad> road;
    std::unique_ptr<host::IHostedPlugin> plugin;
    std::unique_ptr<host::IHostedEditor> editor;
    YUF_GQO_Editor* editorObject = nullptr;
};

TEST_P(FreshEffect, TimesGoByTheHostsTempoBeforeAnyBlockAndTheFirstBlockStillUpdatesThem)
{
    const RoadCase& road = GetParam();
    ASSERT_TRUE(create());
    CYUF_GQO* effect = editorObject->getEffect();

    expectTimes(*effect, *plugin, road, road.fresh);
    plugin->prepare(kRate, kBlock);
    expectTimes(*effect, *plugin, road, road.fresh);

    playSilentBlock(*plugin, kFirstBlockTempo);
    expectTimes(*effect, *plugin, road, kAt150);
}

TEST_P(FreshEffect, AnEditorOpenedBeforePlaybackShowsWhatItShowsAfterTheFirstBlockAtTheSessionTempo)
{
    const RoadCase& road = GetParam();
    ASSERT_TRUE(create());

    const host::RgbaPicture before = editorPicture(*editor);
    EXPECT_EQ(editorObject->getTempo(), float(road.fresh.tempo));
    plugin->prepare(kRate, kBlock);
    playSilentBlock(*plugin, kSessionTempo);
    const host::RgbaPicture after = editorPicture(*editor);
    EXPECT_EQ(editorObject->getTempo(), float(kSessionTempo));

    ASSERT_FALSE(editorTimeRows(before).empty());
    // VST 3 cannot be told the tempo before the first block: there the times change with it.
    EXPECT_EQ(editorTimeRows(before) == editorTimeRows(after), road.fresh.tempo == kSessionTempo);
}

INSTANTIATE_TEST_SUITE_P(Roads, FreshEffect, ::testing::ValuesIn(kRoadCases),
                         [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.road); });

// A host as Audacity: nothing but its identity may be asked until the entry point has returned;
// afterwards it answers its time query (tempo marked valid) at any moment: when it reads a text,
// when the editor opens.
TEST(FreshEffectInAudacity, Shows120BeatsPerMinuteUntilItCanBeAskedThenTheHostsTempo)
{
    vst2host::LoadedModule loaded(modulePath());
    vst2host::TimelineHost::Identity identity;
    identity.product = "Audacity";
    identity.objectOnlyAfterLoad = true;
    vst2host::TimelineHost host(identity);
    host.time.tempo = kSessionTempo;
    host.time.flags = Vst2::kTempoValid;
    ASSERT_TRUE(host.load(loaded.entry));
    EXPECT_TRUE(host.askedTooEarly.empty());
    auto* editor = static_cast<YUF_GQO_Editor*>(host.adapter()->getPlugin()->getEditor());
    EXPECT_EQ(editor->getEffect()->getTempo(), float(kKnownTempoBeforeAsking));

    // Its parameter view asks: the texts go by its tempo from the first on. Public indices 3 and
    // 4: the low band's release and hold.
    EXPECT_EQ(host.display(3), "640.00");
    EXPECT_EQ(host.display(4), "28.44");

    // Set up as for playback, its tempo changed, then the editor opens before the first block.
    host.start(kRate, kBlock);
    host.time.tempo = kAt120.tempo;
    {
        host::HiddenDisplay hidden;
        ASSERT_EQ(host.dispatch(Vst2::effEditOpen, 0, 0, host::kHeadlessParent), 1);
        host.dispatch(Vst2::effEditIdle);
        EXPECT_EQ(editor->getTempo(), float(kAt120.tempo));
        host.dispatch(Vst2::effEditClose);
    }
    EXPECT_EQ(host.display(3), "480.00");
    EXPECT_EQ(host.display(4), "21.33");

    host.time.tempo = kFirstBlockTempo;
    const size_t frames = static_cast<size_t>(kBlock);
    std::vector<float> input(frames), left(frames), right(frames);
    host.process(input.data(), left.data(), right.data(), kBlock);
    EXPECT_EQ(host.display(3), "384.00");
    EXPECT_EQ(host.display(4), "17.07");
}

} // namespace
