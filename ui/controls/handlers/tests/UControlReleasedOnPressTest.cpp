// Every control that presses, drags or repeats in a loop, or steps by a key or the wheel, holds itself
// until its gesture ends: a value target may remove and release the control on the first change.
#include "core/CmRef.h"
#include "ui/controls/sliders/UBitmapScale.h"
#include "ui/controls/sliders/UBitmapScrollBar.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/buttons/UOptionToggle.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/buttons/USwitchBase.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/controls/tests/BitmapControlTestSupport.h"
#include "ui/controls/text/UValueBox.h"
#include "core/FMessage.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/views/tests/ViewLifetimeTestSupport.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using gesturetest::Moment;

namespace {

// A scroll value (an integer value with steps) that counts the calls a control makes on it after the
// control has been destroyed.
class ProbeValue : public UScrollValue
{
public:
    // The flag is read through the pointer at each counted call, so the probe notices at once when
    // the test's event has happened. It means "destroyed" in releaseDuring and "removed from the
    // window" in the last test.
    explicit ProbeValue(const bool* controlGone) : gone(controlGone) {}

    // The comma operator runs note() first and then yields the base's result, so the control sees
    // the ordinary value behaviour.
    int32 getValue() const override { return note(), UScrollValue::getValue(); }
    int32 getMin() const override { return note(), UScrollValue::getMin(); }
    int32 getMax() const override { return note(), UScrollValue::getMax(); }
    int32 clamp(int32 v) const override { return note(), UScrollValue::clamp(v); }
    void increment() override { change(), UScrollValue::increment(); }
    void decrement() override { change(), UScrollValue::decrement(); }
    void beginEdit() override { note(), UScrollValue::beginEdit(); }
    void endEdit() override { note(), UScrollValue::endEdit(); }
    void setEditing(bool on) override { note(), UScrollValue::setEditing(on); }
    bool usesEditBrackets() const override { return note(), UScrollValue::usesEditBrackets(); }
    void CM_COMCALL setIntValue(int32 v) override { change(), UScrollValue::setIntValue(v); }
    float CM_COMCALL getNormalized() override { return note(), UScrollValue::getNormalized(); }
    void CM_COMCALL setNormalizedEx(float f, bool updateTarget) override
    {
        change(), UScrollValue::setNormalizedEx(f, updateTarget);
    }
    bool CM_COMCALL isEnabled() override { return note(), UScrollValue::isEnabled(); }

    mutable int32 callsAfterDeath = 0;
    int32 changesAfterDeath = 0; // increments, decrements and sets


private:
    // Const because the const getters call it, which is why callsAfterDeath is mutable.
    void note() const
    {
        if (*gone)
            ++callsAfterDeath;
    }
    // A change is a call as well, so one late change raises both counters. The base may go on to
    // call other overridden methods, which then count too, so the counters are made for comparing
    // with 0 or a small limit.
    void change()
    {
        note();
        if (*gone)
            ++changesAfterDeath;
    }
    const bool* gone;
};

// The target that, on the first change it hears, takes the control out of its window and keeps it.
class RemovingTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(RemovingTarget, CmObject)
public:
    RemovingTarget(UWindow* window, bool* removed) : window(window), removed(removed) {}
    void update(CmObject*, int32 code) override
    {
        // Code 1 is the change of the value. An empty victim means that the control is not placed
        // yet or has already been taken out.
        if (code != 1 || !victim)
            return;
        // adopt takes over a reference without adding one, so the view stays alive after its
        // window lets it go. The victim is cleared before the removal, so an update that arrives
        // during it returns early.
        kept = CmRef<UView>::adopt(victim);
        victim = nullptr;
        // The flag goes up after this call, so whatever the removal itself does with the value is
        // not counted as a late call.
        window->removeView(kept);
        *removed = true;
    }
    UWindow* window;
    bool* removed;
    UView* victim = nullptr;
    CmRef<UView> kept;
};

} // namespace

class UControlReleasedOnPressTest : public bitmaptest::BitmapControlFixture
{
protected:
    // Places the control made over a probe value 5 of 0..10 whose target releases the control on the
    // first change, runs the gesture on it and checks that the change came, that the control is gone and
    // that nothing reached the value after it went.
    void releaseDuring(const std::function<UView*(UValue*)>& make, const std::function<void(UView*)>& gesture)
    {
        // Shared by the watch, which raises it when the control is destroyed, and by the probe,
        // which counts from then on.
        bool gone = false;
        CmRef<ProbeValue> value = CmRef<ProbeValue>::adopt(new ProbeValue(&gone));
        value->setMax(10);
        value->setValue(5);
        value->setPageSize(2);
        value->setLineStep(1);
        value->setPageStep(2);
        CmRef<viewtest::ReleasingTarget> target = cmNew<viewtest::ReleasingTarget>();
        // Attached once the range, value and steps are set, so the target does not hear the setup.
        value->setTarget(target, 1, false);
        CmRef<viewtest::DestroyedWatch> watch = cmNew<viewtest::DestroyedWatch>(&gone);

        UView* control = place(make(value));
        control->addDependent(watch);
        // Named after the control is placed, because make() may itself change the value, as the
        // switch button case does with setValue(0). Such a change must not release a control that
        // is still being built.
        target->victim = control;
        // From here the control pointer may dangle; the checks below go by the flag and the
        // counters alone.
        gesture(control);

        // An empty victim is the sign that the target heard a change. Without this check a gesture
        // that does nothing could look like a missing release.
        EXPECT_EQ(nullptr, target->victim) << "the gesture changed the value";
        EXPECT_TRUE(gone) << "the control is gone once its gesture is over";
        EXPECT_EQ(0, value->callsAfterDeath) << "no call reached the value after the control was destroyed";
        // Locals end in reverse order, so the target goes before the value. Detaching it here
        // keeps the value from naming a target that no longer exists.
        value->setTarget(nullptr, 0, false);
    }
};

TEST_F(UControlReleasedOnPressTest, EveryControlOutlivesItsOwnPress)
{
    CmRef<UBitmapCollection> arrows = bitmaptest::scrollBarPictures();
    CmRef<UDIBitmap> strip = bitmaptest::placePicture(100, 20);

    // The factory gets the probe value and may adjust it before it builds the control; the gesture
    // is then played on the placed control.
    struct Case
    {
        const char* name;
        std::function<UView*(UValue*)> make;
        std::vector<Moment> gesture; // local points
    };
    // On the 100 wide slider, point b at 80 lies well to the right of the middle, where the value
    // 5 of 0..10 stands, so the press alone already changes the value.
    const UPoint a(5, 5), b(80, 10);
    // Pressed at 0 and released at 60. The stacked up/down pair has a gesture of its own that
    // lasts until 300, to reach its repeat.
    const std::vector<Moment> hold = {{0, a, true, 0}, {60, a, false, 0}};
    // The pointer moves on after the press, so the control's loop still has work to do when the
    // first change has already released it.
    const std::vector<Moment> drag = {{0, b, true, 0}, {20, UPoint(30, 12), true, 0}, {60, UPoint(30, 12), false, 0}};
    const Case cases[] = {
        {"switch button",
         [](UValue* v) {
             v->setMax(1); // on and off again: no stepping
             // Starting from 0 makes switching on the first change, so the release comes while the
             // button is still held.
             v->setValue(0);
             return new USwitchBase(URect(10, 10, 40, 30), v, nullptr, USwitchBase::kButton);
         },
         hold},
        {"repeating switch",
         [](UValue* v) { return new USwitchBase(URect(10, 10, 40, 30), v, nullptr, USwitchBase::kRepeat); }, hold},
        {"bracketed toggle",
         [](UValue* v) {
             // With edit brackets the control has to close the edit after the change, which is one
             // more call that could reach the value too late.
             v->setUsesEditBrackets(true);
             return new USwitchBase(URect(10, 10, 40, 30), v, nullptr, USwitchBase::kToggle);
         },
         hold},
        {"momentary check box",
         [](UValue* v) {
             UCheckBox* box = new UCheckBox(URect(10, 10, 60, 30), v, "x");
             box->setCheckBoxFlags(UCheckBoxBase::kMomentary, true);
             return box;
         },
         hold},
        {"slider", [](UValue* v) { return new USlider(URect(10, 10, 110, 30), USlider::kJump, v); }, drag},
        {"knob", [](UValue* v) { return new UKnob(URect(10, 10, 50, 50), 0, v); },
         {{0, UPoint(35, 5), true, 0}, {20, UPoint(5, 35), true, 0}, {60, UPoint(5, 35), false, 0}}},
        {"repeating up/down box",
         [](UValue* v) { return new UUpDownBox(URect(10, 10, 30, 30), UUpDownBox::kRepeat, v, nullptr); }, hold},
        {"up/down pair, held into its repeat",
         [](UValue* v) { return new UUpDownBox(URect(10, 10, 30, 30), UUpDownBox::kStacked, v, nullptr); },
         {{0, a, true, 0}, {300, a, false, 0}}},
        {"bitmap scroll bar",
         [&arrows](UValue* v) { return bitmaptest::makeScrollBar(arrows, v); },
         hold},
        {"bitmap scale",
         [&strip](UValue* v) {
             return new UBitmapScale(URect(10, 10, 110, 30), v, UBitmapScale::kManipulate, strip, nullptr, UPoint(0, 0));
         },
         drag},
        {"bracketed option toggle",
         [](UValue* v) {
             v->setUsesEditBrackets(true);
             return new UOptionToggle(URect(10, 10, 110, 30), 0, v, "t", 0);
         },
         hold},
    };
    for (const Case& c : cases) {
        // Names the case in a failure reported from inside releaseDuring, where the line alone
        // would not tell the controls apart.
        SCOPED_TRACE(c.name);
        releaseDuring(c.make, [&](UView* control) { play(control, c.gesture); });
    }
}

TEST_F(UControlReleasedOnPressTest, EveryControlOutlivesItsOwnKeysAndWheel)
{
    const auto wheel = [](UView* control) {
        FMessage message("Wheel");
        message.setInt("Distance", 1);
        message.setInt("Axis", 2); // the horizontal wheel: sliders and knobs take it as the vertical one
        // The answer comes back after the change has released the control, so the handler has to
        // keep the control alive until it returns.
        EXPECT_EQ(1, control->handleMessage(message));
    };
    const auto verticalWheel = [](UView* control) {
        FMessage message("Wheel");
        // The value starts at 5 of 0..10, so a turn either way has room to move it and the
        // opposite sign still gives the change that the test needs.
        message.setInt("Distance", -1);
        EXPECT_EQ(1, control->handleMessage(message));
    };
    const auto pageUp = [](UView* control) { EXPECT_TRUE(control->onKeyDown(UKeyCode(0, UKeyCode::kKeyPageUp))); };
    const auto slider = [](UValue* v) {
        USlider* made = new USlider(URect(10, 10, 110, 30), USlider::kJump, v);
        made->setFocusable(true);
        return made;
    };
    const auto knob = [](UValue* v) { return new UKnob(URect(10, 10, 50, 50), 0, v); };
    const auto upDown = [](UValue* v) { return new UUpDownBox(URect(10, 10, 30, 30), UUpDownBox::kStacked, v, nullptr); };
    const auto valueBox = [](UValue* v) {
        v->setUsesEditBrackets(true);
        return new UValueBox(URect(10, 10, 90, 30), UValueBox::kCloseAfterChange, v, "", 0);
    };
    // The gesture is a function here, not a list of moments, because keys and wheel turns go
    // straight to the control without a held button.
    struct Case
    {
        const char* name;
        std::function<UView*(UValue*)> make;
        std::function<void(UView*)> gesture;
    };
    const Case cases[] = {
        {"slider, Page Up", slider, pageUp},
        {"slider, wheel", slider, wheel},
        {"knob, wheel", knob, wheel},
        {"up/down box, wheel", upDown, verticalWheel},
        {"value box, Page Up", valueBox, pageUp},
        {"value box, wheel", valueBox, verticalWheel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseDuring(c.make, c.gesture);
    }
}

// Here the target keeps the control alive, so the loop cannot end through destruction: the control
// has to notice that it left its window. The gestures go on well past the first change, so a loop
// that kept running would show up as further changes.
TEST_F(UControlReleasedOnPressTest, AControlTakenOutOfItsWindowStopsItsPressLoop)
{
    struct Case
    {
        const char* name;
        std::function<UView*(UValue*)> make;
        std::vector<Moment> gesture; // local points
    };
    const UPoint a(5, 5);
    // Held until 400, long enough for a repeating control to change the value several times if it
    // did not stop.
    const std::vector<Moment> hold = {{0, a, true, 0}, {400, a, false, 0}};
    // The points 80, 60, 40 and 20 lie far apart on the 100 wide slider, so each move would set
    // another value if the drag went on.
    const std::vector<Moment> drag = {{0, UPoint(80, 10), true, 0},  {20, UPoint(60, 12), true, 0},
                                      {40, UPoint(40, 12), true, 0}, {60, UPoint(20, 12), true, 0},
                                      {80, UPoint(20, 12), false, 0}};
    const Case cases[] = {
        {"repeating switch",
         [](UValue* v) { return new USwitchBase(URect(10, 10, 40, 30), v, nullptr, USwitchBase::kRepeat); }, hold},
        {"slider", [](UValue* v) { return new USlider(URect(10, 10, 110, 30), USlider::kJump, v); }, drag},
        {"knob", [](UValue* v) { return new UKnob(URect(10, 10, 50, 50), 0, v); },
         {{0, UPoint(35, 5), true, 0}, {20, UPoint(5, 35), true, 0}, {40, UPoint(35, 35), true, 0},
          {60, UPoint(5, 5), true, 0}, {80, UPoint(5, 5), false, 0}}},
        {"up/down pair, held into its repeat",
         [](UValue* v) { return new UUpDownBox(URect(10, 10, 30, 30), UUpDownBox::kStacked, v, nullptr); }, hold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool removed = false;
        // The probe gets the removal flag in place of a destruction flag, so its counters start
        // when the control leaves the window.
        CmRef<ProbeValue> value = CmRef<ProbeValue>::adopt(new ProbeValue(&removed));
        value->setMax(100);
        // From 50 of 0..100 there are 50 single steps to either end, so a repeat that failed to
        // stop would not be hidden by running into a limit.
        value->setValue(50);
        value->setLineStep(1);
        value->setPageStep(2);
        CmRef<RemovingTarget> target = cmNew<RemovingTarget>(window, &removed);
        value->setTarget(target, 1, false);
        UView* control = place(c.make(value));
        // As in releaseDuring, the victim is named after placing, so the target cannot act while
        // the control is being built.
        target->victim = control;
        play(control, c.gesture);
        EXPECT_TRUE(removed) << "the press changed the value";
        // Reads are left out of this check: the control still exists and may look at its value
        // while its loop winds down.
        EXPECT_LE(value->changesAfterDeath, 1) << "at most the release's own change follows the removal";
        // The target holds the removed control and ends before the value, so the value is still
        // there when that control lets go of it.
        value->setTarget(nullptr, 0, false);
    }
}
