#pragma once
// Small vector symbols of a parameter's state: a ring with a pointer (a box for an on/off
// parameter) and a power symbol. The mini dial draws them; nothing is drawn without a
// parameter.

namespace Tarsel
{
class ParameterProperty;
}

struct CRectangle;

namespace Vesk
{

class CDrawContext;

// The pointer sweeps 270 degrees clockwise from down-left (0) through straight up (0.5) to
// down-right (1). A label, when not empty, stands 15 pixels right of the rectangle's left edge.
void drawParameterDial(const CRectangle& rect, CDrawContext* context, Tarsel::ParameterProperty* parameter,
                       const char* label, bool highlighted);
// An arc open at the top with a stroke from the centre up; brighter while the parameter is on.
void drawPowerSymbol(const CRectangle& rect, CDrawContext* context, Tarsel::ParameterProperty* parameter);

} // namespace Vesk
