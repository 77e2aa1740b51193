#pragma once
// A value display bound to a parameter: it shows the parameter's formatted value (or a text
// parameter's text), optionally with the unit on a second line, and follows every change of
// the parameter. The editor makes one from each info record of the text display kinds.

#include "gui/controls/ParamDisplay.h"
#include "gui/controls/TextLabelInfo.h"

namespace Vesk
{

class Vesk_ParamDisplay : public CParamDisplay
{
public:
    Vesk_ParamDisplay(const CRectangle* size, CBitmap* background, int32_t style);
    // Styled by the record, bound to its parameter and following its visibility parameter.
    explicit Vesk_ParamDisplay(const CTextLabelInfo* info);
    Vesk_ParamDisplay(const Vesk_ParamDisplay& other);
    ~Vesk_ParamDisplay() override;

    // The text (and the unit) over the back colour; no frame, shadow or bitmap.
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;
    // Listens to the new parameter instead of the old one; the text follows at once.
    void setParameter(Tarsel::ParameterProperty* parameter) override;
    // Takes effect at the parameter's next change.
    virtual void setUnitOnSecondLine(bool on) { unitOnSecondLine_ = on; }
    virtual void setShowUnit(bool on) { showUnit_ = on; }

    // The bound parameter reformats the text; others go to the control (visibility, activity).
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    const char* getText() const { return text_; }

private:
    char text_[kDisplayTextSize] = {};
    bool fine_ = true;
    bool unitOnSecondLine_ = false;
    bool showUnit_ = true;
};

// Draws text, and the parameter's unit below it, as value displays and text edits show them:
// with the unit on a second line the two lines sit half the font size above and below the centre.
void drawValueAndUnit(CDrawContext* context, const CRectangle& area, const char* text,
                      Tarsel::ParameterProperty* parameter, bool unitOnSecondLine, int32_t fontSize,
                      int32_t alignment);

// Has the editor make value displays from the text display kinds of records; idempotent.
void installTextDisplayFactory();

} // namespace Vesk
