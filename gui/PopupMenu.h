#pragma once
// The popup menu of our windows, drawn with the canvas: a menu and its submenus, each a panel
// of entries in one or more columns. The session holds the open panels, follows the mouse and
// the keys, and ends with the chosen entry (its menu and index) or with nothing. While a session
// is open the window layer shows each panel at its place on the screen and hands the session
// every mouse and key event as the host's user-interface thread delivers them.

#include "framework/EditorRecords.h"
#include "gui/PixelBufferDesc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AggCanvas;

namespace Vesk
{

// Entry flags.
enum PopupEntryFlags : int32_t
{
    kPopupEntryDisabled = 1, // greyed, not choosable
    kPopupEntryTitle = 2,    // drawn plainly, not choosable
    kPopupEntryChecked = 4,
    kPopupEntrySeparator = 8,
};

struct PopupMenuList;

struct PopupMenuEntry
{
    std::string title; // UTF-8
    int32_t flags = 0;
    const PopupMenuList* submenu = nullptr;
};

struct PopupMenuList
{
    const void* owner = nullptr; // what a choice in this list answers as its menu
    std::vector<PopupMenuEntry> entries;
    // Bits 0x1 and 0x400 show check marks.
    int32_t style = 0;
    // 2, 3, 4: the entry's number before its title with 1, 2, 3 digits; others: the title alone.
    int32_t numberingStyle = 0;
    // A new column every that many entries (0: one column); only below 255 entries.
    int32_t entriesPerColumn = 0;
};

struct PopupResult
{
    const void* menu = nullptr; // null when nothing was chosen
    int32_t index = 0;
};

// The text an entry shows.
std::string popupEntryText(const PopupMenuList& list, std::size_t index);
// True when a new column starts at the entry.
bool popupColumnBreakBefore(const PopupMenuList& list, std::size_t index);

class CPopupMenuSession
{
public:
    static constexpr double kRowHeight = 20;
    static constexpr double kSeparatorHeight = 8;

    // The menu opens with its top-left at (x, y) in screen pixels, kept inside the screen.
    CPopupMenuSession(const PopupMenuList* menu, double x, double y, double screenWidth, double screenHeight);
    ~CPopupMenuSession();
    CPopupMenuSession(const CPopupMenuSession&) = delete;
    CPopupMenuSession& operator=(const CPopupMenuSession&) = delete;

    // Input in screen pixels. A press outside every panel dismisses the menu; a release over a
    // choosable entry chooses it (so press, drag and release chooses, as does a click).
    void mouseMoved(double x, double y);
    void mouseDown(double x, double y);
    void mouseUp(double x, double y);
    // Up and down move through the choosable entries, right and return open a submenu, left
    // and escape close one, return chooses.
    void keyDown(uint8_t virtualKey);
    // Ends the session without a choice (the window lost the pointer, the host closed).
    void dismiss();

    bool isDone() const { return done_; }
    const PopupResult& result() const { return result_; }

    // The open panels, the menu first, each open submenu after its parent.
    std::size_t panelCount() const { return panels_.size(); }
    // Screen pixels.
    CRectangle panelRect(std::size_t panel) const;
    // The entry under the highlight, -1 for none.
    int highlighted(std::size_t panel) const;
    // The entry's area inside its panel (panel pixels).
    CRectangle entryRect(std::size_t panel, std::size_t index) const;
    const PixelBufferDesc* renderPanel(std::size_t panel);
    // Bumped whenever what the panels show changes.
    uint32_t revision() const { return revision_; }

private:
    struct Panel;
    void openPanel(const PopupMenuList* list, double x, double y);
    void closePanelsAfter(std::size_t panel);
    bool hit(double x, double y, std::size_t* panel, int* entry) const;
    void highlight(std::size_t panel, int entry);
    void openSubmenuOf(std::size_t panel);
    void choose(std::size_t panel, int entry);
    void step(int direction);
    bool choosable(const PopupMenuList& list, int entry) const;
    void setUpFont();

    std::vector<std::unique_ptr<Panel>> panels_;
    double screenWidth_;
    double screenHeight_;
    bool done_ = false;
    bool moved_ = false; // the pointer moved since the menu opened
    PopupResult result_;
    uint32_t revision_ = 0;
    std::unique_ptr<AggCanvas> canvas_;
};

} // namespace Vesk
