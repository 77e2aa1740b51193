// Canvas gradients: 256-entry colour tables and the geometry that maps pixels onto them.

#include "gui/AggCanvasImpl.h"

#include <algorithm>
#include <cmath>

using namespace CanvasDetail;

namespace
{
// Channels are held as int so that to - from in blend can go below zero before the shift.
struct Rgba
{
    int r, g, b, a;
};

// c1 + (c2 - c1) x w / 256 per channel, the shift rounding toward minus infinity.
agg::rgba8 blend(const Rgba& c1, const Rgba& c2, int w)
{
    // Weight 0 gives from and 256 gives to exactly. For example, from 255 to 0 at weight 128 gives
    // 255 + (-32640 >> 8) = 255 - 128 = 127.
    auto channel = [w](int from, int to) { return toByte(from + (((to - from) * w) >> 8)); };
    return agg::rgba8(channel(c1.r, c2.r), channel(c1.g, c2.g), channel(c1.b, c2.b), channel(c1.a, c2.a));
}

// The colour channels pass through unchanged and only alpha is scaled by masterAlpha, which is why
// masterAlpha is part of every table's cache key.
Rgba scaled(CColorRGBA c, double masterAlpha)
{
    return {c.red, c.green, c.blue, scaleAlpha(c.alpha, masterAlpha)};
}

// Finds the table of a source among those filled last and gives it to the part: false when it is
// not there, and the part's table is then to be filled.
bool reuseTable(ColorTableCache& cache, GradientPart& part, const ColorTableSource& source)
{
    // The part still holds the table of this very source, so nothing is looked up or filled.
    if (part.tableSource == source)
        return true;
    // The source is recorded before the search so that, on a miss, keepTable stores it together
    // with the table the caller fills next.
    part.tableSource = source;
    for (size_t i = 0; i < ColorTableCache::kTables; ++i)
        if (cache.sources[i] == source)
        {
            part.table = cache.tables[i];
            return true;
        }
    return false;
}

// The cache is a ring: next names the slot to overwrite, so each miss replaces the entry written
// longest ago. It must run after the part's table is filled, since it stores part.table.
void keepTable(ColorTableCache& cache, const GradientPart& part)
{
    cache.sources[cache.next] = part.tableSource;
    cache.tables[cache.next] = part.table;
    cache.next = (cache.next + 1) % ColorTableCache::kTables;
}

// Two colours: c1 up to entry 128 - l, a blend up to 128 + l, then c2, with l = rule x profile.
void fillTwoColours(ColorTableCache& cache, GradientPart& part, CColorRGBA c1, CColorRGBA c2, double profile,
                    int rule, double masterAlpha)
{
    // Displays set the same few gradients every time they draw.
    if (reuseTable(cache, part, ColorTableSource{2, c1, c2, CColorRGBA{}, profile, rule, masterAlpha}))
        return;
    ColorTable& table = part.table;
    const Rgba from = scaled(c1, masterAlpha);
    const Rgba to = scaled(c2, masterAlpha);
    // Beyond +-1000 every entry lies on the flat middle of the blend or outside it already.
    const double p = std::isnan(profile) ? 0.0 : std::clamp(profile, -1000.0, 1000.0);
    // int() truncates toward zero. Rule 127 and profile 0.5 give l = 63, start 65 and end 191, and
    // entries 65..190 take weights lround((i - 65) x 256 / 126), running from 0 up to 254.
    const int l = int(rule * p);
    const int start = 128 - l;
    // With l of 0 or below the blend would be empty, so it is made one entry wide. Profile 0 gives
    // start 128 and end 129, with entry 128 at weight 0 and a hard step to c2 from 129. A negative
    // profile moves the step up: -0.5 gives l = -63 and c2 from entry 192.
    const int end = 128 + l > start ? 128 + l : start + 1;
    for (int i = 0; i < 256; ++i)
    {
        if (i < start)
            table.colours[size_t(i)] = blend(from, to, 0);
        else if (i < end)
            table.colours[size_t(i)] =
                blend(from, to, int(std::lround(double(i - start) * 256.0 / double(end - start))));
        else
            table.colours[size_t(i)] = blend(from, to, 256);
    }
    // Only a miss is stored, so hits leave the ring unchanged.
    keepTable(cache, part);
}

// c1 to c2 over entries 0..127, c2 to c3 over 128..255.
void fillThreeColours(ColorTableCache& cache, GradientPart& part, CColorRGBA c1, CColorRGBA c2, CColorRGBA c3,
                      double masterAlpha)
{
    // The leading 2 or 3 keeps two- and three-colour tables from matching each other. Profile and
    // rule play no part here and are fixed at 0.
    if (reuseTable(cache, part, ColorTableSource{3, c1, c2, c3, 0.0, 0, masterAlpha}))
        return;
    ColorTable& table = part.table;
    const Rgba first = scaled(c1, masterAlpha);
    const Rgba middle = scaled(c2, masterAlpha);
    const Rgba last = scaled(c3, masterAlpha);
    for (int i = 0; i < 128; ++i)
    {
        // Entry 0 gets weight 0 and entry 127 gets 256, so entries 127 and 128 both hold exactly
        // c2 and entry 255 holds c3.
        const int w = int(std::lround(i / 127.0 * 256.0));
        table.colours[size_t(i)] = blend(first, middle, w);
        table.colours[size_t(i + 128)] = blend(middle, last, w);
    }
    keepTable(cache, part);
}

void linearGeometry(GradientPart& part, const agg::trans_affine& transform, double x1, double y1, double x2,
                    double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // The chain maps gradient space into device space: rotate x onto the line's direction, move to
    // (x1, y1), then apply the canvas transform. The inverse takes each device pixel back, so its
    // x is the distance along the line.
    part.matrix.reset();
    part.matrix *= agg::trans_affine_rotation(std::atan2(dy, dx));
    part.matrix *= agg::trans_affine_translation(x1, y1);
    part.matrix *= transform;
    part.matrix.invert();
    part.d1 = 0.0;
    // The end distance is the line's length, for example 5 for a line from (0,0) to (3,4).
    part.d2 = std::sqrt(dx * dx + dy * dy);
    part.kind = kLinear;
}

void radialGeometry(GradientPart& part, const AggCanvas::Impl& s, double x, double y, double r)
{
    part.d2 = s.worldToDevice(r);
    s.transform.transform(&x, &y);
    // Only a translation to the device centre is used. After inversion, a pixel's distance from
    // the origin is its device distance from the centre, compared against the radius converted by
    // worldToDevice.
    part.matrix = agg::trans_affine_translation(x, y);
    part.matrix.invert();
    part.d1 = 0.0;
    part.kind = kRadial;
}

// The rule is multiplied by profile to give half the blend's width in table entries. At profile 1,
// fills blend over entries 1..254 while lines blend over all 256.
constexpr int kFillRule = 127;
constexpr int kLineRule = 128;
// Each setter below, after setting up the table and geometry, sets the plain fill or line colour
// to this.
constexpr CColorRGBA kOpaqueBlack{0, 0, 0, 255};
} // namespace

// Fill setters use fillGradient and kFillRule, and line setters use lineGradient and kLineRule,
// all sharing gradientTables. A three-colour table, whose key carries no rule, can be shared
// between fill and line parts; two-colour keys differ by rule.
void AggCanvas::fillLinearGradient(double x1, double y1, double x2, double y2, CColorRGBA c1, CColorRGBA c2,
                                   double profile)
{
    Impl& s = *impl_;
    fillTwoColours(s.gradientTables, s.fillGradient, c1, c2, profile, kFillRule, s.masterAlpha);
    linearGeometry(s.fillGradient, s.transform, x1, y1, x2, y2);
    s.fill = kOpaqueBlack;
}

void AggCanvas::fillLinearGradient3(double x1, double y1, double x2, double y2, CColorRGBA c1, CColorRGBA c2,
                                    CColorRGBA c3)
{
    Impl& s = *impl_;
    fillThreeColours(s.gradientTables, s.fillGradient, c1, c2, c3, s.masterAlpha);
    linearGeometry(s.fillGradient, s.transform, x1, y1, x2, y2);
    s.fill = kOpaqueBlack;
}

void AggCanvas::lineLinearGradient(double x1, double y1, double x2, double y2, CColorRGBA c1, CColorRGBA c2,
                                   double profile)
{
    Impl& s = *impl_;
    fillTwoColours(s.gradientTables, s.lineGradient, c1, c2, profile, kLineRule, s.masterAlpha);
    linearGeometry(s.lineGradient, s.transform, x1, y1, x2, y2);
    s.line = kOpaqueBlack;
}

void AggCanvas::fillRadialGradient(double x, double y, double r, CColorRGBA c1, CColorRGBA c2, double profile)
{
    Impl& s = *impl_;
    fillTwoColours(s.gradientTables, s.fillGradient, c1, c2, profile, kFillRule, s.masterAlpha);
    radialGeometry(s.fillGradient, s, x, y, r);
    s.fill = kOpaqueBlack;
}

void AggCanvas::fillRadialGradient3(double x, double y, double r, CColorRGBA c1, CColorRGBA c2, CColorRGBA c3)
{
    Impl& s = *impl_;
    fillThreeColours(s.gradientTables, s.fillGradient, c1, c2, c3, s.masterAlpha);
    radialGeometry(s.fillGradient, s, x, y, r);
    s.fill = kOpaqueBlack;
}

void AggCanvas::lineRadialGradient(double x, double y, double r, CColorRGBA c1, CColorRGBA c2, double profile)
{
    Impl& s = *impl_;
    fillTwoColours(s.gradientTables, s.lineGradient, c1, c2, profile, kLineRule, s.masterAlpha);
    radialGeometry(s.lineGradient, s, x, y, r);
    s.line = kOpaqueBlack;
}

void AggCanvas::lineRadialGradient3(double x, double y, double r, CColorRGBA c1, CColorRGBA c2, CColorRGBA c3)
{
    Impl& s = *impl_;
    fillThreeColours(s.gradientTables, s.lineGradient, c1, c2, c3, s.masterAlpha);
    radialGeometry(s.lineGradient, s, x, y, r);
    s.line = kOpaqueBlack;
}
