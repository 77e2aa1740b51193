#pragma once
// The VST 2 face of a plug-in's editor object. On effEditOpen it makes one plain child window in
// the X11 window the host passes and opens the editor object inside it; it answers the editor's
// size and passes keys and wheel steps on. It draws nothing itself: the editor object's frame
// does, idled by the framework's idle list, whose timer effEditIdle pumps.
//
// Without any reachable X server (headless hosts, tests) the editor object opens straight on the
// host's parent, and its frame keeps its picture in memory.
//
// Every request comes from the host's user-interface thread; the wrapper has no lock of its own.

#include "framework/EditorRecords.h"
#include "platform/vst2/Vst2Structures.h"

#include <memory>

namespace Os
{
class X11ChildWindow;
}
namespace Tarsel
{
class IPluginEditor;
}

class CTarselVST2_Editor
{
public:
    // The background of the child window, seen only where the editor does not cover it.
    static constexpr std::uint32_t kBackground = 0xF0F0F0;

    // The editor object stays the plug-in's.
    explicit CTarselVST2_Editor(Tarsel::IPluginEditor* editorObject);
    // Closes the editor when it is still open.
    ~CTarselVST2_Editor();
    CTarselVST2_Editor(const CTarselVST2_Editor&) = delete;
    CTarselVST2_Editor& operator=(const CTarselVST2_Editor&) = delete;

    // Points *out at the editor's rectangle (pixels, the zoom included), each edge cut to 16 bits.
    bool getRect(Vst2::Rect** out);
    // False for a null parent, or a parent the X server does not know (nothing is opened then).
    // An open editor is closed first.
    bool open(void* parentWindow);
    // Closes the editor object, then destroys the child window; nothing without an open.
    void close();
    bool isOpen() const { return systemWindow != nullptr; }
    void idle();
    // The key as the host sent it, unchanged, to the editor object; false when nothing used it.
    bool onKeyDown(const Vst2::KeyCode& key);
    bool onKeyUp(const Vst2::KeyCode& key);
    bool onWheel(float distance);
    // Knob modes are not offered.
    bool setKnobMode(int32_t) { return false; }

    // The window the editor object was opened in (the child, or the parent when headless).
    void* getEditorWindow() const { return editorWindow; }
    const CRectangle& getOpenRect() const { return openRect; }

private:
    static KeyStroke strokeOf(const Vst2::KeyCode& key);

    Tarsel::IPluginEditor* editorObject;
    Vst2::Rect hostRect{};
    CRectangle openRect{};
    std::unique_ptr<Os::X11ChildWindow> childWindow;
    void* systemWindow = nullptr;
    void* editorWindow = nullptr;
};
