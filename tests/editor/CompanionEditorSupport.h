#pragma once
// Companion plug-ins with their real editors, opened on the headless window: input through the
// window as a user gives it, the idle list pumped by hand, and blocks of audio for the plug-ins.

#include "editor/EditorRegistration.h"
#include "editor/PresetFileActions.h"
#include "effect/CompanionBlock.h"
#include "framework/IdleList.h"
#include "gui/Frame.h"
#include "gui/HeadlessFrame.h"
#include "gui/MouseCodes.h"
#include "gui/PlatformFrame.h"
#include "gui/VeskaneEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

class CompanionEditorTest : public ::testing::Test
{
protected:
    CompanionEditorTest()
    {
        registerPluginEditors();
        Vesk::setPlatformFrameFactory(&Vesk::CHeadlessFrame::create);
    }
    ~CompanionEditorTest() override
    {
        Tarsel::IdleList::instance().stop();
        Vesk::setPlatformFrameFactory(nullptr);
        // The effect editor's tests choose their own preset dialogs.
        setPresetFileActionsMaker(nullptr);
    }

    static Vesk::CHeadlessFrame* windowOf(Vesk::CVeskaneEditor* editor)
    {
        return editor && editor->getFrame()
                   ? static_cast<Vesk::CHeadlessFrame*>(editor->getFrame()->getPlatformFrame())
                   : nullptr;
    }
    // Double click into a field, type, press return.
    static void typeInto(Vesk::CHeadlessFrame* window, const CRectangle& field, const char* text)
    {
        const double x = (field.left + field.right) / 2, y = (field.top + field.bottom) / 2;
        window->mouseDown(x, y, kMouseLeft | kMouseDoubleClick);
        window->mouseUp(x, y, 0);
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        {
            // One key per character: two-byte UTF-8 sequences are decoded (all the tests type).
            KeyStroke key;
            key.character = *p;
            if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80)
            {
                key.character = ((*p & 0x1F) << 6) | (p[1] & 0x3F);
                ++p;
            }
            window->keyDown(key);
        }
        KeyStroke enter;
        enter.virtualKey = 4;
        window->keyDown(enter);
    }
    // The editor's idle and the window's paint.
    static void redraw(Vesk::CVeskaneEditor* editor)
    {
        editor->idle();
        if (Vesk::CHeadlessFrame* window = windowOf(editor))
            window->paint();
    }

    int parentWindow = 0; // not a window of any X server: the headless backend
};

inline bool sameRect(const CRectangle& a, const CRectangle& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A sine of the given amplitude whose frequency lies on bin `bin` of a 2048-point transform.
inline void fillBinSine(CompanionBlock& block, int bin, float amplitude, int64_t start)
{
    for (size_t i = 0; i < block.inLeft.size(); ++i)
    {
        const double phase = 2.0 * std::numbers::pi * bin * double(start + int64_t(i)) / 2048.0;
        block.inLeft[i] = block.inRight[i] = amplitude * float(std::sin(phase));
    }
}
