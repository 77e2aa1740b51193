/*
 * Builds the three editor backgrounds: each maker allocates a picture of its editor's size, paints
 * the shared window base, then lays panels, wells, captions and meter housings at fixed window
 * coordinates, and saves the PNG. The helpers in the unnamed namespace draw straight onto the
 * picture's canvas and hold no state of their own. The canvas keeps its fill and line settings
 * from one draw call to the next (windowBase sets noLine once for both rectangles), so each helper
 * sets the paint it needs first. The effect background also paints the unlit layout buttons with
 * drawBarButton, the same routine that draws the lit button bar.
 */
#include "BackgroundArt.h"

#include "ControlArt.h"
#include "Palette.h"

#include <cmath>
#include <cstdio>

namespace art
{

using namespace palette;

namespace
{

// Writes only while *ok is still true, so after the first failed write the later pictures are
// skipped and error keeps that first message.
void save(const ArtImage& image, const std::string& folder, const char* name, std::string* error, bool* ok)
{
    if (*ok && !image.writePng(folder + "/" + name, error))
        *ok = false;
}

// Paints the whole picture twice: the vertical window gradient, then a translucent radial light.
// For the 840-pixel effect window the light's centre is (420, -120) with radius 588, so only its
// lower fringe falls inside and shows as a glow at the top centre.
void windowBase(ArtImage& image)
{
    AggCanvas& c = image.canvas();
    c.noLine();
    c.fillLinearGradient(0, 0, 0, image.height(), kWindowTop, kWindowBottom, 1.0);
    c.rectangle(0, 0, image.width(), image.height());
    // A faint light from the top centre.
    c.fillRadialGradient(image.width() / 2.0, -120, image.width() * 0.7, rgba(120, 125, 170, 22),
                         rgba(120, 125, 170, 0), 1.0);
    // The same rectangle is drawn again so the radial fill just set is laid over the linear one.
    c.rectangle(0, 0, image.width(), image.height());
}

// A raised panel with a soft shadow.
void panel(ArtImage& image, double x1, double y1, double x2, double y2, double radius = 8)
{
    // The shadow goes first (blur 6, 3 pixels down, alpha 150); the body drawn next covers its
    // middle and leaves only the soft edges. It takes the picture rather than the canvas because
    // the blur is made in a picture of its own.
    dropShadow(image, x1, y1, x2, y2, radius, 6, 3, 150);
    gradientRoundRect(image.canvas(), x1, y1, x2, y2, radius, kPanelTop, kPanelBottom,
                      rgba(255, 255, 255, 22));
}

// A sunken well for displays and text fields.
void well(ArtImage& image, double x1, double y1, double x2, double y2, double radius = 5)
{
    AggCanvas& c = image.canvas();
    // A copy one pixel lower, fading in to white; the dark body drawn over it at the true place
    // leaves only a one-pixel light lip under the bottom edge.
    gradientRoundRect(c, x1, y1 + 1, x2, y2 + 1, radius, rgba(255, 255, 255, 0), rgba(255, 255, 255, 18));
    gradientRoundRect(c, x1, y1, x2, y2, radius, rgba(6, 6, 9), kWell, rgba(0, 0, 0, 200));
    // Inner shadow along the top edge.
    c.noLine();
    // The inner shadow fades from black at alpha 120 to nothing over 8 pixels, in a rectangle
    // inset by one pixel whose radius - 1 follows the well's rounded top.
    c.fillLinearGradient(0, y1, 0, y1 + 8, rgba(0, 0, 0, 120), rgba(0, 0, 0, 0), 1.0);
    c.roundedRect(x1 + 1, y1 + 1, x2 - 1, y1 + 8, radius - 1, radius - 1, 0, 0);
}

// Every caption is bold at 8.5, centred in kCaption unless told otherwise.
void caption(AggCanvas& c, const Fonts& fonts, double x, double y, const char* text,
             Align align = Align::Centre, CColorRGBA colour = kCaption)
{
    drawText(c, fonts, true, 8.5, x, y, text, colour, align);
}

// The logo: product word in bold with the maker's name beside it.
void logo(AggCanvas& c, const Fonts& fonts, double right, double y, const char* product)
{
    c.textHints(2);
    // The bold face is selected at 17 only to measure the product word; the measured width places
    // the second word 6 pixels to its left, both right-aligned on the same baseline.
    c.font("bold", fonts.bold.data(), long(fonts.bold.size()), 17, 1, 0.0);
    const double productWidth = c.textWidth(product);
    drawText(c, fonts, true, 17, right, y, product, kLavenderPale, Align::Right);
    drawText(c, fonts, true, 17, right - productWidth - 6, y, "YUF", kAmber, Align::Right);
    drawText(c, fonts, false, 8, right, y + 14, "O R L E S T A", withAlpha(kLavender, 150), Align::Right);
}

// Unlit meter strips in a housing, with a dB scale on one side (labelLeft: to the left of x).
void meterHousing(ArtImage& image, const Fonts& fonts, double top, double firstStripX, double secondStripX,
                  double scaleX, bool labelLeft, double visibleBottom)
{
    AggCanvas& c = image.canvas();
    // The housing frames both strips with a 4-pixel margin; bottom is clamped to visibleBottom so
    // a shorter window can cut the housing off (the transmitter passes 230, the effect 1000, past
    // its 700-pixel height).
    const double x1 = firstStripX - 4, x2 = secondStripX + kMeterStrip.width + 4;
    const double bottom = std::min(top + kMeterStrip.bottom, visibleBottom);
    well(image, x1, top + kMeterStrip.top - 4, x2, bottom + 4, 4);
    c.noLine();
    // Unlit segments follow the lit meter's layout: three-pixel rows with a one-pixel gap,
    // stepping up from the strip's bottom, so the lit picture covers them exactly.
    for (double y = top + kMeterStrip.bottom - 3; y >= top + kMeterStrip.top; y -= 4)
    {
        // A segment that would reach below the clamped bottom is skipped, not cut.
        if (y + 3 > bottom)
            continue;
        c.fillColor(rgba(255, 255, 255, 10));
        c.roundedRect(firstStripX, y, firstStripX + kMeterStrip.width, y + 3, 1.0);
        c.roundedRect(secondStripX, y, secondStripX + kMeterStrip.width, y + 3, 1.0);
    }
    // The meters map -90..+6 dB onto the square of the height share.
    const int marks[] = {0, -6, -12, -24, -48};
    for (int db : marks)
    {
        const double share = (db + 90.0) / 96.0;
        // Worked: 0 dB gives share 90/96 = 0.9375, squared 0.879, so y is 12.1% of the picture
        // height below top; -48 dB gives 0.4375, squared 0.191, about 81% down.
        const double y = top + kMeterPictureHeight * (1.0 - share * share);
        // Marks that would land in the last 4 pixels of the housing or below it are left out.
        if (y > bottom - 4)
            continue;
        // Eight bytes hold the longest mark, "-48", with room to spare.
        char text[8];
        std::snprintf(text, sizeof text, "%d", db);
        c.noFill();
        c.lineWidth(1.0);
        c.lineColor(rgba(161, 163, 193, 80));
        if (labelLeft)
        {
            // floor(y) + 0.5 puts the one-pixel tick on a pixel row so it stays crisp; the tick
            // sits on the same side as its label.
            c.line(x1 - 4, std::floor(y) + 0.5, x1 - 1, std::floor(y) + 0.5);
            drawText(c, fonts, false, 7.5, scaleX, y, text, withAlpha(kLavender, 170), Align::Right);
        }
        else
        {
            c.line(x2 + 1, std::floor(y) + 0.5, x2 + 4, std::floor(y) + 0.5);
            drawText(c, fonts, false, 7.5, scaleX, y, text, withAlpha(kLavender, 170), Align::Left);
        }
    }
}

// A name field's recess with its caption to the left.
void nameField(ArtImage& image, const Fonts& fonts, double x1, double y1, double x2, double y2,
               const char* label)
{
    well(image, x1, y1, x2, y2, 4);
    // The caption is right-aligned 8 pixels left of the well and centred on its height.
    caption(image.canvas(), fonts, x1 - 8, (y1 + y2) / 2, label, Align::Right);
}

// Knob captions sit under the knob's 80-pixel square.
void knobCaption(AggCanvas& c, const Fonts& fonts, double x, double y, const char* text)
{
    // x + 40 is the square's centre; y + 87 is 7 pixels below its bottom edge.
    caption(c, fonts, x + 40, y + 87, text);
}

// A thin separator line with a light edge under it.
void separator(AggCanvas& c, double x1, double y1, double x2, double y2)
{
    c.noFill();
    c.lineWidth(1.0);
    c.lineColor(rgba(0, 0, 0, 120));
    c.line(x1, y1, x2, y2);
    c.lineColor(rgba(255, 255, 255, 16));
    // The light line is shifted one pixel by the comparisons: right for a vertical line, down for
    // a horizontal one. For (214.5, 392)-(214.5, 634) it lands at x 215.5.
    c.line(x1 + (x1 == x2), y1 + (y1 == y2), x2 + (x1 == x2), y2 + (y1 == y2));
}

} // namespace

void makeEffectBackground(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok)
{
    // The layers are painted in order, later ones over earlier ones; every coordinate is in effect
    // window pixels.
    ArtImage image(kEffectWidth, kEffectHeight);
    AggCanvas& c = image.canvas();
    windowBase(image);

    // Header: preset name with its arrows and the memory button; the logo on the right.
    panel(image, 8, 4, 832, 40, 7);
    nameField(image, fonts, 74, 8, 311, 31, "PRESET");
    logo(c, fonts, 818, 19, "DUCKBAND");

    // Trigger row: source, sensitivity, crossover kind.
    caption(c, fonts, 181, 61.5, "TRIGGER", Align::Right);
    const char* triggers[] = {"Audio", "MIDI", "Sync"};
    for (int i = 0; i < 3; ++i)
        drawText(c, fonts, false, 9.5, 187 + 49 * i + 18, 61.5, triggers[i], kLavenderPale, Align::Left);
    caption(c, fonts, 406, 61.5, "SENS", Align::Right);
    // The sensitivity value is written in dark ink: it needs a light plate.
    gradientRoundRect(c, 430, 50, 471, 64, 3, rgba(214, 216, 236), rgba(176, 178, 204), rgba(0, 0, 0, 90));
    caption(c, fonts, 609, 61.5, "FILTER", Align::Right);
    const char* filters[] = {"Digital", "Notch", "Steep"};
    for (int i = 0; i < 3; ++i)
        drawText(c, fonts, false, 9.5, 615 + 52 * i + 18, 61.5, filters[i], kLavenderPale, Align::Left);

    // Meters: input on the left, output on the right.
    meterHousing(image, fonts, 62, 28 + kInFirstStrip, 36 + kInSecondStrip, 22, true, 1000);
    meterHousing(image, fonts, 62, 715 + kOutFirstStrip, 764 + kOutSecondStrip, 802, false, 1000);

    // The display area's well and the time controls beside it.
    well(image, 132, 74, 708, 330, 6);
    gradientRoundRect(c, 711, 87, 753, 105, 3, rgba(8, 8, 12), kWell, rgba(255, 255, 255, 24));

    // Gains under the meters.
    knobCaption(c, fonts, 26, 249, "INPUT");
    knobCaption(c, fonts, 726, 249, "OUTPUT");

    // The layout buttons (the bar lights them).
    for (int k = 0; k < kBarButtons; ++k)
        drawBarButton(c, fonts, 110, 310, k, false);

    // Lower panel: routing, the two band envelopes, the EQ.
    panel(image, 8, 380, 832, 646, 9);
    // Half-pixel positions put the one-pixel separators on whole pixel columns and rows.
    separator(c, 214.5, 392, 214.5, 634);
    separator(c, 616.5, 392, 616.5, 634);
    separator(c, 222, 513.5, 608, 513.5);

    knobCaption(c, fonts, 26, 407, "CROSSOVER");
    knobCaption(c, fonts, 26, 540, "LOW VOL");
    knobCaption(c, fonts, 124, 540, "HIGH VOL");
    caption(c, fonts, 135, 410, "LISTEN", Align::Left);
    const char* listen[] = {"All Bands", "Low Band", "High Band"};
    for (int i = 0; i < 3; ++i)
        drawText(c, fonts, false, 9.5, 153, 420 + 21 * i + 7.5, listen[i], kLavenderPale, Align::Left);

    caption(c, fonts, 224, 397, "LOW BAND", Align::Left, withAlpha(kAmber, 210));
    caption(c, fonts, 224, 524, "HIGH BAND", Align::Left, withAlpha(kAmber, 210));
    // Both band rows carry the same four envelope knob captions, at y 407 and 540.
    for (double row : {407.0, 540.0})
    {
        knobCaption(c, fonts, 228, row, "STRENGTH");
        knobCaption(c, fonts, 326, row, "ATTACK");
        knobCaption(c, fonts, 424, row, "HOLD");
        knobCaption(c, fonts, 522, row, "RELEASE");
    }
    knobCaption(c, fonts, 628, 407, "EQ 1");
    knobCaption(c, fonts, 726, 407, "EQ 2");
    knobCaption(c, fonts, 628, 540, "WIDTH 1");
    knobCaption(c, fonts, 726, 540, "WIDTH 2");

    // Footer: the status line.
    well(image, 176, 664, 648, 692, 5);
    drawText(c, fonts, false, 8, 826, 678, "two-band side-chain ducker", withAlpha(kLavender, 140),
             Align::Right);
    save(image, folder, "Background.png", error, ok);
}

void makeTransmitterBackground(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok)
{
    ArtImage image(kTransmitterWidth, kTransmitterHeight);
    AggCanvas& c = image.canvas();
    windowBase(image);
    panel(image, 8, 3, kTransmitterWidth - 8, 40, 7);
    nameField(image, fonts, 86, 7, 355, 33, "CHANNEL");
    logo(c, fonts, kTransmitterWidth - 22, 17, "TRANSMITTER");
    // Clamped at 230, since this window's display well ends at 232.
    meterHousing(image, fonts, 62, 28 + kInFirstStrip, 36 + kInSecondStrip, 22, true, 230);
    well(image, 125, 74, 707, 232, 6);
    caption(c, fonts, 56, 246, "LEVEL");
    drawText(c, fonts, false, 8, kTransmitterWidth - 26, 246, "sends its audio to the Duckband",
             withAlpha(kLavender, 140), Align::Right);
    save(image, folder, "TransmitterBack.png", error, ok);
}

void makeKeyrelayBackground(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok)
{
    ArtImage image(kKeyrelayWidth, kKeyrelayHeight);
    AggCanvas& c = image.canvas();
    windowBase(image);
    panel(image, 8, 5, kKeyrelayWidth - 8, 42, 7);
    nameField(image, fonts, 74, 10, 341, 36, "CHANNEL");
    logo(c, fonts, kKeyrelayWidth - 22, 19, "KEYRELAY");
    // This window has no meters: one well under the header and the footer text.
    well(image, 39, 54, 538, 99, 5);
    drawText(c, fonts, false, 8, kKeyrelayWidth - 26, 108, "sends its notes to the Duckband",
             withAlpha(kLavender, 140), Align::Right);
    save(image, folder, "KeyrelayBack.png", error, ok);
}

} // namespace art
