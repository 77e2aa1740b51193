#pragma once
// The info record from which value displays, labels and text edits are made (the editor fills
// it and hands it to addViewFromInfo). Making one makes sure the editor turns records of the
// text display kinds into value displays.

#include "gui/Color.h"
#include "gui/FontDesc.h"
#include "gui/ObjectConstructorInfo.h"

#include <cstdint>

namespace Vesk
{

class CBitmap;

struct CTextLabelInfo : Vesk_ObjectConstructorInfoBase
{
    CTextLabelInfo();

    CBitmap* background = nullptr;
    uint8_t mouseEnabled = 0;
    int32_t style = 0;
    CColorRGBA fontColor{255, 255, 255, 255};
    CColorRGBA backColor{0, 0, 0, 255};
    uint8_t transparent = 1;
    CFontDesc* font = gDefaultFont;
    int32_t alignment = 1;
    int32_t fontSize = 9;
    uint8_t showUnit = 1;
    uint8_t unitOnSecondLine = 0;
    uint8_t fine = 1;
    int32_t maxTextLength = 200;
    int32_t editFontSize = 9;
};

} // namespace Vesk
