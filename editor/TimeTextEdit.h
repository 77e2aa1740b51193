#pragma once
// The text edit of an envelope time: a typed time is taken at the host's current tempo and time
// base and stored at the 128 BPM reference.

#include "gui/controls/VeskTextEdit.h"

#include <cstdint>

class CYUF_GQO;

class CTimeTextEdit : public Vesk::Vesk_TextEdit
{
public:
    // effect may be null: the typed number is stored as it is.
    CTimeTextEdit(CYUF_GQO* effect, const CRectangle* size, int32_t tag, const char* text,
                  Vesk::CBitmap* background, int32_t style, Tarsel::ParameterProperty* parameter);

    // Ends editing: a committed text that differs from the one shown is read as milliseconds
    // at the effect's tempo and time base.
    void looseFocus() override;
    CYUF_GQO* getEffect() const { return effect_; }

private:
    CYUF_GQO* effect_;
};
