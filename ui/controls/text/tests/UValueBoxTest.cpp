// Value boxes as people use them: the wheel, the keys, clicks on the arrows and plain clicks change the
// value as user edits (the target hears each), by single steps or by hundredths of a wide range; held
// arrows and clicks repeat by the clock, drags step by distance, typing goes through the edit cell; the
// arrows, the value bar and the focus mark are drawn where the box's geometry puts them.
#include "app/preferences/GPreferenceManager.h"
#include "app/preferences/GPreferenceValue.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

using valuetest::RecordingTarget;

namespace {

// The boxes here stand alone, without a window: messages, keys and presses go straight to the
// box's own handlers, and the recording target counts the user edits they cause.
class UValueBoxTest : public uctest::ControllerFixture
{
protected:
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
        // The start is set before the target is attached, so updates() begins at zero and covers
        // the test's own steps alone.
        made.value->setValue(start);
        made.target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        made.value->setTarget(made.target.get(), 0, false);
        made.box = CmRef<UValueBox>::adopt(new UValueBox(URect(0, 0, 80, 20), style, made.value.get(), "", 0));
        return made;
    }
    // Gives back what the box answered. A distance above zero steps up; zero or less steps down,
    // as the case with range 149 and distance 0 shows.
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
    // Up to 149 the wheel moves by one: 50 becomes 51. In a range of 1000 it moves by a hundredth,
    // 500 to 510 or 490. For 150 a hundredth is 1.5, and 0 lands on 1. In the fine case 20000
    // times 0.0005 is 10, and the distance of 2 does not double it. At the top, 127 stays 127.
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
        EXPECT_EQ(wheel(b.box.get(), c.distance), 1);
        // Normalized steps are computed in single precision: a fine step may land one off.
        EXPECT_NEAR(b.value->getValue(), c.expected, c.fine ? 1 : 0);
    }
}

TEST_F(UValueBoxTest, StepsOfMoreThanOneRepeatTheSingleStep)
{
    Box b = make(0, 100, 10);
    // Three separate edits, not one edit of three: the target is told three times while the value
    // goes 11, 12, 13.
    b.box->stepBy(3);
    EXPECT_EQ(b.value->getValue(), 13);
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
    // Page keys move by ten and stop at the end of the range, so 95 goes to 100 and not to 105.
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
    // getSize gives the field without the arrows: 80 wide minus 10 pixels for the arrows leaves
    // 70, so right + 2 is inside the arrow strip.
    const int32 right = b.box->getSize().right;
    EXPECT_EQ(right, 80 - 10);
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(right + 2, 2)));
    // The arrow strip is split at half its height of 20: row 2 hits the up arrow, row 15 the down
    // arrow. From 50 the three presses go 51, 50, 49, and each is one update.
    EXPECT_EQ(b.value->getValue(), 51);
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(right + 2, 15)));
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(right + 2, 15)));
    EXPECT_EQ(b.value->getValue(), 49);
    EXPECT_EQ(b.target->updates(), 3);
    EXPECT_FALSE(b.box->onMouseDownInFrame(UPoint(right + 12, 2)));

    // Without arrows the field fills the whole frame. The point at 75 then belongs to the field,
    // and the frame handler leaves it alone.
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
    // The mouse mode is static and shared by all value boxes, so it is put back to 0 after the
    // loop; a mode left behind would change later tests.
    UValueBox::setMouseMode(1);
    for (const Case& c : cases) {
        Box b = make(0, 100, 50);
        // In the step mode a press means a step, so the box does not take the focus. Mode 0 makes
        // it focusable again, as the last check shows.
        EXPECT_FALSE(b.box->isFocusable());
        // The box learns from the controller which button is down; onMouseDown itself is handed
        // just the point. Primary steps down to 49, secondary up to 51.
        UController::setMouseDown(UPoint(0, 0), c.buttons);
        EXPECT_TRUE(b.box->onMouseDown(UPoint(3, 3)));
        EXPECT_EQ(b.value->getValue(), c.expected);
    }
    UValueBox::setMouseMode(0);
    Box typing = make(0, 100, 50);
    EXPECT_TRUE(typing.box->isFocusable());
}

TEST_F(UValueBoxTest, DisabledValuesAndBoxesWithoutValue)
{
    Box b = make(0, 100, 50);
    b.value->setEnabled(false);
    // Input to a disabled value is still answered as handled, but the number stays 50.
    EXPECT_EQ(wheel(b.box.get(), 1), 1);
    EXPECT_TRUE(b.box->onMouseDown(UPoint(3, 3)));
    EXPECT_TRUE(b.box->onMouseDownInFrame(UPoint(75, 2)));
    EXPECT_EQ(b.value->getValue(), 50);

    // Given no value, the box makes its own, from 0 to 100 and starting at 0. The reference count
    // of 1 shows that the box alone holds it.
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
        // The scheme is installed before a box is made, so the boxes draw in colours the tests
        // know. The data field's top colour is set because the bar falls back to it when it has no
        // named colours.
        scheme = gesturetest::installKnownScheme();
        scheme->setColor(UScheme::kColorDataFieldTop, UColor(uint32(0x808080)));
        window->setBackground(UBrush(UColor(uint32(drawtest::kWhite))));
        // From here on drawing for the window lands in the canvas, in window coordinates, so a box
        // at (10, 10) is read back with 10 added to both coordinates.
        window->setDrawDevice(canvas.device.get());
    }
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
        // 103 pixels are read, x 1 to 103: the travel of 100 plus the 3 pixels of the handle. An
        // expected string must therefore have 103 letters too.
        std::string out;
        for (int32 x = 1; x < 104; ++x) {
            const uint32 rgb = canvas.pixel(10 + x, 10 + row);
            out += rgb == 0xFF0000u ? 'f' : rgb == 0x0000FFu ? 'h' : rgb == 0x00FF00u ? 'b' : '?';
        }
        return out;
    }

    void drop(UView* view)
    {
        // removeView leaves a reference with the caller, so decRef is needed to let the box go.
        // The pointer must not be used afterwards.
        window->removeView(view);
        view->decRef();
    }

    drawtest::Canvas canvas{200, 60};
    CmRef<UScheme> scheme;
};

std::string barRuns(std::initializer_list<std::pair<int32, char>> parts)
{
    // Spells out the runs: {{2, 'f'}, {3, 'h'}} becomes ffhhh.
    std::string out;
    for (const auto& p : parts)
        out += std::string(size_t(p.first), p.second);
    return out;
}

} // namespace

TEST_F(UValueBoxBarTest, TheBarFillsToTheHandleOrFromItsCentre)
{
    scheme->setNamedColor("valuebar", UColor(uint32(0xFF0000)));
    scheme->setNamedColor("valuebarhandle", UColor(uint32(0x0000FF)));
    scheme->setNamedColor("valuebarback", UColor(uint32(0x00FF00)));
    struct Case
    {
        int32 value;
        int32 style;
        std::string expected;
    };
    // Value 50 puts the handle 50 pixels in, with the fill before it and the back behind. In the
    // bilinear style the fill runs between the centre at 50 and the handle: for 80 from 50 to 80,
    // for 20 from the handle's end at 23 to 50, which is 27 pixels.
    const Case cases[] = {
        {50, 0, barRuns({{50, 'f'}, {3, 'h'}, {50, 'b'}})},
        {0, 0, barRuns({{3, 'h'}, {100, 'b'}})},
        {100, 0, barRuns({{100, 'f'}, {3, 'h'}})},
        // The centre lies 50 pixels into the strip.
        {80, UValueBox::kBilinear, barRuns({{50, 'b'}, {30, 'f'}, {3, 'h'}, {20, 'b'}})},
        {20, UValueBox::kBilinear, barRuns({{20, 'b'}, {3, 'h'}, {27, 'f'}, {53, 'b'}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " style " << c.style);
        canvas.clear(drawtest::kWhite);
        UValueBox* box = barBox(c.value, c.style);
        // A changed layout stops the test here; otherwise the strip would be read from the wrong
        // rows and the failure would look like one of colours.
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
    // The handle starts at 1 + 50, so x 1 and 30 lie in the fill, 52 in the handle and 90 in the
    // back. The three parts share one colour here.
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
    // The strip is 53 wide and the handle 3, which leaves a travel of 50. Value 1 of 3 gives
    // 16.67, rounded up to 17; value 2 gives 33.33, rounded down to 33.
    const Case cases[] = {{0, 0}, {1, 17}, {2, 33}, {3, 50}}; // thirds of a travel of 50
    for (const Case& c : cases) {
        UValueBox* box = place(new UValueBox(URect(0, 0, 80, 20), UTextDisplay::kSizeDisplay, c.value, 0, 3, "", 0));
        URect handle;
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
        // The field is 21 rows high and its lowest 6 count as the bar, so the border lies between
        // 14 and 15. isFocusable looks at the stored mouse press, which is why the press is set
        // first; a secondary press on the bar leaves the box focusable.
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
        // The close is posted to the window, not carried out at once, so the box can still be
        // asked for its value after the click.
        EXPECT_EQ(c.closes, FMessenger::instance()->hasPosted(window.get())) << c.style;
        // The posted message is withdrawn; left pending, it would make the next case fail, which
        // expects none.
        FMessenger::instance()->cancelPosted(window.get());
        drop(box);
    }
}

TEST_F(UValueBoxBarTest, TheArrowsAreStrokedAroundTheCentresOfTheirHalves)
{
    scheme->setColor(UScheme::kColorButtonTop, UColor(uint32(0xE8E8E8)));
    scheme->setColor(UScheme::kColorButtonBottom2, UColor(uint32(0x303030)));
    scheme->setColor(UScheme::kColorLabelColorInactive, UColor(uint32(0x7F7F00)));
    const uint32 raised = 0xE8E8E8, flat = 0x303030;
    const uint32 gadget = UTextDisplay::getLedGadgetColor().getRGB() & 0xFFFFFF;
    struct Case
    {
        const char* what;
        int32 style;
        bool enabled;
        int32 pressed;
        uint32 ink;
        uint32 upCorner;   // the top-left pixel of each half; 0 for the LED look, whose halves have no bevel
        uint32 downCorner;
    };
    const Case cases[] = {
        {"enabled", 0, true, UValueBox::kNoArrow, drawtest::kBlack, raised, raised},
        {"up pressed", 0, true, UValueBox::kUpArrow, drawtest::kBlack, flat, raised},
        {"down pressed", 0, true, UValueBox::kDownArrow, drawtest::kBlack, raised, flat},
        {"disabled", 0, false, UValueBox::kNoArrow, 0x7F7F00, raised, raised},
        {"LED look", UTextDisplay::kLed, true, UValueBox::kNoArrow, gadget, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas.clear(drawtest::kWhite);
        UValueBox* box = place(new UValueBox(URect(10, 10, 90, 30), UTextDisplay::kSizeDisplay | c.style, 50, 0, 100, "", 0));
        box->getValueObject()->setEnabled(c.enabled);
        // The LED look has narrower arrows, 7 pixels instead of 10, and the field gains the
        // difference: 73 wide instead of 70.
        const int32 width = (c.style & UTextDisplay::kLed) ? 7 : 10;
        ASSERT_EQ(URect(0, 0, 80 - width, 20), box->getSize());
        UDrawPort port(window);
        box->drawUpDown(port, c.pressed);
        // The area right of the field in window coordinates, its halves 10 rows high.
        const int32 left = 10 + 80 - width, cx = left + width / 2, upY = 10 + 5 - 1, downY = 20 + 5;
        // For the usual width left is 80, so cx is 85, upY 14 and downY 25. The upper arrow has
        // its tip at (85, 13) and widens to three pixels in row 14 and five in row 15; the lower
        // one mirrors it with five in row 24, three in row 25 and the tip at (85, 26).
        std::vector<UPoint> strokes = {{cx, upY - 1}, {cx, downY + 1}};
        for (int32 dx = -2; dx <= 2; ++dx) {
            strokes.push_back(UPoint(cx + dx, upY + 1));
            strokes.push_back(UPoint(cx + dx, downY - 1));
            if (dx >= -1 && dx <= 1) {
                strokes.push_back(UPoint(cx + dx, upY));
                strokes.push_back(UPoint(cx + dx, downY));
            }
        }
        for (int32 y = 10; y < 30; ++y)
            for (int32 x = left; x < left + width; ++x) {
                // Every pixel of the arrow area is compared, so a gap in an arrow fails the test
                // just as a stray pixel of ink does.
                const bool stroke = std::find(strokes.begin(), strokes.end(), UPoint(x, y)) != strokes.end();
                if (stroke)
                    EXPECT_EQ(c.ink, canvas.pixel(x, y)) << x << "," << y;
                else
                    EXPECT_NE(c.ink, canvas.pixel(x, y)) << x << "," << y;
            }
        if (c.upCorner) {
            EXPECT_EQ(c.upCorner, canvas.pixel(left, 10));
            EXPECT_EQ(c.downCorner, canvas.pixel(left, 20));
        }
        EXPECT_EQ(drawtest::kWhite, canvas.pixel(left + width, 15));
        drop(box);
    }
}

TEST_F(UValueBoxBarTest, AFramedBoxWithATitleMarksItsFocusBesideTheTitle)
{
    const int32 border = UScheme::kMetricDataFieldBorder;
    const int32 bar = UValueBox::kHorizValueBar;
    struct Case
    {
        const char* what;
        int32 style;
        const char* title;
        bool marked;
    };
    // kTitleRight puts the title left of the field, as the case name says, not right of it. The
    // mark needs a frame, a title and the ordinary look; where one of these is absent, nothing is
    // drawn.
    const Case cases[] = {
        {"title right of the field", UTextDisplay::kBorder, "Tempo", true},
        {"title left of the field", UTextDisplay::kBorder | UTextDisplay::kTitleRight, "Tempo", true},
        {"no arrows", UTextDisplay::kBorder | UValueBox::kNoUpDown, "Tempo", true},
        {"value bar", UTextDisplay::kBorder | bar, "Tempo", true},
        {"no frame", 0, "Tempo", false},
        {"LED look", UTextDisplay::kBorder | UTextDisplay::kLed, "Tempo", false},
        {"no title", UTextDisplay::kBorder, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas.clear(drawtest::kWhite);
        UValueBox* box = place(new UValueBox(URect(60, 10, 140, 40), UTextDisplay::kSizeDisplay | c.style, 50, 0, 100,
                                             c.title, 30));
        box->drawFocus(true);
        if (!c.marked) {
            EXPECT_EQ(0, canvas.countInked());
            drop(box);
            continue;
        }
        // The mark follows the width of the title's text, so the text is measured in the label
        // font.
        const int32 w = UDrawPort::measureStringWidth(scheme->getFont(UScheme::kFontLabel), c.title);
        // The outer rectangle starts as the field, moves to window coordinates and then grows by
        // what surrounds the field: the border on all sides, 10 pixels of arrows on the right and
        // 7 rows for the value bar below.
        URect outer(box->getSize());
        outer.offset(60, 10);
        const int32 grow = scheme->getMetric(border);
        outer.inset(-grow, -grow);
        if (!(c.style & UValueBox::kNoUpDown))
            outer.right += 10;
        if (c.style & bar)
            outer.bottom += 7;
        // The mark reaches one pixel past the text on both sides and is 29 rows high. Beside a
        // title on the right its left edge comes to outer.right + 2; with the title on the left
        // its right edge comes to outer.left - 4.
        URect mark(-1, 0, w + 1, 30 - 1);
        mark.offset((c.style & UTextDisplay::kTitleRight) ? outer.left - (w + 2) - 3 : outer.right + 3, 10);
        ASSERT_GE(mark.left, 0);
        ASSERT_LE(mark.right, canvas.width());
        // A dotted outline: every other pixel of each edge, nothing off the outline.
        int32 onEdges = 0;
        for (int32 y = 0; y < canvas.height(); ++y)
            for (int32 x = 0; x < canvas.width(); ++x) {
                if (canvas.pixel(x, y) == drawtest::kWhite)
                    continue;
                const bool inside = mark.pointInside(UPoint(x, y));
                const bool edge = x == mark.left || x == mark.right - 1 || y == mark.top || y == mark.bottom - 1;
                EXPECT_TRUE(inside && edge) << x << "," << y;
                ++onEdges;
            }
        // The four corners belong to two edges each, hence the minus 4. A mark of 40 by 29 has 134
        // outline pixels, so between 65 and 70 of them may be dotted.
        const int32 perimeter = 2 * (mark.getWidth() + mark.getHeight()) - 4;
        EXPECT_GE(onEdges, perimeter / 2 - 2);
        EXPECT_LT(onEdges, perimeter / 2 + 4);
        // Two neighbours on the top edge must differ; by the count alone, an outline with two
        // edges drawn solid could pass.
        EXPECT_NE(canvas.pixel(mark.left + 1, mark.top), canvas.pixel(mark.left + 2, mark.top));
        // Losing the focus erases the mark in the window's background.
        box->drawFocus(false);
        EXPECT_EQ(0, canvas.countInked());
        drop(box);
    }
}

namespace {

// Popup sliders of value boxes on a real display, the press played by the scripted input.
class OnScreenValueBox : public gesturetest::GestureFixture
{
protected:
    // Both modes are static, so they are reset here, where it also happens after a test that
    // stopped at a failed assertion.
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
    int32 countPopups()
    {
        // Popups are found by class name among the desktop's windows, so one left open by an
        // earlier case would be counted as well; each case therefore ends by checking for 0.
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
        USlider::setSliderMode(int16(c.sliderMode));
        UValueBox* box = place(new UValueBox(URect(100, 100, 180, 127), UTextDisplay::kSizeDisplay | c.style, 50, 0,
                                             100, "", 0));
        // Field (0, 0, 70, 27), or (0, 2, 70, 23) over a bar whose strip lies at rows 24 and 25 of the
        // frame. Local points start at the field's top-left: the lowest 6 rows of the field count as the bar.
        const UPoint where = c.place == kField ? UPoint(20, 10) : c.inFrame ? UPoint(35, 24) : UPoint(35, 18);
        // The popup lives just while the press is being handled, so it cannot be counted after the
        // call. The callback keeps the highest count seen during the press.
        int32 popups = 0;
        input.cursor = UPoint(100 + where.h, 100 + where.v);
        input.down[VK_LBUTTON] = true;
        setKeys(c.modifiers);
        UController::setMouseDown(input.cursor, UController::kPrimaryButton);
        const uint32 start = input.ticks;
        // The button goes up once the scripted clock has moved on by 20. Without that, a loop that
        // follows the held button would not end.
        input.onTick = [&](uctest::ScriptedInput& in) {
            popups = std::max(popups, countPopups());
            if (in.ticks - start >= 20)
                in.down[VK_LBUTTON] = false;
        };
        const bool handled = c.inFrame ? box->onMouseDownInFrame(where) : box->onMouseDown(where);
        // The callback refers to locals of this round, so it is taken off before they go out of
        // scope.
        input.onTick = nullptr;
        setKeys(0);
        EXPECT_EQ(c.handled, handled);
        EXPECT_EQ(c.popups, popups);
        EXPECT_EQ(0, countPopups());
        drop(box);
    }
}

namespace {

// Value boxes held, dragged and double-clicked through the scripted input and clock: every tracking pass
// of a press loop takes 5 ms of the clock.
class UValueBoxHoldTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        GestureFixture::SetUp();
        // No double click to wait for unless a test asks for one.
        input.doubleClickTime = 0;
        input.messageTime = 0;
    }
    void TearDown() override
    {
        UValueBox::setMouseMode(0);
        GestureFixture::TearDown();
    }

    // The references keep the value and the target alive for the whole test. The box belongs to
    // the window, so a test that makes several removes each one and releases it itself.
    struct Held
    {
        CmRef<UIntValue> value;
        CmRef<gesturetest::TimedTarget> steps;
        UValueBox* box;
        // The value after each step; the step times from a tick on.
        std::vector<int32> values() const
        {
            std::vector<int32> out;
            // The target records positions from 0 to 1, so they are scaled back and rounded: 0.51
            // of a range of 100 gives 51.5 with the added half, cut to 51. The minimum is added
            // last.
            for (float p : steps->positions)
                out.push_back(int32(p * float(value->getMax() - value->getMin()) + 0.5f) + value->getMin());
            return out;
        }
        std::vector<uint32> times(uint32 from) const
        {
            std::vector<uint32> out;
            for (uint32 t : steps->ticks)
                out.push_back(t - from);
            return out;
        }
    };

    // A box at (10, 10) of 80 by 20 over 0..100 (steps of one) at 50: the field is (0, 0, 70, 20), the
    // arrows lie at x 70 to 80 of the frame, the up arrow in rows 0 to 9.
    Held make(int32 start = 50, int32 mode = 0)
    {
        Held made;
        made.value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        // Start and mode are set before the target is attached, so neither shows up as a step.
        made.value->setValue(start);
        if (mode)
            made.value->setMode(mode);
        made.steps = CmRef<gesturetest::TimedTarget>::adopt(new gesturetest::TimedTarget(input));
        made.value->setTarget(made.steps.get(), 0, false);
        made.box = place(new UValueBox(URect(10, 10, 90, 30), UTextDisplay::kSizeDisplay, made.value.get(), "", 0));
        return made;
    }

    // Presses the buttons at the moments' first point (local to the field; in the frame with inFrame),
    // plays the moments by the clock (held: the buttons stay down) and answers what the press handling
    // answered.
    bool press(UValueBox* box, int32 buttons, std::vector<gesturetest::Moment> moments, bool inFrame = false)
    {
        // localToScreen counts from the field's corner, while frame points count from the frame's.
        // The origin takes the field's offset off: with a field at (0, 2), row 24 of the frame
        // would be row 22 of the field.
        const UPoint origin = inFrame ? UPoint(-box->getSize().left, -box->getSize().top) : UPoint(0, 0);
        // One moment sets what the tracking loop reads: cursor, buttons and modifier keys. A
        // button is down when the moment is held and the press was made with that button.
        auto apply = [this, box, buttons, origin](const gesturetest::Moment& m) {
            UPoint screen(m.where.h + origin.h, m.where.v + origin.v);
            box->localToScreen(screen);
            input.cursor = screen;
            input.down[VK_LBUTTON] = m.held && (buttons & UController::kPrimaryButton);
            input.down[VK_MBUTTON] = m.held && (buttons & UController::kMiddleButton);
            input.down[VK_RBUTTON] = m.held && (buttons & UController::kSecondaryButton);
            setKeys(m.modifiers);
        };
        // One pass first, so that every pass of the press takes the same 5 ms.
        controller()->processPendingMessages();
        pressTick = input.ticks;
        // The list must not be empty: its first moment is put in place before the press starts and
        // also gives the point handed to the box.
        apply(moments[0]);
        UController::setMouseDown(input.cursor, buttons);
        UController::setDoubleClickState(-1);
        const uint32 start = input.ticks;
        // On each tick the last moment whose time has come wins, so the list must be in rising
        // order of time. With moments at 0, 210 and 320, tick 250 plays the one at 210. The lambda
        // owns a copy of the moments but refers to apply, so it is taken off before this function
        // returns.
        input.onTick = [&apply, moments, start](uctest::ScriptedInput& in) {
            const gesturetest::Moment* now = &moments[0];
            for (const gesturetest::Moment& m : moments)
                if (in.ticks - start >= m.at)
                    now = &m;
            apply(*now);
        };
        const bool taken = inFrame ? box->onMouseDownInFrame(moments[0].where) : box->onMouseDown(moments[0].where);
        input.onTick = nullptr;
        input.down[VK_LBUTTON] = input.down[VK_MBUTTON] = input.down[VK_RBUTTON] = false;
        setKeys(0);
        return taken;
    }

    // The directions of the steps as runs: "+-" is a run of steps up followed by a run of steps down.
    static std::string runsOf(const std::vector<int32>& values, int32 start)
    {
        // Equal directions in a row are folded: from 50, the values 51, 52, 51, 50 give "+-". A
        // value that repeats the one before would show as "=".
        std::string out;
        int32 before = start;
        for (int32 v : values) {
            const char c = v > before ? '+' : v < before ? '-' : '=';
            if (out.empty() || out.back() != c)
                out += c;
            before = v;
        }
        return out;
    }

    uint32 pressTick = 0;
};

// Checks that each step came the given delay after the one before (within one tracking pass or two).
void expectGaps(const std::vector<uint32>& times, const std::vector<uint32>& gaps)
{
    // Three gaps need four times. The assertion also keeps the loop below from reading past the
    // end of gaps. A gap of 200 accepts 200 to 209.
    ASSERT_EQ(gaps.size() + 1, times.size());
    EXPECT_EQ(0u, times[0]);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], gaps[i - 1]) << "step " << i;
        EXPECT_LT(times[i] - times[i - 1], gaps[i - 1] + 10) << "step " << i;
    }
}

} // namespace

TEST_F(UValueBoxHoldTest, AHeldArrowStepsAtOnceAfter200MsAndThenEvery50)
{
    Held h = make();
    // Steps fall at about 0, 200, 250 and 300 ms. The release at 320 comes before the next one at
    // 350, which fixes the count at four.
    EXPECT_TRUE(press(h.box, UController::kPrimaryButton, {{0, UPoint(75, 2), true, 0}, {320, UPoint(75, 2), false, 0}},
                      true));
    EXPECT_EQ((std::vector<int32>{51, 52, 53, 54}), h.values());
    expectGaps(h.times(pressTick), {200, 50, 50});
}

TEST_F(UValueBoxHoldTest, TheArrowUnderThePointerStepsWhileHeld)
{
    struct Case
    {
        const char* what;
        int32 mode;
        UPoint first;
        UPoint later; // from 220 ms on
        std::vector<int32> values;
    };
    // While held, the steps come at about 0, 200, 250 and 300 ms, and the pointer moves at 210. So
    // both moving cases first step up twice; then the down arrow takes two off again, or nothing
    // more happens away from the arrows. A reversed value goes down with the up arrow.
    const Case cases[] = {
        {"a click on the up arrow", 0, UPoint(75, 2), UPoint(75, 2), {51}},
        {"a click on the down arrow", 0, UPoint(75, 15), UPoint(75, 15), {49}},
        {"moving onto the down arrow", 0, UPoint(75, 2), UPoint(75, 15), {51, 52, 51, 50}},
        {"moving off both arrows", 0, UPoint(75, 2), UPoint(40, 2), {51, 52}},
        {"a reversed value", UValue::kModeReversedRange, UPoint(75, 2), UPoint(75, 2), {49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Held h = make(50, c.mode);
        // The number of expected values decides between click and hold: a single value means that
        // the button is up from the first moment on.
        const bool held = c.values.size() > 1;
        const uint32 release = held ? 320 : 0;
        EXPECT_TRUE(press(h.box, UController::kPrimaryButton,
                          {{0, c.first, held, 0}, {210, c.later, held, 0}, {release, c.later, false, 0}}, true));
        EXPECT_EQ(c.values, h.values());
        window->removeView(h.box);
        h.box->decRef();
    }
}

TEST_F(UValueBoxHoldTest, AHeldClickInTheStepModeStepsAfter300Then100ThenEvery30)
{
    struct Case
    {
        int32 buttons;
        int32 mode;
        int32 direction;
    };
    const Case cases[] = {
        {UController::kPrimaryButton, 0, -1},
        {UController::kSecondaryButton, 0, 1},
        {UController::kPrimaryButton, UValue::kModeReversedRange, 1},
    };
    UValueBox::setMouseMode(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << " mode " << c.mode);
        Held h = make(50, c.mode);
        // Steps come at about 0, 300, 400, 430 and 460 ms; the release at 475 is ahead of a sixth
        // at 490.
        EXPECT_TRUE(press(h.box, c.buttons, {{0, UPoint(20, 5), true, 0}, {475, UPoint(20, 5), false, 0}}));
        std::vector<int32> expected;
        for (int32 i = 1; i <= 5; ++i)
            expected.push_back(50 + i * c.direction);
        EXPECT_EQ(expected, h.values());
        expectGaps(h.times(pressTick), {300, 100, 30, 30});
        window->removeView(h.box);
        h.box->decRef();
    }
}

TEST_F(UValueBoxHoldTest, DraggingInTheDragModeStepsByAThirdOfTheDistance)
{
    struct Case
    {
        const char* what;
        int32 mode;
        std::vector<int32> heights; // the pointer's height from 20 ms on, one more every 20 ms
        int32 expected;
    };
    // The first movement makes one step, for one pixel as for ten, and its distance stays counted;
    // after that, three pixels make a step. Ten up gives 51, then twelve pixels in all give four
    // more, 55. One up gives 51, and at three up one more step follows, 52.
    const Case cases[] = {
        {"ten up, then two more", 0, {-10, -12}, 55},
        {"ten down, then two more", 0, {10, 12}, 45},
        {"one up steps once at once", 0, {-1}, 51},
        {"then two more make a third", 0, {-1, -3}, 52},
        {"then one more leaves a remainder", 0, {-1, -3, -4}, 52},
        // The first movement's ten still count: fifteen down leave five down, one step.
        {"up, then down past the start", 0, {-10, 5}, 50},
        {"a reversed value", UValue::kModeReversedRange, {-10, -12}, 45},
        {"held still", 0, {0, 0}, 50},
    };
    UValueBox::setMouseMode(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Held h = make(50, c.mode);
        // The press is at row 10 of the field and rows grow downwards, so a height of -10 is ten
        // pixels up.
        std::vector<gesturetest::Moment> moments = {{0, UPoint(20, 10), true, 0}};
        uint32 at = 20;
        for (int32 dv : c.heights) {
            moments.push_back({at, UPoint(20, 10 + dv), true, 0});
            at += 20;
        }
        moments.push_back({at, moments.back().where, false, 0});
        EXPECT_TRUE(press(h.box, UController::kPrimaryButton, moments));
        EXPECT_EQ(c.expected, h.value->getValue());
        window->removeView(h.box);
        h.box->decRef();
    }
}

TEST_F(UValueBoxHoldTest, TheMiddleButtonStepsTowardsThePointerAndOnWhenLevel)
{
    struct Case
    {
        const char* what;
        int32 later; // the pointer's height against the press from 30 ms on
        int32 final; // and from 60 ms on
        const char* runs;
    };
    // A pointer level with the press keeps the last direction, and up is the first one. That is
    // why below and then level stays at "+-", without a second "+".
    const Case cases[] = {
        {"held level", 0, 0, "+"},
        {"above", -5, -5, "+"},
        {"below", 5, 5, "+-"},
        {"below, then level again", 5, 0, "+-"},
        {"below, then above", 5, -5, "+-+"},
    };
    for (int32 mode : {0, 1, 2}) {
        UValueBox::setMouseMode(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " in mouse mode " << mode);
            Held h = make();
            EXPECT_TRUE(press(h.box, UController::kMiddleButton,
                              {{0, UPoint(20, 10), true, 0},
                               {30, UPoint(20, 10 + c.later), true, 0},
                               {60, UPoint(20, 10 + c.final), true, 0},
                               {90, UPoint(20, 10 + c.final), false, 0}}));
            // The number of steps depends on how many passes the loop makes, so the directions are
            // compared and not the values.
            EXPECT_EQ(c.runs, runsOf(h.values(), 50));
            window->removeView(h.box);
            h.box->decRef();
        }
    }
}

TEST_F(UValueBoxHoldTest, ShiftDoublesTheMiddleButtonsSteps)
{
    // How many passes the loop makes in 50 ms depends on what else the message queue holds, so the steps
    // are counted per pass: each pass steps at one tick of the clock.
    for (int32 shift : {0, 1}) {
        SCOPED_TRACE(shift ? "Shift" : "no modifier");
        Held h = make();
        press(h.box, UController::kMiddleButton,
              {{0, UPoint(20, 10), true, shift}, {50, UPoint(20, 10), false, shift}});
        std::vector<int32> stepsPerPass;
        for (size_t i = 0; i < h.steps->ticks.size(); ++i) {
            // A changed tick starts a new pass. Ticks 5, 5, 10, 10 become two passes of two steps.
            if (i == 0 || h.steps->ticks[i] != h.steps->ticks[i - 1])
                stepsPerPass.push_back(0);
            ++stepsPerPass.back();
        }
        // Guards against a press that ended early: the comparison after it would also hold for an
        // empty list.
        EXPECT_GT(stepsPerPass.size(), 2u);
        EXPECT_EQ(std::vector<int32>(stepsPerPass.size(), shift ? 2 : 1), stepsPerPass);
        EXPECT_EQ(int32(h.steps->ticks.size()), h.value->getValue() - 50); // every step upwards
        window->removeView(h.box);
        h.box->decRef();
    }
}

TEST_F(UValueBoxHoldTest, ADoubleClickInTheSteppingModesGivesTheFocusInsteadOfStepping)
{
    HWND frame = controller()->getFrameWindow();
    ASSERT_NE(nullptr, frame);
    struct Case
    {
        int32 mode;
        bool secondPress;
        bool focused;
        int32 expected;
    };
    // A single click in mode 1 steps down to 49 after the wait; in mode 2 it is a drag without
    // movement, so 50 stays. A second press gives the box the focus and leaves the value alone in
    // both modes.
    const Case cases[] = {{1, true, true, 50}, {1, false, false, 49}, {2, true, true, 50}, {2, false, false, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.secondPress ? " double click" : " single click"));
        UValueBox::setMouseMode(c.mode);
        // The address -1 is a marker and no real view. Setting it first means that a focus found
        // on the box afterwards must come from this press.
        controller()->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
        Held h = make();
        // The press counts as having come now, and the box gets 200 ms to wait for a second one.
        // The fixture's 0 would leave nothing to wait for.
        input.messageTime = input.ticks;
        input.doubleClickTime = 200;
        UController::getCurrentMessage().message = WM_NULL;
        // The second press is a real message posted before the first is handled, so it is already
        // in the queue when the box looks for it.
        if (c.secondPress)
            PostMessageA(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_TRUE(press(h.box, UController::kPrimaryButton, {{0, UPoint(20, 5), false, 0}}));
        MSG left;
        // A second press still in the queue would be found by a later case, so what is left is
        // taken out here.
        while (PeekMessageA(&left, frame, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
        }
        EXPECT_EQ(c.focused, controller()->getFocusView() == h.box);
        EXPECT_EQ(c.expected, h.value->getValue());
        // Without a second press the wait lasts the double-click time.
        if (!c.secondPress) {
            EXPECT_GE(input.ticks - input.messageTime, 200u);
        }
        input.doubleClickTime = 0;
        input.messageTime = 0;
        controller()->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
        window->removeView(h.box);
        h.box->decRef();
    }
}

namespace {

// Typing into value boxes in a window with a native window: the focus opens the edit cell's field over
// the box, Return commits the typed number, Escape drops it.
class UValueBoxTypingTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // The edit cell's field is a native child window, so the boxes need a window that is
        // really shown.
        window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(40, 40, 340, 200), 0, "boxes"));
        window->show();
    }
    void TearDown() override
    {
        UValueBox::setMouseMode(0);
        window->close();
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    UValueBox* addBox(UValue* value, int32 style = 0)
    {
        UValueBox* box = new UValueBox(URect(10, 10, 90, 30), UTextDisplay::kSizeDisplay | style, value, "", 0);
        window->addView(box);
        return box;
    }
    void drop(UValueBox* box)
    {
        window->removeView(box);
        box->decRef();
    }
    static HWND field(UValueBox* box) { return box->getCell().getWindowHandle(); }
    static void typeText(HWND handle, const char* text)
    {
        for (const char* c = text; *c; ++c)
            SendMessageA(handle, WM_CHAR, WPARAM(uint8(*c)), 1);
    }
    static void pressKey(HWND handle, int32 virtualKey)
    {
        SendMessageA(handle, WM_KEYDOWN, WPARAM(virtualKey), 1 | LPARAM(MapVirtualKeyA(UINT(virtualKey), 0) << 16));
    }
    static std::string fieldText(HWND handle)
    {
        char buffer[64] = {};
        GetWindowTextA(handle, buffer, sizeof buffer);
        return buffer;
    }

    uctest::ScriptedInput input;
    CmRef<UDocWindow> window;
};

} // namespace

TEST_F(UValueBoxTypingTest, ReturnCommitsTheTypedNumberAndEscapeDropsIt)
{
    struct Case
    {
        const char* typed;
        int32 key;
        int32 expected;
        int32 updates;
    };
    const Case cases[] = {
        {"42", VK_RETURN, 42, 1},
        {"42", VK_ESCAPE, 5, 0},
        {"", VK_RETURN, 5, 0},     // nothing typed: the text stands, nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.typed << "' then key " << c.key);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        value->setValue(5);
        auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        value->setTarget(target.get(), 1, false);
        UValueBox* box = addBox(value.get());
        controller()->setFocusView(box);
        HWND handle = field(box);
        ASSERT_NE(nullptr, handle);
        EXPECT_EQ("5", fieldText(handle));
        // Emptying the field makes the result independent of the selection. With nothing to type
        // it is left alone, so Return finds the old 5 and commits no change.
        if (*c.typed)
            SetWindowTextA(handle, "");
        typeText(handle, c.typed);
        pressKey(handle, c.key);
        EXPECT_EQ(nullptr, field(box));
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_EQ(c.expected, value->getValue());
        EXPECT_EQ(c.updates, target->updates());
        drop(box);
    }
}

TEST_F(UValueBoxTypingTest, AnOpenFieldFollowsTheValueAndLeavingCommits)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    value->setValue(5);
    UValueBox* box = addBox(value.get());
    controller()->setFocusView(box);
    HWND handle = field(box);
    ASSERT_NE(nullptr, handle);
    // A change from elsewhere redraws the box, which shows in the field.
    value->setValue(7);
    box->redrawRect(URect(0, 0, 70, 20));
    EXPECT_EQ("7", fieldText(handle));
    // The text is put in without keys. Losing the focus still commits it, so leaving a box works
    // like Return and not like Escape.
    SetWindowTextA(handle, "33");
    box->onFocusLost();
    EXPECT_EQ(nullptr, field(box));
    EXPECT_EQ(33, value->getValue());
    drop(box);
}

TEST_F(UValueBoxTypingTest, PressesThatStartTyping)
{
    struct Case
    {
        const char* what;
        int32 mouseMode;
        int32 style;
        int32 buttons;
        bool opens;
    };
    // A secondary click opens the field in two cases: with the popup slider style, where a primary
    // click opens the slider, and in the drag mode. In mode 0 without that style the box answers
    // false.
    const Case cases[] = {
        {"a secondary click with the popup slider", 0, UValueBox::kPopupSlider, UController::kSecondaryButton, true},
        {"a primary click hands the press to the cell", 0, 0, UController::kPrimaryButton, true},
        {"a secondary click is left to the window", 0, 0, UController::kSecondaryButton, false},
        {"a secondary click in the drag mode", 2, 0, UController::kSecondaryButton, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UValueBox::setMouseMode(c.mouseMode);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        value->setValue(5);
        UValueBox* box = addBox(value.get(), c.style);
        // setMouseDown wants screen coordinates while onMouseDown wants local ones, so the same
        // point is given in both forms.
        UPoint screen(20, 5);
        box->localToScreen(screen);
        UController::setMouseDown(screen, c.buttons);
        EXPECT_EQ(c.opens, box->onMouseDown(UPoint(20, 5)));
        EXPECT_EQ(c.opens, field(box) != nullptr);
        EXPECT_EQ(5, value->getValue());
        controller()->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
        box->onFocusLost();
        drop(box);
    }
}

TEST_F(UValueBoxTypingTest, WhileTheFieldIsOpenPressesInTheSteppingModeDoNotStep)
{
    UValueBox::setMouseMode(1);
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    value->setValue(5);
    UValueBox* box = addBox(value.get());
    controller()->setFocusView(box);
    ASSERT_NE(nullptr, field(box));
    UPoint screen(20, 5);
    box->localToScreen(screen);
    UController::setMouseDown(screen, UController::kPrimaryButton);
    UController::setDoubleClickState(-1);
    // An open field has priority: the answer is false and the 5 stays, where a step would have
    // made it 4.
    EXPECT_FALSE(box->onMouseDown(UPoint(20, 5)));
    EXPECT_EQ(5, value->getValue());
    EXPECT_NE(nullptr, field(box));
    box->onFocusLost();
    drop(box);
}

namespace {

// Value boxes painted into a real window on a display and read back: the arrows and the value bar where
// the box's geometry puts them, in the scheme's colours, following the value.
class OnScreenValueBoxPaint : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // The colours are set before the window first paints. The bar's three parts get pure red,
        // blue and green, so that strip() can tell them apart.
        scheme = gesturetest::installKnownScheme();
        scheme->setNamedColor("valuebar", UColor(uint32(0xFF0000)));
        scheme->setNamedColor("valuebarhandle", UColor(uint32(0x0000FF)));
        scheme->setNamedColor("valuebarback", UColor(uint32(0x00FF00)));
        window = cmNew<UWindow>(URect(0, 0, 200, 80), 0u, "boxes");
        window->setBackground(UBrush(UColor(uint32(0xFFFFFF))));
        value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        value->setValue(50);
        // Field (0, 2, 70, 16) of the frame: the arrows at x 80 to 90 and y 12 to 26 of the window, the
        // bar's strip from x 11 to 78 in rows 27 and 28.
        box = new UValueBox(URect(10, 10, 90, 30), UTextDisplay::kSizeDisplay | UValueBox::kHorizValueBar, value.get(),
                            "", 0);
        window->addView(box);
        // A second box bound to the same value.
        other = new UValueBox(URect(110, 10, 190, 30), UTextDisplay::kSizeDisplay | UValueBox::kHorizValueBar,
                              value.get(), "", 0);
        window->addView(other);
        native = uctest::showOnScreen(window.get(), 50, 50, 200, 80);
    }
    void TearDown() override
    {
        uctest::closeOnScreen(window.get(), native);
        window = nullptr;
        UScheme::setCurrent(nullptr);
        uctest::ControllerFixture::TearDown();
    }
    uint32 pixel(int32 x, int32 y) { return uctest::screenPixel(native, x, y); }
    // The strip's row 27 as letters from x to x + 66: 'f' filled, 'h' handle, 'b' back, '?' other.
    std::string strip(int32 x)
    {
        std::string out;
        for (int32 i = 0; i < 67; ++i) {
            const uint32 rgb = pixel(x + i, 27);
            out += rgb == 0xFF0000u ? 'f' : rgb == 0x0000FFu ? 'h' : rgb == 0x00FF00u ? 'b' : '?';
        }
        return out;
    }

    CmRef<UScheme> scheme;
    CmRef<UWindow> window;
    CmRef<UIntValue> value;
    UValueBox* box = nullptr;
    UValueBox* other = nullptr;
    HWND native = nullptr;
};

} // namespace

TEST_F(OnScreenValueBoxPaint, ArrowsAndValueBarAreWhereTheGeometryPutsThem)
{
    ASSERT_EQ(URect(0, 2, 70, 16), box->getSize());
    // The arrows and the bar lie in the boxes' backgrounds, which the window's paint draws.
    // The halves are 7 rows high: the up arrow's centre (85, 14), the down arrow's (85, 22).
    for (const UPoint& black : {UPoint(85, 13), UPoint(84, 14), UPoint(86, 14), UPoint(83, 15), UPoint(87, 15),
                                UPoint(83, 21), UPoint(87, 21), UPoint(84, 22), UPoint(86, 22), UPoint(85, 23)})
        EXPECT_EQ(0x000000u, pixel(black.h, black.v)) << black.h << "," << black.v;
    // Points right beside the arrows must not be black; an area painted black throughout would
    // pass the first list alone.
    for (const UPoint& face : {UPoint(85, 12), UPoint(82, 14), UPoint(88, 15), UPoint(85, 24)})
        EXPECT_NE(0x000000u, pixel(face.h, face.v)) << face.h << "," << face.v;
    // A travel of 64 for the 3-pixel handle: at 50 it starts 32 pixels in.
    const std::string half = std::string(32, 'f') + "hhh" + std::string(32, 'b');
    // The second box lies 100 pixels to the right and shows the same value, so its strip must be
    // identical.
    EXPECT_EQ(half, strip(11));
    EXPECT_EQ(half, strip(111));
    EXPECT_NE(0xFF0000u, pixel(40, 29)); // two rows high
}

TEST_F(OnScreenValueBoxPaint, AChangeRedrawsTheBarOfEveryBoxBoundToTheValue)
{
    // Just the first box is stepped. The second one is not touched and must follow through the
    // shared value.
    box->stepBy(25);
    FDependencies::instance()->deliverDeferred(); // the boxes hear the change and draw their bars at once
    // 75: the handle starts 48 pixels in.
    const std::string threeQuarters = std::string(48, 'f') + "hhh" + std::string(16, 'b');
    EXPECT_EQ(threeQuarters, strip(11));
    EXPECT_EQ(threeQuarters, strip(111));
}

TEST(UValueBoxMouseMode, ThePreferenceShowsStoresAndAppliesTheMouseMode)
{
    // Stored settings left from elsewhere would hide the first run, so they are removed now and
    // again at the end.
    FDefaultPool::instance()->removeDefaults("UValueBox", 0);
    GPreferenceManager* before = GPreferenceManager::getInstance();
    GPreferenceManager::setInstance(nullptr);
    UValueBox::registerMouseModePreference(); // no manager: nothing to register

    auto manager = CmRef<GPreferenceManager>::adopt(new GPreferenceManager());
    GPreferenceManager::setInstance(manager);
    // The mode is set before registering, so that the entry and the stored setting can both be
    // checked against a 2, which differs from the 0 other tests leave behind.
    UValueBox::setMouseMode(2);
    UValueBox::registerMouseModePreference();
    // The previous manager is put back before the first assertion that could end the test early;
    // from here on the new one is reached through the local reference.
    GPreferenceManager::setInstance(before);

    const char* path[] = {"Editing", "Controls", "Value Box/Time Control Mode", nullptr};
    GPreferenceValue* item = cmCast<GPreferenceValue>(manager->findPreference(path));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(manager->getTree()->getRoot()->countDataEntries(true), 1);
    EXPECT_EQ(item->getKind(), GPreferenceValue::kOptionMenu);
    UStringListValue* modes = cmCast<UStringListValue>(item->getValue());
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->getCount(), 3);
    EXPECT_STREQ(modes->getStringAt(0), "Text Input on Left-Click");
    EXPECT_STREQ(modes->getStringAt(2), "Increment/Decrement on Left-Click and Drag");
    EXPECT_EQ(modes->getTag(), UValueBox::kMouseModeTag);
    EXPECT_EQ(modes->getValue(), 2) << "the preference shows the mode";
    FDefaults* stored = FDefaultPool::instance()->getDefaults("UValueBox", 0, false);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getIntValue("Mouse Mode"), 2) << "the first run stores the mode";

    // The change goes through the entry in order: edit value, apply, close, save. After
    // applyValues the box has mode 1; the stored setting is checked after saveSettings.
    UValue* edit = item->prepareEditValue();
    edit->setValue(1);
    item->applyValues();
    EXPECT_EQ(UValueBox::getMouseMode(), 1);
    item->viewClosed();
    EXPECT_TRUE(item->saveSettings());
    EXPECT_EQ(stored->getIntValue("Mouse Mode"), 1);
    // The store is changed without telling the entry, so the 0 can reach the box just through
    // loadSettings.
    stored->setInt("Mouse Mode", 0);
    item->loadSettings();
    EXPECT_EQ(UValueBox::getMouseMode(), 0) << "a stored mode reaches the value box";

    // This value holds 2, a valid mode, but has not been given the mouse mode tag, so the sync
    // must ignore it and the mode stays 0.
    UIntValue other(0, 2);
    other.setValue(2);
    UValueBox::syncMouseModePreference(&other, true);
    EXPECT_EQ(UValueBox::getMouseMode(), 0) << "another value's tag";
    UValueBox::setMouseMode(0);
    FDefaultPool::instance()->removeDefaults("UValueBox", 0);
}
