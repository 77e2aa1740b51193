#pragma once
// The display of the Transmitter's editor: the analyser's grid and spectrum with the level scope
// over them, clipped one pixel inside the view. It neither owns the analyser nor the renderer,
// has no value of its own and takes no mouse input.

#include "gui/Control.h"
#include "gui/ObjectConstructorInfo.h"

class SpectrumAnalyserModel;

namespace Vesk
{
class CNewScopeRenderer;
}

class CTransmitterDisplay : public Vesk::CControl
{
public:
    struct CInfo : Vesk::Vesk_ObjectConstructorInfoBase
    {
        CInfo() { kind = Vesk::kInfoKindCreate; }
        // Makes the display into view.
        void create() override;

        SpectrumAnalyserModel* analyser = nullptr;
        Vesk::CNewScopeRenderer* renderer = nullptr;
    };

    explicit CTransmitterDisplay(const CInfo* info);
    CTransmitterDisplay(const CTransmitterDisplay& other);

    void draw(Vesk::CDrawContext* context) override;
    bool isTypeOf(const char* name) const override;
    Vesk::CView* newCopy() const override;
    const char* getClassName() const override;

    SpectrumAnalyserModel* getAnalyser() const { return analyser_; }
    Vesk::CNewScopeRenderer* getRenderer() const { return renderer_; }

private:
    SpectrumAnalyserModel* analyser_;
    Vesk::CNewScopeRenderer* renderer_;
};
