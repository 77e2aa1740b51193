/*
 * Runs a plug-in editor around a CFrame in the host's window. open builds the frame and adds the
 * editor to the idle list. idle, under lock_, passes parameter changes to the views, drives the
 * frame and shows a posted message. close, under the same lock, leaves the idle list and tears the
 * frame down. Input and redraws go to the frame only while one exists, edits go to the plug-in,
 * and rect_ is unzoomed while getRect and the conversions scale by zoomFactor_.
 */
#include "gui/VeskaneEditor.h"

#include "CORE/CoreMessageBox.h"
#include "framework/IdleList.h"
#include "framework/ParameterViewRelay.h"
#include "framework/TarselOS.h"
#include "gui/DrawContext.h"
#include "gui/Frame.h"
#include "gui/ObjectConstructorInfo.h"
#include "platform/os/TickClock.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Vesk
{
namespace
{
// Atomic, as it is set process-wide and read whenever a view is built.
std::atomic<TextDisplayFactory> gTextDisplayFactory{nullptr};

bool isTextDisplayKind(int32_t kind)
{
    return kind >= kInfoKindTextDisplayFirst && kind <= kInfoKindTextDisplayLast && kind != 102;
}

// Truncates to capacity - 1 bytes and always terminates; null text gives an empty string. With
// capacity 8, "overflowing" becomes "overflo".
void copyText(char* out, size_t capacity, const char* text)
{
    const size_t length = text ? std::min(std::strlen(text), capacity - 1) : 0;
    if (length)
        std::memcpy(out, text, length);
    out[length] = 0;
}
} // namespace

void setTextDisplayFactory(TextDisplayFactory factory)
{
    gTextDisplayFactory.store(factory);
}

CVeskaneEditor::CVeskaneEditor(Tarsel::TarselOS* plugin) : plugin_(plugin)
{
    CoreMutexCreate(&lock_);
}

CVeskaneEditor::~CVeskaneEditor()
{
    // A host may destroy the plug-in with its editor still open: the window goes with it.
    CVeskaneEditor::close();
    CoreMutexDestroy(&lock_);
}

bool CVeskaneEditor::getRect(CRectangle** rect)
{
    // Scaled into a member so the returned pointer stays valid: rect_ 400 by 300 at zoom 1.5
    // reports 600 by 450.
    windowRect_ = rect_;
    windowRect_.left *= zoomFactor_;
    windowRect_.top *= zoomFactor_;
    windowRect_.right *= zoomFactor_;
    windowRect_.bottom *= zoomFactor_;
    if (rect)
        *rect = &windowRect_;
    return true;
}

bool CVeskaneEditor::open(void* parentWindow)
{
    // A second open without a close would lose the first window.
    if (frame_ || parentWindow_)
        close();
    frame_ = createFrame(&rect_, parentWindow, this);
    openHook(frame_);
    // Start of the delay before a posted message may show.
    openTime_ = Os::tickCount();
    idle(); // the first drawing, while isOpen is still false
    parentWindow_ = parentWindow;
    Tarsel::IdleList::instance().add(this);
    return true;
}

void CVeskaneEditor::close()
{
    // Waits for an idle tick in progress, which holds the same lock, so the frame is not torn down
    // under it.
    CoreMutexHold hold(&lock_);
    Tarsel::IdleList::instance().remove(this);
    CFrame* frame = frame_;
    parentWindow_ = nullptr;
    frame_ = nullptr;
    if (frame)
    {
        // A menu still open goes without acting on the views that go now.
        frame->closeOptionMenu();
        frame->removeAll(true);
        frame->forget();
    }
}

void CVeskaneEditor::idle()
{
    // A tick that meets a closing editor is skipped, never blocked.
    if (!CoreMutexTryLock(&lock_))
        return;
    // Parameter changes made on any thread since the last idle reach the views first.
    Tarsel::ParameterViewRelay::tellViews();
    if (frame_)
        frame_->idle();
    // Unsigned subtraction survives tick wrap: open at 0xFFFFFF00 and now 0x100 give 512 ms.
    if (pendingMessage_ && std::uint32_t(Os::tickCount() - openTime_) > kPendingMessageDelayMs)
        showPendingMessage();
    idleHook();
    CoreMutexUnlock(&lock_);
}

void CVeskaneEditor::showPendingMessage()
{
    pendingMessage_ = 0;
    // The text is shown as it stands, never as a format.
    CoreFrameMessageBox(frame_, kCoreMessageBoxError, pendingTitle_, "%s", pendingText_);
    pendingMessage_ = 0;
    // Clearing both buffers leaves nothing of this message for the next post.
    std::memset(pendingTitle_, 0, sizeof(pendingTitle_));
    std::memset(pendingText_, 0, sizeof(pendingText_));
}

// Stored only; the next idle shows it once the editor has been open longer than
// kPendingMessageDelayMs.
void CVeskaneEditor::postMessage(const char* title, const char* text)
{
    copyText(pendingTitle_, sizeof(pendingTitle_), title);
    copyText(pendingText_, sizeof(pendingText_), text);
    pendingMessage_ = 1;
}

void CVeskaneEditor::redrawRect(const CRectangle* rect)
{
    if (!frame_)
        return;
    CRectangle area;
    // Corners are sorted so a rectangle with swapped edges still redraws; null redraws the whole
    // view.
    if (rect)
        area = CRectangle{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                          std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    else
        frame_->getViewSize(&area);
    CDrawContext* context = frame_->createDrawContext();
    frame_->drawRect(context, &area);
    context->copyToScreen(nullptr);
    context->forget();
}

bool CVeskaneEditor::onKeyDown(KeyStroke& key)
{
    if (!frame_)
        return false;
    // The frame gets a copy, so the caller's key stays as it was; a result above 0 counts as
    // handled.
    KeyStroke copy = key;
    return frame_->onKeyDown(&copy) > 0;
}

bool CVeskaneEditor::onKeyUp(KeyStroke& key)
{
    if (!frame_)
        return false;
    KeyStroke copy = key;
    return frame_->onKeyUp(&copy) > 0;
}

bool CVeskaneEditor::onWheel(float distance)
{
    if (!frame_)
        return false;
    CPoint2D where;
    frame_->getCurrentMouseLocation(&where);
    // The wheel acts at the frame's current pointer position and buttons.
    int buttons = frame_->getCurrentMouseButtons();
    return frame_->onWheel(&where, &distance, &buttons);
}

void CVeskaneEditor::setSize(int width, int height)
{
    // rect_ stays in unzoomed units; getRect scales it.
    rect_ = CRectangle{0, 0, double(width), double(height)};
    if (frame_)
        frame_->setSize(double(width), double(height));
}

void CVeskaneEditor::openHook(CFrame*) {}

void CVeskaneEditor::setBackground(CBitmap* background)
{
    if (frame_)
        frame_->setBackground(background);
}

CFrame* CVeskaneEditor::createFrame(const CRectangle* rect, void* parentWindow, CVeskaneEditor* editor)
{
    return new CFrame(rect, parentWindow, editor);
}

void CVeskaneEditor::beginEdit(Tarsel::ParameterProperty* parameter)
{
    if (plugin_)
        plugin_->beginEdit(parameter);
}

void CVeskaneEditor::endEdit(Tarsel::ParameterProperty* parameter)
{
    if (plugin_)
        plugin_->endEdit(parameter);
}

// A value change goes to the plug-in's automate; without a plug-in, edits are dropped.
void CVeskaneEditor::performEdit(Tarsel::ParameterProperty* parameter)
{
    if (plugin_)
        plugin_->automate(parameter);
}

// Adds the view to container, or to the frame when there is none. Text display kinds come from the
// factory, none while it is unset; the text-edit and create kinds build themselves; other kinds
// get no view. info->view always ends as the result, null when nothing was made.
void CVeskaneEditor::addViewFromInfo(Vesk_ObjectConstructorInfoBase* info, CViewContainer* container)
{
    if (!info)
        return;
    if (!info->frame)
        info->frame = frame_;
    CView* view = nullptr;
    if (isTextDisplayKind(info->kind))
    {
        if (const TextDisplayFactory factory = gTextDisplayFactory.load())
            view = factory(info);
    }
    else if (info->kind == kInfoKindTextEdit || info->kind == kInfoKindCreate)
    {
        info->create();
        view = info->view;
    }
    if (view)
    {
        if (container)
            container->addView(view);
        else if (frame_)
            frame_->addView(view);
    }
    info->view = view;
}

// Divides io in place and copies it to out: at zoom 2, (100, 40) becomes (50, 20) in both.
CPoint2D* CVeskaneEditor::pointFromWindow(CPoint2D* out, CPoint2D* io) const
{
    io->x /= zoomFactor_;
    io->y /= zoomFactor_;
    *out = *io;
    return out;
}

CPoint2D* CVeskaneEditor::pointToWindow(CPoint2D* out, CPoint2D* io) const
{
    io->x *= zoomFactor_;
    io->y *= zoomFactor_;
    *out = *io;
    return out;
}

CRectangle* CVeskaneEditor::rectFromWindow(CRectangle* out, CRectangle* io) const
{
    io->left /= zoomFactor_;
    io->top /= zoomFactor_;
    io->right /= zoomFactor_;
    io->bottom /= zoomFactor_;
    *out = *io;
    return out;
}

// The inverse of rectFromWindow, multiplying io in place before copying it to out.
CRectangle* CVeskaneEditor::rectToWindow(CRectangle* out, CRectangle* io) const
{
    io->left *= zoomFactor_;
    io->top *= zoomFactor_;
    io->right *= zoomFactor_;
    io->bottom *= zoomFactor_;
    *out = *io;
    return out;
}

} // namespace Vesk
