/*
 * Builds and drives a popup menu. openPanel measures entries through the canvas to lay them out in
 * columns and places each panel on the screen. renderPanel draws one panel into its own RGBA
 * buffer. The panels_ stack holds the menu first and each open submenu after its parent, and hit
 * searches it from the deepest panel down. Mouse and key handlers work through highlight,
 * openSubmenuOf, closePanelsAfter, choose and dismiss, which bump revision_ when what the panels
 * show changes. Once done_ is set every input handler returns at once, and result_ holds the
 * choice or nothing.
 */
#include "gui/PopupMenu.h"

#include "gui/AggCanvas.h"
#include "gui/FontDesc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vesk
{
namespace
{

// Layout sizes in pixels: an entry's column is kCheckArea + text width + kTextGap + kArrowArea
// wide, and kBorder pads every panel edge.
constexpr double kFontHeight = 13;
constexpr double kCheckArea = 22; // left of the title
constexpr double kArrowArea = 22; // right of the title
constexpr double kTextGap = 6;    // before the arrow area
constexpr double kBorder = 2;
constexpr CColorRGBA kBack{242, 242, 242, 255};
constexpr CColorRGBA kFrame{150, 150, 150, 255};
constexpr CColorRGBA kText{0, 0, 0, 255};
constexpr CColorRGBA kGreyText{160, 160, 160, 255};
constexpr CColorRGBA kHighlight{0, 120, 215, 255};
constexpr CColorRGBA kHighlightText{255, 255, 255, 255};

} // namespace

// numberingStyle 2, 3 and 4 pick formats[0], [1] and [2], so style 3 at index 4 gives "05 Open".
// The number is one-based, and the 50 extra bytes hold the number and the space.
std::string popupEntryText(const PopupMenuList& list, std::size_t index)
{
    const std::string& title = list.entries[index].title;
    static const char* const formats[] = {"%1d %s", "%02d %s", "%03d %s"};
    if (list.numberingStyle < 2 || list.numberingStyle > 4)
        return title;
    std::vector<char> text(title.size() + 50);
    std::snprintf(text.data(), text.size(), formats[list.numberingStyle - 2], int(index + 1), title.c_str());
    return text.data();
}

// With entriesPerColumn 8, columns start before entries 8, 16 and so on. Index 0 never breaks, and
// a list of 255 entries or more, or a count of 0 or less, stays in one column.
bool popupColumnBreakBefore(const PopupMenuList& list, std::size_t index)
{
    const int32_t perColumn = list.entriesPerColumn;
    return list.entries.size() < 255 && perColumn > 0 && index > 0 && index % std::size_t(perColumn) == 0;
}

struct CPopupMenuSession::Panel
{
    const PopupMenuList* list = nullptr;
    CRectangle rect; // screen
    // One rectangle per list entry, at the same index, in panel pixels.
    std::vector<CRectangle> entries;
    // The x of each divider line between columns, in panel pixels.
    std::vector<double> columnLines;
    // Index of the highlighted entry, -1 for none; highlight only ever stores a choosable entry.
    int highlight = -1;
    // RGBA bytes filled by renderPanel, which points desc at them; the next render of this panel
    // or closing it replaces them.
    std::vector<uint8_t> pixels;
    PixelBufferDesc desc;
};

// A null or empty menu ends the session at once with an empty result and no panel.
CPopupMenuSession::CPopupMenuSession(const PopupMenuList* menu, double x, double y, double screenWidth,
                                     double screenHeight)
    : screenWidth_(screenWidth), screenHeight_(screenHeight), canvas_(std::make_unique<AggCanvas>())
{
    if (menu == nullptr || menu->entries.empty())
    {
        done_ = true;
        return;
    }
    openPanel(menu, x, y);
}

// Defined here, where Panel and AggCanvas are complete, so the unique_ptr members can destroy
// them.
CPopupMenuSession::~CPopupMenuSession() = default;

// openPanel and renderPanel both call this after attaching the canvas, so entries are measured and
// drawn with the same font and size.
void CPopupMenuSession::setUpFont()
{
    gGrayscaleFont->setFace(0);
    gGrayscaleFont->selectOn(canvas_.get(), kFontHeight);
    canvas_->textAlignment(0, 2);
}

// Lays entries out top to bottom, starting a new column wherever popupColumnBreakBefore says, and
// sizes each column to its widest non-separator entry. Example: one column, widest text 40, three
// rows and a separator give a column 90 wide and a panel 94 by 72.
void CPopupMenuSession::openPanel(const PopupMenuList* list, double x, double y)
{
    auto panel = std::make_unique<Panel>();
    panel->list = list;
    // Measuring needs a canvas with a font; a one-pixel buffer serves.
    static uint8_t scratch[4];
    canvas_->attach(scratch, 1, 1, 4);
    setUpFont();
    double columnLeft = kBorder;
    double columnWidth = 0;
    double top = kBorder;
    double height = 0;
    std::size_t columnStart = 0;
    // Gives every entry of the column just ended its final left and right, then moves columnLeft
    // past the column.
    auto closeColumn = [&](std::size_t end)
    {
        for (std::size_t i = columnStart; i < end; ++i)
        {
            panel->entries[i].left = columnLeft;
            panel->entries[i].right = columnLeft + columnWidth;
        }
        columnLeft += columnWidth;
    };
    for (std::size_t i = 0; i < list->entries.size(); ++i)
    {
        if (popupColumnBreakBefore(*list, i))
        {
            // A break closes the previous column, records a one-pixel divider at its right edge
            // and starts the next column back at the top.
            closeColumn(i);
            panel->columnLines.push_back(columnLeft);
            columnLeft += 1;
            columnWidth = 0;
            columnStart = i;
            top = kBorder;
        }
        const bool separator = (list->entries[i].flags & kPopupEntrySeparator) != 0;
        const double rowHeight = separator ? kSeparatorHeight : kRowHeight;
        panel->entries.push_back(CRectangle{0, top, 0, top + rowHeight});
        top += rowHeight;
        // The panel's height follows its tallest column.
        height = std::max(height, top);
        if (!separator)
            columnWidth =
                std::max(columnWidth, kCheckArea + canvas_->textWidth(popupEntryText(*list, i).c_str()) +
                                          kTextGap + kArrowArea);
    }
    // The column closed after the loop gets a minimum width of 60.
    columnWidth = std::max(columnWidth, 60.0);
    closeColumn(list->entries.size());
    const double width = std::ceil(columnLeft + kBorder);
    height = std::ceil(height + kBorder);
    // Clamps the panel onto the screen: with a screen 800 wide and a panel 94 wide, x 780 becomes
    // 706; a panel wider than the screen starts at 0.
    x = std::max(0.0, std::min(x, screenWidth_ - width));
    y = std::max(0.0, std::min(y, screenHeight_ - height));
    // Flooring puts the panel on whole pixels; width and height are whole already, so
    // renderPanel's buffer matches the rectangle.
    panel->rect = CRectangle{std::floor(x), std::floor(y), std::floor(x) + width, std::floor(y) + height};
    // The new panel is always the last, which openSubmenuOf relies on through panels_.back().
    panels_.push_back(std::move(panel));
    ++revision_;
}

// Keeps panels 0 through panel and destroys every deeper submenu along with its pixel buffer;
// revision changes only when something closed.
void CPopupMenuSession::closePanelsAfter(std::size_t panel)
{
    if (panels_.size() > panel + 1)
    {
        panels_.resize(panel + 1);
        ++revision_;
    }
}

bool CPopupMenuSession::hit(double x, double y, std::size_t* panel, int* entry) const
{
    // Walks from the deepest panel down, so a submenu lying over its parent wins the hit.
    for (std::size_t p = panels_.size(); p-- > 0;)
    {
        const CRectangle& r = panels_[p]->rect;
        // The point in panel pixels, the space the entry rectangles use.
        const CPoint2D where{x - r.left, y - r.top};
        if (!(x >= r.left && x < r.right && y >= r.top && y < r.bottom))
            continue;
        *panel = p;
        *entry = -1;
        // entry stays -1 when the point is inside the panel but on no entry, such as the border.
        for (std::size_t i = 0; i < panels_[p]->entries.size(); ++i)
            if (panels_[p]->entries[i].pointInside(&where))
                *entry = int(i);
        return true;
    }
    return false;
}

bool CPopupMenuSession::choosable(const PopupMenuList& list, int entry) const
{
    // Out-of-range indices, -1 included, are never choosable.
    if (entry < 0 || std::size_t(entry) >= list.entries.size())
        return false;
    return (list.entries[std::size_t(entry)].flags &
            (kPopupEntryDisabled | kPopupEntryTitle | kPopupEntrySeparator)) == 0;
}

void CPopupMenuSession::highlight(std::size_t panel, int entry)
{
    // Pointing at a separator, title or disabled entry clears the highlight rather than keeping
    // the old one.
    if (!choosable(*panels_[panel]->list, entry))
        entry = -1;
    if (panels_[panel]->highlight != entry)
    {
        panels_[panel]->highlight = entry;
        ++revision_;
    }
}

void CPopupMenuSession::openSubmenuOf(std::size_t panel)
{
    // The Panel lives behind a unique_ptr, so this reference and row stay valid while
    // closePanelsAfter drops later panels and openPanel grows the vector.
    const Panel& parent = *panels_[panel];
    const int entry = parent.highlight;
    if (entry < 0)
        return;
    const PopupMenuList* submenu = parent.list->entries[std::size_t(entry)].submenu;
    if (submenu == nullptr || submenu->entries.empty())
        return;
    // Reopening would replace the submenu with a fresh panel and lose its highlight on every mouse
    // move.
    if (panels_.size() > panel + 1 && panels_[panel + 1]->list == submenu)
        return; // already open
    closePanelsAfter(panel);
    const CRectangle& row = parent.entries[std::size_t(entry)];
    // Lines the submenu's first row up with the parent's row: parent at (100, 50), row right 92
    // and top 22 give (190, 70), and the submenu's first row starts kBorder lower, at 72.
    double x = parent.rect.left + row.right - kBorder;
    const double y = parent.rect.top + row.top - kBorder;
    openPanel(submenu, x, y);
    // No room on the right: the submenu opens to the left of its parent.
    Panel& opened = *panels_.back();
    const double width = opened.rect.right - opened.rect.left;
    // The test uses x as computed, before openPanel's clamp. Example: screen 800, parent left 700,
    // submenu 120 wide, x 790: the submenu moves to 582. Only left and right change.
    if (x + width > screenWidth_)
    {
        x = std::max(0.0, parent.rect.left - width + kBorder);
        opened.rect.left = x;
        opened.rect.right = x + width;
    }
}

void CPopupMenuSession::choose(std::size_t panel, int entry)
{
    // The result names the owner of the entry's own list, so a choice in a submenu reports that
    // submenu's owner and its index there.
    result_ = PopupResult{panels_[panel]->list->owner, entry};
    done_ = true;
    ++revision_;
}

void CPopupMenuSession::dismiss()
{
    result_ = PopupResult{};
    done_ = true;
    ++revision_;
}

void CPopupMenuSession::mouseMoved(double x, double y)
{
    if (done_)
        return;
    // Set even when the pointer is outside every panel, so a later release can choose.
    moved_ = true;
    std::size_t panel = 0;
    int entry = -1;
    if (!hit(x, y, &panel, &entry))
        return;
    highlight(panel, entry);
    // A plain entry closes deeper submenus and a submenu entry opens its own; when the highlight
    // was cleared, open submenus stay.
    if (panels_[panel]->highlight >= 0)
    {
        if (panels_[panel]->list->entries[std::size_t(entry)].submenu)
            openSubmenuOf(panel);
        else
            closePanelsAfter(panel);
    }
}

void CPopupMenuSession::mouseDown(double x, double y)
{
    if (done_)
        return;
    std::size_t panel = 0;
    int entry = -1;
    if (!hit(x, y, &panel, &entry))
    {
        dismiss();
        return;
    }
    moved_ = true; // a press inside makes the next release count
    highlight(panel, entry);
    // A press never chooses; the release in mouseUp does.
    if (panels_[panel]->highlight >= 0 && panels_[panel]->list->entries[std::size_t(entry)].submenu)
        openSubmenuOf(panel);
}

void CPopupMenuSession::mouseUp(double x, double y)
{
    // The release of the click that opened the menu chooses nothing until the pointer moves.
    if (done_ || !moved_)
        return;
    std::size_t panel = 0;
    int entry = -1;
    // A release outside the panels or over a non-choosable entry leaves the session open.
    if (!hit(x, y, &panel, &entry) || !choosable(*panels_[panel]->list, entry))
        return;
    // Releasing on a submenu entry keeps the menu open.
    if (panels_[panel]->list->entries[std::size_t(entry)].submenu == nullptr)
        choose(panel, entry);
}

// Moves the deepest panel's highlight to the next choosable entry, wrapping: with 5 entries, 4
// goes to 0 going down and 0 to 4 going up; from no highlight it starts at the first or last.
// After count tries with nothing choosable the highlight stays.
void CPopupMenuSession::step(int direction)
{
    Panel& panel = *panels_.back();
    const int count = int(panel.list->entries.size());
    int at = panel.highlight;
    for (int tries = 0; tries < count; ++tries)
    {
        at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
        if (choosable(*panel.list, at))
        {
            highlight(panels_.size() - 1, at);
            return;
        }
    }
}

void CPopupMenuSession::keyDown(uint8_t virtualKey)
{
    if (done_)
        return;
    // Keys act on the deepest open panel, which exists while the session is not done.
    const std::size_t last = panels_.size() - 1;
    const int entry = panels_[last]->highlight;
    const PopupMenuList* submenu =
        entry >= 0 ? panels_[last]->list->entries[std::size_t(entry)].submenu : nullptr;
    switch (virtualKey)
    {
    // 14 steps to the next choosable entry and 12 to the previous.
    case 14:
        step(1);
        break;
    case 12:
        step(-1);
        break;
    case 13: // right
    case 4:  // return
        // The new submenu gets its first choosable entry highlighted; right on a plain entry does
        // nothing, and return chooses it.
        if (submenu)
        {
            openSubmenuOf(last);
            if (panels_.size() > last + 1)
                step(1);
        }
        else if (virtualKey == 4 && entry >= 0)
            choose(last, entry);
        break;
    case 11: // left
        // Left closes the deepest submenu but never the menu itself.
        if (last > 0)
            closePanelsAfter(last - 1);
        break;
    case 6: // escape
        // Escape closes the deepest submenu, or at the menu itself ends the session.
        if (last > 0)
            closePanelsAfter(last - 1);
        else
            dismiss();
        break;
    default:
        break;
    }
}

CRectangle CPopupMenuSession::panelRect(std::size_t panel) const
{
    // An out-of-range panel gives an empty rectangle.
    return panel < panels_.size() ? panels_[panel]->rect : CRectangle{};
}

int CPopupMenuSession::highlighted(std::size_t panel) const
{
    return panel < panels_.size() ? panels_[panel]->highlight : -1;
}

CRectangle CPopupMenuSession::entryRect(std::size_t panel, std::size_t index) const
{
    if (panel >= panels_.size() || index >= panels_[panel]->entries.size())
        return CRectangle{};
    return panels_[panel]->entries[index];
}

// Redraws the whole panel into a fresh zeroed buffer sized to its rectangle; the returned
// descriptor stays valid until this panel is rendered again or closed.
const PixelBufferDesc* CPopupMenuSession::renderPanel(std::size_t index)
{
    if (index >= panels_.size())
        return nullptr;
    Panel& panel = *panels_[index];
    const auto width = unsigned(panel.rect.right - panel.rect.left);
    const auto height = unsigned(panel.rect.bottom - panel.rect.top);
    panel.pixels.assign(std::size_t(width) * height * 4, 0);
    panel.desc.pixels = panel.desc.firstRow = panel.pixels.data();
    panel.desc.width = width;
    panel.desc.height = height;
    panel.desc.stride = int32_t(width * 4);
    canvas_->attach(&panel.desc);
    canvas_->clearAll(kBack);
    setUpFont();
    canvas_->lineWidth(1.0);
    canvas_->noFill();
    canvas_->lineColor(kFrame);
    // Half-pixel offsets put one-pixel lines on pixel centres, for the frame and the column
    // dividers alike.
    canvas_->rectangle(0.5, 0.5, width - 0.5, height - 0.5);
    for (double x : panel.columnLines)
        canvas_->line(x + 0.5, kBorder, x + 0.5, height - kBorder);

    const PopupMenuList& list = *panel.list;
    // Check marks appear only when the list style has bit 0x1 or 0x400.
    const bool checks = (list.style & (0x1 | 0x400)) != 0;
    for (std::size_t i = 0; i < list.entries.size(); ++i)
    {
        const PopupMenuEntry& e = list.entries[i];
        const CRectangle& r = panel.entries[i];
        const double middle = (r.top + r.bottom) * 0.5;
        if (e.flags & kPopupEntrySeparator)
        {
            canvas_->lineColor(kFrame);
            // A separator is a line across the row's middle, inset 4 pixels on each side.
            canvas_->line(r.left + 4, std::floor(middle) + 0.5, r.right - 4, std::floor(middle) + 0.5);
            continue;
        }
        const bool lit = int(i) == panel.highlight;
        if (lit)
        {
            canvas_->noLine();
            canvas_->fillColor(kHighlight);
            canvas_->rectangle(r.left, r.top, r.right, r.bottom);
        }
        // Highlighted text is white; otherwise disabled entries are grey and the rest black, title
        // entries included.
        const CColorRGBA ink = lit ? kHighlightText : (e.flags & kPopupEntryDisabled) ? kGreyText : kText;
        canvas_->fillColor(ink);
        canvas_->text(r.left + kCheckArea, middle, popupEntryText(list, i).c_str());
        canvas_->noFill();
        canvas_->lineColor(ink);
        canvas_->lineWidth(1.5);
        if (checks && (e.flags & kPopupEntryChecked))
        {
            const double xy[] = {r.left + 6, middle, r.left + 9, middle + 3, r.left + 15, middle - 4};
            canvas_->polyline(xy, 3);
        }
        // The submenu arrow is a filled triangle 5 wide and 8 tall, inside kArrowArea.
        if (e.submenu)
        {
            canvas_->fillColor(ink);
            canvas_->noLine();
            canvas_->triangle(r.right - 14, middle - 4, r.right - 14, middle + 4, r.right - 9, middle);
        }
        // Line width goes back to 1 for the next separator line.
        canvas_->lineWidth(1.0);
    }
    return &panel.desc;
}

} // namespace Vesk
