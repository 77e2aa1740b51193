#pragma once
// Labels: CTextLabel shows a text the program sets (the editor's status line); Vesk_Label
// shows the display name of a parameter it is bound to and follows it.

#include "gui/controls/ParamDisplay.h"
#include "gui/controls/TextLabelInfo.h"

#include <memory>

namespace Vesk
{

class CTextLabel : public CParamDisplay
{
public:
    // A null text leaves the label empty.
    CTextLabel(const CRectangle* size, const char* text, CBitmap* background, int32_t style);
    CTextLabel(const CTextLabel& other);

    // Null keeps the old text; a longer text grows the buffer. Redraws.
    virtual void setText(const char* text);
    virtual const char* getText() const { return text_.get(); }
    void draw(CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

    int32_t getCapacity() const { return capacity_; }

private:
    std::unique_ptr<char[]> text_;
    int32_t capacity_ = 0;
};

class Vesk_Label : public CTextLabel
{
public:
    // The text view record with the label's caption.
    struct CInfo : CTextLabelInfo
    {
        // Makes a Vesk_Label into view.
        void create() override;

        const char* text = nullptr;
    };

    // Left-aligned in the default font at 10; a parameter's name replaces the text at once.
    Vesk_Label(const CRectangle* size, const char* text, CBitmap* background, int32_t style,
               Tarsel::ParameterProperty* parameter);
    explicit Vesk_Label(const CInfo* info);
    Vesk_Label(const Vesk_Label& other);
    ~Vesk_Label() override;

    void setFont(CFontDesc* font, int32_t size) override;
    // Listens to the new parameter instead of the old one; its name shows at once.
    void setParameter(Tarsel::ParameterProperty* parameter) override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;

    // The bound parameter's name becomes the text; visibility and activity are not followed.
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    // (a name always fits the text buffer)
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

private:
    CInfo info_;
    CFontDesc* labelFont_ = nullptr;
    int32_t labelFontSize_ = 0;
    int32_t labelStyle_ = 0;
};

} // namespace Vesk
