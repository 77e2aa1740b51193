#pragma once
// The colours every generated picture shares, so the three editors look like one product. The
// accents match the editors' text and curve colours.

#include "ArtImage.h"

namespace art::palette
{

inline const CColorRGBA kAmber = rgba(250, 200, 60);
inline const CColorRGBA kAmberDeep = rgba(212, 146, 30);
inline const CColorRGBA kAmberDim = rgba(125, 100, 30);
inline const CColorRGBA kLavender = rgba(161, 163, 193);
inline const CColorRGBA kLavenderPale = rgba(206, 208, 232);
inline const CColorRGBA kPanelTop = rgba(46, 48, 61);
inline const CColorRGBA kPanelBottom = rgba(31, 32, 42);
inline const CColorRGBA kWindowTop = rgba(36, 38, 49);
inline const CColorRGBA kWindowBottom = rgba(19, 20, 27);
inline const CColorRGBA kWell = rgba(11, 12, 17);
inline const CColorRGBA kKnobTop = rgba(74, 77, 94);
inline const CColorRGBA kKnobBottom = rgba(30, 31, 41);
inline const CColorRGBA kKnobFace = rgba(23, 24, 32);
inline const CColorRGBA kTrack = rgba(255, 255, 255, 20);
inline const CColorRGBA kCaption = rgba(161, 163, 193, 200);
inline const CColorRGBA kMeterGreen = rgba(72, 205, 128);
inline const CColorRGBA kMeterYellow = rgba(246, 204, 64);
inline const CColorRGBA kMeterRed = rgba(238, 72, 58);

} // namespace art::palette
