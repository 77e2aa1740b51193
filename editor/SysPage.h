#pragma once
// The settings page of the effect editor: rows one under the other over the display area,
// shown while the display switch selects it (8). A dropdown chooses the audio trigger mode, six
// small dials edit settings parameters, the preset folder row opens or changes the folder, and
// the credits close the page.

#include "framework/ParameterProperty.h"
#include "gui/ObjectConstructorInfo.h"
#include "gui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CYUF_GQO;

namespace Tarsel
{
class CPropertyManager;
}

namespace Vesk
{
class CDrawContext;
class CFrame;
class COptionMenu;
class Vesk_MiniDial;
} // namespace Vesk

namespace SYSPAGE
{

class CSysPageDisplay;

// One row: a label on the left and what the row holds to its right.
class CSyspageEntry
{
public:
    CSyspageEntry(Vesk::CFrame* frame, CSysPageDisplay* page);
    virtual ~CSyspageEntry() = default;
    CSyspageEntry(const CSyspageEntry&) = delete;
    CSyspageEntry& operator=(const CSyspageEntry&) = delete;

    virtual MouseEventResult onMouseDown(CPoint2D* where, int* buttons);
    virtual MouseEventResult onMouseMoved(CPoint2D* where, int* buttons);
    virtual MouseEventResult onMouseUp(CPoint2D* where, int* buttons);
    // The label takes the left 138 pixels of the row's top line.
    virtual void setRect(const CRectangle& rect);
    virtual const CRectangle& getRect() const { return rect_; }
    virtual void setParameter(Tarsel::ParameterProperty* parameter) { parameter_ = parameter; }
    virtual void draw(Vesk::CDrawContext* context);
    virtual void setLabel(const char* text);
    virtual bool hitTest(const CPoint2D* where);
    // The row's hover text into buffer (length bytes), handed to the hint parameter.
    virtual void showHint(const CPoint2D* where, char* buffer, int32_t length,
                          Tarsel::ParameterProperty* hint);
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }

    bool isEnabled() const { return enabled_; }
    const std::string& getLabel() const { return label_; }
    Tarsel::ParameterProperty* getParameter() const { return parameter_; }

protected:
    static void handOverHint(const char* text, char* buffer, int32_t length, Tarsel::ParameterProperty* hint);

    Vesk::CFrame* frame_;
    CSysPageDisplay* page_;
    CRectangle rect_;
    std::string label_;
    CRectangle labelRect_;
    Tarsel::ParameterProperty* parameter_ = nullptr;
    bool enabled_ = true;
};

// A row with a small dial for one parameter.
class CSingleSyspageControl : public CSyspageEntry
{
public:
    CSingleSyspageControl(Vesk::CFrame* frame, CSysPageDisplay* page, Tarsel::CPropertyManager* manager,
                          int32_t id, bool snap, float snapValue);
    ~CSingleSyspageControl() override;

    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    void setRect(const CRectangle& rect) override;
    void draw(Vesk::CDrawContext* context) override;
    bool hitTest(const CPoint2D* where) override;
    void setEnabled(bool enabled) override;

    Vesk::Vesk_MiniDial* getDial() const { return dial_; }

private:
    Vesk::Vesk_MiniDial* dial_ = nullptr;
};

// The audio trigger mode: "Transient" or "Level".
class CSyspageDropdown : public CSyspageEntry
{
public:
    CSyspageDropdown(Vesk::CFrame* frame, CSysPageDisplay* page, CYUF_GQO* effect);
    ~CSyspageDropdown() override;

    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    void setRect(const CRectangle& rect) override;
    void draw(Vesk::CDrawContext* context) override;

    // The row enabled only in level detection.
    void setEnabledRow(CSyspageEntry* row) { enabledRow_ = row; }
    Vesk::COptionMenu* getMenu() const { return menu_; }

private:
    // The chosen detection mode goes to the effect, the editor and the enabled row.
    void applyMode(int32_t mode);

    Vesk::COptionMenu* menu_ = nullptr;
    CRectangle menuRect_;
    CYUF_GQO* effect_;
    CSyspageEntry* enabledRow_ = nullptr;
};

// The preset folder with its "Open" and "Change" buttons.
class CSysPagePresetFolderEntrie : public CSyspageEntry
{
public:
    static constexpr int32_t kFlashFrames = 30;

    CSysPagePresetFolderEntrie(Vesk::CFrame* frame, CSysPageDisplay* page, CYUF_GQO* effect);

    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    void setRect(const CRectangle& rect) override;
    void draw(Vesk::CDrawContext* context) override;
    bool hitTest(const CPoint2D* where) override;
    void showHint(const CPoint2D* where, char* buffer, int32_t length,
                  Tarsel::ParameterProperty* hint) override;

    const CRectangle& getOpenRect() const { return openRect_; }
    const CRectangle& getChangeRect() const { return changeRect_; }
    int32_t getOpenFlash() const { return openFlash_; }
    int32_t getChangeFlash() const { return changeFlash_; }
    // The folder as the box shows it: leading characters dropped (and "...." in front) until it
    // is no wider than width by measure.
    static std::string fitFolderText(const std::string& folder, double width,
                                     const std::function<double(const char*)>& measure);

private:
    void drawButton(Vesk::CDrawContext* context, const CRectangle& rect, int32_t* flash, const char* text);

    CRectangle openRect_;
    CRectangle changeRect_;
    int32_t openFlash_ = 0;
    int32_t changeFlash_ = 0;
    CYUF_GQO* effect_;
};

// The version line and the credits at the bottom of the page.
class CSyspageCredits : public CSyspageEntry
{
public:
    CSyspageCredits(Vesk::CFrame* frame, CSysPageDisplay* page, CYUF_GQO* effect);

    void draw(Vesk::CDrawContext* context) override;
    const std::string& getVersionText() const { return version_; }

private:
    std::string version_;
};

class CSysPageDisplay : public Vesk::CView, public Tarsel::ParameterViewListener
{
public:
    static constexpr int32_t kHintTextLength = 99;
    // DISPLAYSWITCH's value for the settings page.
    static constexpr int32_t kPageLayout = 8;

    struct CInfo : Vesk::Vesk_ObjectConstructorInfoBase
    {
        // Makes the page into view.
        void create() override;

        Tarsel::CPropertyManager* manager = nullptr;
        CYUF_GQO* effect = nullptr;
    };

    explicit CSysPageDisplay(const CInfo* info);
    // A page of the same settings with rows of its own.
    CSysPageDisplay(const CSysPageDisplay& other);
    ~CSysPageDisplay() override;

    void draw(Vesk::CDrawContext* context) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseMoved(CPoint2D* where, int* buttons) override;
    bool isTypeOf(const char* name) const override;
    Vesk::CView* newCopy() const override;
    const char* getClassName() const override;
    // called on the thread that changes the parameter; no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    const std::vector<CSyspageEntry*>& getRows() const { return rows_; }
    const char* getHintText() const { return hintText_; }

private:
    void buildRows(Vesk::CFrame* frame);

    Tarsel::CPropertyManager* manager_ = nullptr;
    Tarsel::ParameterProperty* hintParameter_ = nullptr;
    Tarsel::ParameterProperty* visibilityParameter_ = nullptr;
    CYUF_GQO* effect_ = nullptr;
    Vesk::CFrame* rowFrame_ = nullptr;
    std::vector<std::unique_ptr<CSyspageEntry>> owned_;
    std::vector<CSyspageEntry*> rows_;
    CSyspageEntry* mouseDownRow_ = nullptr;
    CPoint2D mouseDownPoint_;
    char hintText_[kHintTextLength + 1] = {};
};

} // namespace SYSPAGE
