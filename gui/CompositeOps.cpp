/*
 * Turns an operation number into a function that combines a premultiplied source colour with one
 * pixel at a coverage. Each operation is a struct whose static apply works on int channels. One of
 * two wrappers loads the pixel, applies the coverage either to the source before the operation or
 * to the result after it, and stores the result with clamping. A constexpr table, indexed by
 * operation number, pairs each wrapped function with whether a zero source leaves the pixel.
 * operation and leavesPixelUnderNothing read that table and treat numbers outside it as the
 * destination operation.
 */
#include "gui/CompositeOps.h"

#include <algorithm>
#include <cmath>

namespace CanvasCompositing
{
namespace
{
// Offsets of the channels inside a pixel's four bytes, blue first, as the canvas stores them.
enum Byte
{
    kB = 0,
    kG = 1,
    kR = 2,
    kA = 3
};

// a x b / 255, rounded up by AGG's habit of adding the mask before the shift.
inline unsigned mul(unsigned a, unsigned b)
{
    // Divides by 256, not 255, yet the added 255 keeps the ends exact: 255 x 255 gives (65025 +
    // 255) >> 8 = 255, and 0 x anything gives 0. 128 x 255 gives 128.
    return (a * b + 255) >> 8;
}

inline uint8_t clampByte(int v)
{
    // Operations compute in int and can leave a channel below 0 or above 255; clamping stops it
    // wrapping when cut to a byte.
    return uint8_t(std::clamp(v, 0, 255));
}

struct Pixel
{
    int r, g, b, a;
};

inline Pixel load(const uint8_t* p)
{
    return {p[kR], p[kG], p[kB], p[kA]};
}

inline void store(uint8_t* p, const Pixel& v)
{
    p[kR] = clampByte(v.r);
    p[kG] = clampByte(v.g);
    p[kB] = clampByte(v.b);
    p[kA] = clampByte(v.a);
}

// Operations that leave the destination as it is for a transparent source take the coverage
// by scaling the source; the others blend their full result with the old pixel by coverage.
template <class Op>
void scaledSource(uint8_t* p, unsigned sr, unsigned sg, unsigned sb, unsigned sa, unsigned cover)
{
    // Below full coverage every source channel is scaled first: sa 200 at cover 128 becomes (25600
    // + 255) >> 8 = 100.
    if (cover < 255)
    {
        sr = mul(sr, cover);
        sg = mul(sg, cover);
        sb = mul(sb, cover);
        sa = mul(sa, cover);
    }
    // A source scaled to nothing, as every channel is at cover 0, returns before the pixel is
    // read, which is what the table's true flag promises for these operations.
    if (sa == 0 && sr == 0 && sg == 0 && sb == 0)
        return;
    Pixel d = load(p);
    Op::apply(d, Pixel{int(sr), int(sg), int(sb), int(sa)});
    store(p, d);
}

template <class Op>
void coverageBlend(uint8_t* p, unsigned sr, unsigned sg, unsigned sb, unsigned sa, unsigned cover)
{
    // The operation always sees the full source; coverage only mixes its result with the untouched
    // old pixel afterwards.
    Pixel d = load(p);
    const Pixel old = d;
    Op::apply(d, Pixel{int(sr), int(sg), int(sb), int(sa)});
    if (cover < 255)
    {
        const unsigned keep = 255 - cover;
        // Negative results are raised to 0 before mixing, since mul takes unsigned values. At
        // cover 128 the old pixel keeps 127: an old 200 mixed with a new 0 gives mul(200, 127) =
        // 100.
        d.r = int(mul(old.r, keep) + mul(std::max(d.r, 0), cover));
        d.g = int(mul(old.g, keep) + mul(std::max(d.g, 0), cover));
        d.b = int(mul(old.b, keep) + mul(std::max(d.b, 0), cover));
        d.a = int(mul(old.a, keep) + mul(std::max(d.a, 0), cover));
    }
    store(p, d);
}

// Sa + Da - Sa.Da
inline int unionAlpha(int sa, int da)
{
    // Sa 128 over Da 128: mul gives 64, so the union is 192.
    return sa + da - int(mul(sa, da));
}

struct Clear
{
    static void apply(Pixel& d, const Pixel&) { d = {0, 0, 0, 0}; }
};
struct Source
{
    static void apply(Pixel& d, const Pixel& s) { d = s; }
};
struct SourceOver
{
    static void apply(Pixel& d, const Pixel& s)
    {
        // Source channels are already premultiplied, so they are added whole and only the
        // destination is scaled by the source's remaining transparency.
        const unsigned s1a = 255 - s.a;
        d = {s.r + int(mul(d.r, s1a)), s.g + int(mul(d.g, s1a)), s.b + int(mul(d.b, s1a)),
             unionAlpha(s.a, d.a)};
    }
};
struct DestinationOver
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned d1a = 255 - d.a;
        d = {d.r + int(mul(s.r, d1a)), d.g + int(mul(s.g, d1a)), d.b + int(mul(s.b, d1a)),
             unionAlpha(s.a, d.a)};
    }
};
struct SourceIn
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned da = d.a;
        d = {int(mul(s.r, da)), int(mul(s.g, da)), int(mul(s.b, da)), int(mul(s.a, da))};
    }
};
struct DestinationIn
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned sa = s.a;
        d = {int(mul(d.r, sa)), int(mul(d.g, sa)), int(mul(d.b, sa)), int(mul(d.a, sa))};
    }
};
struct SourceOut
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned d1a = 255 - d.a;
        d = {int(mul(s.r, d1a)), int(mul(s.g, d1a)), int(mul(s.b, d1a)), int(mul(s.a, d1a))};
    }
};
struct DestinationOut
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned s1a = 255 - s.a;
        d = {int(mul(d.r, s1a)), int(mul(d.g, s1a)), int(mul(d.b, s1a)), int(mul(d.a, s1a))};
    }
};
struct SourceAtop
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned s1a = 255 - s.a;
        const unsigned da = d.a;
        d = {int(mul(s.r, da) + mul(d.r, s1a)), int(mul(s.g, da) + mul(d.g, s1a)),
             int(mul(s.b, da) + mul(d.b, s1a)), d.a};
    }
};
struct DestinationAtop
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned d1a = 255 - d.a;
        const unsigned sa = s.a;
        d = {int(mul(d.r, sa) + mul(s.r, d1a)), int(mul(d.g, sa) + mul(s.g, d1a)),
             int(mul(d.b, sa) + mul(s.b, d1a)), s.a};
    }
};
struct Xor
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned s1a = 255 - s.a;
        const unsigned d1a = 255 - d.a;
        // Each side's alpha survives only where the other is absent, hence the doubled product.
        d = {int(mul(s.r, d1a) + mul(d.r, s1a)), int(mul(s.g, d1a) + mul(d.g, s1a)),
             int(mul(s.b, d1a) + mul(d.b, s1a)), s.a + d.a - 2 * int(mul(s.a, d.a))};
    }
};
// Saturating: every channel, alpha included, stops at 255.
struct Plus
{
    static void apply(Pixel& d, const Pixel& s)
    {
        d = {std::min(d.r + s.r, 255), std::min(d.g + s.g, 255), std::min(d.b + s.b, 255),
             std::min(d.a + s.a, 255)};
    }
};
struct Minus
{
    static void apply(Pixel& d, const Pixel& s)
    {
        // Colour channels subtract and stop at 0; alpha still grows as for source over.
        d = {std::max(d.r - s.r, 0), std::max(d.g - s.g, 0), std::max(d.b - s.b, 0), unionAlpha(s.a, d.a)};
    }
};
struct Multiply
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned s1a = 255 - s.a;
        const unsigned d1a = 255 - d.a;
        // Sca.Dca + Sca.(1 - Da) + Dca.(1 - Sa), each term rounded by mul on its own.
        auto channel = [&](int sc, int dc) { return int(mul(sc, dc) + mul(sc, d1a) + mul(dc, s1a)); };
        d = {channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), unionAlpha(s.a, d.a)};
    }
};
struct Screen
{
    static void apply(Pixel& d, const Pixel& s)
    {
        auto channel = [](int sc, int dc) { return sc + dc - int(mul(sc, dc)); };
        d = {channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), unionAlpha(s.a, d.a)};
    }
};

// The separable SVG blend modes, computed in normalised doubles:
// Dca' = B(Sca, Dca, Sa, Da) + Sca.(1 - Da) + Dca.(1 - Sa), Da' = Sa + Da - Sa.Da.
template <class Blend> struct Separable
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const double sa = s.a / 255.0;
        const double da = d.a / 255.0;
        auto channel = [&](int sc255, int dc255)
        {
            const double sca = sc255 / 255.0;
            const double dca = dc255 / 255.0;
            const double v = Blend::blend(sca, dca, sa, da) + sca * (1 - da) + dca * (1 - sa);
            // Back to a byte value, rounded to nearest; the sum can exceed 1 and is clamped only
            // by the caps below and store.
            return int(std::floor(v * 255 + 0.5));
        };
        const int a = unionAlpha(s.a, d.a);
        // Colour channels are capped at the new alpha so the premultiplied result never holds more
        // colour than alpha.
        d = {std::min(channel(s.r, d.r), a), std::min(channel(s.g, d.g), a), std::min(channel(s.b, d.b), a),
             a};
    }
};

// Shared by overlay (keyed on the destination) and hard light (keyed on the source).
inline double hardLightTerm(double sca, double dca, double sa, double da, bool low)
{
    return low ? 2 * sca * dca : sa * da - 2 * (da - dca) * (sa - sca);
}
struct OverlayBlend
{
    static double blend(double sca, double dca, double sa, double da)
    {
        return hardLightTerm(sca, dca, sa, da, 2 * dca <= da);
    }
};
struct HardLightBlend
{
    static double blend(double sca, double dca, double sa, double da)
    {
        return hardLightTerm(sca, dca, sa, da, 2 * sca <= sa);
    }
};
struct DarkenBlend
{
    static double blend(double sca, double dca, double sa, double da) { return std::min(sca * da, dca * sa); }
};
struct LightenBlend
{
    static double blend(double sca, double dca, double sa, double da) { return std::max(sca * da, dca * sa); }
};
struct ColorDodgeBlend
{
    static double blend(double sca, double dca, double sa, double da)
    {
        // Saturated case: the sum reaching Sa.Da yields the full Sa.Da; otherwise the division
        // below can't meet a zero denominator.
        if (sca * da + dca * sa >= sa * da)
            return sa * da;
        return dca * sa / (1 - sca / sa); // sca < sa here, so sa > 0
    }
};
struct ColorBurnBlend
{
    static double blend(double sca, double dca, double sa, double da)
    {
        if (sca * da + dca * sa <= sa * da)
            return 0;
        return sa * (sca * da + dca * sa - sa * da) / sca; // sca > 0 here
    }
};
struct SoftLightBlend
{
    static double blend(double sca, double dca, double sa, double da)
    {
        // m is the destination channel without premultiplication; a transparent destination takes
        // 0 instead of dividing by zero.
        const double m = da > 0 ? dca / da : 0;
        if (2 * sca <= sa)
            return dca * (sa + (2 * sca - sa) * (1 - m));
        if (4 * dca <= da)
            return dca * sa + da * (2 * sca - sa) * (((16 * m - 12) * m + 4) * m - m);
        return dca * sa + da * (2 * sca - sa) * (std::sqrt(m) - m);
    }
};
struct DifferenceBlend
{
    static double blend(double sca, double dca, double sa, double da)
    {
        // Sca + Dca - 2.min(Sca.Da, Dca.Sa), written as a blend term.
        return sca * da + dca * sa - 2 * std::min(sca * da, dca * sa);
    }
};
struct ExclusionBlend
{
    static double blend(double sca, double dca, double sa, double da)
    {
        return sca * da + dca * sa - 2 * sca * dca;
    }
};

// Pushes the destination away from (contrast > 0.5) or towards its mid grey by the source.
struct Contrast
{
    static void apply(Pixel& d, const Pixel& s)
    {
        // Half of each alpha is the mid grey in premultiplied terms. With both alphas 255 and a
        // source channel of 127, the factor is 255 and a destination 255 becomes ((128 x 255) >>
        // 8) + 127 = 254, almost unchanged.
        const int d2a = d.a >> 1;
        const int s2a = s.a >> 1;
        auto channel = [&](int sc, int dc)
        {
            const int v = (((dc - d2a) * ((sc - s2a) * 2 + 255)) >> 8) + d2a;
            // Kept between 0 and the destination alpha, so premultiplied channels stay valid.
            return std::clamp(v, 0, d.a);
        };
        d = {channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), d.a};
    }
};
// Dca' = (Da - Dca).Sa + Dca.(1 - Sa)
struct Invert
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned s1a = 255 - s.a;
        auto channel = [&](int dc) { return int(mul(d.a - dc, s.a) + mul(dc, s1a)); };
        d = {channel(d.r), channel(d.g), channel(d.b), unionAlpha(s.a, d.a)};
    }
};
// Dca' = (Da - Dca).Sca + Dca.(1 - Sa)
struct InvertRgb
{
    static void apply(Pixel& d, const Pixel& s)
    {
        const unsigned s1a = 255 - s.a;
        auto channel = [&](int sc, int dc) { return int(mul(d.a - dc, sc) + mul(dc, s1a)); };
        d = {channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), unionAlpha(s.a, d.a)};
    }
};

// The destination operation, also handed out for numbers outside the table.
void leaveDestination(uint8_t*, unsigned, unsigned, unsigned, unsigned, unsigned) {}

// Each operation, and whether a source of nothing leaves the pixel (those that scale the
// source by the coverage return before touching it).
struct Entry
{
    Operation operation;
    bool leavesPixelUnderNothing;
};

template <class Op> constexpr Entry scaled()
{
    return {scaledSource<Op>, true};
}

template <class Op> constexpr Entry blended()
{
    return {coverageBlend<Op>, false};
}

// Position is the operation number, so this order must follow the header's numbering. Clear,
// source, source in, destination in, source out and destination atop use the coverage blend
// because a transparent source still changes the pixel under them.
constexpr Entry kOperations[kOperationCount] = {
    blended<Clear>(),
    blended<Source>(),
    Entry{leaveDestination, true},
    scaled<SourceOver>(),
    scaled<DestinationOver>(),
    blended<SourceIn>(),
    blended<DestinationIn>(),
    blended<SourceOut>(),
    scaled<DestinationOut>(),
    scaled<SourceAtop>(),
    blended<DestinationAtop>(),
    scaled<Xor>(),
    scaled<Plus>(),
    scaled<Minus>(),
    scaled<Multiply>(),
    scaled<Screen>(),
    scaled<Separable<OverlayBlend>>(),
    scaled<Separable<DarkenBlend>>(),
    scaled<Separable<LightenBlend>>(),
    scaled<Separable<ColorDodgeBlend>>(),
    scaled<Separable<ColorBurnBlend>>(),
    scaled<Separable<HardLightBlend>>(),
    scaled<Separable<SoftLightBlend>>(),
    scaled<Separable<DifferenceBlend>>(),
    scaled<Separable<ExclusionBlend>>(),
    scaled<Contrast>(),
    scaled<Invert>(),
    scaled<InvertRgb>(),
};
} // namespace

Operation operation(int number)
{
    if (number < 0 || number >= kOperationCount)
        return leaveDestination;
    return kOperations[number].operation;
}

bool leavesPixelUnderNothing(int number)
{
    // Out-of-range numbers map to leaveDestination, so they too leave the pixel.
    return number < 0 || number >= kOperationCount || kOperations[number].leavesPixelUnderNothing;
}

} // namespace CanvasCompositing
