/*
 * Defines the name field bound to a channel-name parameter: CInfo sets its look and a 30-character
 * limit, and typed text is shortened to that limit before the text edit applies it.
 */
#include "editor/ChannelNameField.h"

#include "gui/controls/DisplayColors.h"
#include "gui/controls/ParamDisplay.h"

CChannelNameField::CInfo::CInfo(const CRectangle& area, Tarsel::ParameterProperty* nameParameter)
{
    rect = area;
    parameter = nameParameter;
    mouseEnabled = 1;
    fontColor = kColorText;
    backColor = CColorRGBA{0, 0, 0, 255};
    font = gDefaultFont;
    alignment = 1; // centred
    fontSize = 14;
    editFontSize = 14;
    maxTextLength = kMaxNameLength;
}

void CChannelNameField::CInfo::create()
{
    view = new CChannelNameField(this);
}

// Typed text is copied into a display-sized buffer cut to getMaxLength, and only that copy reaches
// the base class.
bool CChannelNameField::applyTypedText(const char* typed)
{
    char name[Vesk::kDisplayTextSize] = {};
    Vesk::copyDisplayText(name, typed, getMaxLength());
    return Vesk::Vesk_TextEdit::applyTypedText(name);
}
