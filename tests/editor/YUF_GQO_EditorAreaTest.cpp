// The effect editor's display area and its product widgets: what each layout shows, the trigger
// source choosers, the time base and offset controls, the memory switch and the time edits.

#include "EffectEditorRig.h"

#include "editor/BandEnvelopeDisplay.h"
#include "editor/ChannelChoosers.h"
#include "editor/EQDisplay.h"
#include "editor/EnvTimeOptionMenu.h"
#include "editor/MiniDial.h"
#include "editor/SysPage.h"
#include "editor/TimeTextEdit.h"
#include "effect/YUF_GQO_Parameters.h"
#include "framework/ModuleResources.h"
#include "gui/Bitmap.h"
#include "gui/OSBitmap.h"
#include "gui/controls/FFTRenderer.h"
#include "gui/controls/ScopeRenderer.h"
#include "gui/controls/VUBitmap.h"
#include "gui/controls/VeskAnimKnob.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

class EditorAreaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.open());
        kept = &rig.editor->getKeptViews();
    }
    EffectEditorRig rig;
    const YUF_GQO_Editor::KeptViews* kept = nullptr;
};

TEST_F(EditorAreaTest, DisplaysShareTheAreaInTheirOrder)
{
    // Right-click menu, spectrum, low and high envelope, all over the area.
    const char* const order[] = {"CMouseWatcher", "CEQDisplay", "CEnvelopeDisplay", "CEnvelopeDisplay"};
    int next = 0;
    for (int i = 0; i < rig.frame()->getNbViews() && next < 4; ++i)
    {
        if (std::strcmp(rig.frame()->getView(i)->getClassName(), order[next]) == 0)
            ++next;
    }
    EXPECT_EQ(next, 4);
    ASSERT_NE(kept->eqDisplay, nullptr);
    ASSERT_NE(kept->envelopes[0], nullptr);
    ASSERT_NE(kept->envelopes[1], nullptr);
    EXPECT_EQ(kept->envelopes[0]->getHomeRect().left, 135);
    EXPECT_EQ(kept->envelopes[1]->getHomeRect().bottom, 327);
    EXPECT_EQ(rig.views("CMouseWatcher").size(), 1u);
    auto* watcher = rig.views("CMouseWatcher")[0];
    EXPECT_EQ(watcher->getViewSizePtr()->right, 705);
}

TEST_F(EditorAreaTest, EachLayoutShowsItsDisplays)
{
    struct Row
    {
        bool eq, low, high, time, settings;
    };
    const Row rows[9] = {
        {true, false, false, false, false}, {false, true, false, true, false}, {false, false, true, true, false},
        {true, false, true, true, false},   {true, true, false, true, false},  {false, true, true, true, false},
        {true, true, true, true, false},    {true, true, true, true, false},   {false, false, false, false, true}};
    ASSERT_NE(kept->settingsPage, nullptr);
    for (int layout = 0; layout < 9; ++layout)
    {
        SCOPED_TRACE(layout);
        rig.parameter(kParamDisplaySwitch)->setValue(float(layout));
        EXPECT_EQ(kept->settingsPage->isVisible(), rows[layout].settings);
        EXPECT_EQ(kept->eqDisplay->isVisible(), rows[layout].eq);
        EXPECT_EQ(kept->envelopes[0]->isVisible(), rows[layout].low);
        EXPECT_EQ(kept->envelopes[1]->isVisible(), rows[layout].high);
        EXPECT_EQ(kept->timeBaseMenu->isVisible(), rows[layout].time);
        EXPECT_EQ(kept->timeBaseLabel->isVisible(), rows[layout].time);
        EXPECT_EQ(kept->offsetDial->isVisible(), rows[layout].time);
        EXPECT_EQ(kept->offsetLabel->isVisible(), rows[layout].time);
    }
}

TEST_F(EditorAreaTest, ChoosersFollowTheTriggerModeOutsideTheSettingsPage)
{
    struct Case
    {
        float layout;
        float mode;
        bool transmitter, keyrelay;
    };
    const Case cases[] = {
        {0, 0, true, false},  {0, 1, false, true},  {0, 2, false, false},  {8, 0, false, false},
        {8, 1, false, false}, {9, 0, false, false}, {10, 1, false, false}, {7, 0, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " mode " << c.mode);
        rig.parameter(kParamDisplaySwitch)->setValue(c.layout);
        rig.parameter(kParamTriggerMode)->setValue(c.mode);
        EXPECT_EQ(kept->transmitterChooser->isVisible(), c.transmitter);
        EXPECT_EQ(kept->keyrelayChooser->isVisible(), c.keyrelay);
        EXPECT_FALSE(kept->transmitterChooser->isOpen());
    }
    // Leaving the settings page brings the current source's chooser back.
    rig.parameter(kParamTriggerMode)->setValue(1.0f);
    rig.parameter(kParamDisplaySwitch)->setValue(8.0f);
    EXPECT_FALSE(kept->keyrelayChooser->isVisible());
    rig.parameter(kParamDisplaySwitch)->setValue(2.0f);
    EXPECT_TRUE(kept->keyrelayChooser->isVisible());
}

TEST_F(EditorAreaTest, ChooserOpensOverTheAreaFromItsHeader)
{
    rig.parameter(kParamDisplaySwitch)->setValue(0.0f);
    rig.parameter(kParamTriggerMode)->setValue(0.0f);
    Vesk::CTransmitterWindow* chooser = kept->transmitterChooser;
    ASSERT_TRUE(chooser->isVisible());
    rig.click(100, 82);
    EXPECT_TRUE(chooser->isOpen());
    // A new trigger mode folds it again.
    rig.parameter(kParamTriggerMode)->setValue(0.0f);
    EXPECT_FALSE(chooser->isOpen());
}

TEST_F(EditorAreaTest, TimeControlsAndEdits)
{
    ASSERT_NE(kept->timeBaseMenu, nullptr);
    EXPECT_EQ(kept->timeBaseMenu->getTag(), YUF_GQO_Editor::kTimeBaseTag);
    EXPECT_EQ(kept->timeBaseMenu->getViewSizePtr()->left, 712);
    EXPECT_EQ(kept->timeBaseMenu->getViewSizePtr()->bottom, 104);
    // The effect's multiplier shows as the menu's entry at open.
    EXPECT_EQ(int(kept->timeBaseMenu->getValue()),
              YUF_GQO_Editor::timeBaseEntryOf(rig.rig.effect.getTimeMultiplier()));
    rig.editor->setTimeMultiplier(0.5f);
    EXPECT_EQ(int(kept->timeBaseMenu->getValue()), 1);
    EXPECT_EQ(kept->envelopes[0]->getTimeMultiplier(), 0.5f);
    EXPECT_EQ(kept->envelopes[1]->getTimeMultiplier(), 0.5f);

    ASSERT_NE(kept->offsetDial, nullptr);
    EXPECT_EQ(kept->offsetDial->getParameter(), rig.parameter(kParamTimeOffset));
    EXPECT_NEAR(kept->offsetDial->getViewSizePtr()->left, 725, 0.5);

    // The time knobs' edits read typed times at the host tempo; the others are plain edits.
    int timeEdits = 0;
    for (Vesk::CView* view : rig.views("Vesk_TextEdit"))
    {
        auto* edit = static_cast<Vesk::Vesk_TextEdit*>(view);
        const bool isTime = dynamic_cast<CTimeTextEdit*>(edit) != nullptr;
        const int32_t id = edit->getParameter() ? edit->getParameter()->getId() : -1;
        const bool timeParameter = id == kParamAttackTime || id == kParamHoldTime ||
                                   id == kParamReleaseTime || id == kParamAttackTimeHi ||
                                   id == kParamHoldTimeHi || id == kParamReleaseTimeHi;
        EXPECT_EQ(isTime, timeParameter) << id;
        timeEdits += isTime ? 1 : 0;
    }
    EXPECT_EQ(timeEdits, 6);
}

TEST_F(EditorAreaTest, MemorySwitchAndLinkButtonSitInTheirPlaces)
{
    auto switches = rig.views("CMemorySwitch");
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0]->getViewSizePtr()->top, -3);
    EXPECT_EQ(switches[0]->getViewSizePtr()->right, 402);
    auto links = rig.views("CLinkButton");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(static_cast<Vesk::CControl*>(links[0])->getParameter(), rig.parameter(kParamLinkEnvelopes));
    const float before = rig.parameter(kParamLinkEnvelopes)->getValue();
    rig.click(467, 523);
    EXPECT_NE(rig.parameter(kParamLinkEnvelopes)->getValue(), before);
    rig.click(467, 523);
    EXPECT_EQ(rig.parameter(kParamLinkEnvelopes)->getValue(), before);
}

// Level detection makes the sensitivity knob stick to its default; transient detection does not.
TEST_F(EditorAreaTest, AudioTriggerModeSetsTheSensitivitySnap)
{
    Tarsel::ParameterProperty* sensitivity = rig.parameter(kParamTriggerSense);
    const float snap = float(sensitivity->getNormalizedDefaultValue());
    for (int32_t mode : {1, 0})
    {
        SCOPED_TRACE(mode);
        rig.editor->setAudioTriggerMode(mode);
        // A drag of 0.3 down from 0.25 above the default: the snap zone (0.1 of travel) holds it
        // at the default; without the snap it passes the default.
        sensitivity->setNormalizedValue(snap + 0.25f);
        rig.drag(411 + 9, 51 + 9, -(0.3 * 200));
        if (mode == 1)
            EXPECT_FLOAT_EQ(sensitivity->getNormalizedValue(), snap);
        else
            EXPECT_NEAR(sensitivity->getNormalizedValue(), std::max(0.0f, snap - 0.05f), 0.005f);
    }
}

TEST_F(EditorAreaTest, SpectrumIsFedOnlyWhileTheEQDisplayShows)
{
    rig.parameter(kParamDisplaySwitch)->setValue(1.0f); // the low envelope alone
    rig.rig.run(sine(8192, 440.0f, 0.5f, 44100.0f));
    EXPECT_FALSE(rig.editor->getSpectrumRenderer()->isPending());
    rig.parameter(kParamDisplaySwitch)->setValue(0.0f);
    rig.rig.run(sine(8192, 440.0f, 0.5f, 44100.0f));
    EXPECT_TRUE(rig.editor->getSpectrumRenderer()->isPending());
    // The meters still move while the spectrum is hidden (at the editor's next idle).
    rig.editor->idle();
    EXPECT_GT(kept->inputMeter->getPeak(0), 80.0f);
}

// The settings page takes the whole area in layout 8; its trigger mode choice reaches the
// effect and the editor's views.
TEST_F(EditorAreaTest, SettingsPageTakesTheAreaAndChoosesTheAudioTriggerMode)
{
    rig.rig.effect.setAudioTriggerMode(kAudioTriggerTransient);
    rig.parameter(kParamTriggerMode)->setValue(0.0f);
    rig.parameter(kParamScopeSource)->setValue(2.0f);
    rig.parameter(kParamDisplaySwitch)->setValue(8.0f);

    auto pages = rig.views("CSysPageDisplay");
    ASSERT_EQ(pages.size(), 1u);
    auto* page = static_cast<SYSPAGE::CSysPageDisplay*>(pages[0]);
    EXPECT_EQ(kept->settingsPage, page);
    EXPECT_EQ(page->getViewSizePtr()->left, 135);
    EXPECT_EQ(page->getViewSizePtr()->bottom, 327);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(kept->transmitterChooser->isVisible());
    EXPECT_FALSE(kept->keyrelayChooser->isVisible());

    // "Level" from the dropdown of the first row.
    auto* dropdown = static_cast<SYSPAGE::CSyspageDropdown*>(page->getRows()[0]);
    int popups = 0;
    auto choose = choosePath([dropdown] { return dropdown->getMenu(); }, {"Level"});
    rig.window()->setPopupScript([&](Vesk::CPopupMenuSession& session) {
        ++popups;
        choose(session);
    });
    rig.click(300, 97);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(rig.rig.effect.getAudioTriggerMode(), kAudioTriggerLevel);
    EXPECT_TRUE(kept->envelopes[0]->showsThreshold());
    EXPECT_TRUE(kept->envelopes[1]->showsThreshold());
    // The sensitivity knob now sticks to its default.
    Tarsel::ParameterProperty* sensitivity = rig.parameter(kParamTriggerSense);
    const float snap = float(sensitivity->getNormalizedDefaultValue());
    sensitivity->setNormalizedValue(snap + 0.25f);
    rig.drag(411 + 9, 51 + 9, -(0.3 * 200));
    EXPECT_FLOAT_EQ(sensitivity->getNormalizedValue(), snap);

    // Leaving the page hides it, brings the source's chooser back, and the area's clicks no
    // longer reach the page.
    rig.parameter(kParamDisplaySwitch)->setValue(0.0f);
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(kept->transmitterChooser->isVisible());
    EXPECT_TRUE(kept->eqDisplay->isVisible());
    rig.click(300, 97);
    EXPECT_EQ(popups, 1);
}

TEST_F(EditorAreaTest, ReopenedWindowShowsTheSettingsPageChosenBefore)
{
    rig.parameter(kParamDisplaySwitch)->setValue(8.0f);
    rig.close();
    EXPECT_EQ(kept->settingsPage, nullptr);
    // The closed window's page is gone: the display switch reaches no page.
    rig.parameter(kParamDisplaySwitch)->setValue(7.0f);
    rig.parameter(kParamDisplaySwitch)->setValue(8.0f);
    ASSERT_TRUE(rig.open());
    ASSERT_NE(kept->settingsPage, nullptr);
    EXPECT_TRUE(kept->settingsPage->isVisible());
    EXPECT_FALSE(kept->eqDisplay->isVisible());
    EXPECT_EQ(rig.views("CSysPageDisplay").size(), 1u);
}

// A state restored while the window is closed tells the closed editor nothing; opening shows
// the effect's detection mode all the same.
TEST_F(EditorAreaTest, OpeningShowsTheDetectionModeRestoredWhileClosed)
{
    rig.parameter(kParamScopeSource)->setValue(2.0f);
    Tarsel::ParameterProperty* sensitivity = rig.parameter(kParamTriggerSense);
    const float snap = float(sensitivity->getNormalizedDefaultValue());
    for (int32_t mode : {kAudioTriggerLevel, kAudioTriggerTransient})
    {
        SCOPED_TRACE(mode);
        rig.close();
        // As the effect's state reader does.
        rig.rig.effect.setAudioTriggerMode(mode);
        rig.editor->setAudioTriggerMode(mode);
        ASSERT_TRUE(rig.open());
        EXPECT_EQ(kept->envelopes[0]->showsThreshold(), mode == kAudioTriggerLevel);
        EXPECT_EQ(kept->envelopes[1]->showsThreshold(), mode == kAudioTriggerLevel);
        sensitivity->setNormalizedValue(snap + 0.25f);
        rig.drag(411 + 9, 51 + 9, -(0.3 * 200));
        if (mode == kAudioTriggerLevel)
            EXPECT_FLOAT_EQ(sensitivity->getNormalizedValue(), snap);
        else
            EXPECT_NEAR(sensitivity->getNormalizedValue(), std::max(0.0f, snap - 0.05f), 0.005f);
    }
}

} // namespace

TEST_F(EditorAreaTest, AnEnvelopeScopeLiesOnThePlainBackgroundUnlessSomethingDrawnComesFirst)
{
    Vesk::CFrame* frame = rig.frame();
    CEnvelopeDisplay* display = kept->envelopes[0];
    ASSERT_NE(display, nullptr);
    const CRectangle inner = display->getInnerRect();
    const int left = int(inner.left) - 2, top = int(inner.top) - 2;
    const int width = int(inner.right - inner.left) + 4, height = int(inner.bottom - inner.top) + 4;
    std::vector<uint32_t> rows;
    // The right-click watcher over the whole area draws nothing.
    ASSERT_TRUE(frame->plainBackdrop(display, left, top, width, height, &rows));
    ASSERT_EQ(rows.size(), size_t(height));
    const PixelBufferDesc* picture = frame->getBackground()->getPixelBuffer();
    for (int y : {0, height / 2, height - 1})
        for (int x : {left, left + width - 1})
        {
            uint32_t pixel;
            std::memcpy(&pixel, picture->firstRow + ptrdiff_t(top + y) * picture->stride + 4 * x, 4);
            EXPECT_EQ(rows[size_t(y)], pixel) << x << ", " << y;
        }
    // The whole editor is no one colour a row.
    EXPECT_FALSE(frame->plainBackdrop(display, 0, 0, 840, 700, &rows));
    // Something drawn before the display, over a corner of the area, and then hidden.
    const CRectangle corner{double(left) + 10, double(top) + 10, double(left) + 30, double(top) + 20};
    auto* under = new Vesk::CView(&corner);
    ASSERT_TRUE(frame->addViewBefore(under, display));
    EXPECT_FALSE(frame->plainBackdrop(display, left, top, width, height, &rows));
    under->setVisible(false);
    EXPECT_TRUE(frame->plainBackdrop(display, left, top, width, height, &rows));
    frame->removeView(under, true);
    // A see-through frame draws no picture.
    frame->setTransparency(true);
    EXPECT_FALSE(frame->plainBackdrop(display, left, top, width, height, &rows));
    frame->setTransparency(false);
}

namespace
{
// The editor's background picture, loaded as the editor loads it; where each drawing of it
// reaches is recorded (the clip, frame coordinates).
class RecordingBackground : public Vesk::CBitmap
{
public:
    RecordingBackground()
    {
        const Tarsel::ModuleResourceSequence sequence;
        const Tarsel::EmbeddedArchive archive = Tarsel::moduleResourceArchive();
        Tarsel::loadResourceBundle(archive.data, archive.size);
        loadFromResourceArchive("Background.png");
        Tarsel::freeResourceBundles();
    }
    void draw(Vesk::CDrawContext* context, const CRectangle* dest, const CPoint2D* src) override
    {
        CRectangle clip;
        context->getLocalClipRect(&clip);
        drawn.push_back(clip);
        CBitmap::draw(context, dest, src);
    }
    std::vector<CRectangle> drawn;
};

// The frame drawn for update over a back buffer of a colour nothing draws: its pixels.
std::vector<uint32_t> drawFrame(Vesk::CFrame* frame, const CRectangle& update, uint32_t stale)
{
    const PixelBufferDesc buffer = frame->getBackBuffer()->describe();
    for (uint32_t y = 0; y < buffer.height; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(buffer.firstRow + ptrdiff_t(y) * buffer.stride), buffer.width,
                    stale);
    Vesk::CDrawContext* context = frame->createDrawContext();
    frame->drawRect(context, &update);
    context->forget();
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < buffer.height; ++y)
    {
        const auto* row = reinterpret_cast<const uint32_t*>(buffer.firstRow + ptrdiff_t(y) * buffer.stride);
        pixels.insert(pixels.end(), row, row + buffer.width);
    }
    return pixels;
}
} // namespace

// The editor leaves its background under the low band's scope to the display, which paints it
// with its kept picture or, when the scope falls back to painting its layers, before them: each
// frame is the one the same editor draws with the background whole (a view before the display
// over the scope keeps it so), pixel for pixel, and shows nothing of a stale back buffer.
TEST(EditorBackdrop, TheBackgroundUnderTheLowBandScopeIsLeftToItsDisplayPixelForPixel)
{
    constexpr uint32_t kStale = 0xFF00FF00u;
    // The meters fall with time: both editors see the same.
    ManualTickClock clock(1000);
    EffectEditorRig left, whole;
    ASSERT_TRUE(left.open());
    ASSERT_TRUE(whole.open());
    CEnvelopeDisplay* display = left.editor->getKeptViews().envelopes[0];
    ASSERT_NE(display, nullptr);
    for (EffectEditorRig* rig : {&left, &whole})
        rig->parameter(kParamDisplaySwitch)->setValue(1.0f); // the low band alone
    ASSERT_TRUE(display->isVisible());
    auto* background = new RecordingBackground();
    ASSERT_NE(background->runs(), nullptr);
    left.frame()->setBackground(background);
    background->forget();
    CRectangle size;
    left.frame()->getViewSize(&size);

    // A ducked bass at 120 BPM, fed to both alike, 40 ms a frame.
    const StereoSignal bass = sine(44100, 55.0f, 0.6f, 44100.0f);
    size_t played = 0;
    auto play = [&]
    {
        StereoSignal block(1764);
        for (size_t i = 0; i < block.size(); ++i)
            block.left[i] = block.right[i] = bass.left[(played + i) % bass.size()];
        played += block.size();
        clock.advance(40);
        for (EffectEditorRig* rig : {&left, &whole})
        {
            rig->rig.run(block);
            rig->editor->idle();
        }
    };
    for (int i = 0; i < 10; ++i)
        play();
    drawFrame(left.frame(), size, kStale);
    CRectangle area;
    ASSERT_TRUE(display->backdropArea(&area));
    CRectangle displayRect;
    display->getViewSize(&displayRect);
    // Plain views before the display over a corner of the scope: drawn, they draw nothing.
    const CRectangle corner{area.left - 3, area.top - 3, area.left + 9, area.top + 9};
    auto* keepsWhole = new Vesk::CView(&corner);
    ASSERT_TRUE(whole.frame()->addViewBefore(keepsWhole, whole.editor->getKeptViews().envelopes[0]));
    auto* overCorner = new Vesk::CView(&corner);
    overCorner->setVisible(false);
    ASSERT_TRUE(left.frame()->addViewBefore(overCorner, display));

    auto layersShown = [&](bool shown)
    {
        for (EffectEditorRig* rig : {&left, &whole})
            for (int32_t layer = 0; layer < rig->editor->getScopeRenderer(0)->getLayerCount(); ++layer)
                rig->editor->getScopeRenderer(0)->setLayerVisible(layer, shown);
    };
    struct Case
    {
        std::string name;
        std::function<void()> change;
        CRectangle update;
        bool left; // the background under the scope left to the display
    };
    const Case cases[] = {
        {"the whole frame", [] {}, size, true},
        {"the display's own rectangle", [] {}, displayRect, true},
        {"fractional edges", [] {},
         CRectangle{area.left - 5.5, area.top - 2.25, area.right + 1.5, area.bottom + 4.75}, true},
        {"an update cutting through the scope", [] {},
         CRectangle{displayRect.left, displayRect.top, area.left + 40, displayRect.bottom}, false},
        {"the scope's layers hidden: it paints planes, none", [&] { layersShown(false); }, size, true},
        {"shown again: nothing kept to offer", [&] { layersShown(true); }, size, false},
        {"offered again", [] {}, size, true},
        {"a view before the display over a corner", [&] { overCorner->setVisible(true); }, size, false},
        {"that view gone: nothing kept to offer", [&] { overCorner->setVisible(false); }, size, false},
        {"offered once more", [] {}, displayRect, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        play();
        c.change();
        background->drawn.clear();
        const std::vector<uint32_t> drawnLeft = drawFrame(left.frame(), c.update, kStale);
        // Left the area, the background was drawn around it, in bands.
        bool under = false;
        for (const CRectangle& clip : background->drawn)
            under = under || (clip.left < area.right && area.left < clip.right && clip.top < area.bottom &&
                              area.top < clip.bottom);
        EXPECT_EQ(!under, c.left);
        // An update inside the area left draws no background at all.
        const bool within = c.update.left >= area.left && c.update.top >= area.top &&
                            c.update.right <= area.right && c.update.bottom <= area.bottom;
        EXPECT_EQ(background->drawn.empty(), c.left && within);
        const std::vector<uint32_t> drawnWhole = drawFrame(whole.frame(), c.update, kStale);
        ASSERT_EQ(drawnLeft.size(), drawnWhole.size());
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < drawnLeft.size(); ++i)
            if (drawnLeft[i] != drawnWhole[i] && differing++ == 0)
                first = i;
        const size_t width = size_t(size.right - size.left);
        EXPECT_EQ(differing, 0u) << "first at (" << first % width << ", " << first / width << ")";
        size_t stale = 0;
        for (int y = int(area.top); y < int(area.bottom) && c.left; ++y)
            for (int x = int(area.left); x < int(area.right); ++x)
                stale += drawnLeft[size_t(y) * width + size_t(x)] == kStale;
        EXPECT_EQ(stale, 0u);
    }
}
