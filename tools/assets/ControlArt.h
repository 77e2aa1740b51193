#pragma once
// The editors' control pictures: knob film strips, meter strips, lamps, arrows and the layout
// button bar. Each writes one named PNG into the output folder.

#include "ArtImage.h"
#include "editor/CompanionEditorBitmapList.h"

#include <string>

namespace art
{

// Frames stacked vertically, frame k at rows k x frame height, value k / (count - 1).
void makeBigDial(const std::string& folder, std::string* error, bool* ok);
void makeSmallDial(const std::string& folder, std::string* error, bool* ok);
void makeMiniDial(const std::string& folder, std::string* error, bool* ok);
// The level meters: one lit channel strip inside a transparent picture, so that the editors'
// channel offsets put the two strips side by side.
void makeMeters(const std::string& folder, std::string* error, bool* ok);
void makeLeds(const std::string& folder, std::string* error, bool* ok);
// Two states stacked vertically, normal above and pressed (or lit) below.
void makeArrows(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok);
void makeMemoryButton(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok);
void makeLinkButton(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok);
// Ten frames: frame k lights layout button k (added over the background's buttons); frame 9
// lights none.
void makeButtonBar(const std::string& folder, const Fonts& fonts, std::string* error, bool* ok);

// Where the meters' strips lie inside their pictures, and the button bar's geometry; the
// backgrounds draw the unlit parts at the same places.
struct MeterStrip
{
    double left;   // x of the strip inside its picture
    double width;  // strip width
    double top;    // first lit row
    double bottom; // below the last lit row
};
inline constexpr double kMeterPictureHeight = 200;
inline constexpr MeterStrip kMeterStrip{0, 14, 14, 186};
// The pictures' widths and strip offsets: the output meter puts its channels 49 pixels apart,
// the input meter (and the Transmitter's) 8 pixels.
inline constexpr double kOutFirstStrip = 47, kOutSecondStrip = 16;
inline constexpr double kInFirstStrip = 12, kInSecondStrip = 22;
static_assert(kInFirstStrip + kMeterStrip.width == kTransmitterMeterRight.width &&
                  kInSecondStrip + kMeterStrip.width == kTransmitterMeterLeft.width &&
                  kMeterPictureHeight == kTransmitterMeterRight.height,
              "the Transmitter's editor lists the input meters' pictures at these sizes");

// The layout bar: the picture's size and where its nine buttons lie inside it.
inline constexpr double kBarWidth = 620, kBarFrameHeight = 70;
inline constexpr double kBarButtonsLeft = 14, kBarButtonsTop = 24, kBarButtonsRight = 605,
                        kBarButtonsBottom = 62;
inline constexpr int kBarButtons = 9;
// Draws button k of the bar: lit or plain, at the bar origin (ox, oy).
void drawBarButton(AggCanvas& c, const Fonts& fonts, double ox, double oy, int index, bool lit);

} // namespace art
