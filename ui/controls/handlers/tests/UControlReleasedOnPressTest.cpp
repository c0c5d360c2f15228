// Every control that presses, drags or repeats in a loop holds itself until its gesture ends: a value
// target may remove and release the control on the first change of the press.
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
    explicit ProbeValue(const bool* controlGone) : gone(controlGone) {}

    int32 getValue() const override { return note(), UScrollValue::getValue(); }
    int32 getMin() const override { return note(), UScrollValue::getMin(); }
    int32 getMax() const override { return note(), UScrollValue::getMax(); }
    int32 clamp(int32 v) const override { return note(), UScrollValue::clamp(v); }
    void increment() override { note(), UScrollValue::increment(); }
    void decrement() override { note(), UScrollValue::decrement(); }
    void beginEdit() override { note(), UScrollValue::beginEdit(); }
    void endEdit() override { note(), UScrollValue::endEdit(); }
    bool usesEditBrackets() const override { return note(), UScrollValue::usesEditBrackets(); }
    void CM_COMCALL setIntValue(int32 v) override { note(), UScrollValue::setIntValue(v); }
    float CM_COMCALL getNormalized() override { return note(), UScrollValue::getNormalized(); }
    void CM_COMCALL setNormalizedEx(float f, bool updateTarget) override
    {
        note(), UScrollValue::setNormalizedEx(f, updateTarget);
    }
    bool CM_COMCALL isEnabled() override { return note(), UScrollValue::isEnabled(); }

    mutable int32 callsAfterDeath = 0;

private:
    void note() const
    {
        if (*gone)
            ++callsAfterDeath;
    }
    const bool* gone;
};

// The target that, on the first change it hears, removes the control from its window and releases it.
class ReleasingTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(ReleasingTarget, CmObject)
public:
    explicit ReleasingTarget(UWindow* window) : window(window) {}
    void update(CmObject*, int32 code) override
    {
        if (code != 1 || !victim)
            return;
        UView* view = victim;
        victim = nullptr;
        window->removeView(view);
        view->release();
    }
    UWindow* window;
    UView* victim = nullptr;
};

// Sets the flag when the control it watches is destroyed.
class DeathWatch : public CmObject
{
    CM_CLASS_UNREGISTERED(DeathWatch, CmObject)
public:
    explicit DeathWatch(bool* gone) : gone(gone) {}
    void update(CmObject*, int32 code) override
    {
        if (code == UView::kChangeDestroyed)
            *gone = true;
    }
    bool* gone;
};

} // namespace

class UControlReleasedOnPressTest : public bitmaptest::BitmapControlFixture
{
};

TEST_F(UControlReleasedOnPressTest, EveryControlOutlivesItsOwnPress)
{
    CmRef<UBitmapCollection> arrows = CmRef<UBitmapCollection>::adopt(new UBitmapCollection());
    for (const UPoint& size : {UPoint(16, 32), UPoint(16, 32), UPoint(16, 8), UPoint(16, 4), UPoint(16, 2),
                               UPoint(16, 2), UPoint(32, 16), UPoint(32, 16), UPoint(8, 16), UPoint(4, 16),
                               UPoint(2, 16), UPoint(2, 16)})
        arrows->add(bitmaptest::placePicture(size.h, size.v).get());
    CmRef<UDIBitmap> strip = bitmaptest::placePicture(100, 20);

    struct Case
    {
        const char* name;
        std::function<UView*(UValue*)> make;
        std::vector<Moment> gesture; // local points
    };
    const UPoint a(5, 5), b(80, 10);
    const std::vector<Moment> hold = {{0, a, true, 0}, {60, a, false, 0}};
    const std::vector<Moment> drag = {{0, b, true, 0}, {20, UPoint(30, 12), true, 0}, {60, UPoint(30, 12), false, 0}};
    const Case cases[] = {
        {"switch button",
         [](UValue* v) {
             v->setMax(1); // on and off again: no stepping
             v->setValue(0);
             return new USwitchBase(URect(10, 10, 40, 30), v, nullptr, USwitchBase::kButton);
         },
         hold},
        {"repeating switch",
         [](UValue* v) { return new USwitchBase(URect(10, 10, 40, 30), v, nullptr, USwitchBase::kRepeat); }, hold},
        {"bracketed toggle",
         [](UValue* v) {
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
         [&arrows](UValue* v) {
             UBitmapScrollBar* bar = new UBitmapScrollBar(URect(10, 10, 26, 210), arrows, UBitmapScrollBar::kVertical,
                                                          v, true, 2, 4);
             bar->update(v, 1); // takes the value's steps
             return bar;
         },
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
        SCOPED_TRACE(c.name);
        bool gone = false;
        CmRef<ProbeValue> value = CmRef<ProbeValue>::adopt(new ProbeValue(&gone));
        value->setMax(10);
        value->setValue(5);
        value->setPageSize(2);
        value->setLineStep(1);
        value->setPageStep(2);
        CmRef<ReleasingTarget> target = CmRef<ReleasingTarget>::adopt(new ReleasingTarget(window));
        value->setTarget(target, 1, false);
        CmRef<DeathWatch> watch = CmRef<DeathWatch>::adopt(new DeathWatch(&gone));

        UView* control = place(c.make(value));
        control->addDependent(watch);
        target->victim = control;
        play(control, c.gesture);

        EXPECT_EQ(nullptr, target->victim) << "the press changed the value";
        EXPECT_TRUE(gone) << "the control is gone once its press is over";
        EXPECT_EQ(0, value->callsAfterDeath) << "no call reached the value after the control was destroyed";
        value->setTarget(nullptr, 0, false);
    }
}
