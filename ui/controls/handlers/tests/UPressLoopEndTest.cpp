// Every press loop of the controls takes the mouse for its press and ends on the release wherever it
// happens, when the mouse is taken away and when its control leaves its window; the value stays where
// the end left it though the buttons' state reads held and the pointer moves on.
#include "core/CmRef.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/buttons/UOptionToggle.h"
#include "ui/controls/buttons/USwitchBase.h"
#include "ui/controls/sliders/UBitmapScale.h"
#include "ui/controls/sliders/UBitmapScrollBar.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/controls/tests/BitmapControlTestSupport.h"
#include "ui/controls/text/UScrollDisplay.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/views/tables/UScrollView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace press_loop_end {

using gesturetest::Moment;
using gesturetest::PressEnd;

// One kind of press loop: the control over the value, the buttons of its press, its gesture (points
// local to the control, or to its frame for a value box's arrows) and the moment the press ends.
struct Kind
{
    const char* name;
    std::function<UView*(UValue*)> make;
    int32 buttons;
    std::vector<Moment> gesture;
    uint32 endAt;
    bool inFrame = false;
    int32 valueBoxMouseMode = 0;
    // The value whose changes count when not the given one (a view with values of its own).
    std::function<UValue*(UView*)> watched = nullptr;
};

// What the press did: the value's changes (ticks from the press on), the tick the end came and the tick
// the press handling returned.
struct Outcome
{
    std::vector<uint32> changes;
    uint32 endTick = 0;
    uint32 returned = 0;
    bool endCame = false;
};

class UPressLoopEndTest : public bitmaptest::BitmapControlFixture
{
protected:
    static constexpr uint32 kLateRelease = 1500; // the buttons' state reads released from here on

    // The controller's idle timer (1) of the system's clock stands still: each tracking step then takes the
    // scripted clock's time alone, so that where in a loop the end comes does not hang on the machine's
    // speed (a timer message that came or did not come in a step made it longer or shorter). The frame
    // window, and the timer with it, goes with the test's application.
    void SetUp() override
    {
        bitmaptest::BitmapControlFixture::SetUp();
        if (HWND frame = controller()->getFrameWindow())
            KillTimer(frame, 1);
    }

    // Plays the kind's gesture on a fresh control; at the kind's end moment the press ends as told, while
    // the buttons' state goes on reading held and the pointer follows the later moments until the late
    // release. In the step: the end comes inside the loop's tracking step (its idle pass) instead of at a
    // clock read, and from then on every clock read finds a millisecond passed, so that a step the loop
    // takes after the end shows at a later tick than the end.
    Outcome run(const Kind& kind, PressEnd end, bool inTheStep = false)
    {
        CmRef<UScrollValue> value = gesturetest::halfwayScrollValue();
        CmRef<gesturetest::TimedTarget> changes = cmNew<gesturetest::TimedTarget>(input);
        value->setTarget(changes, 0, false);
        CmRef<UView> control(place(kind.make(value))); // beside the window's own reference
        CmRef<UValue> watched(kind.watched ? kind.watched(control) : nullptr);
        if (watched)
            watched->addDependent(changes);
        UValueBox::setMouseMode(kind.valueBoxMouseMode);

        const UPoint origin = kind.inFrame ? UPoint(-static_cast<UValueBox*>(control.get())->getSize().left,
                                                    -static_cast<UValueBox*>(control.get())->getSize().top)
                                           : UPoint(0, 0);
        bool held = true;
        auto apply = [&](const Moment& m) {
            UPoint screen(m.where.h + origin.h, m.where.v + origin.v);
            control->localToScreen(screen);
            input.cursor = screen;
            input.down[VK_LBUTTON] = held && (kind.buttons & UController::kPrimaryButton);
            input.down[VK_MBUTTON] = held && (kind.buttons & UController::kMiddleButton);
        };
        input.pointerQueue.clear();
        input.captured = nullptr;
        controller()->processPendingMessages();
        const uint32 start = input.ticks;
        apply(kind.gesture[0]);
        UController::setMouseDown(input.cursor, kind.buttons);
        UController::setDoubleClickState(0);

        Outcome outcome;
        CmRef<UView> removed;
        auto endNow = [&](uctest::ScriptedInput& in, uint32 now) {
            outcome.endCame = true;
            outcome.endTick = now;
            gesturetest::endPress(in, end, control, removed);
        };
        CmRef<uctest::LogReceiver> inStep = cmNew<uctest::LogReceiver>();
        inStep->action = [&](FMessage&) {
            if (!outcome.endCame && input.ticks - start >= kind.endAt)
                endNow(input, input.ticks - start);
        };
        if (inTheStep)
            controller()->addIdleReceiver(inStep.get());
        input.onTick = [&](uctest::ScriptedInput& in) {
            if (inTheStep && outcome.endCame)
                ++in.ticks;
            const uint32 now = in.ticks - start;
            held = now < kLateRelease;
            const Moment* current = &kind.gesture[0];
            for (const Moment& m : kind.gesture)
                if (now >= m.at)
                    current = &m;
            apply(*current);
            if (!inTheStep && !outcome.endCame && now >= kind.endAt)
                endNow(in, now);
        };
        const int32 capturesBefore = input.captures;
        if (kind.inFrame)
            static_cast<UValueBox*>(control.get())->onMouseDownInFrame(kind.gesture[0].where);
        else
            control->onMouseDown(kind.gesture[0].where);
        outcome.returned = input.ticks - start;
        input.onTick = nullptr;
        controller()->removeIdleReceiver(inStep.get());
        input.down[VK_LBUTTON] = input.down[VK_MBUTTON] = false;

        EXPECT_GT(input.captures, capturesBefore) << "the press took the mouse";
        EXPECT_EQ(nullptr, input.captured) << "the mouse is given back at the end";
        for (uint32 t : changes->ticks)
            outcome.changes.push_back(t - start);
        input.pointerQueue.clear();
        UValueBox::setMouseMode(0);
        value->setTarget(nullptr, 0, false);
        if (watched)
            watched->removeDependent(changes);
        if (!removed) {
            window->removeView(control);
            control->decRef();
        }
        return outcome;
    }
};

TEST_F(UPressLoopEndTest, EveryPressLoopEndsWithItsPressWhereverAndHoweverThatEnds)
{
    CmRef<UBitmapCollection> arrows = bitmaptest::scrollBarPictures();
    CmRef<UDIBitmap> strip = bitmaptest::placePicture(100, 20);
    CmRef<UStringValue> text = CmRef<UStringValue>::adopt(new UStringValue(std::string(80, 'x').c_str()));
    const int32 dragDelay = UController::getDragDelay();
    UController::setDragDelay(0); // a scroll display's drag starts as the pointer leaves the press point

    const int32 primary = UController::kPrimaryButton;
    const UPoint a(5, 5);
    const std::vector<Moment> hold = {{0, a, true, 0}};
    // A drag along a control of 100 by 20 that goes on to and fro after the end.
    const std::vector<Moment> drag = {{0, UPoint(80, 10), true, 0},  {20, UPoint(60, 12), true, 0},
                                      {40, UPoint(40, 12), true, 0}, {100, UPoint(20, 12), true, 0},
                                      {200, UPoint(90, 12), true, 0}, {400, UPoint(10, 12), true, 0}};
    const Kind kinds[] = {
        {"slider, drag", [](UValue* v) { return new USlider(URect(10, 10, 110, 30), USlider::kJump, v); }, primary,
         drag, 60},
        {"slider, ramp towards the pointer",
         [](UValue* v) { return new USlider(URect(10, 10, 110, 30), USlider::kRamp, v); }, primary,
         {{0, UPoint(98, 10), true, 0}}, 300},
        {"knob", [](UValue* v) { return new UKnob(URect(10, 10, 50, 50), 0, v); }, primary,
         {{0, UPoint(35, 5), true, 0}, {20, UPoint(5, 35), true, 0}, {100, UPoint(35, 35), true, 0},
          {200, UPoint(5, 5), true, 0}},
         40},
        {"repeating switch",
         [](UValue* v) {
             v->setValue(0);
             return new USwitchBase(URect(10, 10, 40, 30), v, nullptr, USwitchBase::kRepeat);
         },
         primary, hold, 400},
        {"bracketed toggle",
         [](UValue* v) {
             v->setUsesEditBrackets(true);
             return new USwitchBase(URect(10, 10, 40, 30), v, nullptr, USwitchBase::kToggle);
         },
         primary, hold, 100},
        {"momentary check box",
         [](UValue* v) {
             UCheckBox* box = new UCheckBox(URect(10, 10, 60, 30), v, "x");
             box->setCheckBoxFlags(UCheckBoxBase::kMomentary, true);
             return box;
         },
         primary, hold, 100},
        {"bracketed option toggle",
         [](UValue* v) {
             v->setUsesEditBrackets(true);
             return new UOptionToggle(URect(10, 10, 110, 30), 0, v, "t", 0);
         },
         primary, hold, 100},
        {"repeating up/down box",
         [](UValue* v) { return new UUpDownBox(URect(10, 10, 30, 30), UUpDownBox::kRepeat, v, nullptr); }, primary,
         hold, 400},
        {"up/down pair, held into its repeat",
         [](UValue* v) { return new UUpDownBox(URect(10, 10, 30, 30), UUpDownBox::kStacked, v, nullptr); }, primary,
         hold, 400},
        {"bitmap scroll bar, arrow held into its repeat",
         [&arrows](UValue* v) { return bitmaptest::makeScrollBar(arrows, v); },
         primary, hold, 400},
        {"bitmap scale, drag",
         [&strip](UValue* v) {
             return new UBitmapScale(URect(10, 10, 110, 30), v, UBitmapScale::kManipulate, strip, nullptr, UPoint(0, 0));
         },
         primary, drag, 60},
        {"value box, arrow held into its repeat",
         [](UValue* v) { return new UValueBox(URect(10, 10, 90, 30), UTextDisplay::kSizeDisplay, v, "", 0); }, primary,
         {{0, UPoint(75, 2), true, 0}}, 400, true},
        {"value box, middle-button drag",
         [](UValue* v) { return new UValueBox(URect(10, 10, 90, 30), UTextDisplay::kSizeDisplay, v, "", 0); },
         UController::kMiddleButton, {{0, UPoint(30, 10), true, 0}, {20, UPoint(30, 0), true, 0}}, 100},
        {"value box, held click of the step mode",
         [](UValue* v) { return new UValueBox(URect(10, 10, 90, 30), UTextDisplay::kSizeDisplay, v, "", 0); }, primary,
         {{0, UPoint(30, 10), true, 0}}, 500, false, 1},
        {"value box, drag of the drag mode",
         [](UValue* v) { return new UValueBox(URect(10, 10, 90, 30), UTextDisplay::kSizeDisplay, v, "", 0); }, primary,
         {{0, UPoint(30, 10), true, 0}, {20, UPoint(30, 0), true, 0}, {40, UPoint(30, -10), true, 0},
          {200, UPoint(30, -40), true, 0}, {400, UPoint(30, -80), true, 0}},
         60, false, 2},
        {"scroll view, middle-button drag",
         [](UValue*) { return new UScrollView(URect(10, 10, 210, 310), 0, 0, new UView(URect(0, 0, 1000, 1000)), 16); },
         UController::kMiddleButton,
         {{0, UPoint(100, 100), true, 0}, {20, UPoint(90, 70), true, 0}, {100, UPoint(60, 20), true, 0},
          {200, UPoint(120, 150), true, 0}},
         60, false, 0, [](UView* view) { return static_cast<UScrollView*>(view)->getVerticalValue(); }},
        {"scroll display, drag of the text",
         [&text](UValue*) { return new UScrollDisplay(URect(10, 10, 210, 30), text, 0, nullptr, nullptr, nullptr); },
         primary,
         {{0, UPoint(100, 5), true, 0}, {10, UPoint(70, 5), true, 0}, {20, UPoint(60, 5), true, 0},
          {100, UPoint(20, 5), true, 0}, {200, UPoint(150, 5), true, 0}},
         40, false, 0, [](UView* view) { return static_cast<UScrollDisplay*>(view)->getPositionValue(); }},
    };
    // Every end at a clock read, and a release that comes while the loop's tracking step runs (a timed
    // step right after that step would follow the release).
    struct Way
    {
        PressEnd end;
        bool inTheStep;
    };
    const Way ways[] = {{PressEnd::kReleaseOutside, false},
                        {PressEnd::kMouseTakenAway, false},
                        {PressEnd::kLeavesWindow, false},
                        {PressEnd::kReleaseOutside, true}};
    for (const Kind& kind : kinds) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + gesturetest::nameOf(way.end) +
                         (way.inTheStep ? ", inside the loop's tracking step" : ""));
            const Outcome outcome = run(kind, way.end, way.inTheStep);
            ASSERT_TRUE(outcome.endCame);
            EXPECT_LT(outcome.returned, kLateRelease) << "the loop ended with the press";
            // Only the release's own change (the end of an edit, a momentary value set back) may follow the
            // end, as the press handling closes.
            std::vector<uint32> late;
            for (uint32 t : outcome.changes)
                if (t > outcome.endTick && t < outcome.returned)
                    late.push_back(t);
            EXPECT_TRUE(late.empty()) << "the value changed " << late.size() << " times after the end, first at "
                                      << (late.empty() ? 0 : late[0]) << " ms (the end at " << outcome.endTick
                                      << " ms)";
        }
    }
    UController::setDragDelay(dragDelay);
}

} // namespace press_loop_end
