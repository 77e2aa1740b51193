#pragma once
// A headless editor window for widget tests: a frame whose edit gestures reach a host that logs
// them, input through the window as a user gives it, and a hand-driven tick clock.

#include "gui/ViewTestSupport.h"
#include "host/HeadlessEditorInput.h"
#include "platform/ManualTickClock.h"

#include "gui/Bitmap.h"
#include "gui/HeadlessFrame.h"
#include "gui/PopupMenu.h"
#include "gui/VeskaneEditor.h"
#include "gui/controls/MenuItem.h"
#include "gui/controls/OptionMenu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class WidgetWindow
{
public:
    // An editor of the library's own kind over the plug-in, or the one given (kept by the window).
    explicit WidgetWindow(Tarsel::TarselOS* plugin, double width = 400, double height = 300,
                          Vesk::CVeskaneEditor* customEditor = nullptr)
        : editorStore(customEditor ? customEditor : new Vesk::CVeskaneEditor(plugin)), editor(*editorStore),
          frame(makeFrame(editor, width, height)),
          window(static_cast<Vesk::CHeadlessFrame*>(frame->getPlatformFrame()))
    {
    }
    ~WidgetWindow()
    {
        frame->removeAll(true);
        frame->forget();
    }
    WidgetWindow(const WidgetWindow&) = delete;
    WidgetWindow& operator=(const WidgetWindow&) = delete;

    // Adds the view (the frame takes the reference) and returns it.
    template <class View> View* add(View* view)
    {
        frame->addView(view);
        return view;
    }
    // One idle tick: the window draws what changed and shows it.
    void idle()
    {
        frame->idle();
        window->paint();
    }
    int down(double x, double y, int buttons = kMouseLeft) { return window->mouseDown(x, y, buttons); }
    int up(double x, double y, int buttons = kMouseLeft) { return window->mouseUp(x, y, buttons); }
    int move(double x, double y, int buttons = kMouseLeft) { return window->mouseMoved(x, y, buttons); }
    int click(double x, double y, int buttons = kMouseLeft)
    {
        const int answer = down(x, y, buttons);
        up(x, y, buttons);
        return answer;
    }
    // Types the text into the open text field, then Return; false when no field took the keys.
    bool type(const char* text) { return host::typeIntoOpenField(window, text); }
    // The picture's pixel as red, green, blue, alpha.
    CColorRGBA pixel(int x, int y) const
    {
        const uint32_t bgra = window->pixel(x, y);
        return CColorRGBA{uint8_t(bgra >> 16), uint8_t(bgra >> 8), uint8_t(bgra), uint8_t(bgra >> 24)};
    }

private:
    // The window takes its size from the editor.
    static HintFrame* makeFrame(Vesk::CVeskaneEditor& editor, double width, double height)
    {
        editor.setSize(int(width), int(height));
        return new HintFrame(rect(0, 0, width, height), &editor);
    }

    std::unique_ptr<Vesk::CVeskaneEditor> editorStore;

public:
    Vesk::CVeskaneEditor& editor;
    HintFrame* frame;
    Vesk::CHeadlessFrame* window;
};

// A plug-in whose host logs the edit gestures ("host:begin 3", "host:automate 3 0.2500",
// "host:end 3").
struct LoggedPlugin
{
    EventLog log;
    RecordingHost host{&log};
    SmallPlugin plugin{&host};

    // The host's events only, in order.
    std::vector<std::string> gestures() const
    {
        std::vector<std::string> out;
        for (const std::string& e : log.events)
        {
            if (e.rfind("host:", 0) == 0)
                out.push_back(e.substr(5));
        }
        return out;
    }
};

// A free-standing automatable parameter with a public index.
inline void setUpParameter(Tarsel::ParameterProperty& p, int32_t index, float minimum, float maximum,
                           float value, int32_t unitKind = Tarsel::kUnitPercentOfRange)
{
    p.setIndex(index);
    p.setId(index);
    p.setUnitKind(unitKind);
    p.setMin(minimum);
    p.setMax(maximum);
    p.setValue(value);
}

// A picture of two frames stacked, each width x frameHeight: the upper one filled with upper,
// the lower one with lower. The caller holds its reference.
inline Vesk::CBitmap* makeTwoFramePicture(int width, int frameHeight, const CColorRGBA& upper,
                                          const CColorRGBA& lower)
{
    auto* picture = new Vesk::CBitmap();
    picture->create(uint32_t(width), uint32_t(2 * frameHeight));
    Vesk::CDrawContext* draw = picture->getDrawContext();
    const CRectangle top = rect(0, 0, width, frameHeight);
    const CRectangle bottom = rect(0, frameHeight, width, 2 * frameHeight);
    draw->setFillColor(&upper);
    draw->drawRect(&top, Vesk::kDrawFilled);
    draw->setFillColor(&lower);
    draw->drawRect(&bottom, Vesk::kDrawFilled);
    return picture;
}

// The ducking effect with a host that logs the edit gestures, and a headless editor window
// (the effect editor's size) over it.
#include "effect/YUF_GQO.h"

struct EffectWindow
{
    EventLog log;
    RecordingHost host{&log};
    CYUF_GQO effect{&host};
    WidgetWindow window{&effect, 840, 420};

    Tarsel::ParameterProperty* parameter(int32_t id)
    {
        return effect.getPropertyManager().getPropertyById(id);
    }
    // The host's events only, in order.
    std::vector<std::string> gestures() const
    {
        std::vector<std::string> out;
        for (const std::string& e : log.events)
        {
            if (e.rfind("host:", 0) == 0 && e.find("automate") == std::string::npos)
                out.push_back(e.substr(5));
        }
        return out;
    }
};

// The popup list index (separators counted) of the entry with that title; -1 when none.
inline int entryIndex(const Vesk::COptionMenu* menu, const std::string& title)
{
    const std::vector<Vesk::CMenuItem*>& items = menu->getItemList();
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (items[i]->getTitle() && title == items[i]->getTitle())
            return int(i);
    }
    return -1;
}

// The entries of a menu as the popup shows them: the title, then " [off]" for a disabled entry,
// " [x]" for a checked one, ">" for a submenu; "-" for a separator.
inline std::vector<std::string> shownEntries(const Vesk::COptionMenu* menu)
{
    std::vector<std::string> out;
    for (const Vesk::CMenuItem* item : menu->getItemList())
    {
        if (item->isSeparator())
        {
            out.push_back("-");
            continue;
        }
        std::string text = item->getTitle() ? item->getTitle() : "";
        if (!item->isEnabled())
            text += " [off]";
        if (item->isChecked())
            text += " [x]";
        if (item->getSubmenu())
            text += " >";
        out.push_back(text);
    }
    return out;
}

// A popup script that clicks the entries with these titles, one per menu level from the menu
// root gives (the popup's own menu), opening each submenu on the way. seen, when given,
// receives the entries of every menu on the way (and of a submenu the last title opens). An
// empty path closes the popup without a choice.
inline Vesk::CHeadlessFrame::PopupScript choosePath(std::function<Vesk::COptionMenu*()> root,
                                                    std::vector<std::string> titles,
                                                    std::vector<std::vector<std::string>>* seen = nullptr)
{
    return [root, titles, seen](Vesk::CPopupMenuSession& session)
    {
        Vesk::COptionMenu* menu = root();
        for (size_t level = 0; level < titles.size() && menu; ++level)
        {
            if (seen)
                seen->push_back(shownEntries(menu));
            const int index = entryIndex(menu, titles[level]);
            if (index < 0)
                return;
            const CRectangle box = session.panelRect(level);
            const CRectangle row = session.entryRect(level, size_t(index));
            const double x = box.left + (row.left + row.right) / 2;
            const double y = box.top + (row.top + row.bottom) / 2;
            session.mouseMoved(x, y);
            session.mouseDown(x, y);
            session.mouseUp(x, y);
            menu = menu->getSubmenu(index);
        }
        // The root when nothing was chosen, or the submenu the last title opened.
        if (seen && titles.empty())
            seen->push_back(shownEntries(root()));
        else if (seen && menu)
            seen->push_back(shownEntries(menu));
    };
}
