#pragma once
// An attack-hold-release envelope like the product's band display builds: a start point, an
// attack point with a curve, a hold point and a release point with a curve, bound to parameters
// of plain milliseconds and a 0..1 level.

#include "ViewTestSupport.h"
#include "framework/ParameterProperty.h"
#include "gui/controls/EnvelopeDisplay.h"

#include <memory>

struct EnvelopeParameters
{
    EnvelopeParameters()
    {
        setUp(attack, "Attack", 0.0f, 1000.0f, 100.0f, 2);
        setUp(hold, "Hold", 0.0f, 1000.0f, 50.0f, 4);
        setUp(release, "Release", 0.0f, 1000.0f, 200.0f, 3);
        setUp(level, "Strength", 0.0f, 1.0f, 0.5f, 7);
        setUp(attackCurve, "Attack Curve", -1.0f, 1.0f, 0.0f, 5);
        setUp(releaseCurve, "Release Curve", -1.0f, 1.0f, 0.0f, 6);
        attack.setUnitKind(Tarsel::kUnitMilliseconds);
        hold.setUnitKind(Tarsel::kUnitMilliseconds);
        release.setUnitKind(Tarsel::kUnitMilliseconds);
    }
    static void setUp(Tarsel::ParameterProperty& p, const char* name, float lo, float hi, float value, int index)
    {
        p.setName(name);
        p.setMin(lo);
        p.setMax(hi);
        p.setDefault(value);
        p.setValue(value);
        p.setIndex(index);
        p.setId(index);
    }

    Tarsel::ParameterProperty attack, hold, release, level, attackCurve, releaseCurve;
};

// Points: 0 start, 1 attack handle, 2 attack, 3 hold, 4 release handle, 5 release.
inline void addAttackHoldRelease(Vesk::Vesk_EnvelopeDisplay& display, EnvelopeParameters& p)
{
    Vesk::EnvelopePointDesc start;
    start.kind = Vesk::kEnvelopeStartPoint;
    display.addPoint(start);
    Vesk::EnvelopePointDesc attack;
    attack.timeParameter = &p.attack;
    attack.levelParameter = &p.level;
    attack.curveParameter = &p.attackCurve;
    display.addPoint(attack);
    Vesk::EnvelopePointDesc hold;
    hold.timeParameter = &p.hold;
    hold.levelParameter = &p.level;
    display.addPoint(hold);
    Vesk::EnvelopePointDesc release;
    release.timeParameter = &p.release;
    release.curveParameter = &p.releaseCurve;
    release.fixedLevel = 0.0f;
    display.addPoint(release);
    // The last registrations notified before their point was in: place everything once.
    display.updateFromParameters(3);
}

// A display at (0, 0, 420, 220): inner rectangle (10.5, 10.5, 409.5, 209.5), 399 x 199 pixels.
inline Vesk::Vesk_EnvelopeDisplay* makeEnvelopeDisplay(const CRectangle& size = CRectangle{0, 0, 420, 220})
{
    Vesk::Vesk_EnvelopeDisplay::CInfo info;
    info.rect = size;
    return new Vesk::Vesk_EnvelopeDisplay(info);
}
