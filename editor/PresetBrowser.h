#pragma once
// The effect editor's preset selector: arrows beside the preset name for the previous and the
// next preset, and a menu of every preset of the preset folder (a submenu per sub-folder) with
// "Save Preset", "Save Preset as..", "Delete Preset" and "Rename Preset". It works through the
// effect's preset store as a preset interface. The name itself is a separate text edit bound to
// the preset-name parameter; the browser opens it for renaming and renames the file when the
// parameter then changes.

#include "framework/ParameterProperty.h"
#include "gui/Control.h"
#include "gui/ObjectConstructorInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tarsel
{
class CPropertyManager;
}

namespace Vesk
{
class CBitmap;
class CFileSelector;
class COptionMenu;
class IPresetInterface;
class Vesk_ContextMenu;
} // namespace Vesk

class CYUF_GQO;

class CPresetBrowser : public Vesk::CControl
{
public:
    struct CInfo : Vesk::Vesk_ObjectConstructorInfoBase
    {
        // Makes the browser into view.
        void create() override;

        // Carried for the editor; the browser reads neither.
        CYUF_GQO* effect = nullptr;
        Tarsel::CPropertyManager* manager = nullptr;
        // Parent of the menus and the dialogs.
        Vesk::CFrame* ownerFrame = nullptr;
        Vesk::IPresetInterface* presets = nullptr;
        Tarsel::ParameterProperty* presetName = nullptr;
        // Each holds two states stacked, normal above and pressed below; remembered.
        Vesk::CBitmap* leftArrow = nullptr;
        Vesk::CBitmap* rightArrow = nullptr;
        Vesk::CBitmap* downArrow = nullptr;
        double arrowOffsetX = 0;
        double arrowOffsetY = 0;
        Vesk::CView* nameEdit = nullptr;
        uint8_t drawFrame = 0;
    };

    // One sub-folder's submenu.
    struct PresetSubmenu
    {
        PresetSubmenu() = default;
        PresetSubmenu(const PresetSubmenu&) = delete;
        PresetSubmenu& operator=(const PresetSubmenu&) = delete;
        ~PresetSubmenu();

        Vesk::Vesk_ContextMenu* menu = nullptr;
        std::string groupName;
        int32_t entryCount = 0;
        // The context menu reports its choice here.
        Tarsel::ParameterProperty target;
        bool holdsCurrent = false;
        // Submenu entry -> preset index.
        std::map<int32_t, int32_t> entryMap;
    };

    // Main-menu entries, separators not counted.
    enum Entry : int32_t
    {
        kSavePreset = 0,
        kSavePresetAs = 1,
        kDeletePreset = 2,
        kRenamePreset = 3,
        kFirstListEntry = 4,
    };
    // The arrows' size when their pictures are missing.
    static constexpr double kPlainArrowSize = 16.0;
    static constexpr int32_t kItemsPerColumn = 48;

    explicit CPresetBrowser(const CInfo* info);
    ~CPresetBrowser() override;

    void draw(Vesk::CDrawContext* context) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    // No hint: not handled.
    MouseEventResult onMouseMoved(CPoint2D*, int*) override { return kMouseEventNotHandled; }
    bool isTypeOf(const char* name) const override;
    // Browsers are not copied: a copy would share the menus, the dialogs and the submenus.
    Vesk::CView* newCopy() const override { return nullptr; }
    const char* getClassName() const override;
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    // Opens the menu and returns at once (true when it opened); a choice is handled when the
    // user makes it.
    bool showMenu();
    // Writes the current program as a preset: over the current preset's file when the name is
    // its name, else into the preset folder (inPresetFolder) or at the path given; asks before
    // overwriting.
    void savePreset(const char* nameOrPath, bool inPresetFolder);
    void savePresetAs();

    Vesk::COptionMenu* getMenu() const { return menu_; }
    const std::vector<std::unique_ptr<PresetSubmenu>>& getSubmenus() const { return submenus_; }
    const CRectangle& getArrowRect(int arrow) const { return arrowRects_[arrow]; }
    bool isRenamePending() const { return renamePending_; }
    Vesk::CFileSelector* getFileSelector() const { return fileSelector_.get(); }

    enum Arrow
    {
        kLeftArrow = 0,
        kRightArrow = 1,
        kDownArrow = 2,
    };

private:
    void clearSubmenus();
    PresetSubmenu* findOrAddSubmenu(const char* group);
    void addSubmenuEntry(PresetSubmenu* node, const char* name, int32_t presetIndex, bool isCurrent);
    void handleMenuResult(int32_t index, Vesk::COptionMenu* menu);
    void selectAndRedraw(int32_t presetIndex);
    void drawArrow(Vesk::CDrawContext* context, int arrow);

    std::vector<std::unique_ptr<PresetSubmenu>> submenus_;
    Vesk::CFrame* ownerFrame_ = nullptr;
    int32_t entryCounter_ = 0;
    // Main-menu entry (separators not counted) -> preset index, from kFirstListEntry on.
    std::map<int32_t, int32_t> entryTable_;
    std::unique_ptr<Vesk::CFileSelector> fileSelector_;
    Vesk::COptionMenu* menu_ = nullptr;
    Tarsel::ParameterProperty ownParameter_;
    Tarsel::ParameterProperty* presetName_ = nullptr;
    bool renamePending_ = false;
    Vesk::IPresetInterface* presets_ = nullptr;
    CRectangle submenuRect_;
    Vesk::CBitmap* arrows_[3] = {};
    CRectangle arrowRects_[3];
    bool pressed_[3] = {};
    bool hasArrows_ = false;
    double arrowOffsetX_ = 0;
    double arrowOffsetY_ = 0;
    Vesk::CView* nameEdit_ = nullptr;
    bool drawFrame_ = false;
};
