// Every press loop of the controls that follows the pointer ends with the value of the release's place,
// however late it takes the moves and the release: a gesture whose moves and release wait in the queue
// all at once (the buttons' state reading released and the pointer already elsewhere by then) leaves what
// the same gesture taken as it came leaves, and so does one whose release alone comes to its last point.
#include "core/CmRef.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/buttons/USwitchBase.h"
#include "ui/controls/sliders/UBitmapScale.h"
#include "ui/controls/sliders/UBitmapScrollBar.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/tests/BitmapControlTestSupport.h"
#include "ui/controls/text/UScrollDisplay.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/views/tables/UScrollView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace press_late_input {

// One press loop: the control over the value, the button of its press, the press point and the path
// of the drag (local points) whose last point is where the release happens.
struct Kind
{
    const char* name;
    std::function<UView*(UValue*)> make;
    int32 button;
    UPoint press;
    std::vector<UPoint> path;
    int32 valueBoxMouseMode = 0;
    // The value whose end counts when not the given one (a view with values of its own).
    std::function<UValue*(UView*)> watched = nullptr;
    bool moves = true; // the gesture changes the value
};

class UPressLateInputTest : public bitmaptest::BitmapControlFixture
{
protected:
    // Plays the kind's gesture on a fresh control, as it comes or late (playQueued), and answers the value
    // before and after; `releaseAway`: the release alone comes to the last point, with no move before it.
    std::pair<int32, int32> run(const Kind& kind, bool late, bool releaseAway = false)
    {
        CmRef<UScrollValue> value = gesturetest::halfwayScrollValue();
        CmRef<UView> control(place(kind.make(value)));
        UValue* watched = kind.watched ? kind.watched(control) : value.get();
        const int32 before = watched->getIntValue();
        UValueBox::setMouseMode(kind.valueBoxMouseMode);
        input.captured = nullptr;
        playQueued(control, kind.press, kind.path, late, kind.button, nullptr, releaseAway);
        UValueBox::setMouseMode(0);
        const int32 left = watched->getIntValue();
        window->removeView(control);
        control->decRef();
        return {before, left};
    }
};

TEST_F(UPressLateInputTest, EveryPressLoopThatFollowsThePointerEndsWithTheValueOfTheReleasesPlace)
{
    CmRef<UDIBitmap> strip = bitmaptest::placePicture(100, 20);
    CmRef<UBitmapCollection> arrows = bitmaptest::scrollBarPictures();
    CmRef<UStringValue> text = CmRef<UStringValue>::adopt(new UStringValue(std::string(80, 'x').c_str()));
    const int32 dragDelay = UController::getDragDelay();
    UController::setDragDelay(0); // a scroll display's drag starts as the pointer leaves the press point
    const int16 knobMode = UKnob::getKnobMode();
    UKnob::setKnobMode(UKnob::kModeLinear);
    auto button = [](UValue* v) {
        v->setValue(0);
        return new USwitchBase(URect(10, 10, 40, 30), v, nullptr, USwitchBase::kButton);
    };
    const int32 primary = UController::kPrimaryButton;
    const Kind kinds[] = {
        {"slider, drag away and back", [](UValue* v) { return new USlider(URect(10, 10, 110, 30), USlider::kJump, v); },
         primary, UPoint(50, 10), {UPoint(90, 12), UPoint(5, 12), UPoint(30, 12)}},
        {"knob, linear drag", [](UValue* v) { return new UKnob(URect(10, 10, 50, 50), 0, v); }, primary, UPoint(20, 20),
         {UPoint(60, 20), UPoint(0, 40), UPoint(35, 10)}},
        {"bitmap scale, drag",
         [&strip](UValue* v) {
             return new UBitmapScale(URect(10, 10, 110, 30), v, UBitmapScale::kManipulate, strip, nullptr, UPoint(0, 0));
         },
         primary, UPoint(50, 10), {UPoint(95, 10), UPoint(10, 10), UPoint(70, 10)}},
        {"bitmap scroll bar, drag of the thumb",
         [&arrows](UValue* v) { return bitmaptest::makeScrollBar(arrows, v); }, primary, UPoint(8, 100),
         {UPoint(8, 180), UPoint(8, 20), UPoint(8, 130)}},
        {"value box, drag of the drag mode",
         [](UValue* v) { return new UValueBox(URect(10, 10, 90, 30), UTextDisplay::kSizeDisplay, v, "", 0); }, primary,
         UPoint(30, 10), {UPoint(30, 0), UPoint(30, -30), UPoint(30, -12)}, 2},
        {"scroll view, middle-button drag",
         [](UValue*) { return new UScrollView(URect(10, 10, 210, 310), 0, 0, new UView(URect(0, 0, 1000, 1000)), 16); },
         UController::kMiddleButton, UPoint(100, 100), {UPoint(90, 70), UPoint(60, 20), UPoint(120, 60)}, 0,
         [](UView* view) { return static_cast<UScrollView*>(view)->getVerticalValue(); }},
        {"scroll display, drag of the text",
         [&text](UValue*) { return new UScrollDisplay(URect(10, 10, 210, 30), text, 0, nullptr, nullptr, nullptr); },
         primary, UPoint(100, 5), {UPoint(70, 5), UPoint(20, 5), UPoint(60, 5)}, 0,
         [](UView* view) { return static_cast<UScrollDisplay*>(view)->getPositionValue(); }},
        // A button counts a click whose release lies on it, wherever the drag went before.
        {"button, out and back in", button, primary, UPoint(10, 10), {UPoint(80, 10), UPoint(15, 12)}},
        {"button, let go outside", button, primary, UPoint(10, 10), {UPoint(12, 12), UPoint(80, 10)}, 0, nullptr,
         false},
        {"check box, let go outside",
         [](UValue* v) {
             v->setValue(0);
             return new UCheckBox(URect(10, 10, 60, 30), v, "x");
         },
         primary, UPoint(10, 10), {UPoint(12, 12), UPoint(5, 60)}, 0, nullptr, false},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::pair<int32, int32> asItCame = run(kind, false);
        const std::pair<int32, int32> late = run(kind, true);
        EXPECT_EQ(asItCame.second, late.second);
        // The release's own place counts though no move came there before it.
        for (const bool lateToo : {false, true})
            EXPECT_EQ(asItCame.second, run(kind, lateToo, true).second)
                << "the release alone at the last point" << (lateToo ? ", late" : "");
        EXPECT_EQ(kind.moves, asItCame.first != asItCame.second) << "the gesture moved the value";
    }
    UKnob::setKnobMode(knobMode);
    UController::setDragDelay(dragDelay);
}

} // namespace press_late_input
