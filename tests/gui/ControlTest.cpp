/*
 * Tests the base control: its dirty flag and old value, clamping of its value, the edit gesture
 * passed through the editor to a host, reset to a default, hints shown in the frame, and bindings
 * to visibility and activity parameters. ControlInEditor places a ProbeControl with tag 7 in a
 * HintFrame whose editor wraps a plug-in. That plug-in's host writes to the same EventLog as the
 * listener, so one list records how listener and host calls interleave. Expected logs are compared
 * whole, so their order is part of each check.
 */
#include "gui/Control.h"

#include "ViewTestSupport.h"
#include "framework/ParameterProperty.h"
#include "gui/VeskaneEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using Tarsel::ParameterProperty;
using Vesk::CControl;

namespace
{
class RecordingListener : public Vesk::CControlListener
{
public:
    explicit RecordingListener(EventLog* log) : log_(log) {}
    void valueChanged(CControl* control) override
    {
        // Each callback is logged with the source "listener", so its entries can be told apart
        // from the host's in the shared log.
        log_->add("listener", "valueChanged " + std::to_string(control->getTag()));
    }
    int onModifiedMouseDown(CControl*, int buttons) override
    {
        log_->add("listener", "modified " + std::to_string(buttons));
        // This answer is returned unchanged, and its default is 0.
        return modifiedAnswer;
    }
    void editStarted(CControl*) override { log_->add("listener", "editStarted"); }
    void editFinished(CControl*) override { log_->add("listener", "editFinished"); }

    int modifiedAnswer = 0;

private:
    EventLog* log_;
};

// A control in a frame whose editor passes edits to a plug-in with a recording host. The bound
// parameter runs 0..100 with curve 1 and default 25, which the curve maps to 0.4.
class ControlInEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parameter.setName("Depth");
        parameter.setUnitKind(Tarsel::kUnitPercent);
        parameter.setMax(100.0f);
        parameter.setCurve(1.0f);
        parameter.setDefault(25.0f);
        // Index 3 is the number that appears in every "host:" entry of the log.
        parameter.setIndex(3);
        frame = new HintFrame(rect(0, 0, 200, 100), &editor);
        control = new ProbeControl(rect(10, 10, 50, 30), &listener, 7);
        frame->addView(control);
        control->setParameter(&parameter);
    }
    void TearDown() override
    {
        // Removing the views before releasing the frame lets the frame's children go while the
        // frame still exists.
        frame->removeAll(true);
        frame->forget();
    }

    // Members are built in declaration order: the log comes first, then the host that writes to
    // it, the plug-in that uses the host, and the editor that wraps the plug-in, so each one
    // exists before the member that needs it.
    EventLog log;
    RecordingHost host{&log};
    SmallPlugin plugin{&host};
    Vesk::CVeskaneEditor editor{&plugin};
    RecordingListener listener{&log};
    ParameterProperty parameter;
    HintFrame* frame = nullptr;
    ProbeControl* control = nullptr;
};
} // namespace

TEST(ControlTest, ANewControlIsDirtyUntilDrawnAndAChangedValueMakesItDirtyAgain)
{
    ProbeControl control(rect(0, 0, 10, 10));
    EXPECT_TRUE(control.isDirty());
    EXPECT_EQ(control.getValue(), 0.0f);
    // A new control starts with an old value of -1, which differs from any value in 0..1, so it
    // starts out dirty.
    EXPECT_EQ(control.getOldValue(), -1.0f);
    control.setDirty(false);
    // Clearing the dirty flag records the current value as the one that was drawn.
    EXPECT_EQ(control.getOldValue(), 0.0f);
    EXPECT_FALSE(control.isDirty());

    control.setValue(0.3f);
    EXPECT_TRUE(control.isDirty());
    EXPECT_EQ(control.getValue(), 0.3f);
    control.setDirty(false);
    EXPECT_FALSE(control.isDirty());

    control.setValue(-1.0f);
    control.setDirty(true); // the old value must differ from -1
    EXPECT_EQ(control.getOldValue(), 0.0f);
    EXPECT_TRUE(control.isDirty());

    control.setValue(std::numeric_limits<float>::quiet_NaN());
    control.setDirty(false);
    EXPECT_TRUE(control.isDirty()); // NaN never equals what was drawn
}

TEST(ControlTest, BounceValueClampsIntoTheRange)
{
    const struct
    {
        float value;
        double bounced;
    } cases[] = {{1.5f, 1.0}, {-0.2f, 0.0}, {0.5f, 0.5}, {1.0f, 1.0}};
    for (const auto& c : cases)
    {
        ProbeControl control(rect(0, 0, 1, 1));
        control.setValue(c.value);
        EXPECT_EQ(control.bounceValue(), c.bounced) << c.value;
        // bounceValue also writes the clamped value back into the control.
        EXPECT_EQ(control.getValue(), float(c.bounced));
    }
}

TEST_F(ControlInEditor, AWidgetsGestureReachesTheHostWithTheValueThroughTheCurve)
{
    log.clear();
    control->beginEdit();
    parameter.setNormalizedValue(0.5f);
    control->performEdit();
    control->endEdit();
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"listener:editStarted", "host:begin 3", "host:automate 3 0.5000",
                                        "host:end 3", "listener:editFinished"}));
    // n = 0.5 through curve 1: t = 1 - 2 x 0.5 / 1.5.
    EXPECT_NEAR(parameter.getValue(), 100.0f / 3.0f, 1e-3);
    // Performing the edit also gives the control the frame's focus.
    EXPECT_EQ(frame->getFocusView(), control);
}

TEST_F(ControlInEditor, ResetGestureIsOneWholeEditToTheCurvesDefault)
{
    control->setValue(0.9f);
    log.clear();
    // A left click alone is not a reset gesture: nothing is logged and the value stays. A middle
    // click, or a left click with the control key held, resets.
    EXPECT_FALSE(control->checkDefaultValue(kMouseLeft));
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(control->getValue(), 0.9f);

    EXPECT_TRUE(control->checkDefaultValue(kMouseMiddle));
    // The listener hears valueChanged after the host is automated and before the gesture ends.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"listener:editStarted", "host:begin 3", "host:automate 3 0.4000",
                                        "listener:valueChanged 7", "host:end 3", "listener:editFinished"}));
    // 0.4 is the normalised default, and through curve 1 it maps back to the plain default of 25.
    EXPECT_NEAR(control->getValue(), 0.4f, 1e-6);
    EXPECT_NEAR(parameter.getValue(), 25.0f, 1e-4);
}

TEST_F(ControlInEditor, OnlyAutomatableParametersReachTheHost)
{
    parameter.setAutomatable(false);
    log.clear();
    EXPECT_TRUE(control->checkDefaultValue(kMouseLeft | kMouseControl));
    // With automation off, the host hears nothing while the listener still gets the whole gesture.
    EXPECT_EQ(log.events, (std::vector<std::string>{"listener:editStarted", "listener:valueChanged 7",
                                                    "listener:editFinished"}));
}

TEST_F(ControlInEditor, ResetWithoutParameterUsesTheStoredDefaultAndTakesTheFocus)
{
    auto* unbound = new ProbeControl(rect(60, 10, 90, 30), &listener, 8);
    frame->addView(unbound);
    // Without a bound parameter, the reset falls back to the default stored on the control.
    unbound->setDefaultValue(0.75f);
    log.clear();
    EXPECT_TRUE(unbound->checkDefaultValue(kMouseLeft | kMouseControl));
    EXPECT_EQ(unbound->getValue(), 0.75f);
    EXPECT_EQ(log.events, (std::vector<std::string>{"listener:editStarted", "listener:valueChanged 8",
                                                    "listener:editFinished"}));
    EXPECT_EQ(frame->getFocusView(), unbound);
}

TEST_F(ControlInEditor, PerformNeedsAFrameAndAParameter)
{
    ProbeControl detached(rect(0, 0, 1, 1));
    detached.setParameter(&parameter);
    auto* unbound = new ProbeControl(rect(0, 0, 1, 1));
    frame->addView(unbound);
    log.clear();
    // Neither a control outside a frame nor one without a parameter sends anything, and neither
    // does an edit of a null parameter.
    detached.performEdit();
    unbound->performEdit();
    EXPECT_TRUE(log.events.empty());
    control->performEditParameter(nullptr);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ControlInEditor, HintsShowNameValueAndUnitOnlyWithoutButtonsAndWhileActive)
{
    CPoint2D where{20, 20};
    int held = kMouseLeft;
    // Entering with a button held counts as handled but shows no hint.
    EXPECT_EQ(control->onMouseEntered(&where, &held), kMouseEventHandled);
    EXPECT_TRUE(frame->hints.empty());

    int none = 0;
    EXPECT_EQ(control->onMouseEntered(&where, &none), kMouseEventHandled);
    ASSERT_EQ(frame->hints.size(), 1u);
    EXPECT_EQ(frame->hints[0].rfind("Depth: ", 0), 0u) << frame->hints[0];
    EXPECT_NE(frame->hints[0].find('%'), std::string::npos) << frame->hints[0];

    CPoint2D outside{100, 100};
    // A move outside the control is not handled, while a move inside shows the hint again.
    EXPECT_EQ(control->onMouseMoved(&outside, &none), kMouseEventNotImplemented);
    EXPECT_EQ(control->onMouseMoved(&where, &none), kMouseEventHandled);
    EXPECT_EQ(frame->hints.size(), 2u);

    control->setActive(false);
    // An inactive control shows no hint, yet leaving it without buttons still clears the hint with
    // an empty text, and leaving it with a button held does not.
    control->showHint();
    EXPECT_EQ(frame->hints.size(), 2u);
    EXPECT_EQ(control->onMouseExited(&where, &none), kMouseEventHandled);
    ASSERT_EQ(frame->hints.size(), 3u);
    EXPECT_EQ(frame->hints[2], "");
    EXPECT_EQ(control->onMouseExited(&where, &held), kMouseEventHandled);
    EXPECT_EQ(frame->hints.size(), 3u);
}

TEST_F(ControlInEditor, TheHintOnShowFollowsAChangeMadeThroughAnyControl)
{
    CPoint2D where{20, 20};
    int none = 0;
    control->onMouseEntered(&where, &none);
    ASSERT_EQ(frame->hints.size(), 1u);
    // A gesture changes the value: the text follows without a move.
    control->beginEdit();
    parameter.setValue(80.0f);
    control->performEdit();
    control->endEdit();
    ASSERT_GE(frame->hints.size(), 2u);
    EXPECT_EQ(frame->hints.back().rfind("Depth: 80", 0), 0u) << frame->hints.back();
    // Another control editing the same parameter counts too; one editing another does not.
    auto* other = new ProbeControl(rect(60, 10, 90, 30), &listener, 8);
    frame->addView(other);
    ParameterProperty elsewhere;
    // The elsewhere parameter is declared here so the control can be rebound to a parameter that
    // no shown control displays.
    other->setParameter(&parameter);
    other->beginEdit();
    parameter.setValue(40.0f);
    // Ending another control's edit of the same parameter refreshes this control's hint.
    other->endEdit();
    EXPECT_EQ(frame->hints.back().rfind("Depth: 40", 0), 0u) << frame->hints.back();
    std::size_t shown = frame->hints.size();
    other->setParameter(&elsewhere);
    other->beginEdit();
    other->endEdit();
    // Once that control is bound elsewhere, its edits no longer refresh this control's hint.
    EXPECT_EQ(frame->hints.size(), shown);

    // Once the pointer left the control, or the control left the tree, its text stays away.
    control->onMouseExited(&where, &none);
    shown = frame->hints.size();
    control->endEdit();
    EXPECT_EQ(frame->hints.size(), shown);
    control->onMouseEntered(&where, &none);
    // The extra reference keeps the control alive through removeView(true) until the forget below;
    // clearing the pointer afterwards keeps the freed control out of later use.
    control->remember();
    frame->removeView(control, true);
    EXPECT_EQ(frame->getHintOwner(), nullptr);
    shown = frame->hints.size();
    other->setParameter(&parameter);
    other->endEdit();
    EXPECT_EQ(frame->hints.size(), shown);
    control->forget();
    control = nullptr;
}

TEST_F(ControlInEditor, ATextParametersHintIsItsTextCutToTheBuffer)
{
    ParameterProperty name;
    name.setUnitKind(Tarsel::kUnitText);
    std::string text(200, 'a');
    text[126] = '\xC3'; // a two-byte sequence across the cut
    text[127] = '\xA9';
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    name.setTextBuffer(buffer.data(), int32_t(buffer.size()));
    control->setParameter(&name);
    control->showHint();
    ASSERT_EQ(frame->hints.size(), 1u);
    // The cut drops the whole two-byte sequence rather than keeping half of it, leaving 126 'a'
    // characters.
    EXPECT_EQ(frame->hints[0], std::string(126, 'a'));
    EXPECT_LE(std::strlen(control->getHintText()), 127u);
}

TEST(ControlTest, VisibilityFollowsItsParameterFromBindingUntilDestruction)
{
    ParameterProperty shown;
    shown.setValue(0.2f);
    {
        ProbeControl control(rect(0, 0, 10, 10));
        // The value 0.2 hides the control and 1 shows it, and binding registers exactly one
        // listener.
        control.setVisibilityParameter(&shown);
        EXPECT_FALSE(control.isVisible());
        shown.setValue(1.0f);
        EXPECT_TRUE(control.isVisible());
        EXPECT_EQ(shown.getListenerCount(), 1);

        // A copy takes neither binding: it stays visible when the value changes and adds no
        // listener.
        ProbeControl copy(control);
        EXPECT_EQ(copy.getVisibilityParameter(), nullptr);
        EXPECT_EQ(copy.getParameter(), nullptr);
        shown.setValue(0.0f);
        EXPECT_FALSE(control.isVisible());
        EXPECT_TRUE(copy.isVisible());
    }
    // Destroying the control removed its listener, so later changes reach no control.
    EXPECT_EQ(shown.getListenerCount(), 0);
    shown.setValue(1.0f); // no control is told any more
}

TEST(ControlTest, AnInfoRecordsControlFollowsItsActivityParameterOnceRegistered)
{
    ParameterProperty active;
    ParameterProperty hint;
    Vesk::Vesk_ObjectConstructorInfoBase info;
    info.rect = rect(1, 2, 3, 4);
    info.tag = 12;
    info.activityParameter = &active;
    info.hintParameter = &hint;
    {
        ProbeControl control(&info);
        EXPECT_EQ(control.getTag(), 12);
        EXPECT_TRUE(control.isDirty()); // not marked, but old value 1 differs from value 0
        EXPECT_EQ(control.getOldValue(), 1.0f);
        EXPECT_EQ(control.getHintParameter(), &hint);
        // Building from an info record does not register the control with its activity parameter;
        // the widget does that itself.
        EXPECT_EQ(active.getListenerCount(), 0);
        active.addListener(&control, true); // as a widget registers itself
        // Once registered, the control at once follows active's value of 0 and becomes inactive.
        EXPECT_FALSE(control.isActive());
        active.setValue(1.0f);
        EXPECT_TRUE(control.isActive());
    }
    // Destruction unregisters the control from the activity parameter as well.
    EXPECT_EQ(active.getListenerCount(), 0);
}
