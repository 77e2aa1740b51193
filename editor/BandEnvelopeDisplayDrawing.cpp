// The band envelope display's drawing: the band's scope under the envelope, the title, and a
// grid of tenths of the span and of note values at the current tempo and time base.

#include "editor/BandEnvelopeDisplay.h"

#include "editor/TimeBase.h"
#include "gui/DrawContext.h"
#include "gui/FontDesc.h"
#include "gui/controls/DisplayColors.h"
#include "gui/controls/ScopeRenderer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
void setFont(Vesk::CDrawContext* context, double height, int face)
{
    context->setFont(gDefaultFont, &height, &face);
}

// Edges touching count as overlapping.
bool overlaps(const CRectangle& a, const CRectangle& b)
{
    return !(a.left > b.right || b.left > a.right || a.top > b.bottom || b.top > a.bottom);
}

// Draws the label centred in (x - w/2, top, x + w/2, bottom) unless it overlaps the last one.
void drawLabel(Vesk::CDrawContext* context, const std::string& label, double x, double top, double bottom,
               CRectangle* last, bool* haveLast)
{
    const double w = context->getStringWidth(label.c_str());
    const CRectangle box{x - w / 2, top, x + w / 2, bottom};
    if (*haveLast && overlaps(box, *last))
        return;
    context->drawString(label.c_str(), &box, true, Vesk::kAlignCenter);
    *last = box;
    *haveLast = true;
}

constexpr float kNoteFactors[5] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
constexpr const char* kNoteSuffixes[3] = {"", "T", "D"};
} // namespace

std::vector<CEnvelopeDisplay::GridMark> CEnvelopeDisplay::spanMarks() const
{
    std::vector<GridMark> marks;
    const double L = inner_.left, R = inner_.right;
    const float step = getTimeSpan() * 0.1f;
    if (!(step > 0.0f))
        return marks;
    for (int k = 1; k < 1000; ++k)
    {
        const float t = step * float(k);
        const double x = double(float(std::floor(double(timeToX(t)) + L) + 0.5));
        if (x > R)
            break;
        char label[32];
        std::snprintf(label, sizeof(label), "%i", int(t * timeMultiplier_ + 0.02f));
        marks.push_back(GridMark{x, label});
    }
    return marks;
}

std::vector<CEnvelopeDisplay::GridMark> CEnvelopeDisplay::noteMarks() const
{
    std::vector<GridMark> marks;
    const double L = inner_.left, R = inner_.right;
    const int32_t index =
        timeMultiplierIndex_ >= 0 && timeMultiplierIndex_ < kTimeBaseCount ? timeMultiplierIndex_ : 0;
    const float factor = kNoteFactors[index % 5];
    const char* suffix = kNoteSuffixes[index / 5];
    double lastX = 0.0;
    for (int32_t type = 10; type >= 1; --type)
    {
        const float length = noteValueToMilliseconds(tempo_, type) / factor;
        const double x = double(float(std::floor(double(timeToX(length)) + L) + 0.5));
        if (x > R && type < 3)
            break;
        if (x - lastX > 1.0 && x > L + 5.0)
        {
            marks.push_back(GridMark{x, std::string(noteValueName(type)) + suffix});
            lastX = x;
        }
    }
    return marks;
}

void CEnvelopeDisplay::draw(Vesk::CDrawContext* context)
{
    if (scope_)
    {
        // The scope lies on the editor's background: kept as one picture over it, which the
        // editor then need not draw under it.
        const Vesk::CParentBackdrop backdrop(this, context->getOffset(), &scopeBackdrop_);
        scope_->draw(context, inner_, &backdrop);
    }
    if (title_)
    {
        setFont(context, 24.0, 1);
        context->setFontColor(&kColorLine60);
        context->drawString(title_, &size_, true, Vesk::kAlignCenter);
    }
    Vesk_EnvelopeDisplay::draw(context);
}

bool CEnvelopeDisplay::backdropArea(CRectangle* area) const
{
    if (!scope_ || !scopeBackdrop_.offered)
        return false;
    *area = scopeBackdrop_.area;
    return true;
}

void CEnvelopeDisplay::leaveBackdrop(bool left)
{
    scopeBackdrop_.left = left;
}

void CEnvelopeDisplay::drawGrid(Vesk::CDrawContext* context, const CRectangle& rect)
{
    Vesk_EnvelopeDisplay::drawGrid(context, rect);
    const float a = thresholdBandHeight();
    if (a <= 0.0f)
        return;
    context->setLineWidth(0.3);
    context->setFrameColor(&kColorLine60);
    context->setFillColor(&kColorLine20);
    const double L = inner_.left, T = inner_.top, R = inner_.right, B = inner_.bottom;
    const CRectangle top{L, T, R, T + double(a)};
    const CRectangle bottom{L, B - double(a), R, B};
    context->drawRect(&top, Vesk::kDrawFilledAndStroked);
    context->drawRect(&bottom, Vesk::kDrawFilledAndStroked);
}

const CEnvelopeDisplay::GridMarkCache& CEnvelopeDisplay::gridMarks()
{
    const float key[6] = {float(inner_.left), float(inner_.right),         getTimeSpan(),
                          timeMultiplier_,    float(timeMultiplierIndex_), tempo_};
    if (!gridMarks_.valid || std::memcmp(key, gridMarks_.key, sizeof(key)) != 0)
    {
        std::memcpy(gridMarks_.key, key, sizeof(key));
        gridMarks_.spans = spanMarks();
        gridMarks_.notes = noteMarks();
        gridMarks_.valid = true;
    }
    return gridMarks_;
}

void CEnvelopeDisplay::drawTimeGrid(Vesk::CDrawContext* context)
{
    const double T = inner_.top, B = inner_.bottom;
    context->setFrameColor(&kColorLine60);
    context->setLineWidth(0.3);
    setFont(context, 9.0, 0);
    context->setFontColor(&kColorTextDim);
    const GridMarkCache& grid = gridMarks();
    const std::vector<GridMark>& spans = grid.spans;
    const std::vector<GridMark>& notes = grid.notes;
    CRectangle last;
    bool haveLast = false;
    // The spans' lines and labels at the bottom, the notes' at the top, each line handed to
    // `line` and followed by its label when labels are drawn.
    auto marks = [&](const auto& line, bool labels)
    {
        for (const GridMark& mark : spans)
        {
            line(mark.x, B - 50.0, mark.x, B - 1.0);
            if (labels)
                drawLabel(context, mark.label, mark.x, B, B + 12.0, &last, &haveLast);
        }
        for (const GridMark& mark : notes)
        {
            line(mark.x, T + 1.0, mark.x, T + 50.0);
            if (labels)
                drawLabel(context, mark.label, mark.x, T - 12.0, T, &last, &haveLast);
        }
    };
    // A display too low for the lines to stay clear of the other row of labels draws them in turn.
    if (B - T < 52.0)
    {
        marks([&](double x1, double y1, double x2, double y2) { context->drawLine(x1, y1, x2, y2); }, true);
        return;
    }
    // Otherwise the labels above and below lie apart from the lines: the lines go first, all at once.
    keptTimeLines_.begin(context);
    marks([&](double x1, double y1, double x2, double y2) { keptTimeLines_.add(x1, y1, x2, y2); }, false);
    keptTimeLines_.draw();
    marks([](double, double, double, double) {}, true);
}

void CEnvelopeDisplay::drawLevelLabels(Vesk::CDrawContext* context, const CRectangle&)
{
    static constexpr float kLevels[] = {0.0f, 0.75f, 0.5f, 0.25f};
    const double L = inner_.left, T = inner_.top, R = inner_.right;
    const double h = inner_.bottom - inner_.top;
    context->setLineWidth(0.5);
    context->setFrameColor(&kColorLine20);
    for (float g : kLevels)
    {
        const double y = double(g) * h;
        if (y > 0.0 && y < h)
        {
            const double ly = std::floor(T + y) + 0.5;
            context->drawLine(std::floor(L + 1.0) + 0.5, ly, std::floor(R - 1.0) + 0.5, ly);
        }
        char label[16];
        std::snprintf(label, sizeof(label), "%i%%", int(g * 100.0f));
        const double top = std::max(T, T + y - 8.0);
        const CRectangle box{L + 3.0, top, L + 43.0, top + 8.0};
        context->drawString(label, &box, true, Vesk::kAlignLeft);
    }
}
