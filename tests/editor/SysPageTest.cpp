/*
 * Checks the system settings page of the effect's editor. The fixture builds a real effect with a
 * recording host and an editor that logs every audio trigger mode it is told. It sets the display
 * switch to the page's layout, points the preset folder at a temporary folder and adds a
 * CSysPageDisplay to the window. Tests use fixed coordinates for the dropdown, dial knobs and
 * folder buttons; process starts go through a hook or a recorder and file dialogs through a
 * scripted responder. The last two tests use the full editor rig and the static folder text
 * fitter.
 */
#include "editor/SysPage.h"

#include "EditorTestSupport.h"
#include "EffectEditorRig.h"
#include "core/ProgramsOnPath.h"
#include "core/RecordedProcessStarts.h"
#include "core/ScopedEnvironment.h"
#include "core/TempFolder.h"

#include "editor/MiniDial.h"
#include "effect/YUF_GQO_EditorLink.h"
#include "gui/controls/TextLabel.h"
#include "platform/os/Processes.h"
#include "platform/os/ScriptedDialogResponder.h"

#include <gtest/gtest.h>

#include <cstring>

using SYSPAGE::CSysPageDisplay;

namespace
{
const CRectangle kArea = rect(135, 77, 705, 327);
// Rows: the dropdown from y 87, then a dial row every 19 pixels from 106; the dials' knobs stand
// at x 285.5 and 4.5 pixels down.
constexpr double kDropdownX = 300, kDropdownY = 97;
// x 291 falls inside the dial rect 285.5..297.5 checked below.
constexpr double kKnobX = 291;
double knobY(int dialRow)
{
    // Row 0 gives 116, inside the first dial's 110.5..122.5; each further row adds 19, so row 3
    // gives 173.
    return 106.0 + 19.0 * dialRow + 10.0;
}
// y 229 falls inside the folder row, 220..260.
constexpr double kOpenX = 580, kChangeX = 660, kButtonY = 229;

// An editor that hears the audio trigger mode as the effect's editor does.
class LinkedEditor : public Vesk::CVeskaneEditor, public IYUF_GQO_EditorLink
{
public:
    explicit LinkedEditor(Tarsel::TarselOS* plugin) : CVeskaneEditor(plugin) {}
    void setSampleRate(float) override {}
    void setTempo(float) override {}
    void setTimeMultiplier(float) override {}
    // Only this call records anything, so a test can see which modes reached the editor.
    void setAudioTriggerMode(int32_t mode) override { modes.push_back(mode); }
    void invalidateEnvelopeDisplays() override {}
    void onAudioBlock(int32_t) override {}
    std::vector<int32_t> modes;
};

struct LinkedEffectWindow
{
    // Declaration order is construction order: the log exists before the host that writes to it,
    // the host before the effect, the effect before the editor and window built on it.
    EventLog log;
    RecordingHost host{&log};
    CYUF_GQO effect{&host};
    LinkedEditor* editor = new LinkedEditor(&effect);
    WidgetWindow window{&effect, 840, 420, editor};

    Tarsel::ParameterProperty* parameter(int32_t id)
    {
        return effect.getPropertyManager().getPropertyById(id);
    }
};

class SysPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 8 is a value the page treats as its own layout, so the page starts out visible.
        fx.parameter(kParamDisplaySwitch)->setValue(8.0f);
        // The preset folder lies in the test's temporary folder and ends with a slash.
        fx.effect.setPresetFolder((folder.path() + "/presets/").c_str());
        CSysPageDisplay::CInfo info;
        info.rect = kArea;
        info.manager = &fx.effect.getPropertyManager();
        info.visibilityParameter = fx.parameter(kParamDisplaySwitch);
        info.effect = &fx.effect;
        info.frame = fx.window.frame;
        info.create();
        page = fx.window.add(static_cast<CSysPageDisplay*>(info.view));
    }
    // Test 581 installs a hook capturing a local vector by reference, so it must not outlive the
    // test.
    void TearDown() override { Os::setProcessStartHook(nullptr); }

    SYSPAGE::CSingleSyspageControl* dialRow(int index)
    {
        // Row 0 is the dropdown, so dial rows start at index 1.
        return static_cast<SYSPAGE::CSingleSyspageControl*>(page->getRows()[size_t(1 + index)]);
    }
    SYSPAGE::CSysPagePresetFolderEntrie* folderRow()
    {
        return static_cast<SYSPAGE::CSysPagePresetFolderEntrie*>(page->getRows()[7]);
    }
    void chooseMode(const char* title)
    {
        auto* dropdown = static_cast<SYSPAGE::CSyspageDropdown*>(page->getRows()[0]);
        // The popup script answers the dropdown's menu with the given title before the click opens
        // it.
        fx.window.window->setPopupScript(choosePath([dropdown] { return dropdown->getMenu(); }, {title}));
        fx.window.click(kDropdownX, kDropdownY);
    }

    TempFolder folder;
    Os::ScriptedDialogResponder dialogs;
    LinkedEffectWindow fx;
    CSysPageDisplay* page = nullptr;
};
} // namespace

TEST_F(SysPageTest, ThePageShowsOnlyOnItsLayout)
{
    // Values from 7.99 through 8.5 count as the page's layout; 7 and 9 do not.
    const std::pair<float, bool> cases[] = {
        {8.0f, true}, {7.99f, true}, {7.0f, false}, {9.0f, false}, {8.5f, true}};
    for (const auto& [value, shown] : cases)
    {
        fx.parameter(kParamDisplaySwitch)->setValue(value);
        EXPECT_EQ(page->isVisible(), shown) << value;
    }
}

TEST_F(SysPageTest, TheRowsStandInTheirOrderWithTheirLabels)
{
    std::vector<std::string> labels;
    for (SYSPAGE::CSyspageEntry* row : page->getRows())
        labels.push_back(row->getLabel());
    EXPECT_EQ(labels,
              (std::vector<std::string>{
                  "Audio Trigger Mode:", "Trigger Lock time:", "BPM Scale:", "Clickfilter Strength:",
                  "Host Trigger Shift:", "Midi Hold Mode:", "Fixed Env. Times:", "Preset Folder", ""}));
    EXPECT_TRUE(sameRect(page->getRows()[1]->getRect(), rect(135, 106, 705, 125)));
    EXPECT_TRUE(sameRect(folderRow()->getRect(), rect(135, 220, 705, 260)));
    EXPECT_TRUE(sameRect(page->getRows()[8]->getRect(), rect(135, 282, 705, 332)));
    EXPECT_TRUE(sameRect(dialRow(0)->getDial()->getDialRect(), rect(285.5, 110.5, 297.5, 122.5)));
    auto* credits = static_cast<SYSPAGE::CSyspageCredits*>(page->getRows()[8]);
    EXPECT_EQ(credits->getVersionText(),
              std::string("Version: YUF Duckband 3.0.5 64bit ") + fx.effect.getHostFormatName());
    fx.window.idle();
}

TEST_F(SysPageTest, TheLockTimeRowWorksOnlyInLevelDetection)
{
    fx.effect.setAudioTriggerMode(kAudioTriggerTransient);
    Tarsel::ParameterProperty* lock = fx.parameter(kParamLockTime);
    const float before = lock->getValue();
    EXPECT_FALSE(dialRow(0)->isEnabled());
    fx.window.down(kKnobX, knobY(0));
    fx.window.move(kKnobX, knobY(0) - 40);
    fx.window.up(kKnobX, knobY(0) - 40);
    // While disabled the row ignores the drag and the lock time stays put.
    EXPECT_EQ(lock->getValue(), before);

    chooseMode("Level");
    EXPECT_EQ(fx.effect.getAudioTriggerMode(), kAudioTriggerLevel);
    // The mode set directly on the effect above is not recorded; only the dropdown choice reached
    // the editor, as 1.
    EXPECT_EQ(fx.editor->modes, (std::vector<int32_t>{1}));
    EXPECT_TRUE(dialRow(0)->isEnabled());
    EXPECT_TRUE(dialRow(0)->getDial()->hasEnabledLook());
    fx.window.down(kKnobX, knobY(0));
    fx.window.move(kKnobX, knobY(0) - 40);
    fx.window.up(kKnobX, knobY(0) - 40);
    // Dragging up 40 pixels raises the lock time once the row is enabled.
    EXPECT_GT(lock->getValue(), before);

    chooseMode("Transient");
    EXPECT_EQ(fx.effect.getAudioTriggerMode(), kAudioTriggerTransient);
    EXPECT_FALSE(dialRow(0)->isEnabled());
}

TEST_F(SysPageTest, DialRowsSnapOrSwitchAsTheirParametersWant)
{
    // Clickfilter Strength snaps at 0.25, Host Trigger Shift at its centre.
    Tarsel::ParameterProperty* click = fx.parameter(kParamClickFilter);
    click->setValue(0.05f);
    fx.window.down(kKnobX, knobY(2));
    fx.window.move(kKnobX, knobY(2) - 50); // from a raw -0.05 to 0.2, inside 0.15 .. 0.35
    fx.window.up(kKnobX, knobY(2) - 50);
    // Landing inside 0.15 .. 0.35 snaps to 0.25.
    EXPECT_FLOAT_EQ(click->getNormalizedValue(), 0.25f);

    Tarsel::ParameterProperty* shift = fx.parameter(kParamTriggerShift);
    shift->setValue(-0.2f);
    fx.window.down(kKnobX, knobY(3));
    fx.window.move(kKnobX, knobY(3) - 30);
    fx.window.up(kKnobX, knobY(3) - 30);
    // A 30 pixel drag from -0.2 snaps to the centre, 0.
    EXPECT_FLOAT_EQ(shift->getValue(), 0.0f);

    // "BPM Scale:" is an on/off parameter: a click switches it.
    Tarsel::ParameterProperty* bpm = fx.parameter(kParamBpmScale);
    const bool on = bpm->getBoolValue();
    fx.window.click(kKnobX, knobY(1));
    EXPECT_NE(bpm->getBoolValue(), on);
}

TEST_F(SysPageTest, OpenFlashesAndShowsTheFolderInTheFileManager)
{
    // Makes xdg-open findable on PATH for this test.
    ProgramsOnPath programs({"xdg-open"});
    std::vector<std::vector<std::string>> started;
    Os::setProcessStartHook(
        [&](const std::vector<std::string>& argv)
        {
            started.push_back(argv);
            // Returning true reports the start as done without running anything.
            return true;
        });
    // A right click is not handled and starts nothing.
    EXPECT_EQ(fx.window.click(kOpenX, kButtonY, kMouseRight), kMouseEventNotHandled);
    EXPECT_TRUE(started.empty());
    fx.window.click(kOpenX, kButtonY);
    ASSERT_EQ(started.size(), 1u);
    // One start with xdg-open and the preset folder as its only argument.
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", fx.effect.getPresetFolder()}));
    // 30 falling by 2 per drawn frame: 15 frames of flashing.
    EXPECT_EQ(folderRow()->getOpenFlash(), 30);
    int frames = 0;
    // The 100-frame cap keeps the loop finite should the flash never reach 0.
    while (folderRow()->getOpenFlash() > 0 && frames < 100)
    {
        fx.window.idle();
        ++frames;
    }
    EXPECT_EQ(frames, 15);
}

TEST_F(SysPageTest, ChangeStoresTheChosenFolderAndAsksForAReopen)
{
    const std::string chosen = folder.path() + "/other";
    dialogs.queueChoice({chosen});
    fx.window.click(kChangeX, kButtonY);
    // The chosen folder is stored with a trailing slash added.
    EXPECT_EQ(std::string(fx.effect.getPresetFolder()), chosen + "/");
    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].mode, Os::FileDialogMode::Folder);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // One Information message asks for the editor to be reopened.
    EXPECT_EQ(dialogs.messages()[0].caption, "Information");
    EXPECT_EQ(dialogs.messages()[0].text, "You need to close and reopen the editor");

    // Cancelled: nothing changes and nothing is said.
    fx.window.click(kChangeX, kButtonY);
    EXPECT_EQ(std::string(fx.effect.getPresetFolder()), chosen + "/");
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

// Where no program opens folders, Open in the effect's editor says so and starts nothing.
TEST(SysPageInTheEditor, OpenWithAnEmptyPathSaysWhyOnTheStatusLineAndStartsNothing)
{
    EffectEditorRig rig;
    ASSERT_TRUE(rig.open());
    rig.parameter(kParamDisplaySwitch)->setValue(8.0f);
    Vesk::CTextLabel* status = static_cast<CMyFrame*>(rig.frame())->getStatusLabel();
    ASSERT_NE(status, nullptr);
    ScopedEnvironment environment;
    // An empty PATH leaves nothing to open folders with.
    environment.set("PATH", "");
    // Records process starts so the test can show none happened.
    RecordedProcessStarts starts;

    testing::internal::CaptureStderr();
    rig.click(kOpenX, kButtonY);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_STREQ(status->getText(), "Nothing opens folders here: install xdg-utils");
    // The same reason goes to the status line and, prefixed with the action name, to stderr.
    EXPECT_EQ(errors, "Open Preset Folder: Nothing opens folders here: install xdg-utils\n");
    EXPECT_TRUE(starts.started.empty());
}

TEST(SysPageFolderText, ALongFolderLosesItsBeginningBehindDots)
{
    // Six pixels a byte.
    const auto measure = [](const char* text) { return 6.0 * double(std::strlen(text)); };
    using Row = SYSPAGE::CSysPagePresetFolderEntrie;
    // 19 bytes are 114 pixels, within 200, so the text is unchanged.
    EXPECT_EQ(Row::fitFolderText("/home/user/presets/", 200.0, measure), "/home/user/presets/");
    // Cut to ten characters, "r/presets/", whose first four give way to the dots.
    EXPECT_EQ(Row::fitFolderText("/home/user/presets/", 60.0, measure), "....esets/");
    // Three bytes fit in 18 pixels, fewer than the four the dots replace, so only the dots remain.
    EXPECT_EQ(Row::fitFolderText("/abcdefgh/", 18.0, measure), "....");
    // Whole characters only: the two-byte 'é' is never cut in half.
    const std::string fitted = Row::fitFolderText("/é/x/y/z/w/", 54.0, measure);
    EXPECT_EQ(fitted.substr(0, 4), "....");
    // Whatever follows the dots fits the 54 pixels.
    EXPECT_LE(measure(fitted.c_str() + 4), 54.0);
}
