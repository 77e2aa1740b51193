#pragma once
// A value field as a text view plays it while our text field edits it: fixed styling, and the
// field deleted when editing ends (results like "commit 7.5").

#include "gui/OSTextEdit.h"

#include <string>
#include <vector>

struct ValueFieldProbe : Vesk::ITextEditCallback
{
    ValueFieldProbe(const char* startText, const CRectangle& textRect) : text(startText), area(textRect) {}
    ~ValueFieldProbe() { delete edit; }
    void getBackColor(CColorRGBA* out) override { *out = CColorRGBA{10, 200, 30, 255}; }
    void getFontColor(CColorRGBA* out) override { *out = CColorRGBA{0, 0, 0, 255}; }
    double getFontSize() override { return 12; }
    int32_t getTextAlignment() override { return 0; }
    const char* getText() override { return text.c_str(); }
    void getTextRect(CRectangle* out) override { *out = area; }
    void getTextInset(CPoint2D* out) override { *out = CPoint2D{}; }
    void editingFinished(bool commit) override
    {
        results.push_back(std::string(commit ? "commit " : "cancel ") + edit->getText());
        delete edit;
        edit = nullptr;
    }
    bool forwardKeyDown(KeyStroke&) override { return false; }
    void toWindowRect(CRectangle*) override {}

    std::string text;
    CRectangle area;
    Vesk::IOSTextEdit* edit = nullptr;
    std::vector<std::string> results;
};
