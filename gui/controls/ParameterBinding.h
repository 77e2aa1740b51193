#pragma once
// Binding a control to the parameter it edits and shows: the control listens to the new
// parameter (and no longer to the old one) and hears it at once.

#include "gui/Control.h"

namespace Vesk
{

inline void bindListenedParameter(CControl* control, Tarsel::ParameterProperty* parameter)
{
    if (Tarsel::ParameterProperty* old = control->getParameter())
        old->removeListener(control);
    control->CControl::setParameter(parameter); // binds and tells the control
    if (parameter)
        parameter->addListener(control, false);
}

} // namespace Vesk
