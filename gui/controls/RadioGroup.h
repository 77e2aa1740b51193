#pragma once
// A column or row of radio entries bound to a list parameter: each entry an on/off bitmap pair
// with an optional text label; the selected entry fades in while the others fade out. A click
// selects the entry under it and sets the parameter's normalised value (i / (count - 1))
// between a begin and an end edit of the frame.

#include "gui/Color.h"
#include "gui/Control.h"
#include "gui/ObjectConstructorInfo.h"

#include <cstdint>
#include <vector>

namespace Vesk
{

struct Vesk_RadioGroupControlInfo : Vesk_ObjectConstructorInfoBase
{
    // Makes a Vesk_RadioGroup into view.
    void create() override;

    CBitmap* onBitmap = nullptr;
    CBitmap* offBitmap = nullptr;
    int32_t entryCount = 0;
    int32_t entriesGiven = 0;
    int32_t orientation = 0; // 1 stacked downwards, else side by side
    double entryWidth = 0;
    double entryHeight = 0;
    uint8_t drawOffBitmap = 0;
};

class Vesk_RadioGroup : public CControl
{
public:
    struct Entry
    {
        int32_t id = 0;
        char text[28] = {};
        CRectangle labelRect;
        CRectangle buttonRect;
        CRectangle hitRect;
        float fadeAlpha = 0;
    };

    // Bound to the record's parameter; without entries given, entryCount entries are made and
    // laid out.
    explicit Vesk_RadioGroup(const Vesk_RadioGroupControlInfo* info);
    Vesk_RadioGroup(const CRectangle* size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t entryCount,
                    bool entriesGiven, int32_t orientation, const CPoint2D* entrySize, bool drawOffBitmap);
    Vesk_RadioGroup(const Vesk_RadioGroup& other);
    ~Vesk_RadioGroup() override;

    void draw(CDrawContext* context) override;
    MouseEventResult onMouseDown(CPoint2D* where, int* buttons) override;
    MouseEventResult onMouseUp(CPoint2D* where, int* buttons) override;
    // The selected entry follows floor(value x (count - 1) + 0.02).
    void setValue(float value) override;
    // Gestures of the frame alone: the listener is not told and the focus does not move.
    void beginEdit() override;
    void endEdit() override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override;
    const char* getClassName() const override;
    // Whichever parameter tells it, its normalised value becomes the value.
    // called on the thread that changes the parameter (possibly the audio thread); no allocation
    void parameterChanged(Tarsel::ParameterProperty* parameter) override;

    virtual bool isOutOfRange(int32_t index) const { return index >= entryCount(); }
    // An entry placed nowhere until relayout.
    virtual void addEntry(int32_t id, const char* text);
    virtual void removeAllEntries() { entries_.clear(); }
    // At most 31 characters.
    virtual void setTitle(const char* text);
    // Places every entry as the automatic layout does.
    void relayout();

    void setTextColor(const CColorRGBA& colour) { textColor_ = colour; }
    int32_t getSelected() const { return selected_; }
    int32_t entryCount() const { return int32_t(entries_.size()); }
    const Entry& getEntry(int32_t index) const { return entries_[size_t(index)]; }
    const char* getTitle() const { return title_; }

private:
    void bindParameter(Tarsel::ParameterProperty* parameter);
    // The button's size: the on bitmap's, else a square of the entry's height.
    CPoint2D buttonSize() const;
    void drawEntryButton(CDrawContext* context, const Entry& entry, float alpha);

    char title_[32] = {};
    std::vector<Entry> entries_;
    int32_t orientation_;
    CBitmap* onBitmap_;
    CBitmap* offBitmap_;
    CColorRGBA textColor_{0, 0, 0, 255};
    int32_t selected_ = 0;
    bool entriesGiven_;
    unsigned clickTick_ = 0;
    double entryWidth_;
    double entryHeight_;
    bool drawOffBitmap_;
    bool editing_ = false;
};

} // namespace Vesk
