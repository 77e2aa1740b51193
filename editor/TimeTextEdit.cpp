/*
 * Replaces the text edit's focus-loss handling. A committed entry that differs from the shown text
 * is parsed as milliseconds, divided by the effect's time multiplier and converted with
 * toReferenceTempoTime at the effect's tempo before it becomes the parameter's value.
 */
#include "editor/TimeTextEdit.h"

#include "CORE/CoreFormat.h"
#include "effect/YUF_GQO.h"
#include "gui/Frame.h"

#include <cstring>

CTimeTextEdit::CTimeTextEdit(CYUF_GQO* effect, const CRectangle* size, int32_t tag, const char* text,
                             Vesk::CBitmap* background, int32_t style, Tarsel::ParameterProperty* parameter)
    : Vesk_TextEdit(size, tag, text, background, style, parameter), effect_(effect)
{
}

void CTimeTextEdit::looseFocus()
{
    Vesk::IOSTextEdit* edit = nativeEdit_;
    if (!edit)
        return;
    // Cleared first, so a looseFocus reached again from the listeners below finds no edit and
    // returns.
    nativeEdit_ = nullptr;
    remember(); // listeners may drop the last other reference
    char typed[Vesk::kDisplayTextSize] = {};
    if (const char* text = edit->getText())
        CoreFormatToBuffer(typed, sizeof(typed), "%s", text);
    // An unchanged text ends editing with no beginEdit, no value change and no listener call.
    if (std::strcmp(typed, text_) != 0)
    {
        beginEditParameter(parameter_);
        if (commit_)
        {
            if (parameter_)
            {
                float ms = float(CoreParseNumber(typed));
                if (effect_)
                {
                    const float multiplier = effect_->getTimeMultiplier();
                    // A typed 300 with multiplier 2 becomes 150 before the tempo conversion; a
                    // zero multiplier leaves the number as typed.
                    ms = toReferenceTempoTime(multiplier != 0.0f ? ms / multiplier : ms, effect_->getTempo());
                }
                parameter_->setValue(ms);
                if (listener_)
                    listener_->valueChanged(this);
            }
            else
                setText(typed);
        }
        if (parentView_)
            parentView_->setDirty(true);
        endEditParameter(parameter_);
    }
    // Reset on every focus loss, so the flag must be set again before the next focus loss is
    // committed.
    commit_ = false;
    delete edit;
    forget();
}
