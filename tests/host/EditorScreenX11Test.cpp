// The effect's editor in a window of a private X server, through the built module's VST 2 entry,
// while the audio runs: each idle sends the server only the areas it redrew, and the screen keeps
// up with them, so that right after an idle the window shows exactly what the editor drew.

#include <gtest/gtest.h>

#include "EditorRender.h"
#include "RoadPlayer.h"
#include "X11HostWindow.h"

#include "common/XvfbDisplay.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace
{

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 512;
// The idle list's period is real time: the host's turns between blocks let it pass.
constexpr auto kTurn = std::chrono::milliseconds(10);

// A second of a low tone that swells on every beat at 120 BPM, for the meters and the scope.
roadplayer::Stereo beatingTone()
{
    roadplayer::Stereo input{size_t(kRate)};
    for (size_t i = 0; i < input.size(); ++i)
    {
        const double t = double(i) / kRate;
        const double sinceBeat = std::fmod(t, 0.5);
        const float value =
            float((0.2 + 0.6 * std::exp(-sinceBeat * 12.0)) * std::sin(2.0 * M_PI * 110.0 * t));
        input.left[i] = input.right[i] = value;
    }
    return input;
}

} // namespace

TEST(EditorScreenOnX, TheWindowShowsWhatTheEditorDrewWhileTheAudioRuns)
{
    XvfbDisplay x("1024x768x24");
    if (!x.running())
        GTEST_SKIP() << x.failure();
    roadplayer::Road road("vst2");
    std::unique_ptr<host::IHostedPlugin> plugin = road.start("OKDL", {}, kRate, kBlock);
    ASSERT_NE(plugin, nullptr);
    std::string error;
    std::unique_ptr<host::IHostedEditor> editor = plugin->createEditor(true, &error);
    ASSERT_NE(editor, nullptr) << error;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(editor->getSize(&width, &height));
    host::X11HostWindow window(width, height, "YUF Duckband");
    ASSERT_TRUE(window.isOpen()) << window.failure();
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(window.id()), &error)) << error;

    // After every block the host turns its loop; after some of those turns the editor redrew
    // its meters, scope and envelope, and the window shows the result.
    int turns = 0;
    int shownAfterTurns = 0;
    roadplayer::play(*plugin, beatingTone(), kRate, kBlock,
                     [&]
                     {
                         std::this_thread::sleep_for(kTurn);
                         editor->idle();
                         window.sync();
                         ++turns;
                         shownAfterTurns += window.shows(host::editorBackBuffer(*editor)) ? 1 : 0;
                     });
    EXPECT_GT(shownAfterTurns, turns / 2) << shownAfterTurns << " of " << turns << " turns";

    // Once the audio stops the editor settles, and the window shows its last picture.
    bool shown = false;
    for (int turn = 0; turn < 300 && !shown; ++turn)
    {
        std::this_thread::sleep_for(kTurn);
        editor->idle();
        window.sync();
        shown = window.shows(host::editorBackBuffer(*editor));
    }
    EXPECT_TRUE(shown);
    editor->close();
}
