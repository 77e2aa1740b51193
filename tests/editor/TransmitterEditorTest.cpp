/*
 * Tests the editor that a CYUF_Transmitter builds for itself, always reaching it through the
 * transmitter's getEditor(). Audio blocks pushed through process() only update counters and flags
 * inside the editor: meter samples, pending meter updates, analyser data and a pending display
 * redraw. The views show these changes only after a later idle() or redraw(). open() must come
 * before any view exists, and close() drops the views again. The pictures are shared by every live
 * editor and are counted per instance, so they are freed only when the last transmitter goes.
 */
#include "editor/TransmitterEditor.h"

#include "CompanionEditorSupport.h"
#include "editor/CompanionEditorBitmaps.h"
#include "editor/TransmitterDisplay.h"
#include "effect/SharedChannelRegistry.h"
#include "effect/YUF_Transmitter.h"
#include "gui/Bitmap.h"
#include "gui/controls/VUBitmap.h"
#include "gui/controls/VeskTextEdit.h"
#include "platform/ManualTickClock.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Fixture that owns one transmitter per test; parentWindow, the block helpers and the window
// helpers come from CompanionEditorTest.
class TransmitterEditorTest : public CompanionEditorTest
{
protected:
    // The transmitter creates and owns its editor, so this pointer is valid only while transmitter
    // is alive.
    CTransmitterEditor* editor() const { return static_cast<CTransmitterEditor*>(transmitter->getEditor()); }
    // ASSERT_TRUE in a void helper ends only this helper on failure, not the calling test.
    void open() { ASSERT_TRUE(editor()->open(&parentWindow)); }
    void process(CompanionBlock& block) { transmitter->process(&block.block); }

    // Held in a unique_ptr so the last test can reset it and watch the instance count and shared
    // bitmaps drop to zero.
    std::unique_ptr<CYUF_Transmitter> transmitter = std::make_unique<CYUF_Transmitter>(nullptr);
};

TEST_F(TransmitterEditorTest, ConstructionMakesTheEditorSizedByItsBackgroundAndConnectsTheScope)
{
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(transmitter->getEditorLink(), static_cast<ITransmitterEditorLink*>(editor()));
    EXPECT_FALSE(editor()->isOpen());
    EXPECT_FALSE(editor()->isShowing());

    Vesk::CBitmap* background = CTransmitterEditor::getSharedBitmap(0);
    ASSERT_NE(background, nullptr);
    CRectangle* rect = nullptr;
    ASSERT_TRUE(editor()->getRect(&rect));
    EXPECT_EQ(rect->right, background->getWidth());
    EXPECT_EQ(rect->bottom, background->getHeight());
    // The background must cover both the display and meter rectangles, because the editor takes
    // its size from it.
    EXPECT_GE(background->getWidth(), CTransmitterEditor::kDisplayRect.right);
    EXPECT_GE(background->getHeight(), CTransmitterEditor::kMeterRect.bottom);

    Vesk::CNewScopeRenderer& scope = editor()->getScopeRenderer();
    EXPECT_EQ(scope.getProvider(), transmitter->getScopeDataProvider());
    EXPECT_EQ(scope.getPointCount(), CTransmitterEditor::kScopePoints);
    EXPECT_EQ(transmitter->getScopeDataProvider()->getNumPoints(), 576);
    ASSERT_EQ(scope.getLayerCount(), 1);
    const ScopeLayerStyle* style = scope.getLayerStyle(0);
    EXPECT_EQ(style->lineColor, (CColorRGBA{161, 163, 193, 120}));
    EXPECT_EQ(style->gradientMiddle, (CColorRGBA{161, 163, 193, 30}));
    EXPECT_FLOAT_EQ(style->lineWidth, 0.4f);
    EXPECT_EQ(style->drawMode, kScopeGradientAndOutline);
    // Before any sample rate is set, the meter period is the class's initial value.
    EXPECT_EQ(editor()->getMeterPeriod(), CTransmitterEditor::kInitialMeterPeriod);
}

TEST_F(TransmitterEditorTest, OpeningBuildsTheViewsAndClosingForgetsThem)
{
    open();
    EXPECT_TRUE(editor()->isShowing());
    CTransmitterDisplay* display = editor()->getDisplayView();
    ASSERT_NE(display, nullptr);
    CRectangle size;
    display->getViewSize(&size);
    EXPECT_TRUE(sameRect(size, CTransmitterEditor::kDisplayRect));
    EXPECT_EQ(display->getAnalyser(), &editor()->getAnalyser());
    EXPECT_EQ(display->getRenderer(), &editor()->getScopeRenderer());
    EXPECT_TRUE(display->isTypeOf("CTransmitterDisplay"));
    EXPECT_TRUE(display->isTypeOf("CView"));
    EXPECT_STREQ(display->getClassName(), "CTransmitterDisplay");

    ASSERT_NE(editor()->getMeterView(), nullptr);
    editor()->getMeterView()->getViewSize(&size);
    EXPECT_TRUE(sameRect(size, CTransmitterEditor::kMeterRect));
    ASSERT_NE(editor()->getNameField(), nullptr);
    EXPECT_STREQ(editor()->getNameField()->getText(), transmitter->getChannel()->getName());
    // An outline without fill.
    EXPECT_EQ(editor()->getAnalyser().getFillColour().alpha, 0);
    EXPECT_EQ(editor()->getAnalyser().getLineColour(), (CColorRGBA{229, 227, 235, 200}));

    // close() must release every view and the frame; the later null checks would catch dangling
    // pointers kept across a reopen.
    editor()->close();
    EXPECT_FALSE(editor()->isShowing());
    EXPECT_EQ(editor()->getDisplayView(), nullptr);
    EXPECT_EQ(editor()->getMeterView(), nullptr);
    EXPECT_EQ(editor()->getFrame(), nullptr);
}

TEST_F(TransmitterEditorTest, TypedNameRenamesTheChannelInTheRegistry)
{
    open();
    // Typing into the name rectangle is expected to rename the channel itself, so the shared
    // registry finds it under the new name.
    typeInto(windowOf(editor()), CTransmitterEditor::kNameRect, "Kick Bus");
    EXPECT_STREQ(transmitter->getChannel()->getName(), "Kick Bus");
    EXPECT_EQ(CSharedChannelRegistry::instance().findByName("Kick Bus"), transmitter->getChannel());
    EXPECT_STREQ(editor()->getNameField()->getText(), "Kick Bus");

    // A name another channel carries is marked, and the field shows the marked name.
    CYUF_Transmitter other(nullptr);
    ASSERT_TRUE(other.getEditor()->open(&parentWindow));
    typeInto(windowOf(static_cast<Vesk::CVeskaneEditor*>(other.getEditor())), CTransmitterEditor::kNameRect,
             "Kick Bus");
    EXPECT_STREQ(other.getChannel()->getName(), "Kick Bus#");
    EXPECT_STREQ(static_cast<CTransmitterEditor*>(other.getEditor())->getNameField()->getText(), "Kick Bus#");
    // The second editor is closed here, before `other` leaves scope at the end of the block.
    other.getEditor()->close();
}

TEST_F(TransmitterEditorTest, SampleRateSetsTheMeterPeriod)
{
    const struct
    {
        float rate;
        int32_t period;
    } cases[] = {{44100.0f, 1102}, {48000.0f, 1200}, {96000.0f, 2400}, {22050.0f, 551}, {10.0f, 1}};
    for (const auto& c : cases)
    {
        transmitter->setSampleRate(c.rate);
        EXPECT_EQ(editor()->getMeterPeriod(), c.period) << c.rate;
    }
}

TEST_F(TransmitterEditorTest, MeterTakesThePeakOfOneBlockAboutEvery25Milliseconds)
{
    transmitter->setSampleRate(44100.0f);
    open();
    Vesk::Vesk_VUBitmap* meter = editor()->getMeterView();
    CompanionBlock block(512);
    // Each 512-sample block adds to the count, and passing the 1102 period wraps it and flags an
    // update: 512, 1024, then 1536 − 1102 = 434 with an update, 946, then 1458 − 1102 = 356, 868,
    // then 1380 − 1102 = 278.
    const std::vector<int32_t> expectedSamples = {512, 1024, 434, 946, 356, 868, 278};
    const std::vector<bool> expectedUpdate = {false, false, true, false, true, false, true};
    for (size_t i = 0; i < expectedSamples.size(); ++i)
    {
        // Without a block size the output is the input: each block's peak is its level.
        std::fill(block.inLeft.begin(), block.inLeft.end(), 0.1f * float(i + 1));
        std::fill(block.inRight.begin(), block.inRight.end(), 0.05f * float(i + 1));
        const float before = meter->getShownLevel(0);
        process(block);
        EXPECT_EQ(editor()->getMeterSamples(), expectedSamples[i]) << "block " << i + 1;
        EXPECT_EQ(editor()->hasPendingMeterUpdate(), expectedUpdate[i]) << "block " << i + 1;
        EXPECT_EQ(meter->getShownLevel(0), before); // the views hear of it in the next idle
        editor()->idle();
        const float shown = meter->getShownLevel(0);
        EXPECT_EQ(shown != before, expectedUpdate[i]) << "block " << i + 1;
        if (expectedUpdate[i])
        {
            // Levels are shown in dB offset by 90: on the third block the left level 0.3 shows
            // about 20·log10(0.3) + 90 ≈ 79.54.
            EXPECT_NEAR(shown, 20.0f * std::log10(0.1f * float(i + 1)) + 90.0f, 1e-3f);
            EXPECT_NEAR(meter->getShownLevel(1), 20.0f * std::log10(0.05f * float(i + 1)) + 90.0f, 1e-3f);
        }
    }
}

TEST_F(TransmitterEditorTest, ClosedEditorIsNotFedAndABlockMeetingAClosingEditorIsDropped)
{
    CompanionBlock block(512);
    fillBinSine(block, 64, 1.0f, 0);
    // With the editor closed, the transmitter must not feed it, so the meter count and the
    // analyser stay untouched.
    process(block); // closed: nothing reaches the editor
    EXPECT_EQ(editor()->getMeterSamples(), 0);
    EXPECT_FALSE(editor()->getAnalyser().hasNewData());

    open();
    std::atomic<bool> held{false}, release{false};
    // This thread takes the editor lock and holds it until released, imitating a close in progress
    // on another thread.
    std::thread closer(
        [&]
        {
            editor()->lockEditor();
            held = true;
            while (!release)
                std::this_thread::yield();
            editor()->unlockEditor();
        });
    while (!held)
        std::this_thread::yield();
    // The audio path must skip the block rather than wait on the held lock; if it waited, this
    // call would never return.
    process(block);
    EXPECT_EQ(editor()->getMeterSamples(), 0);
    EXPECT_FALSE(editor()->getAnalyser().hasNewData());
    EXPECT_FALSE(editor()->hasPendingDisplayRedraw());
    release = true;
    closer.join();

    // Once the lock is free, the same block is counted in full and queues analyser data and a
    // display redraw.
    process(block);
    EXPECT_EQ(editor()->getMeterSamples(), 512);
    EXPECT_TRUE(editor()->getAnalyser().hasNewData());
    EXPECT_TRUE(editor()->hasPendingDisplayRedraw());
    // The next idle marks the display and the window draws it.
    Vesk::CHeadlessFrame* window = windowOf(editor());
    window->paint();
    redraw(editor());
    EXPECT_FALSE(editor()->hasPendingDisplayRedraw());
    EXPECT_FALSE(editor()->getAnalyser().hasNewData());
}

TEST_F(TransmitterEditorTest, WhileBypassedTheOpenEditorSeesSilenceAndItsMetersFall)
{
    // The clock is manual, so only the explicit advance below moves time, and the bypassed feed
    // depends on that.
    ManualTickClock clock(1000);
    transmitter->setSampleRate(44100.0f);
    open();
    CompanionBlock loud(1200);
    std::fill(loud.inLeft.begin(), loud.inLeft.end(), 1.0f);
    std::fill(loud.inRight.begin(), loud.inRight.end(), 1.0f);
    process(loud); // 1200 > 1102: the meter shows full scale
    editor()->idle();
    EXPECT_NEAR(editor()->getMeterView()->getShownLevel(0), 90.0f, 1e-3f);
    // 1200 samples pass the 1102 period once, leaving 1200 − 1102 = 98 in the count.
    EXPECT_EQ(editor()->getMeterSamples(), 98);

    transmitter->setBypass(true);
    clock.advance(100);
    CompanionBlock quiet(64);
    process(quiet);
    // 1500 silent samples, whatever the host's block.
    EXPECT_EQ(editor()->getMeterSamples(), (98 + 1500) % 1102);
    float left = -1, right = -1;
    transmitter->getPeaks(&left, &right);
    // While bypassed, the reported peaks are exact zeros, and the meter then decays below full
    // scale at the next idle.
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
    editor()->idle();
    EXPECT_LT(editor()->getMeterView()->getShownLevel(0), 90.0f);
}

TEST_F(TransmitterEditorTest, MetersSpectrumAndScopeFollowAudioFedFromAnotherThread)
{
    transmitter->setSampleRate(44100.0f);
    transmitter->setBlockSize(256);
    open();
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::thread audio(
        [&]
        {
            CompanionBlock block(256);
            for (int64_t position = 0; !stop; position += 256)
            {
                // Passing the running position keeps the sine continuous from one block to the
                // next.
                fillBinSine(block, 100, 0.5f, position);
                transmitter->process(&block.block);
                ++blocks;
            }
        });
    // The user-interface thread draws while the audio thread feeds, until enough has passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline turns a stalled audio thread into a failure instead of a hang.
    while (blocks < 200 && std::chrono::steady_clock::now() < deadline)
        redraw(editor());
    stop = true;
    audio.join();
    ASSERT_GE(blocks.load(), 200);

    redraw(editor());
    const float* display = editor()->getAnalyser().getDisplayValues();
    EXPECT_NEAR(display[100], 20.0f * std::log10(0.42f * 0.5f * 0.5f), 0.2f);
    // Bin 300 lies far from the tone at bin 100, so it must stay below −60.
    EXPECT_LT(display[300], -60.0f);
    // The peak holds the level; the shown level falls with the time between updates.
    const float level = 20.0f * std::log10(0.5f) + 90.0f;
    EXPECT_NEAR(editor()->getMeterView()->getPeak(0), level, 0.5f);
    EXPECT_GT(editor()->getMeterView()->getShownLevel(0), level - 12.0f);
    EXPECT_LT(editor()->getMeterView()->getShownLevel(0), level + 0.01f);
    const ScopePoint* points = editor()->getScopeRenderer().getLayerPoints(0);
    ASSERT_NE(points, nullptr);
    float highest = 0;
    for (int32_t i = 0; i < editor()->getScopeRenderer().getPointCount(); ++i)
        highest = std::max(highest, points[i].maximum);
    // The tallest scope point should match the sine's amplitude of 0.5.
    EXPECT_NEAR(highest, 0.5f, 0.02f);
}

TEST_F(TransmitterEditorTest, TwoEditorsShareOnePictureSetThatTheLastOneFrees)
{
    EXPECT_EQ(CTransmitterEditor::getInstanceCount(), 1);
    Vesk::CBitmap* background = CTransmitterEditor::getSharedBitmap(0);
    ASSERT_NE(background, nullptr);
    {
        // A second transmitter adds a second editor, which must reuse the same picture set, not
        // load its own.
        CYUF_Transmitter second(nullptr);
        EXPECT_EQ(CTransmitterEditor::getInstanceCount(), 2);
        EXPECT_EQ(CTransmitterEditor::getSharedBitmap(0), background);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NE(CTransmitterEditor::getSharedBitmap(i), nullptr) << i;
    }
    EXPECT_EQ(CTransmitterEditor::getInstanceCount(), 1);
    EXPECT_EQ(CTransmitterEditor::getSharedBitmap(0), background);
    // Destroying the last transmitter frees the shared bitmaps, so lookups then return null.
    transmitter.reset();
    EXPECT_EQ(CTransmitterEditor::getInstanceCount(), 0);
    EXPECT_EQ(CTransmitterEditor::getSharedBitmap(0), nullptr);
}

TEST_F(TransmitterEditorTest, PicturesMissingFromTheArchiveGetStandInsOfTheListedSizes)
{
    for (size_t i = 0; i < std::size(kTransmitterEditorBitmaps); ++i)
    {
        Vesk::CBitmap* bitmap = CTransmitterEditor::getSharedBitmap(int32_t(i));
        ASSERT_NE(bitmap, nullptr);
        // A zero width from a direct archive load means the archive lacks that picture; only those
        // entries must carry the sizes the table lists.
        Vesk::CBitmap fromArchive(kTransmitterEditorBitmaps[i].name, false);
        if (fromArchive.getWidth() > 0)
            continue; // the archive has it
        EXPECT_EQ(bitmap->getWidth(), kTransmitterEditorBitmaps[i].width) << kTransmitterEditorBitmaps[i].name;
        EXPECT_EQ(bitmap->getHeight(), kTransmitterEditorBitmaps[i].height) << kTransmitterEditorBitmaps[i].name;
    }
    // The window draws with whatever it has: the background shows under the views.
    open();
    redraw(editor());
    // A nonzero top byte at (5, 5) shows the background was drawn into the window, not left empty.
    EXPECT_NE(windowOf(editor())->pixel(5, 5) >> 24, 0u);
}

} // namespace
