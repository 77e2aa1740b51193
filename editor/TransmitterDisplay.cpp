/*
 * Draws the Transmitter's display view from objects it only points to. CInfo::create makes the
 * view from the info's rect, analyser and renderer. draw clips one pixel inside the view, draws
 * the analyser's grid and spectrum and then the scope over them, and restores the previous clip. A
 * copy shares both pointers with its source.
 */
#include "editor/TransmitterDisplay.h"

#include "editor/SpectrumAnalyserModel.h"
#include "gui/DrawContext.h"
#include "gui/controls/ScopeRenderer.h"

#include <cstring>

void CTransmitterDisplay::CInfo::create()
{
    view = new CTransmitterDisplay(this);
}

CTransmitterDisplay::CTransmitterDisplay(const CInfo* info)
    : Vesk::CControl(&info->rect, nullptr, 0, nullptr), analyser_(info->analyser), renderer_(info->renderer)
{
}

CTransmitterDisplay::CTransmitterDisplay(const CTransmitterDisplay& other)
    : Vesk::CControl(other), analyser_(other.analyser_), renderer_(other.renderer_)
{
}

void CTransmitterDisplay::draw(Vesk::CDrawContext* context)
{
    CRectangle previous;
    context->getLocalClipRect(&previous);
    const CRectangle inner{size_.left + 1, size_.top + 1, size_.right - 1, size_.bottom - 1};
    context->setClipRect(&inner);
    if (analyser_)
    {
        analyser_->drawGrid(context, size_, false);
        analyser_->drawSpectrum(context, size_);
    }
    if (renderer_)
        renderer_->draw(context, size_);
    // Views drawn after this one get the clip they had.
    context->setClipRect(&previous);
    // Clears the dirty flag, so the view is drawn again only once something marks it dirty, as the
    // editor's idle does.
    setDirty(false);
}

bool CTransmitterDisplay::isTypeOf(const char* name) const
{
    // Matches its own name, then leaves base names to CControl.
    return std::strcmp(name, "CTransmitterDisplay") == 0 || Vesk::CControl::isTypeOf(name);
}

Vesk::CView* CTransmitterDisplay::newCopy() const
{
    return new CTransmitterDisplay(*this);
}

const char* CTransmitterDisplay::getClassName() const
{
    return "CTransmitterDisplay";
}
