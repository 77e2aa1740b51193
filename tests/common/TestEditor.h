#pragma once
// A small real editor for the tests of the host adapters and the test host: a plain background,
// a red patch that turns green when clicked, and a blue panel. It counts opens, closes and clicks
// and records the keys that reach it. It is a Vesk::CVeskaneEditor like every product editor,
// so the adapters show it exactly as they will show those.

#include "framework/TarselOS.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/MouseCodes.h"
#include "gui/VeskaneEditor.h"
#include "gui/View.h"

#include <cstdint>
#include <vector>

namespace testeditor
{

constexpr int kWidth = 240;
constexpr int kHeight = 160;
constexpr CColorRGBA kBackground{40, 60, 90, 255};
constexpr CColorRGBA kButton{200, 30, 30, 255};
constexpr CColorRGBA kButtonClicked{30, 200, 30, 255};
constexpr CColorRGBA kPanel{30, 30, 200, 255};
constexpr CRectangle kButtonArea{20, 20, 120, 80};
constexpr CRectangle kPanelArea{140, 20, 220, 140};

class TestEditor;

// A rectangle of one colour; a clickable patch changes colour on every press.
class PatchView : public Vesk::CView
{
public:
    PatchView(const CRectangle& area, CColorRGBA colour, TestEditor* clickTarget = nullptr)
        : CView(&area), colour(colour), clickTarget(clickTarget)
    {
    }
    void drawRect(Vesk::CDrawContext* context, const CRectangle* update) override
    {
        context->setFillColor(&colour);
        const CRectangle area = size_;
        context->drawRect(&area, Vesk::kDrawFilled);
        CView::drawRect(context, update);
    }
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D*, int*) override { return kMouseEventHandled; }

    CColorRGBA colour;

private:
    TestEditor* clickTarget;
};

class TestEditor : public Vesk::CVeskaneEditor
{
public:
    explicit TestEditor(Tarsel::TarselOS* plugin) : CVeskaneEditor(plugin) { setSize(kWidth, kHeight); }

    bool open(void* parentWindow) override
    {
        ++opens;
        lastParent = parentWindow;
        return CVeskaneEditor::open(parentWindow);
    }
    void close() override
    {
        if (isOpen())
            ++closes;
        button = nullptr;
        CVeskaneEditor::close();
    }
    void openHook(Vesk::CFrame* frame) override
    {
        const CRectangle whole{0, 0, double(kWidth), double(kHeight)};
        frame->addView(new PatchView(whole, kBackground));
        button = new PatchView(kButtonArea, kButton, this);
        frame->addView(button);
        frame->addView(new PatchView(kPanelArea, kPanel));
    }
    bool onKeyDown(KeyStroke& key) override
    {
        keys.push_back(key);
        return takesKeys || CVeskaneEditor::onKeyDown(key);
    }
    bool onKeyUp(KeyStroke& key) override
    {
        keys.push_back(key);
        return takesKeys || CVeskaneEditor::onKeyUp(key);
    }

    int opens = 0;
    int closes = 0;
    int clicks = 0;
    void* lastParent = nullptr;
    bool takesKeys = false;
    std::vector<KeyStroke> keys;
    PatchView* button = nullptr; // while open
};

inline MouseEventResult PatchView::onMouseDown(CPoint2D*, int*)
{
    if (!clickTarget)
        return kMouseEventNotHandled;
    ++clickTarget->clicks;
    colour = colour == kButton ? kButtonClicked : kButton;
    setDirty(true);
    return kMouseEventHandled;
}

// A plug-in with nothing but the test editor.
class EditorPlugin : public Tarsel::TarselOS
{
public:
    explicit EditorPlugin(Tarsel::TarselCallback* host) : TarselOS(host) { editor = new TestEditor(this); }
    TestEditor* testEditor() const { return static_cast<TestEditor*>(editor); }
};

} // namespace testeditor
