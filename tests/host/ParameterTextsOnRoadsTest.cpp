// What hosts show of "YUF Duckband"'s parameters through the built module's entry points: the
// value text beside its unit label (VST 2's parameter label, VST 3's units) names one unit, and a
// gain at unity reads alike on every road that shows the plug-in's texts (AAX hosts read plain
// normalised numbers).

#include "HostParameterText.h"
#include "HostRun.h"
#include "HostedPlugin.h"

#include "editor/YUF_GQO_Editor.h"
#include "effect/YUF_GQO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

namespace
{

// A fresh effect made through one road.
class RoadEffect
{
public:
    explicit RoadEffect(const char* roadName)
    {
        std::string error;
        EXPECT_TRUE(module.open(modulePath(), &error)) << error;
        road = host::openRoad(roadName, module, &error);
        EXPECT_NE(road, nullptr) << error;
        plugin = road ? road->create("YUF Duckband", &error) : nullptr;
        EXPECT_NE(plugin, nullptr) << error;
    }

    // The effect, reached through its editor object (the host is built from the module's
    // sources); null with a failure.
    CYUF_GQO* effect()
    {
        std::string error;
        if (!editor && plugin)
            editor = plugin->createEditor(false, &error);
        EXPECT_NE(editor, nullptr) << error;
        return editor ? static_cast<YUF_GQO_Editor*>(editor->editorObject())->getEffect() : nullptr;
    }

    host::PluginModule module;
    std::unique_ptr<host::IPluginRoad> road;
    std::unique_ptr<host::IHostedPlugin> plugin;
    std::unique_ptr<host::IHostedEditor> editor;
};

struct SenseCase
{
    const char* road;
    int32_t audioTriggerMode;
    // Trigger Sense at its default, 0.125: its text carries the mode's unit.
    const char* text;
};

void PrintTo(const SenseCase& c, std::ostream* out)
{
    *out << c.road << " mode " << c.audioTriggerMode;
}

const SenseCase kSenseCases[] = {
    {"inhouse", kAudioTriggerTransient, "6.07%"}, {"inhouse", kAudioTriggerLevel, "-18.06dB"},
    {"vst2", kAudioTriggerTransient, "6.07%"},    {"vst2", kAudioTriggerLevel, "-18.06dB"},
    {"vst3", kAudioTriggerTransient, "6.07%"},    {"vst3", kAudioTriggerLevel, "-18.06dB"},
};

class TriggerSenseText : public ::testing::TestWithParam<SenseCase>
{
};

TEST_P(TriggerSenseText, NamesOneUnitWithItsLabel)
{
    const SenseCase& c = GetParam();
    RoadEffect road(c.road);
    ASSERT_NE(road.plugin, nullptr);
    CYUF_GQO* effect = road.effect();
    ASSERT_NE(effect, nullptr);
    effect->setAudioTriggerMode(c.audioTriggerMode);
    EXPECT_EQ(hostParameterText(*road.plugin, "Trigger Sense"), c.text);
}

INSTANTIATE_TEST_SUITE_P(RoadsAndModes, TriggerSenseText, ::testing::ValuesIn(kSenseCases),
                         [](const ::testing::TestParamInfo<SenseCase>& info)
                         {
                             return std::string(info.param.road) +
                                    (info.param.audioTriggerMode == kAudioTriggerLevel ? "Level"
                                                                                       : "Transient");
                         });

// VST 2 hosts put the label after a blank; the rest must be the same text.
std::string withoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

class GainsAtUnity : public ::testing::TestWithParam<const char*>
{
};

// A fresh effect's gains and volumes are at unity; VST 3 hosts read them back through the curve
// mapping, which gives a hair below 1.
TEST_P(GainsAtUnity, ReadAsUnityDoesOnEveryRoad)
{
    RoadEffect road(GetParam());
    ASSERT_NE(road.plugin, nullptr);
    for (const char* name : {"Input Gain", "Output Gain", "Lowband Volume", "Highband Volume"})
        EXPECT_EQ(withoutBlanks(hostParameterText(*road.plugin, name)), "+0.00dB") << name;
}

INSTANTIATE_TEST_SUITE_P(Roads, GainsAtUnity, ::testing::Values("inhouse", "vst2", "vst3"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

} // namespace
