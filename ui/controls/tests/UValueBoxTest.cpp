// Value boxes as people use them: the wheel, the keys, clicks on the arrows and plain clicks change the
// value as user edits (the target hears each), by single steps or by hundredths of a wide range.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/UIntValue.h"
#include "ui/controls/USlider.h"
#include "ui/controls/UValueBox.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/UController.h"
#include "ui/platform/UDesktop.h"
#include "ui/platform/UDrawPort.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/UScheme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using valuetest::RecordingTarget;

namespace {

// Base for the tests without a window. Each test makes its boxes through make() and drives them by
// calling the handlers directly, then reads the result from the value and the number of edits from
// the target.
class UValueBoxTest : public uctest::ControllerFixture
{
protected:
    // Members are destroyed in reverse order, so the box gives up its references before the target
    // and the value give up theirs.
    struct Box
    {
        CmRef<UIntValue> value;
        CmRef<RecordingTarget> target;
        CmRef<UValueBox> box;
    };
    Box make(int32 min, int32 max, int32 start, int32 style = UTextDisplay::kSizeDisplay)
    {
        Box made;
        made.value = CmRef<UIntValue>::adopt(new UIntValue(min, max));
        // The start is set before the target is connected, so updates() counts only the edits a
        // test makes afterwards.
        made.value->setValue(start);
        made.target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        made.value->setTarget(made.target.get(), 0, false);
        made.box = CmRef<UValueBox>::adopt(new UValueBox(URect(0, 0, 80, 20), style, made.value.get(), "", 0));
        return made;
    }
    // Sends the wheel as the named message a view receives, and returns the view's answer, which
    // the tests expect to be 1 when the wheel was taken.
    static int32 wheel(UView* view, int64 distance)
    {
        FMessage message("Wheel");
        message.setInt("Axis", 1);
        message.setInt("Distance", distance);
        return view->handleMessage(message);
    }
};

} // namespace

TEST_F(UValueBoxTest, TheWheelStepsNarrowRangesAndMovesWideOnesByAHundredth)
{
    struct Case
    {
        int32 max;
        bool fine;
        int32 start;
        int64 distance;
        int32 expected;
    };
    // Up to 149 one notch moves the value by 1. In a range of 1000 a hundredth is 10, so 500
    // becomes 510 or 490; in 150 it is 1.5, and 0 lands on 1. Distance 0 counts as downward (50 to
    // 49), and distance 2 still makes one step: 10 from 10000 in the fine row. The last row starts
    // at the maximum and stays there.
    const Case cases[] = {
        {127, false, 50, 1, 51}, {149, false, 50, 1, 51}, {149, false, 50, 0, 49},
        {150, false, 0, 1, 1},   {1000, false, 500, 1, 510}, {1000, false, 500, -1, 490},
        {20000, true, 10000, 2, 10010}, // a twentieth of a hundredth: 0.0005 of the range
        {127, false, 127, 1, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.max << " distance " << c.distance);
        Box b = make(0, c.max, c.start);
        b.value->setFineStep(c.fine);
        // The wheel is answered with 1 even where the value cannot move, as at 127 of 127.
        EXPECT_EQ(wheel(b.box.get(), c.distance), 1);
        // Normalized steps are computed in single precision: a fine step may land one off.
        EXPECT_NEAR(b.value->getValue(), c.expected, c.fine ? 1 : 0);
    }
}

TEST_F(UValueBoxTest, StepsOfMoreThanOneRepeatTheSingleStep)
{
    Box b = make(0, 100, 10);
    b.box->stepBy(3);
    EXPECT_EQ(b.value->getValue(), 13);
    // Three updates show that 10 went through 11 and 12 to 13 as separate edits; one jump to 13
    // would be heard once.
    EXPECT_EQ(b.target->updates(), 3);
    b.box->stepBy(-2);
    EXPECT_EQ(b.value->getValue(), 11);
}

TEST_F(UValueBoxTest, KeysStepOnceOrByTen)
{
    struct Case
    {
        int32 start;
        UKeyCode key;
        int32 expected;
    };
    // A page key moves by 10 and stops at the limit: 95 goes to 100, not 105. The arrow keys, and
    // plus or minus with Ctrl, move by 1.
    const Case cases[] = {
        {95, UKeyCode(0, UKeyCode::kKeyPageUp, 0), 100},  {50, UKeyCode(0, UKeyCode::kKeyPageDown, 0), 40},
        {50, UKeyCode(0, UKeyCode::kKeyUp, 0), 51},       {50, UKeyCode(0, UKeyCode::kKeyDown, 0), 49},
        {50, UKeyCode('+', 0, UKeyCode::kCtrl), 51},      {50, UKeyCode('-', 0, UKeyCode::kCtrl), 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key.keyCode) << " '" << c.key.character << "'");
        Box b = make(0, 100, c.start);
        EXPECT_TRUE(b.box->onKeyDown(c.key));
        EXPECT_EQ(b.value->getValue(), c.expected);
    }
}

TEST_F(UValueBoxTest, TheArrowsBesideTheFieldStepOnePerPress)
{
    Box b = make(0, 100, 50);
    // With arrows the field is narrower than the 80 pixel frame: it ends at 70 and leaves 10
    // pixels for them.
    const int32 right = b.box->getSize().right;
    EXPECT_EQ(right, 80 - 10);
    // The arrows lie right of the field, so the point is given in the frame's coordinates. Height
    // 2 hits the upper arrow and 15 the lower one: 50 goes to 51, then by two presses to 49.
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(right + 2, 2)));
    EXPECT_EQ(b.value->getValue(), 51);
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(right + 2, 15)));
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(right + 2, 15)));
    EXPECT_EQ(b.value->getValue(), 49);
    EXPECT_EQ(b.target->updates(), 3);
    // Point 82 lies beyond the frame's right edge at 80, so the press is refused and must not
    // step.
    EXPECT_FALSE(b.box->onMouseDownInFrame(UPoint(right + 12, 2)));

    // Without arrows the field takes the full width. Point 75, which would hit an arrow above, now
    // belongs to the field, so the frame handler leaves it alone.
    Box plain = make(0, 100, 50, UTextDisplay::kSizeDisplay | UValueBox::kNoUpDown);
    EXPECT_EQ(plain.box->getSize().right, 80);
    EXPECT_FALSE(plain.box->onMouseDownInFrame(UPoint(75, 2)));
    EXPECT_EQ(plain.value->getValue(), 50);
}

TEST_F(UValueBoxTest, PlainClicksStepInTheStepMode)
{
    struct Case
    {
        int32 buttons;
        int32 expected;
    };
    const Case cases[] = {{UController::kPrimaryButton, 49}, {UController::kSecondaryButton, 51}};
    // The mouse mode is static and holds for every box, so it has to be put back before the test
    // ends or later tests would step on plain clicks.
    UValueBox::setMouseMode(1);
    for (const Case& c : cases) {
        Box b = make(0, 100, 50);
        EXPECT_FALSE(b.box->isFocusable());
        // onMouseDown() gets only a point; which button was pressed is taken from the press
        // recorded here. Primary steps down and secondary up.
        UController::setMouseDown(UPoint(0, 0), c.buttons);
        EXPECT_TRUE(b.box->onMouseDown(UPoint(3, 3)));
        EXPECT_EQ(b.value->getValue(), c.expected);
    }
    // Back in mode 0 a box takes the focus again, so that a click can start typing.
    UValueBox::setMouseMode(0);
    Box typing = make(0, 100, 50);
    EXPECT_TRUE(typing.box->isFocusable());
}

TEST_F(UValueBoxTest, DisabledValuesAndBoxesWithoutValue)
{
    Box b = make(0, 100, 50);
    b.value->setEnabled(false);
    // A disabled value still swallows the wheel, the press in the field and the press on an arrow:
    // each is answered as handled, yet the value stays at 50.
    EXPECT_EQ(wheel(b.box.get(), 1), 1);
    EXPECT_TRUE(b.box->onMouseDown(UPoint(3, 3)));
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(75, 2)));
    EXPECT_EQ(b.value->getValue(), 50);

    // Given no value, the box supplies one of its own with range 0 to 100, starting at 0. A count
    // of 1 shows that the box is its only holder.
    auto bare = CmRef<UValueBox>::adopt(new UValueBox(URect(0, 0, 80, 20), 0, nullptr, "", 0));
    EXPECT_EQ(bare->getMin(), 0);
    EXPECT_EQ(bare->getMax(), 100);
    EXPECT_EQ(bare->getValue(), 0);
    EXPECT_EQ(bare->getValueObject()->getRefCount(), 1);
}

namespace {

// Value boxes in a window, their value bar drawn on a canvas that stands for the window's screen.
class UValueBoxBarTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        GestureFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        // A grey used nowhere else in these tests, so that a bar drawn in the fallback colour can
        // be told from the white background.
        scheme->setColor(UScheme::kColorDataFieldTop, UColor(uint32(0x808080)));
        window->setBackground(UBrush(UColor(uint32(drawtest::kWhite))));
        window->setDrawDevice(canvas.device.get());
    }
    // The window lets go of the canvas device before the base class takes the window down; the
    // canvas itself is a member and lives until the fixture is destroyed.
    void TearDown() override
    {
        window->setDrawDevice(nullptr);
        UScheme::setCurrent(nullptr);
        GestureFixture::TearDown();
    }
    // A box at (10, 10) of 106 by 27 without arrows: its field is (0, 2, 106, 23), the bar's strip
    // runs from x 1 to 104 (a travel of 100 for the handle) in rows 24 and 25.
    UValueBox* barBox(int32 start, int32 style = 0)
    {
        return place(new UValueBox(URect(10, 10, 116, 37),
                                   UTextDisplay::kSizeDisplay | UValueBox::kNoUpDown | UValueBox::kHorizValueBar | style,
                                   start, 0, 100, "", 0));
    }
    // The strip's row as letters: 'f' filled, 'h' handle, 'b' back, '?' anything else.
    std::string strip(int32 row)
    {
        std::string out;
        // Columns 1 to 103 make 103 letters: the travel of 100 and the 3 pixels of the handle. The
        // 10 added below is the box's place in the window.
        for (int32 x = 1; x < 104; ++x) {
            const uint32 rgb = canvas.pixel(10 + x, 10 + row);
            out += rgb == 0xFF0000u ? 'f' : rgb == 0x0000FFu ? 'h' : rgb == 0x00FF00u ? 'b' : '?';
        }
        return out;
    }

    // Takes the view out of the window while it is surely alive, then gives up the test's own
    // reference, which may be the last.
    void drop(UView* view)
    {
        window->removeView(view);
        view->decRef();
    }

    drawtest::Canvas canvas{140, 60};
    CmRef<UScheme> scheme;
};

// Spells out an expected row from pairs of length and letter. The lengths have to add up to 103 to
// match what strip() returns: 50, 3 and 50, for instance.
std::string runs(std::initializer_list<std::pair<int32, char>> parts)
{
    std::string out;
    for (const auto& p : parts)
        out += std::string(size_t(p.first), p.second);
    return out;
}

} // namespace

TEST_F(UValueBoxBarTest, TheBarFillsToTheHandleOrFromItsCentre)
{
    // One pure colour for each part, matching the three that strip() knows.
    scheme->setNamedColor("valuebar", UColor(uint32(0xFF0000)));
    scheme->setNamedColor("valuebarhandle", UColor(uint32(0x0000FF)));
    scheme->setNamedColor("valuebarback", UColor(uint32(0x00FF00)));
    struct Case
    {
        int32 value;
        int32 style;
        std::string expected;
    };
    // With a travel of 100 over a range of 100 the handle's left edge equals the value. Bilinear
    // bars fill between centre and handle: at 80 columns 50 to 79 are filled, then come the handle
    // and 20 of back. At 20 the handle covers 20 to 22, so the fill runs from 23 to 49, which is
    // 27 pixels.
    const Case cases[] = {
        {50, 0, runs({{50, 'f'}, {3, 'h'}, {50, 'b'}})},
        {0, 0, runs({{3, 'h'}, {100, 'b'}})},
        {100, 0, runs({{100, 'f'}, {3, 'h'}})},
        // The centre lies 50 pixels into the strip.
        {80, UValueBox::kBilinear, runs({{50, 'b'}, {30, 'f'}, {3, 'h'}, {20, 'b'}})},
        {20, UValueBox::kBilinear, runs({{20, 'b'}, {3, 'h'}, {27, 'f'}, {53, 'b'}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " style " << c.style);
        // Wipes the previous case's bar, which could otherwise pass for this one's.
        canvas.clear(drawtest::kWhite);
        UValueBox* box = barBox(c.value, c.style);
        ASSERT_EQ(URect(0, 2, 106, 23), box->getSize());
        UDrawPort port(window);
        box->drawValueBar(port);
        EXPECT_EQ(c.expected, strip(24));
        EXPECT_EQ(c.expected, strip(25));
        EXPECT_EQ(drawtest::kWhite, canvas.pixel(10 + 50, 10 + 26)); // two rows high
        drop(box);
    }
}

TEST_F(UValueBoxBarTest, WithoutItsColoursTheBarTakesTheFieldTopColour)
{
    UValueBox* box = barBox(50);
    UDrawPort port(window);
    box->drawValueBar(port);
    // At value 50 the handle covers x 51 to 53. So 1 and 30 test the fill, 52 the handle and 90
    // the back, and all three parts fall back to the same colour.
    for (int32 x : {1, 30, 52, 90})
        EXPECT_EQ(0x808080u, canvas.pixel(10 + x, 10 + 24)) << x;
}

TEST_F(UValueBoxBarTest, TheHandleIsRoundedToTheNearestPixel)
{
    struct Case
    {
        int32 value;
        int32 left;
    };
    const Case cases[] = {{0, 0}, {1, 17}, {2, 33}, {3, 50}}; // thirds of a travel of 50
    for (const Case& c : cases) {
        UValueBox* box = place(new UValueBox(URect(0, 0, 80, 20), UTextDisplay::kSizeDisplay, c.value, 0, 3, "", 0));
        URect handle;
        // The strip is 53 wide and the handle 3, which leaves a travel of 50. Value 1 of 3 gives
        // 16.67 and lands on 17; value 2 gives 33.33 and lands on 33. Top and bottom are taken
        // over from the strip.
        box->getValueBarHandleRect(URect(0, 5, 53, 7), handle);
        EXPECT_EQ(URect(c.left, 5, c.left + 3, 7), handle) << c.value;
        drop(box);
    }
}

TEST_F(UValueBoxBarTest, PressesOnTheBarDoNotFocusTheBox)
{
    UValueBox* box = barBox(50);
    struct Case
    {
        int32 v;
        int32 buttons;
        bool focusable;
    };
    // Local points: the field's top-left is the origin (12 on the screen), its bottom edge at 21.
    const Case cases[] = {{5, UController::kPrimaryButton, true},
                          {14, UController::kPrimaryButton, true},
                          {15, UController::kPrimaryButton, false},
                          {21, UController::kPrimaryButton, false},
                          {21, UController::kSecondaryButton, true}};
    for (const Case& c : cases) {
        // isFocusable() takes no point and judges by the recorded press. The field is 21 high and
        // its lowest 6 rows belong to the bar, so the focus is refused from 15 on, but only for
        // the primary button.
        UController::setMouseDown(UPoint(30, 12 + c.v), c.buttons);
        EXPECT_EQ(c.focusable, box->isFocusable()) << c.v << " buttons " << c.buttons;
    }
}

TEST_F(UValueBoxBarTest, CloseAfterChangeAsksTheWindowToCloseAfterEachArrowClick)
{
    struct Case
    {
        int32 style;
        bool closes;
    };
    const Case cases[] = {{UValueBox::kCloseAfterChange, true}, {0, false}};
    for (const Case& c : cases) {
        UValueBox* box = place(new UValueBox(URect(0, 0, 80, 20), UTextDisplay::kSizeDisplay | c.style, 50, 0, 100, "", 0));
        EXPECT_TRUE(box->onMouseDownInFrame(UPoint(box->getSize().right + 2, 2)));
        EXPECT_EQ(51, box->getValue());
        // The request to close is posted, not carried out within the click, so it can be looked up
        // here.
        EXPECT_EQ(c.closes, FMessenger::instance()->hasPosted(window.get())) << c.style;
        // A request left waiting would be found again in the next case, which expects none.
        FMessenger::instance()->cancelPosted(window.get());
        drop(box);
    }
}

namespace {

// Popup sliders of value boxes on a real display, the press played by the scripted input.
class OnScreenValueBox : public gesturetest::GestureFixture
{
protected:
    // Both modes are static; they are reset here so that they do not outlast a test, however it
    // ends.
    void TearDown() override
    {
        UValueBox::setMouseMode(0);
        USlider::setSliderMode(0);
        GestureFixture::TearDown();
    }
    void drop(UView* view)
    {
        window->removeView(view);
        view->decRef();
    }
    // Counts the popup sliders open on the desktop at this moment, found by their window class
    // name.
    int32 countPopups()
    {
        CmLinkedList found;
        controller()->getDesktop()->collectWindows("UPopupSlider", found);
        return found.getCount();
    }
};

} // namespace

TEST_F(OnScreenValueBox, TheBarThePopupStylesAndAltOpenThePopupSlider)
{
    enum { kField = 0, kBar = 1 };
    struct Case
    {
        const char* what;
        int32 style;
        int32 modifiers;
        int32 sliderMode;
        int32 place;
        bool inFrame;
        bool handled;
        int32 popups;
    };
    const int32 bar = UValueBox::kHorizValueBar;
    // The rows vary one condition at a time. In slider mode 1 the same press on the bar is neither
    // handled nor answered with a popup, and Shift beside Alt turns the popup off.
    const Case cases[] = {
        {"press on the bar", bar, 0, 0, kBar, false, true, 1},
        {"press on the bar in touch mode", bar, 0, 1, kBar, false, false, 0},
        {"press on the strip under the field", bar, 0, 0, kBar, true, true, 1},
        {"popup slider style", UValueBox::kPopupSlider, 0, 0, kField, false, true, 1},
        {"vertical popup slider style", UValueBox::kPopupVertiSlider, 0, 0, kField, false, true, 1},
        {"Alt", 0, UController::kAlt, 0, kField, false, true, 1},
        // Without the popup the press starts typing.
        {"Alt with no-slider", UValueBox::kNoSlider, UController::kAlt, 0, kField, false, true, 0},
        {"Alt and Shift", 0, UController::kAlt | UController::kShift, 0, kField, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for every case, since the touch row would otherwise change those after it.
        USlider::setSliderMode(int16(c.sliderMode));
        UValueBox* box = place(new UValueBox(URect(100, 100, 180, 127), UTextDisplay::kSizeDisplay | c.style, 50, 0,
                                             100, "", 0));
        // Field (0, 0, 70, 27), or (0, 2, 70, 23) over a bar whose strip lies at rows 24 and 25 of the
        // frame. Local points start at the field's top-left: the lowest 6 rows of the field count as the bar.
        const UPoint where = c.place == kField ? UPoint(20, 10) : c.inFrame ? UPoint(35, 24) : UPoint(35, 18);
        int32 popups = 0;
        input.cursor = UPoint(100 + where.h, 100 + where.v);
        input.down[VK_LBUTTON] = true;
        setKeys(c.modifiers);
        UController::setMouseDown(input.cursor, UController::kPrimaryButton);
        const uint32 start = input.ticks;
        // The popup lives only while the press is being handled, so it has to be observed from
        // inside the call. Each tick keeps the highest count seen, and after 20 ticks the button
        // is let go, which ends the tracking.
        input.onTick = [&](uctest::ScriptedInput& in) {
            popups = std::max(popups, countPopups());
            if (in.ticks - start >= 20)
                in.down[VK_LBUTTON] = false;
        };
        // A point on the strip lies outside the field and enters through the frame handler; the
        // others are local to the field.
        const bool handled = c.inFrame ? box->onMouseDownInFrame(where) : box->onMouseDown(where);
        // The callback refers to this round's local variables and must be gone before they are.
        input.onTick = nullptr;
        setKeys(0);
        EXPECT_EQ(c.handled, handled);
        EXPECT_EQ(c.popups, popups);
        // Whatever opened must have closed again by the time the handler returns.
        EXPECT_EQ(0, countPopups());
        drop(box);
    }
}
