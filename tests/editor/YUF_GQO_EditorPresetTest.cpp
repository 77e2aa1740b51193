// The effect editor's preset controls: the name edit and the preset browser beside it, working on
// the effect's own preset store over a preset folder of the test's own.

#include "EffectEditorRig.h"

#include "EditorTestSupport.h"
#include "core/TempFolder.h"
#include "editor/PresetBrowser.h"
#include "effect/YUF_GQO_Parameters.h"
#include "gui/controls/VeskTextEdit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace
{
// The 12-pixel arrows stand 195 pixels right of the browser's left edge and 4 below its top; the
// down arrow shares a pixel column with the right one.
constexpr double kLeftArrowX = 76 + 195 + 6, kRightArrowX = 76 + 195 + 13 + 6, kDownArrowX = 303;
constexpr double kArrowY = 10 + 4 + 6;

class EditorPresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = folder.path() + "/presets/";
        fs::create_directories(root);
        rig.rig.effect.setPresetFolder(root.c_str());
        store().setPresetFolder(root.c_str());
        for (const char* name : {"01-Alpha", "02-Beta", "03-Gamma"})
        {
            rig.parameter(kParamStrength)->setValue(0.1f * float(name[1] - '0'));
            store().savePresetFile((root + name + ".gqo").c_str());
        }
        store().rescan();
        store().selectPreset(store().findIndexOfPath((root + "01-Alpha.gqo").c_str()));
        ASSERT_TRUE(rig.open());
    }

    CPresetInterface& store() { return rig.rig.effect.getPresetStore(); }
    CPresetBrowser* browser()
    {
        auto found = rig.views("CPresetBrowser");
        return found.size() == 1 ? static_cast<CPresetBrowser*>(found[0]) : nullptr;
    }
    Vesk::Vesk_TextEdit* nameEdit()
    {
        return dynamic_cast<Vesk::Vesk_TextEdit*>(rig.viewAt("Vesk_TextEdit", 76, 10));
    }
    std::string programName() { return rig.rig.effect.getCurrentProgramName(); }
    std::set<std::string> files()
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root))
            names.insert(entry.path().filename().string());
        return names;
    }
    bool type(const char* text)
    {
        for (const char* c = text; *c; ++c)
        {
            if (!rig.window()->keyDown(KeyStroke{*c, 0, 0}))
                return false;
        }
        return rig.window()->keyDown(KeyStroke{0, 4, 0});
    }

    TempFolder folder;
    std::string root;
    EffectEditorRig rig;
};

TEST_F(EditorPresetTest, BrowserLiesOverTheNameEditWithItsArrowsToTheRight)
{
    CPresetBrowser* view = browser();
    ASSERT_NE(view, nullptr);
    Vesk::Vesk_TextEdit* name = nameEdit();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getParameter(), rig.rig.effect.getProgramNameProperty());
    const CRectangle* size = view->getViewSizePtr();
    EXPECT_EQ(size->left, 76);
    EXPECT_EQ(size->top, 10);
    EXPECT_EQ(size->right, 309);
    EXPECT_EQ(size->bottom, 29);
    // The browser is above the edit: added after it.
    int editIndex = -1, browserIndex = -1;
    for (int i = 0; i < rig.frame()->getNbViews(); ++i)
    {
        if (rig.frame()->getView(i) == name)
            editIndex = i;
        if (rig.frame()->getView(i) == view)
            browserIndex = i;
    }
    EXPECT_LT(editIndex, browserIndex);
    EXPECT_EQ(view->getArrowRect(CPresetBrowser::kLeftArrow).left, 271);
    EXPECT_EQ(view->getArrowRect(CPresetBrowser::kRightArrow).left, 284);
    EXPECT_EQ(view->getArrowRect(CPresetBrowser::kDownArrow).left, 295);
    EXPECT_EQ(view->getArrowRect(CPresetBrowser::kDownArrow).bottom, 26);
}

TEST_F(EditorPresetTest, ArrowsStepThroughThePresetFolder)
{
    const std::pair<double, const char*> steps[] = {
        {kRightArrowX, "Beta"}, {kRightArrowX, "Gamma"}, {kRightArrowX, "Alpha"}, {kLeftArrowX, "Gamma"}};
    for (const auto& [x, expected] : steps)
    {
        rig.click(x, kArrowY);
        EXPECT_EQ(programName(), expected);
        EXPECT_STREQ(nameEdit()->getText(), expected);
    }
    // The loaded preset's values came with it.
    EXPECT_NEAR(rig.parameter(kParamStrength)->getValue(), 0.3f, 1e-4f);
}

TEST_F(EditorPresetTest, MenuChoosesAPresetAndClicksBesideTheArrowsReachTheNameEdit)
{
    std::vector<std::vector<std::string>> seen;
    rig.window()->setPopupScript(choosePath([this] { return browser()->getMenu(); }, {"Beta"}, &seen));
    rig.click(kDownArrowX, kArrowY);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(seen[0].begin() + 6, seen[0].end()),
              (std::vector<std::string>{"Alpha [x]", "Beta", "Gamma"}));
    EXPECT_EQ(programName(), "Beta");

    // A double click on the name opens it for typing: the browser lets the left button through.
    rig.window()->mouseDown(150, 20, kMouseLeft | kMouseDoubleClick);
    rig.window()->mouseUp(150, 20, kMouseLeft);
    EXPECT_NE(rig.window()->activeTextEdit(), nullptr);
}

TEST_F(EditorPresetTest, RenameThroughTheBrowserRenamesTheFile)
{
    rig.window()->setPopupScript(choosePath([this] { return browser()->getMenu(); }, {"Rename Preset"}));
    rig.click(150, 20, kMouseRight);
    ASSERT_TRUE(browser()->isRenamePending());
    ASSERT_TRUE(type("Boom"));
    EXPECT_EQ(files(), (std::set<std::string>{"01-Boom.gqo", "02-Beta.gqo", "03-Gamma.gqo"}));
    EXPECT_EQ(programName(), "Boom");

    // Closed and opened again, the new browser works on the same store.
    rig.close();
    rig.rig.effect.setProgramName("Elsewhere");
    ASSERT_TRUE(rig.open());
    rig.click(kRightArrowX, kArrowY);
    EXPECT_EQ(programName(), "Beta");
}

} // namespace
