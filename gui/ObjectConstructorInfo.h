#pragma once
// The base of the info records from which editors create their views: the editor fills the
// rectangle, tag and parameters (and the view kind's own fields in a derived record) and hands
// the record to CVeskaneEditor::addViewFromInfo, which makes the view and adds it to the frame.

#include "framework/EditorRecords.h"

#include <cstdint>

namespace Tarsel
{
class ParameterProperty;
}

namespace Vesk
{

class CFrame;
class CView;

// Kinds that addViewFromInfo knows: text displays, and records that make their view themselves.
constexpr int32_t kInfoKindTextDisplayFirst = 100;
constexpr int32_t kInfoKindTextDisplayLast = 107;
constexpr int32_t kInfoKindTextEdit = 109;
constexpr int32_t kInfoKindCreate = 110;

struct Vesk_ObjectConstructorInfoBase
{
    Vesk_ObjectConstructorInfoBase() = default;
    Vesk_ObjectConstructorInfoBase(const Vesk_ObjectConstructorInfoBase&) = default;
    Vesk_ObjectConstructorInfoBase& operator=(const Vesk_ObjectConstructorInfoBase&) = default;
    virtual ~Vesk_ObjectConstructorInfoBase() = default;

    // Makes the view the record describes into view (the base makes none).
    virtual void create() {}

    int32_t kind = kInfoKindCreate;
    CRectangle rect;
    int32_t tag = 0;
    // Output: the view made from the record, or null. The frame or container holds it.
    CView* view = nullptr;
    Tarsel::ParameterProperty* parameter = nullptr;
    Tarsel::ParameterProperty* hintParameter = nullptr;
    Tarsel::ParameterProperty* visibilityParameter = nullptr;
    Tarsel::ParameterProperty* activityParameter = nullptr;
    // Filled with the editor's frame when null.
    CFrame* frame = nullptr;
};

} // namespace Vesk
