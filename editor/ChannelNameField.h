#pragma once
// The companions' name field: a text edit bound to the plug-in's channel-name parameter whose
// typed text is cut to the field's maximum length (at a character boundary) before the
// parameter takes it, so the channel carries the name the field shows.

#include "gui/controls/VeskTextEdit.h"

class CChannelNameField : public Vesk::Vesk_TextEdit
{
public:
    static constexpr int32_t kMaxNameLength = 30;

    // A name field of the companions' look over rect, bound to the name parameter.
    struct CInfo : Vesk::Vesk_TextEdit::CInfo
    {
        CInfo(const CRectangle& rect, Tarsel::ParameterProperty* nameParameter);
        // Makes a CChannelNameField into view.
        void create() override;
    };

    explicit CChannelNameField(const CInfo* info) : Vesk::Vesk_TextEdit(info) {}

protected:
    bool applyTypedText(const char* typed) override;
};
