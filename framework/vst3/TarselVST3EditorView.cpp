#include "framework/vst3/TarselVST3EditorView.h"

#include "CORE/CoreTextConversion.h"
#include "framework/PluginEditor.h"
#include "framework/TarselOS.h"
#include "framework/vst3/TarselVST3.h"
#include "platform/os/UiTimers.h"
#include "platform/window/X11Connection.h"

#include <cstring>

namespace
{
// How often the host's run loop pumps the user-interface timers.
constexpr uint64_t kTimerPeriodMs = 10;
} // namespace

Tarsel_VST3_EditorView::Tarsel_VST3_EditorView(Tarsel_VST3* controller, const Vst3::ViewRect& rect)
    : controller(controller), rect(rect)
{
    controller->addRef();
}

Tarsel_VST3_EditorView::~Tarsel_VST3_EditorView()
{
    closeEditor();
    if (frame)
        frame->release();
    controller->forgetView(this);
    controller->release();
}

Vst3::tresult Tarsel_VST3_EditorView::queryInterface(const Vst3::TUID iid, void** obj)
{
    if (!obj)
        return Vst3::kInvalidArgument;
    if (Vst3::FUnknown::iid.matches(iid) || Vst3::IPlugView::iid.matches(iid))
    {
        addRef();
        *obj = static_cast<Vst3::IPlugView*>(this);
        return Vst3::kResultOk;
    }
    if (Vst3::answerInterface<Vst3::Linux::ITimerHandler>(this, iid, obj) ||
        Vst3::answerInterface<Vst3::Linux::IEventHandler>(this, iid, obj))
        return Vst3::kResultOk;
    *obj = nullptr;
    return Vst3::kNoInterface;
}

uint32_t Tarsel_VST3_EditorView::addRef()
{
    return references.fetch_add(1) + 1;
}

uint32_t Tarsel_VST3_EditorView::release()
{
    const uint32_t left = references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

Tarsel::IPluginEditor* Tarsel_VST3_EditorView::editor() const
{
    Tarsel::TarselOS* plugin = pluginGone ? nullptr : controller->getPlugin();
    return plugin ? plugin->getEditor() : nullptr;
}

Vst3::tresult Tarsel_VST3_EditorView::isPlatformTypeSupported(Vst3::FIDString type)
{
    return type && std::strcmp(type, Vst3::kPlatformTypeX11EmbedWindowID) == 0 ? Vst3::kResultOk
                                                                               : Vst3::kResultFalse;
}

Vst3::tresult Tarsel_VST3_EditorView::attached(void* parent, Vst3::FIDString type)
{
    Tarsel::IPluginEditor* shown = editor();
    // One editor object per plug-in: a second view cannot show it at the same time.
    if (attachedNow || !shown || !parent || isPlatformTypeSupported(type) != Vst3::kResultOk ||
        controller->hasAttachedView())
        return Vst3::kResultFalse;
    if (!shown->open(parent))
        return Vst3::kResultFalse;
    attachedNow = true;
    auto loop =
        frame ? Vst3::queryInterfaceOf<Vst3::Linux::IRunLoop>(frame) : Vst3::RefPtr<Vst3::Linux::IRunLoop>();
    if (!loop)
        loop = Vst3::queryInterfaceOf<Vst3::Linux::IRunLoop>(controller->getHostContext());
    if (!loop)
        return Vst3::kResultOk;
    runLoop = loop.get();
    runLoop->addRef();
    timerRegistered = runLoop->registerTimer(this, kTimerPeriodMs) == Vst3::kResultOk;
    // An editor that opened in an X window shares the module's connection: its descriptor
    // wakes the run loop when events arrive. Otherwise the connection's own timer pumps them.
    xConnection = Os::X11Connection::acquireOpen();
    if (xConnection && runLoop->registerEventHandler(this, xConnection->fd()) != Vst3::kResultOk)
    {
        xConnection->release();
        xConnection = nullptr;
    }
    return Vst3::kResultOk;
}

void Tarsel_VST3_EditorView::closeEditor()
{
    if (!attachedNow)
        return;
    attachedNow = false;
    if (runLoop)
    {
        if (xConnection)
            runLoop->unregisterEventHandler(this);
        if (timerRegistered)
            runLoop->unregisterTimer(this);
        timerRegistered = false;
        runLoop->release();
        runLoop = nullptr;
    }
    if (Tarsel::IPluginEditor* shown = editor())
        shown->close();
    // After the editor's windows, which hold connections of their own.
    if (xConnection)
        xConnection->release();
    xConnection = nullptr;
}

Vst3::tresult Tarsel_VST3_EditorView::removed()
{
    if (!attachedNow)
        return Vst3::kResultFalse;
    closeEditor();
    return Vst3::kResultOk;
}

void Tarsel_VST3_EditorView::detachFromPlugin()
{
    closeEditor();
    pluginGone = true;
}

Vst3::tresult Tarsel_VST3_EditorView::onWheel(float distance)
{
    Tarsel::IPluginEditor* shown = attachedNow ? editor() : nullptr;
    return shown && shown->onWheel(distance) ? Vst3::kResultOk : Vst3::kResultFalse;
}

KeyStroke Tarsel_VST3_EditorView::makeKeyStroke(char16_t key, int16_t keyCode, int16_t modifiers)
{
    KeyStroke stroke;
    const auto virtualKey = uint8_t(keyCode & 0xFF);
    stroke.virtualKey = virtualKey;
    // Codes from 128 on stand for the characters from '0' on.
    if (key == 0 && virtualKey >= 128)
        key = char16_t(virtualKey - 80);
    if (key != 0)
    {
        const char16_t text[2] = {key, 0};
        char utf8[8] = {};
        CoreWideToUtf8(text, utf8);
        if (utf8[0] != 0 && utf8[1] == 0)
            stroke.character = int32_t(int8_t(utf8[0]));
    }
    if (modifiers & 1)
        stroke.modifiers |= 1; // Shift
    if (modifiers & 2)
        stroke.modifiers |= 2; // Alt
    if (modifiers & 4)
        stroke.modifiers |= 8; // the host's Command: Control here
    if (modifiers & 8)
        stroke.modifiers |= 4; // the host's Control
    return stroke;
}

Vst3::tresult Tarsel_VST3_EditorView::onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers)
{
    Tarsel::IPluginEditor* shown = attachedNow ? editor() : nullptr;
    if (!shown)
        return Vst3::kResultFalse;
    KeyStroke stroke = makeKeyStroke(key, keyCode, modifiers);
    return shown->onKeyDown(stroke) ? Vst3::kResultOk : Vst3::kResultFalse;
}

Vst3::tresult Tarsel_VST3_EditorView::onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers)
{
    Tarsel::IPluginEditor* shown = attachedNow ? editor() : nullptr;
    if (!shown)
        return Vst3::kResultFalse;
    KeyStroke stroke = makeKeyStroke(key, keyCode, modifiers);
    return shown->onKeyUp(stroke) ? Vst3::kResultOk : Vst3::kResultFalse;
}

Vst3::tresult Tarsel_VST3_EditorView::getSize(Vst3::ViewRect* size)
{
    if (!size)
        return Vst3::kInvalidArgument;
    *size = rect;
    return Vst3::kResultOk;
}

Vst3::tresult Tarsel_VST3_EditorView::onSize(Vst3::ViewRect* newSize)
{
    if (!newSize)
        return Vst3::kInvalidArgument;
    rect = *newSize;
    return Vst3::kResultOk;
}

Vst3::tresult Tarsel_VST3_EditorView::onFocus(Vst3::TBool)
{
    return Vst3::kResultFalse;
}

Vst3::tresult Tarsel_VST3_EditorView::setFrame(Vst3::IPlugFrame* newFrame)
{
    if (newFrame)
        newFrame->addRef();
    if (frame)
        frame->release();
    frame = newFrame;
    return Vst3::kResultOk;
}

Vst3::tresult Tarsel_VST3_EditorView::canResize()
{
    return Vst3::kResultFalse;
}

Vst3::tresult Tarsel_VST3_EditorView::checkSizeConstraint(Vst3::ViewRect*)
{
    return Vst3::kResultFalse;
}

void Tarsel_VST3_EditorView::onTimer()
{
    Os::pumpUiTimers();
}

void Tarsel_VST3_EditorView::onFDIsSet(Vst3::Linux::FileDescriptor)
{
    if (xConnection)
        xConnection->dispatchPending();
}
