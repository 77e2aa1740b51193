// The effect editor's life: open, close, reopen and destruction with the window open; the shared
// bitmaps; the audio feed's pacing and its hand-over from the audio thread; tempo and time base;
// layouts and trigger modes; the older update checker's callback; a picture of the whole window.

#include "EffectEditorRig.h"

#include "core/TempFolder.h"
#include "editor/EditorBitmaps.h"
#include "effect/YUF_GQO_Parameters.h"
#include "gui/Bitmap.h"
#include "gui/controls/ScopeRenderer.h"
#include "gui/controls/TextLabel.h"
#include "gui/controls/VUBitmap.h"
#include "gui/controls/VeskAnimKnob.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

TEST(EditorLifeTest, OpensClosesAndReopensWithTheSameTree)
{
    EffectEditorRig rig;
    ASSERT_NE(rig.editor, nullptr);
    EXPECT_FALSE(rig.editor->isOpen());
    EXPECT_EQ(rig.editor->getPropertyManager(), &rig.rig.effect.getPropertyManager());
    // Three rounds check that a close drops the frame and the kept pointers tested here, so each
    // open builds the tree afresh instead of reaching stale views.
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE(rig.open());
        const int views = rig.frame()->getNbViews();
        EXPECT_GT(views, 40);
        EXPECT_NE(rig.editor->getKeptViews().outputMeter, nullptr);
        rig.close();
        EXPECT_FALSE(rig.editor->isOpen());
        EXPECT_EQ(rig.editor->getFrame(), nullptr);
        EXPECT_EQ(rig.editor->getKeptViews().outputMeter, nullptr);
        EXPECT_EQ(rig.editor->getKeptViews().timeKnobs[0], nullptr);
    }
    // Closed, the editor hears no parameter.
    rig.parameter(kParamDisplaySwitch)->setValue(4.0f);
    // The display switch is set while closed, and the layout does not become 4, so a closed editor
    // takes no parameter change.
    EXPECT_NE(rig.editor->getLayout(), 4);
}

TEST(EditorLifeTest, ReopenedWindowShowsTheLayoutAndModeChosenBefore)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    rig.parameter(kParamDisplaySwitch)->setValue(5.0f);
    rig.parameter(kParamTriggerMode)->setValue(1.0f);
    rig.close();
    rig.parameter(kParamDisplaySwitch)->setValue(3.0f);
    ASSERT_TRUE(rig.open());
    // The 3 set while closed wins over the 5 chosen while open: a reopen takes the layout from the
    // parameter's current value. The trigger mode chosen while open carries over as well.
    EXPECT_EQ(rig.editor->getLayout(), 3);
    EXPECT_EQ(rig.editor->getTriggerMode(), 1);
}

TEST(EditorLifeTest, DestroyingTheEffectWithItsWindowOpen)
{
    auto rig = std::make_unique<EffectEditorRig>();
    ASSERT_TRUE(rig->open());
    // Audio runs into the open editor first, so the reset tears down the effect and a window whose
    // views the feed has used.
    rig->rig.run(sine(4096, 440.0f, 0.5f, 44100.0f));
    rig.reset(); // sanitizers catch what outlives its owner
    SUCCEED();
}

TEST(EditorLifeTest, BitmapsLoadOncePerProcessAndGoWithTheLastEditor)
{
    const int32_t loadsBefore = getEditorBitmapLoadCount();
    auto first = std::make_unique<EffectEditorRig>();
    const int32_t loads = getEditorBitmapLoadCount();
    // The first rig loads the bitmaps at most once; if an earlier test in the process left them
    // loaded, the count does not move.
    EXPECT_LE(loads, loadsBefore + 1);
    ASSERT_TRUE(first->open());
    auto second = std::make_unique<EffectEditorRig>();
    ASSERT_TRUE(second->open());
    // A second open editor shares the loaded set, so the load count stays as it was.
    EXPECT_EQ(getEditorBitmapLoadCount(), loads);
    EXPECT_EQ(getLiveEditorCount(), 2);
    first.reset();
    // With one editor still alive the shared bitmaps stay loaded.
    ASSERT_NE(getEditorBitmap(kBitmapBackground), nullptr);
    // The survivor runs audio and idles, so views drawn from the shared bitmaps are in use before
    // the last editor goes.
    second->rig.run(sine(2048, 440.0f, 0.5f, 44100.0f));
    second->editor->idle();
    second.reset();
    EXPECT_EQ(getLiveEditorCount(), 0);
    // Once the last editor is gone, every bitmap slot is empty again.
    EXPECT_EQ(getEditorBitmap(kBitmapBackground), nullptr);
    for (int i = 0; i < kEditorBitmapCount; ++i)
        EXPECT_EQ(getEditorBitmap(EditorBitmap(i)), nullptr);
}

TEST(EditorLifeTest, EveryBitmapIsInTheArchiveWithItsFrames)
{
    EffectEditorRig rig;
    struct Strip
    {
        EditorBitmap bitmap;
        int frames;
    };
    for (Strip strip :
         {Strip{kBitmapBigDial, 128}, Strip{kBitmapSmallDial, 128}, Strip{kBitmapMiniDial, 65},
          Strip{kBitmapButtonBar, 10}, Strip{kBitmapLinkButton, 2}, Strip{kBitmapMemoryButton, 2},
          Strip{kBitmapArrowLeft, 2}, Strip{kBitmapArrowRight, 2}, Strip{kBitmapArrowDown, 2}})
    {
        SCOPED_TRACE(kEditorBitmapNames[strip.bitmap]);
        Vesk::CBitmap* bitmap = getEditorBitmap(strip.bitmap);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_GT(bitmap->getHeight(), 0);
        // Each strip stacks its frames vertically, so the height must divide evenly by the frame
        // count, e.g. 128 frames for the big dial.
        EXPECT_EQ(int(bitmap->getHeight()) % strip.frames, 0);
    }
    for (int i = 0; i < kEditorBitmapCount; ++i)
    {
        SCOPED_TRACE(kEditorBitmapNames[i]);
        ASSERT_NE(getEditorBitmap(EditorBitmap(i)), nullptr);
        EXPECT_GT(getEditorBitmap(EditorBitmap(i))->getWidth(), 0);
    }
    // The button bar covers its buttons' mouse area from where it stands.
    Vesk::CBitmap* bar = getEditorBitmap(kBitmapButtonBar);
    // Drawn at x 110, y 310, the bar must reach at least x 714. One of its 10 frames tall, it must
    // reach at least y 372.
    EXPECT_GE(110 + bar->getWidth(), 714);
    EXPECT_GE(310 + bar->getHeight() / 10, 372);
    EXPECT_EQ(getEditorBitmap(kBitmapOutVuRight)->getHeight(), 200);
}

// The feed marks displays and reads the meters once per 25 ms of audio, whatever the block size.
TEST(EditorLifeTest, FeedUpdatesMetersOncePer25Milliseconds)
{
    // Each case builds a fresh rig so no earlier block adds to its counter. The counter sums block
    // lengths and drops whole periods only once it passes 1102. So 17 blocks of 64 give 1088 with
    // no update, and 18 give 1152 − 1102 = 50. One block of 3000 drops two periods to 796, and a
    // single block of exactly 1102 stays at 1102.
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    const int32_t period = int32_t(44100 * 0.001f * 25); // 1102 samples
    struct Case
    {
        int32_t block;
        int32_t blocks;
        int32_t counterAfter;
    };
    for (Case c : {Case{64, 17, 1088}, Case{64, 18, 50}, Case{3000, 1, 3000 % period}, Case{1102, 1, 1102}})
    {
        SCOPED_TRACE(c.block);
        rig.close();
        ASSERT_TRUE(rig.open());
        EffectEditorRig fresh; // a feed counter that starts at 0
        ASSERT_TRUE(fresh.open());
        fresh.rig.blockSize = c.block;
        fresh.rig.effect.setBlockSize(c.block);
        fresh.rig.run(sine(size_t(c.block * c.blocks), 440.0f, 0.5f, 44100.0f));
        EXPECT_EQ(fresh.editor->getFeedCounter(), c.counterAfter);
    }
}

TEST(EditorLifeTest, AudioReachesTheMetersAndScopes)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    rig.rig.run(sine(44100 / 4, 440.0f, 0.5f, 44100.0f));
    // The meters take what the audio thread left them at the editor's next idle.
    rig.editor->idle();
    const YUF_GQO_Editor::KeptViews& kept = rig.editor->getKeptViews();
    // -6 dB of full scale reads 84 on the meters' scale.
    EXPECT_NEAR(kept.inputMeter->getPeak(0), 84.0f, 1.5f);
    // The output is ducked on the beat, never louder than the input.
    EXPECT_GT(kept.outputMeter->getPeak(1), 60.0f);
    // The upper bound is the input's 84 plus the same 1.5 tolerance, so ducking may lower the
    // output but never raise it.
    EXPECT_LT(kept.outputMeter->getPeak(1), 85.5f);
    // Silence lets the meters fall.
    rig.rig.run(StereoSignal(44100 / 2));
    rig.editor->idle();
    EXPECT_LT(kept.inputMeter->getShownLevel(0), 84.0f);
    const Vesk::CNewScopeRenderer* scope = rig.editor->getScopeRenderer(0);
    // Each band scope has three layers; the overlay parameter controls the visibility of the
    // third.
    ASSERT_EQ(scope->getLayerCount(), 3);
}

// The audio thread never waits for the editor: a feed runs to its end while the user-interface
// thread holds the editor's lock, and a close waits for a feed that is inside the views.
TEST(EditorLifeTest, FeedNeverWaitsForTheUserInterfaceThread)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    // The test thread holds the editor's lock for the whole run. A feed that waited on it would
    // never set done, and the 20 s deadline would fail the expectation.
    rig.editor->lock();
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            rig.rig.run(sine(8192, 440.0f, 0.5f, 44100.0f));
            done = true;
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(done.load());
    // The lock is released before the join; otherwise a feed stuck on the lock would keep the join
    // waiting forever.
    rig.editor->unlock();
    audio.join();
}

TEST(EditorLifeTest, CloseWhileTheAudioThreadFeeds)
{
    EffectEditorRig rig;
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            const StereoSignal block = sine(256, 440.0f, 0.5f, 44100.0f);
            // The audio thread runs 256-sample blocks back to back, so the twenty opens, idles and
            // closes below land in the middle of feeds.
            while (!stop)
                rig.rig.run(block);
        });
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_TRUE(rig.open());
        rig.editor->idle();
        rig.close();
    }
    // The flag is raised before the join so the loop ends after its current block.
    stop = true;
    audio.join();
}

TEST(EditorLifeTest, CallsWhileClosedChangeOnlyStoredValuesAndScopeLengths)
{
    EffectEditorRig rig;
    rig.editor->setTempo(100.0f);
    rig.editor->setSampleRate(48000.0f);
    rig.editor->setTimeMultiplier(0.5f);
    rig.editor->onAudioBlock(512);
    rig.editor->invalidateEnvelopeDisplays();
    EXPECT_EQ(rig.editor->getTempo(), 100.0f);
    EXPECT_EQ(rig.editor->getSampleRateValue(), 48000.0f);
    EXPECT_EQ(rig.editor->getTimeMultiplier(), 0.5f);
    // The block handed in while closed leaves the feed counter at 0.
    EXPECT_EQ(rig.editor->getFeedCounter(), 0);
    // Two quarter notes at 100 BPM, halved.
    EXPECT_NEAR(rig.rig.effect.getScopeDataProvider(0)->getLengthMs(), 2 * 600.0f * 0.5f, 0.01f);
    // Scope 1 follows the same rule, 2 × 600 × 0.5 = 600 ms, as does the time base test's 2 × 500
    // ms at 120 BPM.
    EXPECT_NEAR(rig.rig.effect.getScopeDataProvider(1)->getLengthMs(), 600.0f, 0.01f);
}

TEST(EditorLifeTest, TimeKnobsWheelStepFollowsTheTempo)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    rig.editor->setTempo(128.0f);
    Vesk::Vesk_AnimKnob* release = rig.editor->getKeptViews().timeKnobs[2];
    ASSERT_NE(release, nullptr);
    // 5 ms of the 480 ms range at the reference tempo.
    EXPECT_NEAR(release->getWheelIncrement(), 5.0f / 480.0f, 1e-6f);
    rig.editor->setTempo(64.0f);
    // At 64 BPM the range stretches by 128/64, from 480 ms to 960 ms, so the same 5 ms step
    // becomes 5/960 of the knob.
    EXPECT_NEAR(release->getWheelIncrement(), 5.0f / (480.0f / 64.0f * 128.0f), 1e-6f);
}

TEST(EditorLifeTest, OverlayParameterShowsTheThirdScopeLayer)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    // On, off and on again shows both scopes follow every change; values above 0.5 show the layer.
    for (float value : {1.0f, 0.0f, 1.0f})
    {
        rig.parameter(kParamToggleOverlay)->setValue(value);
        EXPECT_EQ(rig.editor->getScopeRenderer(0)->isLayerVisible(2), value > 0.5f);
        EXPECT_EQ(rig.editor->getScopeRenderer(1)->isLayerVisible(2), value > 0.5f);
    }
}

TEST(EditorLifeTest, LayoutsSetTheDisplayPositions)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    // Row n holds the three positions layout n sets: spectrum, low band envelope and high band
    // envelope, in the order checked below.
    const float positions[9][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 3}, {2, 3, 0},
                                   {0, 2, 3}, {4, 8, 9}, {2, 6, 9}, {0, 0, 0}};
    for (int layout = 0; layout < 9; ++layout)
    {
        SCOPED_TRACE(layout);
        rig.parameter(kParamDisplaySwitch)->setValue(float(layout));
        EXPECT_EQ(rig.parameter(kParamFftPos)->getValue(), positions[layout][0]);
        EXPECT_EQ(rig.parameter(kParamLowBandEnvPos)->getValue(), positions[layout][1]);
        EXPECT_EQ(rig.parameter(kParamHighBandEnvPos)->getValue(), positions[layout][2]);
    }
    // 9 and 10 leave the area as it was.
    rig.parameter(kParamDisplaySwitch)->setValue(3.0f);
    rig.parameter(kParamDisplaySwitch)->setValue(10.0f);
    EXPECT_EQ(rig.editor->getLayout(), 10);
    // The spectrum position still holds the 2 that layout 3 gave it in row {2, 0, 3}.
    EXPECT_EQ(rig.parameter(kParamFftPos)->getValue(), 2.0f);
}

TEST(EditorLifeTest, OlderUpdateCheckerCallback)
{
    EffectEditorRig rig;
    const char* unknown = "NO_SUCH_KEY";
    // An unknown key comes back as the very pointer passed in, which is why the pointers are
    // compared and not the strings.
    EXPECT_EQ(rig.editor->translate(unknown), unknown);
    EXPECT_STREQ(rig.editor->translate("NTC_DOWNLOAD_COMPLETE_H"), "Information");
    EXPECT_STREQ(rig.editor->translate("LIVE_RECEIVING_DATA"), "%% Done.");
    rig.editor->storeLastCheckTime(1700000000ull);
    EXPECT_EQ(rig.editor->readLastCheckTime(), 1700000000ull);
    ASSERT_TRUE(rig.open());
    // Half progress reaches the frame's status label with two decimals. The label is reached
    // through the frame, which only exists once the editor is open.
    rig.editor->progress(0.5f);
    EXPECT_STREQ(static_cast<CMyFrame*>(rig.frame())->getStatusLabel()->getText(),
                 "Download Progress: 50.00%");
}

// The whole window drawn headless; kept as a picture when YUF_EDITOR_PICTURE names a file.
TEST(EditorLifeTest, WholeWindowDrawsItsBackgroundAndControls)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    // The spectrum beside both band envelopes.
    rig.parameter(kParamDisplaySwitch)->setValue(6.0f);
    rig.parameter(kParamEq1Gain)->setValue(6.0f);
    rig.parameter(kParamEq2Gain)->setValue(-4.0f);
    rig.rig.run(sine(44100 / 5, 220.0f, 0.7f, 44100.0f));
    // Twelve idles 30 ms apart, about 360 ms, let the displays take in the audio before the paint.
    for (int i = 0; i < 12; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        rig.editor->idle();
    }
    Vesk::CHeadlessFrame* window = rig.window();
    window->paint();
    const int width = window->pictureWidth(), height = window->pictureHeight();
    Vesk::CBitmap* background = getEditorBitmap(kBitmapBackground);
    // The headless picture takes the background bitmap's size.
    ASSERT_EQ(width, int(background->getWidth()));
    ASSERT_EQ(height, int(background->getHeight()));

    // Straight RGBA rows for the picture file.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t p = window->pixel(x, y);
            uint8_t* out = &rgba[(size_t(y) * width + x) * 4];
            const unsigned a = p >> 24;
            for (int c = 0; c < 3; ++c)
            {
                // The pixel keeps alpha in its top byte and red, green and blue below it, red at
                // shift 16.
                const unsigned v = (p >> (8 * (2 - c))) & 0xFF;
                // Dividing by alpha undoes premultiplied colour, e.g. a 128, v 64 gives 64 × 255 /
                // 128 = 127. The clamp keeps the result within 255, and a fully clear pixel gives
                // black.
                out[c] = uint8_t(a ? std::min(255u, v * 255 / a) : 0);
            }
            out[3] = uint8_t(a);
        }
    // The window is opaque, and a knob's face differs from the background under it.
    EXPECT_EQ(window->pixel(5, 5) >> 24, 255u);
    EXPECT_EQ(window->pixel(420, 690) >> 24, 255u);
    const uint32_t knobRing = window->pixel(26 + 40, 407 + 5);
    EXPECT_NE(knobRing, window->pixel(26 + 40, 407 - 8));

    TempFolder folder;
    const char* wanted = std::getenv("YUF_EDITOR_PICTURE");
    // An empty environment value counts as unset, so the picture then goes to the temporary
    // folder.
    const std::string path = wanted && *wanted ? std::string(wanted) : folder.path() + "/editor.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = PNG_FORMAT_RGBA;
    // libpng's simplified writer returns non-zero on success. A row stride of 0 makes it take
    // tightly packed rows of width × 4 bytes.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
    Vesk::CBitmap reread(path.c_str(), true);
    EXPECT_EQ(int(reread.getWidth()), width);
}

} // namespace

namespace
{

// A control that only holds a value, in place of the time base menu.
class ValueControl : public Vesk::CControl
{
public:
    ValueControl(Vesk::CControlListener* listener, int32_t tag)
        : Vesk::CControl(&kSize, listener, tag, nullptr)
    {
    }
    // It draws nothing and copies to nothing; only its value and tag reach the editor through
    // valueChanged.
    void draw(Vesk::CDrawContext*) override {}
    Vesk::CView* newCopy() const override { return nullptr; }

private:
    // Static storage keeps the rectangle whose address goes to the base valid for every instance.
    static constexpr CRectangle kSize{0, 0, 10, 10};
};

TEST(EditorTimeBaseTest, MenuChoiceSetsTheEffectsMultiplierAndTheScopes)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    rig.editor->setTempo(120.0f);
    ValueControl menu(rig.editor, YUF_GQO_Editor::kTimeBaseTag);
    struct Case
    {
        float value;
        float multiplier; // what the effect has afterwards
    };
    // Entry 3 gives 2, and 5.7 counts as entry 5, giving 1/6. Entries 15 and −1 leave the 1/6
    // already set, and entry 14 gives 6.
    for (Case c : {Case{3.0f, 2.0f}, Case{5.7f, 1.0f / 6.0f}, Case{15.0f, 1.0f / 6.0f},
                   Case{-1.0f, 1.0f / 6.0f}, Case{14.0f, 6.0f}})
    {
        SCOPED_TRACE(c.value);
        menu.setValue(c.value);
        rig.editor->valueChanged(&menu);
        EXPECT_EQ(rig.rig.effect.getTimeMultiplier(), c.multiplier);
        EXPECT_EQ(rig.editor->getTimeMultiplier(), c.multiplier);
        // At 120 BPM scope 1 spans 2 × 500 ms times the multiplier, e.g. 1000 × 6 = 6000 ms for
        // entry 14.
        EXPECT_NEAR(rig.rig.effect.getScopeDataProvider(1)->getLengthMs(), 2 * 500.0f * c.multiplier, 0.01f);
    }
    // Another tag is not the time base.
    ValueControl other(rig.editor, 0);
    other.setValue(0.0f);
    rig.editor->valueChanged(&other);
    // The multiplier is still the 6 from entry 14.
    EXPECT_EQ(rig.rig.effect.getTimeMultiplier(), 6.0f);
}

TEST(EditorTimeBaseTest, OnlyAnExactMultiplierIsAMenuEntry)
{
    EXPECT_EQ(YUF_GQO_Editor::timeBaseEntryOf(0.25f), 0);
    EXPECT_EQ(YUF_GQO_Editor::timeBaseEntryOf(1.0f), 2);
    EXPECT_EQ(YUF_GQO_Editor::timeBaseEntryOf(1.0f / 6.0f), 5);
    // 0.1666 is close to 1/6 but not equal, so it gets 15, which the menu test shows changes
    // nothing when chosen.
    EXPECT_EQ(YUF_GQO_Editor::timeBaseEntryOf(0.1666f), 15);
    EXPECT_EQ(YUF_GQO_Editor::timeBaseEntryOf(6.0f), 14);
}

} // namespace

namespace
{

TEST(EditorUpdateTest, OpeningPlacesTheUpdateNoticeForTheSession)
{
    EffectEditorRig rig;
    Loriv::CUpdateSession* session = rig.editor->getUpdateSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->getKind(), Loriv::kUpdateKindDownload);
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(rig.open());
        // Each open places exactly one notice, and the reopen adds no second one; it points at the
        // editor's single session.
        auto notices = rig.views("CUpdateNotification");
        ASSERT_EQ(notices.size(), 1u);
        auto* notice = static_cast<Loriv::CUpdateNotification*>(notices[0]);
        EXPECT_EQ(notice->getSession(), session);
        EXPECT_EQ(session->getProductName(), "YUF Sidechain");
        rig.close();
    }
}

} // namespace
