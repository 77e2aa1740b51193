/*
 * Draws the control bitmaps: knob film strips, meter segments, LEDs, arrow and toggle buttons and
 * the layout button bar, each saved as its own PNG. Frames are stacked vertically; makeStrip and
 * the two-state buttons clip the canvas to one frame's box before drawing so nothing spills into
 * the next frame. In a strip of n frames, frame k shows value k / (n - 1). The sweep constants
 * give the 270-degree knob arc, used by both drawKnob and the mini dial for track and pointer.
 * Saves share the ok and error pair, so the first failed write stops the later ones.
 */
#include "ControlArt.h"

#include "Palette.h"

#include <cmath>
#include <functional>

namespace art
{

using namespace palette;

namespace
{

// Knob sweep: from the lower left, clockwise over the top, to the lower right.
constexpr double kSweepStart = 0.75 * kPi;
// On the canvas y grows downwards, so 0.75 pi is lower left and the end at 2.25 pi lower right; a
// value of 0.5 points at 1.5 pi, straight up.
constexpr double kSweep = 1.5 * kPi;

void save(const ArtImage& image, const std::string& folder, const char* name, std::string* error, bool* ok)
{
    if (*ok && !image.writePng(folder + "/" + name, error))
        *ok = false;
}

// The strip is one frame wide and frames tall. Frame k's clip box ends one pixel short of the next
// frame, its centre is at size / 2 within the frame, and its value runs from 0 on the first frame
// to 1 on the last; frame 64 of 128 gets 64 / 127, about 0.504.
void makeStrip(const std::string& folder, const char* name, unsigned size, int frames,
               const std::function<void(AggCanvas&, double, double, double)>& drawFrame, std::string* error,
               bool* ok)
{
    ArtImage strip(size, size * unsigned(frames));
    AggCanvas& c = strip.canvas();
    for (int k = 0; k < frames; ++k)
    {
        const double top = double(k) * size;
        c.clipBox(0, top, size, top + size - 1);
        drawFrame(c, size / 2.0, top + size / 2.0, double(k) / double(frames - 1));
    }
    save(strip, folder, name, error, ok);
}

// A straight segment along the given angle from radius r1 out to radius r2.
void pointer(AggCanvas& c, double cx, double cy, double angle, double r1, double r2, double width,
             CColorRGBA colour)
{
    c.noFill();
    c.lineColor(colour);
    c.lineWidth(width);
    c.line(cx + r1 * std::cos(angle), cy + r1 * std::sin(angle), cx + r2 * std::cos(angle),
           cy + r2 * std::sin(angle));
}

// A knob: shadow, track ring with the value arc, body with rim light, flat face and a pointer on
// the body's edge (the face stays clear for the value text drawn over it).
struct KnobShape
{
    double ring;      // radius of the value ring
    double ringWidth; // its stroke
    double body;      // radius of the body
    double face;      // radius of the flat face
    // Colour of the value arc's upper-right end, its halo and the pointer.
    CColorRGBA accent;
    // Colour of the value gradient's lower-left end.
    CColorRGBA accentDeep;
};

void drawKnob(AggCanvas& c, double cx, double cy, double value, const KnobShape& k)
{
    // A dark glow 4 pixels wider than the body and 1.5 pixels lower acts as the knob's shadow.
    glowDisc(c, cx, cy + 1.5, k.body + 4, rgba(0, 0, 0, 150));
    strokeArc(c, cx, cy, k.ring, kSweepStart, kSweepStart + kSweep, k.ringWidth, rgba(0, 0, 0, 140));
    // The track is one pixel narrower than the dark stroke under it, leaving a half-pixel dark
    // edge on each side.
    strokeArc(c, cx, cy, k.ring, kSweepStart, kSweepStart + kSweep, k.ringWidth - 1.0, kTrack);
    // The value arc and the pointer both end at this angle, so they always agree.
    const double end = kSweepStart + kSweep * value;
    // At value 0 no arc is drawn, so the first frame shows the bare track.
    if (value > 0)
    {
        // A faint halo 3 pixels wider than the ring, at alpha 40, under the value stroke.
        strokeArc(c, cx, cy, k.ring, kSweepStart, end, k.ringWidth + 3.0, withAlpha(k.accent, 40));
        // A diagonal gradient across the ring's bounding square, deep accent at lower left to
        // accent at upper right, set before the value stroke.
        c.lineLinearGradient(cx - k.ring, cy + k.ring, cx + k.ring, cy - k.ring, k.accentDeep, k.accent, 1.0);
        strokeArc(c, cx, cy, k.ring, kSweepStart, end, k.ringWidth - 0.5, k.accent);
    }
    // Ring width picks the body: the big dial (4.5) keeps kKnobTop, the small dial (3.0) has its
    // top mixed 15% towards lavender.
    gradientDisc(c, cx, cy, k.body, k.ringWidth > 3 ? kKnobTop : mix(kKnobTop, kLavender, 0.15), kKnobBottom);
    // Rim light from above.
    strokeArc(c, cx, cy, k.body - 0.6, 1.1 * kPi, 1.9 * kPi, 1.0, rgba(255, 255, 255, 45));
    // Shadow on the lower rim: 0.15 to 0.85 pi is the bottom on this y-down canvas, opposite the
    // light at 1.1 to 1.9 pi.
    strokeArc(c, cx, cy, k.body - 0.6, 0.15 * kPi, 0.85 * kPi, 1.0, rgba(0, 0, 0, 90));
    // The face's top is 25% darker than its bottom, the reverse of the body, so it reads as flat
    // or slightly dished.
    gradientDisc(c, cx, cy, k.face, mix(kKnobFace, rgba(0, 0, 0), 0.25), kKnobFace);
    strokeArc(c, cx, cy, k.face + 0.3, 0.0, 2 * kPi, 0.8, rgba(0, 0, 0, 120));
    // The pointer runs from just outside the face to just inside the body's edge, keeping the face
    // clear; it is 2.6 wide on thick-ringed knobs, 2.0 otherwise.
    pointer(c, cx, cy, end, k.face + 1.2, k.body - 1.6, k.ringWidth > 3 ? 2.6 : 2.0, k.accent);
}

} // namespace

void makeBigDial(const std::string& folder, std::string* error, bool* ok)
{
    // In an 80-pixel frame the widest stroke, the halo, reaches 35 + (4.5 + 3) / 2 = 38.75 from
    // the centre, inside the frame's half width of 40.
    const KnobShape shape{35.0, 4.5, 28.5, 22.5, kAmber, kAmberDeep};
    makeStrip(
        folder, "BigDial.png", 80, 128,
        [&](AggCanvas& c, double cx, double cy, double v) { drawKnob(c, cx, cy, v, shape); }, error, ok);
}

void makeSmallDial(const std::string& folder, std::string* error, bool* ok)
{
    // It sits over the big dial's face in knob pairs, so nothing reaches past radius 23.
    const KnobShape shape{20.5, 3.0, 17.0, 13.0, kLavenderPale, kLavender};
    // The pale lavender accent sets it apart from the amber big dial; its 3.0 ring takes the
    // tinted body and the thinner pointer.
    makeStrip(
        folder, "SmallDial.png", 46, 128,
        [&](AggCanvas& c, double cx, double cy, double v) { drawKnob(c, cx, cy, v, shape); }, error, ok);
}

void makeMiniDial(const std::string& folder, std::string* error, bool* ok)
{
    // 65 frames of 18 pixels, so frame k shows k / 64; drawn without drawKnob: a faint track, an
    // amber value arc, a small body and a pointer crossing from radius 1 to 5.
    makeStrip(
        folder, "MiniDial.png", 18, 65,
        [](AggCanvas& c, double cx, double cy, double v)
        {
            const double end = kSweepStart + kSweep * v;
            strokeArc(c, cx, cy, 7.6, kSweepStart, kSweepStart + kSweep, 1.6, rgba(255, 255, 255, 28));
            if (v > 0)
                strokeArc(c, cx, cy, 7.6, kSweepStart, end, 1.6, kAmber);
            gradientDisc(c, cx, cy, 5.6, kKnobTop, kKnobBottom);
            pointer(c, cx, cy, end, 1.0, 5.0, 1.6, kAmber);
        },
        error, ok);
}

void makeMeters(const std::string& folder, std::string* error, bool* ok)
{
    auto meter = [&](const char* name, double stripLeft)
    {
        // The picture is as wide as the strip's right edge, so the strip sits at its offset within
        // the meter view with clear space to its left.
        ArtImage image(unsigned(stripLeft + kMeterStrip.width), unsigned(kMeterPictureHeight));
        AggCanvas& c = image.canvas();
        c.noLine();
        const double h = kMeterStrip.bottom - kMeterStrip.top;
        // Segments of three rows and a gap, coloured by height: green, yellow over the upper
        // third, red at the top.
        for (double y = kMeterStrip.bottom - 3; y >= kMeterStrip.top; y -= 4)
        {
            // t is the height share from the bottom. Below 0.62 green, up to 0.84 green to yellow,
            // then yellow to red, full red from 0.94; at t = 0.73 the colour is halfway from green
            // to yellow.
            const double t = (kMeterStrip.bottom - y) / h;
            CColorRGBA colour = t < 0.62   ? mix(kMeterGreen, kMeterGreen, 0)
                                : t < 0.84 ? mix(kMeterGreen, kMeterYellow, (t - 0.62) / 0.22)
                                           : mix(kMeterYellow, kMeterRed, std::min(1.0, (t - 0.84) / 0.1));
            // Each segment is lit across its width: 20% lighter at the left, 15% darker at the
            // right.
            c.fillLinearGradient(stripLeft, y, stripLeft + kMeterStrip.width, y,
                                 mix(colour, rgba(255, 255, 255), 0.2), mix(colour, rgba(0, 0, 0), 0.15),
                                 1.0);
            c.roundedRect(stripLeft, y, stripLeft + kMeterStrip.width, y + 3, 1.0);
        }
        save(image, folder, name, error, ok);
    };
    // The R pictures use the first strip offsets and the L pictures the second.
    meter("OutVU_R.png", kOutFirstStrip);
    meter("OutVU_L.png", kOutSecondStrip);
    meter("InVU_R.png", kInFirstStrip);
    meter("InVU_L.png", kInSecondStrip);
}

void makeLeds(const std::string& folder, std::string* error, bool* ok)
{
    ArtImage off(15, 15);
    {
        AggCanvas& c = off.canvas();
        // Unlit LED: a dark bezel, a smaller face over it and a faint highlight arc across the
        // top.
        gradientDisc(c, 7.5, 7.5, 6.5, rgba(8, 8, 12), rgba(60, 62, 76));
        gradientDisc(c, 7.5, 7.5, 5.0, rgba(44, 46, 58), rgba(26, 27, 35));
        strokeArc(c, 7.5, 7.5, 4.2, 1.15 * kPi, 1.85 * kPi, 1.0, rgba(255, 255, 255, 25));
    }
    save(off, folder, "LED_off.png", error, ok);
    ArtImage on(15, 15);
    {
        AggCanvas& c = on.canvas();
        // Lit LED: an amber glow filling the whole 15 pixels, a warm face and a bright spot up and
        // left of centre.
        glowDisc(c, 7.5, 7.5, 7.5, withAlpha(kAmber, 140));
        gradientDisc(c, 7.5, 7.5, 5.0, rgba(255, 236, 150), kAmberDeep);
        glowDisc(c, 6.6, 5.8, 2.6, rgba(255, 255, 240, 210));
    }
    save(on, folder, "LED_on.png", error, ok);
}

void makeArrows(const std::string& folder, const Fonts&, std::string* error, bool* ok)
{
    const double w = 12, h = 12;
    auto arrow = [&](const char* name, int direction)
    {
        // Two 12-pixel states stacked: state 0 normal in lavender, state 1 pressed in amber.
        ArtImage image(unsigned(w), unsigned(2 * h));
        AggCanvas& c = image.canvas();
        for (int state = 0; state < 2; ++state)
        {
            const double top = state * h;
            gradientRoundRect(c, 0, top, w, top + h, 2.5, state ? rgba(70, 60, 34) : rgba(52, 54, 68),
                              state ? rgba(40, 34, 20) : rgba(32, 33, 43),
                              state ? withAlpha(kAmber, 160) : rgba(255, 255, 255, 30));
            const double cx = w / 2, cy = top + h / 2;
            double pts[6];
            // direction's sign picks the triangle: negative points left (tip at cx - 2.5),
            // positive right, zero down.
            if (direction < 0)
                pts[0] = cx + 2, pts[1] = cy - 3.5, pts[2] = cx + 2, pts[3] = cy + 3.5, pts[4] = cx - 2.5,
                pts[5] = cy;
            else if (direction > 0)
                pts[0] = cx - 2, pts[1] = cy - 3.5, pts[2] = cx - 2, pts[3] = cy + 3.5, pts[4] = cx + 2.5,
                pts[5] = cy;
            else
                pts[0] = cx - 3.5, pts[1] = cy - 1.8, pts[2] = cx + 3.5, pts[3] = cy - 1.8, pts[4] = cx,
                pts[5] = cy + 2.5;
            c.noLine();
            c.fillColor(state ? kAmber : kLavenderPale);
            c.polygon(pts, 3);
        }
        save(image, folder, name, error, ok);
    };
    arrow("ArrowLeftBig.png", -1);
    arrow("ArrowRightBig.png", 1);
    arrow("ArrowDownBig.png", 0);
}

void makeMemoryButton(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok)
{
    // The view hangs 3 pixels above the window: the face sits in its lower part.
    const double w = 90, h = 49;
    ArtImage image(unsigned(w), unsigned(2 * h));
    AggCanvas& c = image.canvas();
    // Face box within the 49-pixel frame; the rows above it cover the view's part that hangs above
    // the window.
    const double x1 = 6, y1 = 12, x2 = 84, y2 = 35;
    // Normal face.
    c.clipBox(0, 0, w, h - 1);
    // A flat dark copy 1.5 pixels lower is the face's shadow.
    gradientRoundRect(c, x1, y1 + 1.5, x2, y2 + 1.5, 5, rgba(0, 0, 0, 90), rgba(0, 0, 0, 90));
    gradientRoundRect(c, x1, y1, x2, y2, 5, rgba(62, 65, 82), rgba(36, 37, 48), rgba(255, 255, 255, 34));
    // A small stack of sheets for "presets".
    c.noFill();
    c.lineWidth(1.2);
    c.lineColor(withAlpha(kLavenderPale, 200));
    // The front sheet; the two fainter lines, 2 pixels right and up, outline a sheet behind it.
    c.roundedRect(x1 + 9, y1 + 7, x1 + 18, y1 + 17, 1.2);
    c.lineColor(withAlpha(kLavenderPale, 110));
    c.line(x1 + 11, y1 + 5, x1 + 20, y1 + 5);
    c.line(x1 + 20, y1 + 5, x1 + 20, y1 + 14);
    drawText(c, fonts, true, 10, x1 + 49, (y1 + y2) / 2, "MEMORY", kLavenderPale);
    // Pressed glow, drawn over the face.
    const double g = h;
    c.clipBox(0, g, w, 2 * h);
    // The 44-pixel glow is wider than the frame; the clip trims it to the pressed frame.
    glowDisc(c, w / 2, g + (y1 + y2) / 2, 44, withAlpha(kAmber, 40));
    gradientRoundRect(c, x1, g + y1, x2, g + y2, 5, withAlpha(kAmber, 70), withAlpha(kAmberDeep, 40),
                      withAlpha(kAmber, 220));
    c.noFill();
    c.lineWidth(1.2);
    c.lineColor(kAmber);
    // The pressed icon repeats the sheets in full amber, the back sheet as bright as the front.
    c.roundedRect(x1 + 9, g + y1 + 7, x1 + 18, g + y1 + 17, 1.2);
    c.line(x1 + 11, g + y1 + 5, x1 + 20, g + y1 + 5);
    c.line(x1 + 20, g + y1 + 5, x1 + 20, g + y1 + 14);
    drawText(c, fonts, true, 10, x1 + 49, g + (y1 + y2) / 2, "MEMORY", rgba(255, 230, 150));
    save(image, folder, "MemoryButton.png", error, ok);
}

namespace
{
// Two interlocked chain links centred at (cx, cy).
void chain(AggCanvas& c, double cx, double cy, CColorRGBA colour, double width)
{
    c.noFill();
    c.lineColor(colour);
    c.lineWidth(width);
    // Two 17-pixel links overlap by 4 pixels around cx; a radius of half their 9-pixel height
    // gives round ends, 30 pixels overall.
    c.roundedRect(cx - 15, cy - 4.5, cx + 2, cy + 4.5, 4.5);
    c.roundedRect(cx - 2, cy - 4.5, cx + 15, cy + 4.5, 4.5);
}
} // namespace

void makeLinkButton(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok)
{
    // The lamp covers the button's mouse area (10..75, 18..44 of the view); the rest stays clear.
    const double w = 85, h = 44;
    ArtImage image(unsigned(w), unsigned(2 * h));
    AggCanvas& c = image.canvas();
    // The face lies one pixel inside the mouse area on each side; radius 12, half its 24-pixel
    // height, makes a pill.
    const double x1 = 11, y1 = 19, x2 = 74, y2 = 43;
    c.clipBox(0, 0, w, h - 1);
    gradientRoundRect(c, x1, y1, x2, y2, 12, rgba(50, 52, 66), rgba(30, 31, 40), rgba(255, 255, 255, 28));
    chain(c, x1 + 22, (y1 + y2) / 2, withAlpha(kLavender, 170), 1.6);
    drawText(c, fonts, true, 8.5, x1 + 48, (y1 + y2) / 2, "LINK", withAlpha(kLavender, 200));
    const double g = h;
    c.clipBox(0, g, w, 2 * h);
    // Glow centred on the face in the pressed frame, clipped to that frame.
    glowDisc(c, (x1 + x2) / 2, g + (y1 + y2) / 2, 38, withAlpha(kAmber, 45));
    gradientRoundRect(c, x1, g + y1, x2, g + y2, 12, withAlpha(kAmber, 60), withAlpha(kAmberDeep, 30),
                      withAlpha(kAmber, 230));
    chain(c, x1 + 22, g + (y1 + y2) / 2, kAmber, 1.8);
    drawText(c, fonts, true, 8.5, x1 + 48, g + (y1 + y2) / 2, "LINK", rgba(255, 230, 150));
    save(image, folder, "LinkButton.png", error, ok);
}

namespace
{
// The cells of a layout pictogram in a unit square: x1, y1, x2, y2 and the display letter.
struct Cell
{
    double x1, y1, x2, y2;
    const char* letter;
};
// Fills up to three cells in a unit square and returns how many. Indices 0 to 2 are one cell, 3 to
// 5 two side by side, 6 a top cell over two, 7 a left cell beside two stacked. Any other index
// gives 0 and no cells.
int layoutCells(int index, Cell out[3])
{
    switch (index)
    {
    case 0:
        out[0] = {0, 0, 1, 1, "F"};
        return 1;
    case 1:
        out[0] = {0, 0, 1, 1, "L"};
        return 1;
    case 2:
        out[0] = {0, 0, 1, 1, "H"};
        return 1;
    case 3:
        out[0] = {0, 0, 0.5, 1, "F"};
        out[1] = {0.5, 0, 1, 1, "H"};
        return 2;
    case 4:
        out[0] = {0, 0, 0.5, 1, "F"};
        out[1] = {0.5, 0, 1, 1, "L"};
        return 2;
    case 5:
        out[0] = {0, 0, 0.5, 1, "L"};
        out[1] = {0.5, 0, 1, 1, "H"};
        return 2;
    case 6:
        out[0] = {0, 0, 1, 0.5, "F"};
        out[1] = {0, 0.5, 0.5, 1, "L"};
        out[2] = {0.5, 0.5, 1, 1, "H"};
        return 3;
    case 7:
        out[0] = {0, 0, 0.5, 1, "F"};
        out[1] = {0.5, 0, 1, 0.5, "L"};
        out[2] = {0.5, 0.5, 1, 1, "H"};
        return 3;
    default:
        return 0;
    }
}
} // namespace

void drawBarButton(AggCanvas& c, const Fonts& fonts, double ox, double oy, int index, bool lit)
{
    // The bar area splits into kBarButtons equal cells; each button is inset 3 pixels on every
    // side, from an origin of (ox, oy).
    const double cell = (kBarButtonsRight - kBarButtonsLeft) / kBarButtons;
    const double x1 = ox + kBarButtonsLeft + cell * index + 3, x2 = x1 + cell - 6;
    const double y1 = oy + kBarButtonsTop + 3, y2 = oy + kBarButtonsBottom - 3;
    // Lit buttons get an amber tint, an amber outline and a short bar just above their bottom
    // edge.
    if (lit)
    {
        gradientRoundRect(c, x1, y1, x2, y2, 5, withAlpha(kAmber, 46), withAlpha(kAmber, 14),
                          withAlpha(kAmber, 200));
        c.noLine();
        c.fillColor(withAlpha(kAmber, 230));
        c.roundedRect(x1 + 14, y2 - 3, x2 - 14, y2 - 1, 1);
    }
    else
    {
        gradientRoundRect(c, x1, y1, x2, y2, 5, rgba(50, 52, 66), rgba(31, 32, 42), rgba(255, 255, 255, 26));
    }
    const double iw = 36, ih = 20;
    // The 36 by 20 icon box is centred in the button and raised 1.5 pixels.
    const double ix = (x1 + x2) / 2 - iw / 2, iy = (y1 + y2) / 2 - ih / 2 - 1.5;
    const CColorRGBA ink = lit ? kAmber : withAlpha(kLavender, 190);
    // Index 8 draws an eight-pointed star (radii 6.2 and 8.6) with a dark hole in place of layout
    // cells.
    if (index == 8)
    {
        // The settings page: a gear.
        const double cx = (x1 + x2) / 2, cy = iy + ih / 2;
        c.noLine();
        c.fillColor(ink);
        c.star(cx, cy, 6.2, 8.6, 0.0, 8);
        c.fillColor(lit ? rgba(60, 50, 20) : rgba(40, 41, 53));
        c.ellipse(cx, cy, 3.0, 3.0);
        return;
    }
    Cell cells[3];
    const int count = layoutCells(index, cells);
    for (int i = 0; i < count; ++i)
    {
        const Cell& k = cells[i];
        // Each unit cell is scaled into the icon box and inset 0.8 pixels so neighbouring cells
        // leave a gap.
        const double a = ix + k.x1 * iw + 0.8, b = iy + k.y1 * ih + 0.8;
        const double r = ix + k.x2 * iw - 0.8, d = iy + k.y2 * ih - 0.8;
        c.fillColor(withAlpha(ink, lit ? 70 : 40));
        c.lineColor(ink);
        c.lineWidth(1.0);
        c.roundedRect(a + 0.5, b + 0.5, r - 0.5, d - 0.5, 1.5);
        // A full-height cell is 20 - 1.6 = 18.4 pixels tall and gets size 9; a half-height one,
        // 8.4, gets 7.
        drawText(c, fonts, true, d - b > 12 ? 9 : 7, (a + r) / 2, (b + d) / 2, k.letter, ink);
    }
}

void makeButtonBar(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok)
{
    // Frame k holds button k lit, clipped to its frame, drawn with the origin moved down by k
    // frames so the same geometry as the background applies.
    ArtImage strip(unsigned(kBarWidth), unsigned(kBarFrameHeight * 10));
    AggCanvas& c = strip.canvas();
    for (int k = 0; k < kBarButtons; ++k)
    {
        c.clipBox(0, k * kBarFrameHeight, kBarWidth, (k + 1) * kBarFrameHeight - 1);
        drawBarButton(c, fonts, 0, k * kBarFrameHeight, k, true);
    }
    save(strip, folder, "ButtonBar.png", error, ok);
}

} // namespace art
