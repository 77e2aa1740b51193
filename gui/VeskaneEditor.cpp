#include "gui/VeskaneEditor.h"

#include "framework/IdleList.h"
#include "framework/TarselOS.h"
#include "platform/os/TickClock.h"

namespace Vesk
{

CVeskaneEditor::CVeskaneEditor(Tarsel::TarselOS* plugin) : plugin_(plugin)
{
    CoreMutexCreate(&lock_);
}

CVeskaneEditor::~CVeskaneEditor()
{
    CoreMutexLock(&lock_);
    Tarsel::IdleList::instance().remove(this);
    CoreMutexUnlock(&lock_);
    CoreMutexDestroy(&lock_);
}

bool CVeskaneEditor::getRect(CRectangle** rect)
{
    windowRect_ = {rect_.left * zoomFactor_, rect_.top * zoomFactor_, rect_.right * zoomFactor_,
                   rect_.bottom * zoomFactor_};
    if (rect)
        *rect = &windowRect_;
    return true;
}

bool CVeskaneEditor::open(void* parentWindow)
{
    openTime_ = Os::tickCount();
    idle(); // the first drawing, while isOpen is still false
    parentWindow_ = parentWindow;
    Tarsel::IdleList::instance().add(this);
    return true;
}

void CVeskaneEditor::close()
{
    CoreMutexLock(&lock_);
    Tarsel::IdleList::instance().remove(this);
    parentWindow_ = nullptr;
    frame_ = nullptr;
    CoreMutexUnlock(&lock_);
}

void CVeskaneEditor::idle()
{
    // A tick that meets a closing editor is skipped, never blocked.
    if (!CoreMutexTryLock(&lock_))
        return;
    idleHook();
    CoreMutexUnlock(&lock_);
}

bool CVeskaneEditor::onKeyDown(KeyStroke&)
{
    return false;
}

bool CVeskaneEditor::onKeyUp(KeyStroke&)
{
    return false;
}

bool CVeskaneEditor::onWheel(float)
{
    return false;
}

void CVeskaneEditor::setSize(int width, int height)
{
    rect_ = {0, 0, double(width), double(height)};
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

void CVeskaneEditor::performEdit(Tarsel::ParameterProperty* parameter)
{
    if (plugin_)
        plugin_->automate(parameter);
}

} // namespace Vesk
