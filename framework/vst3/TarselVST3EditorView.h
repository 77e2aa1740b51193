#pragma once
// The view through which a VST 3 host shows the plug-in's editor inside a window of its own (an
// X11 window on Linux). While attached, the host's run loop drives the editor on its
// user-interface thread: a timer pumps the module's user-interface timers (the idle list that
// redraws editors, and the X connection's own 10 ms event pump), and, while the editor has an X
// window, an event handler on the X connection's descriptor hands its events out as they come.
// A host without a run loop leaves the editor as open drew it. The view asks its component for
// the editor on every call, so a view that outlives the plug-in (the host terminated the
// component first) touches nothing freed.

#include "framework/EditorRecords.h"
#include "platform/vst3/Vst3ViewInterfaces.h"

#include <atomic>

class Tarsel_VST3;
namespace Os
{
class X11Connection;
}
namespace Tarsel
{
class IPluginEditor;
}

class Tarsel_VST3_EditorView final : public Vst3::IPlugView,
                                     public Vst3::Linux::ITimerHandler,
                                     public Vst3::Linux::IEventHandler
{
public:
    // Holds a reference on the controller; the rectangle is the editor's at creation.
    Tarsel_VST3_EditorView(Tarsel_VST3* controller, const Vst3::ViewRect& rect);
    Tarsel_VST3_EditorView(const Tarsel_VST3_EditorView&) = delete;
    Tarsel_VST3_EditorView& operator=(const Tarsel_VST3_EditorView&) = delete;

    Vst3::tresult queryInterface(const Vst3::TUID iid, void** obj) override;
    uint32_t addRef() override;
    // Deletes the view with the last reference.
    uint32_t release() override;

    // "X11EmbedWindowID" only.
    Vst3::tresult isPlatformTypeSupported(Vst3::FIDString type) override;
    // Opens the editor in the parent window; refused while another view shows it, for an
    // unsupported type, and once the plug-in is gone.
    Vst3::tresult attached(void* parent, Vst3::FIDString type) override;
    Vst3::tresult removed() override;
    Vst3::tresult onWheel(float distance) override;
    Vst3::tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) override;
    Vst3::tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) override;
    Vst3::tresult getSize(Vst3::ViewRect* size) override;
    Vst3::tresult onSize(Vst3::ViewRect* newSize) override;
    Vst3::tresult onFocus(Vst3::TBool state) override;
    Vst3::tresult setFrame(Vst3::IPlugFrame* frame) override;
    Vst3::tresult canResize() override;
    Vst3::tresult checkSizeConstraint(Vst3::ViewRect* rect) override;

    // Linux::ITimerHandler: pumps the user-interface timers.
    void onTimer() override;
    // Linux::IEventHandler: the X connection has data; its events go to the editor's windows.
    void onFDIsSet(Vst3::Linux::FileDescriptor fd) override;

    bool isAttached() const { return attachedNow; }
    // The component is terminating: close the editor now, and never reach it again.
    void detachFromPlugin();

    // The editor's key record of a host key event.
    static KeyStroke makeKeyStroke(char16_t key, int16_t keyCode, int16_t modifiers);

private:
    ~Tarsel_VST3_EditorView();
    Tarsel::IPluginEditor* editor() const;
    void closeEditor();

    std::atomic<uint32_t> references{1};
    Tarsel_VST3* controller;
    Vst3::ViewRect rect;
    Vst3::IPlugFrame* frame = nullptr;
    Vst3::Linux::IRunLoop* runLoop = nullptr;
    bool timerRegistered = false;
    // The X connection whose descriptor the run loop watches; one user of it while registered.
    Os::X11Connection* xConnection = nullptr;
    bool attachedNow = false;
    bool pluginGone = false;
};
