// Text displays as people see them: the field and title laid out from the style, the text drawn from
// the value (blank while inactive with "hide-inactive", in the default colour at the default), typed
// text parsed into the value, presses told to the target, and the wheel left to the enclosing views.
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UControlLook.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UDropTarget.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

using drawtest::Canvas;
using drawtest::kWhite;
using valuetest::RecordingTarget;

namespace {

class UTextDisplayTest : public uctest::ControllerFixture
{
};

// Records the rectangles it is asked to invalidate.
class RecordingDisplay : public UTextDisplay
{
public:
    RecordingDisplay(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth)
        : UTextDisplay(frame, style, value, title, fieldWidth)
    {
    }
    // Does not call the base class: the display under test has no window, and the record is all
    // the test needs.
    bool invalidateRect(const URect& rect) override
    {
        invalidated.push_back(rect);
        return true;
    }
    std::vector<URect> invalidated;
};

// A window without native window whose views draw on a canvas.
struct DrawnWindow
{
    // The canvas is declared before the window and therefore exists when its device is handed over
    // here.
    DrawnWindow() : canvas(120, 40), window(CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 120, 40), 0)))
    {
        window->setDrawDevice(canvas.device.get());
    }
    // Runs before the members are destroyed, so the window has let go of the device by the time
    // the canvas goes.
    ~DrawnWindow() { window->setDrawDevice(nullptr); }

    // Adds the display (the window takes the reference) and draws its field.
    void drawField(UTextDisplay* display)
    {
        // The window takes over one reference while the caller's CmRef keeps its own, so one is
        // added here. Without it the display would be released once too often.
        display->incRef();
        window->addView(display);
        URect local;
        // Draws the field in the view's own coordinates; frame and title come from drawBackground,
        // which has to be called separately.
        display->draw(display->getLocalRect(local));
    }

    Canvas canvas;
    CmRef<UWindow> window;
};

CmRef<UIntValue> makeInt(int32 min, int32 max, int32 value)
{
    auto made = CmRef<UIntValue>::adopt(new UIntValue(min, max));
    made->setValue(value);
    return made;
}

} // namespace

TEST_F(UTextDisplayTest, TheFieldIsLaidOutFromTitleStyleAndWidth)
{
    // Read from the scheme, so the expected edges hold whatever border width it defines.
    const int32 border = UControlLook::getMetric(nullptr, UScheme::kMetricDataFieldBorder);
    struct Case
    {
        const char* title;
        int32 style;
        int32 frameWidth;
        // -1 asks for the automatic width; 0 lets the field fill the control.
        int32 fieldWidth;
        int32 expectedLeft;
        int32 expectedRight;
        // The automatic width beside a title also turns the alignment to the left; the other cases
        // keep 0.
        int8 expectedAlignment;
    };
    const Case cases[] = {
        // A title with the automatic width: 100 pixels, or the width minus 20 when that is smaller.
        {"Tempo", 0, 200, -1, 0, 100, UTextDisplay::kAlignLeft},
        {"Tempo", 0, 90, -1, 0, 70, UTextDisplay::kAlignLeft},
        // No automatic width without a title or with "no-title": the field fills the control.
        {"", 0, 200, -1, 0, 200, 0},
        {"Tempo", UTextDisplay::kNoTitle, 200, -1, 0, 200, 0},
        // A fixed width at the left, or at the right with "title-right".
        {"Tempo", 0, 200, 50, 0, 50, 0},
        {"Tempo", UTextDisplay::kTitleRight, 200, 50, 150, 200, 0},
        // A frame insets the field by the border metric.
        {"", UTextDisplay::kBorder, 200, 0, border, 200 - border, 0},
        // In the LED look the frame takes one pixel at the right.
        {"", UTextDisplay::kBorder | UTextDisplay::kLed, 200, 0, 0, 199, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.title << " style " << c.style << " width " << c.frameWidth);
        auto display = CmRef<UTextDisplay>::adopt(
            new UTextDisplay(URect(0, 0, c.frameWidth, 20), c.style, nullptr, c.title, c.fieldWidth));
        // getSize gives the field within the control, not the control's frame.
        EXPECT_EQ(display->getSize().left, c.expectedLeft);
        EXPECT_EQ(display->getSize().right, c.expectedRight);
        EXPECT_EQ(display->getAlignment(), c.expectedAlignment);
    }
}

TEST_F(UTextDisplayTest, AFieldWidthNeverExceedsTheFrameAndSizeDisplayFollowsTheFrame)
{
    auto display = CmRef<UTextDisplay>::adopt(new UTextDisplay(URect(0, 0, 80, 20), 0, nullptr, "", 0));
    // The request for 500 is cut to the frame's width of 80.
    display->setFieldWidth(500);
    EXPECT_EQ(display->getFieldWidth(), 80);
    EXPECT_EQ(display->getSize().right, 80);

    auto sized = CmRef<UTextDisplay>::adopt(
        new UTextDisplay(URect(0, 0, 200, 20), UTextDisplay::kSizeDisplay, nullptr, "", 120));
    sized->setFrame(URect(0, 0, 230, 20), false);
    // The frame grew by 30, from 200 to 230, and the field takes all of it: 120 + 30 = 150. The 80
    // pixels beside the field stay as they were.
    EXPECT_EQ(sized->getFieldWidth(), 150);
    EXPECT_EQ(sized->getSize().right, 150);
}

TEST_F(UTextDisplayTest, SizeToFitMakesRoomForFieldAndTitle)
{
    auto display = CmRef<UTextDisplay>::adopt(new UTextDisplay(URect(10, 0, 300, 20), 0, nullptr, "Tempo", 60));
    // Measured at run time because it depends on the font; the expected frames are built from it.
    const int32 titleWidth = display->getTitleWidth();
    ASSERT_GT(titleWidth, 0);
    display->sizeToFit();
    // The width is the field's 60, the title and a gap of 4. The left edge stays at 10.
    EXPECT_EQ(display->getFrame(), URect(10, 0, 10 + 60 + titleWidth + 4, 20));

    auto right = CmRef<UTextDisplay>::adopt(
        new UTextDisplay(URect(10, 0, 300, 20), UTextDisplay::kTitleRight, nullptr, "Tempo", 60));
    right->sizeToFit();
    // With the title on the other side it is the right edge that stays at 300, and the left edge
    // moves.
    EXPECT_EQ(right->getFrame(), URect(300 - 60 - titleWidth - 4, 0, 300, 20));
}

TEST_F(UTextDisplayTest, TheShownTextFollowsTheValueTheUnitAndTheEnabledState)
{
    auto value = makeInt(0, 200, 120);
    struct Case
    {
        int32 style;
        bool enabled;
        const char* expected;
    };
    // The unit is set in all four cases, yet the expected texts lack it: getDisplayText gives the
    // value's part alone. Being disabled blanks the text just when kHideInactive is set too.
    const Case cases[] = {
        {0, true, "120"},
        {0, false, "120"},
        {UTextDisplay::kHideInactive, true, "120"},
        {UTextDisplay::kHideInactive, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " enabled " << c.enabled);
        auto display = CmRef<UTextDisplay>::adopt(new UTextDisplay(URect(0, 0, 60, 20), c.style, value.get(), "", 0));
        display->setUnitText("bpm");
        value->setEnabled(c.enabled);
        CmCString text;
        EXPECT_STREQ(display->getDisplayText(text).text(), c.expected);
    }
    value->setEnabled(true);
}

TEST_F(UTextDisplayTest, HideInactiveBlanksTheFieldWithItsUnitUntilTheValueIsEnabledAgain)
{
    DrawnWindow w;
    auto value = makeInt(0, 200, 120);
    auto display = CmRef<UTextDisplay>::adopt(
        new UTextDisplay(URect(0, 0, 100, 20), UTextDisplay::kHideInactive, value.get(), "", 0));
    display->setUnitText("bpm");
    // Disabled before the first drawing, so the canvas has not yet seen any text.
    value->setEnabled(false);
    w.drawField(display.get());
    EXPECT_TRUE(w.canvas.inked().isEmpty()); // a white field and no text

    value->setEnabled(true);
    URect local;
    display->draw(display->getLocalRect(local));
    const URect ink = w.canvas.inked();
    EXPECT_FALSE(ink.isEmpty());
    // Value and unit make a longer text than the value alone.
    EXPECT_GT(ink.getWidth(), UDrawPort::measureStringWidth(display->getTextFont(), "120"));
}

TEST_F(UTextDisplayTest, NoDrawKeepsFrameAndTitleButDrawsNoField)
{
    DrawnWindow w;
    auto value = makeInt(0, 200, 120);
    auto display = CmRef<UTextDisplay>::adopt(new UTextDisplay(
        URect(0, 0, 110, 20), UTextDisplay::kNoDraw | UTextDisplay::kBorder, value.get(), "T", 60));
    // The field's drawing leaves the canvas white even though the value has a text to show.
    w.drawField(display.get());
    EXPECT_TRUE(w.canvas.inked().isEmpty());

    URect area(display->getFrame());
    // Works on the frame, in the parent's coordinates, and is not held back by kNoDraw.
    display->drawBackground(area);
    const URect ink = w.canvas.inked();
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_EQ(ink.left, 0);                  // the frame around the field
    EXPECT_GT(ink.right, display->getSize().right + 2); // the title right of it
}

TEST_F(UTextDisplayTest, TheDefaultColourShowsOnlyWithShowDefaultAtTheDefault)
{
    // The third argument is the default, 5. The plain value in the last case has no default, so
    // even its lowest value 0 is shown in the normal colour.
    auto withDefault = CmRef<UIntDefValue>::adopt(new UIntDefValue(0, 10, 5));
    withDefault->setValue(5);
    auto plain = makeInt(0, 10, 0);
    struct Case
    {
        UValue* value;
        int32 style;
        int32 current;
        bool expectDefaultColour;
    };
    const Case cases[] = {
        {withDefault.get(), UTextDisplay::kShowDefault, 5, true},
        {withDefault.get(), UTextDisplay::kShowDefault, 6, false},
        {withDefault.get(), 0, 5, false},
        {plain.get(), UTextDisplay::kShowDefault, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " value " << c.current);
        // The value is set before the display is built, so the font's colour already reflects it
        // when it is read.
        c.value->setValue(c.current);
        auto display = CmRef<UTextDisplay>::adopt(new UTextDisplay(URect(0, 0, 60, 20), c.style, c.value, "", 0));
        const UColor& normal = UControlLook::getScheme(display.get()).getColor(UScheme::kColorDataFieldFore);
        // The default colour and the text colour must differ for the case to tell anything.
        ASSERT_NE(UTextDisplay::getDefaultValueColor(), normal);
        EXPECT_EQ(display->getTextFont().getColor() == UTextDisplay::getDefaultValueColor(), c.expectDefaultColour);
    }
}

TEST_F(UTextDisplayTest, DisplayTextIsParsedIntoAnEnabledValueOnly)
{
    auto value = makeInt(0, 100, 1);
    auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    // The target is attached after the initial value was set, so the update count starts at 0.
    value->setTarget(target.get(), 7, false);
    auto display = CmRef<UTextDisplay>::adopt(new UTextDisplay(URect(0, 0, 60, 20), 0, value.get(), "", 0));
    display->setDisplayText("12");
    EXPECT_EQ(value->getValue(), 12);
    EXPECT_EQ(target->updates(), 1);

    value->setEnabled(false);
    display->setDisplayText("40");
    EXPECT_EQ(value->getValue(), 12);
    // The count is still one: a disabled value neither takes the text nor tells its target.
    EXPECT_EQ(target->updates(), 1);
}

TEST_F(UTextDisplayTest, DroppedTextBecomesTheDisplayTextOnlyWithTheDropStyle)
{
    struct Case
    {
        const char* name;
        int32 style;
        bool withText;
        int32 value;
        int32 result;
    };
    const Case cases[] = {
        {"accepts drops", UTextDisplay::kAcceptsDrop, true, 12, UDragPack::kCopied},
        {"plain display", 0, true, 1, UDragPack::kNothing},
        {"a drag without text", UTextDisplay::kAcceptsDrop, false, 1, UDragPack::kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = makeInt(0, 100, 1);
        auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 200, 100), 0, "w"));
        // The window takes over the new display's reference, so nothing here releases it.
        window->addView(new UTextDisplay(URect(10, 10, 110, 30), c.style, value.get(), "", 0));
        UDropTarget* target = new UDropTarget(window.get());
        {
            // The pack has to live through DragEnter and Drop, because the data object is fetched
            // through a static call while the drag is on. Its result is read before the block
            // ends.
            auto text = CmRef<CmString>::adopt(new CmString("12"));
            UDragPack pack(c.withText ? text.get() : nullptr, nullptr, UDragPack::kOptCopy);
            DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
            // The point (50, 20) lies inside the display's frame of 10 to 110 by 10 to 30.
            target->DragEnter(UDragPack::getDragDataObject(), MK_ALT, POINTL{50, 20}, &effect);
            // The effect is passed in and out: DragEnter may have overwritten it, so the permitted
            // effects are set again for Drop.
            effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
            EXPECT_EQ(S_OK, target->Drop(nullptr, MK_ALT, POINTL{50, 20}, &effect));
            // Drop returns S_OK even when nothing was taken, so the pack's result is what tells
            // the cases apart.
            EXPECT_EQ(c.result, pack.getDropResult());
        }
        EXPECT_EQ(c.value, value->getValue());
        // A COM object is given up with Release, not with delete.
        target->Release();
    }
}

TEST_F(UTextDisplayTest, APressIsToldToAnEnabledTargetAndTakenOnlyWhenItAnswers)
{
    struct Case
    {
        bool withTarget;
        bool enabled;
        int32 answer;
        bool expectMessage;
        bool expectTaken;
    };
    // Telling the target and taking the press are separate: in the second case the message is
    // sent, but the answer 0 leaves the press to others. In the last two the target would answer 1
    // but is not asked, because the value is disabled or has no target.
    const Case cases[] = {
        {true, true, 1, true, true},
        {true, true, 0, true, false},
        {true, false, 1, false, false},
        {false, true, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withTarget << c.enabled << c.answer);
        auto value = makeInt(0, 10, 3);
        auto target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        target->answer = c.answer;
        if (c.withTarget)
            value->setTarget(target.get(), 9, false);
        value->setEnabled(c.enabled);
        auto display = CmRef<UTextDisplay>::adopt(new UTextDisplay(URect(0, 0, 60, 20), 0, value.get(), "", 0));
        EXPECT_EQ(display->onMouseDown(UPoint(5, 5)), c.expectTaken);
        EXPECT_EQ(target->messages.size(), c.expectMessage ? 1u : 0u);
        if (c.expectMessage) {
            EXPECT_EQ(target->messages[0], "TD Mouse Down");
        }
    }
}

TEST_F(UTextDisplayTest, TheWheelTravelsOnAndAPlainDisplayOffersNoValue)
{
    auto value = makeInt(0, 10, 3);
    auto display = CmRef<UTextDisplay>::adopt(new UTextDisplay(URect(0, 0, 60, 20), 0, value.get(), "", 0));
    FMessage wheel("Wheel");
    wheel.setInt("Axis", 1);
    wheel.setInt("Distance", 1);
    // The answer 0 passes the wheel on, so turning it over a display does not change the number
    // shown.
    EXPECT_EQ(display->handleMessage(wheel), 0);
    EXPECT_EQ(value->getValue(), 3);
    EXPECT_FALSE(display->offersValue());
}

TEST_F(UTextDisplayTest, ResizingInvalidatesWhatTheAlignmentMoves)
{
    struct Case
    {
        int8 alignment;
        int32 style;
        int32 newWidth;
        int32 newHeight;
        bool expectInvalidated;
    };
    // The display starts at 60 x 20. A new width moves text that is not aligned left, and a new
    // height moves text that is not aligned to the top. Left-aligned text under kFitString is
    // redrawn as well, since its shortening depends on the width.
    const Case cases[] = {
        {UTextDisplay::kAlignRight, 0, 80, 20, true},
        {UTextDisplay::kAlignLeft, 0, 80, 20, false},
        {UTextDisplay::kAlignLeft, UTextDisplay::kFitString, 80, 20, true},
        {UTextDisplay::kAlignBottom, 0, 60, 30, true},
        {UTextDisplay::kAlignLeft, 0, 60, 30, true},
        {0, 0, 80, 20, true},
        {UTextDisplay::kAlignLeft | UTextDisplay::kAlignTop, 0, 80, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.alignment) << " " << c.newWidth << "x" << c.newHeight);
        auto display = CmRef<RecordingDisplay>::adopt(new RecordingDisplay(URect(0, 0, 60, 20), c.style, nullptr, "", 0));
        display->setAlignment(c.alignment);
        display->setFrame(URect(0, 0, c.newWidth, c.newHeight), true);
        // Whether anything was recorded is checked, not which rectangles, so the display is free
        // to choose the area.
        EXPECT_EQ(!display->invalidated.empty(), c.expectInvalidated);
    }
}

TEST_F(UTextDisplayTest, FitStringShortensInTheMiddle)
{
    DrawnWindow w;
    UDrawPort port(w.window.get());
    UFont font(UFont::kHelvetica, 12);
    port.setFont(font);
    CmCString text("Microphone Input Left");
    // The limit is the width of the first word, so the full text is too long and has to be
    // shortened.
    const int32 width = port.getStringWidth("Microphone") ;
    UTextDisplay::shortenTextToWidth(port, text, width);
    EXPECT_LE(port.getStringWidth(text.text()), width);
    EXPECT_NE(text.find("..."), -1);
    // The first and last letters both survive, so the dots replace the middle and not an end.
    EXPECT_EQ(text.text()[0], 'M');
    EXPECT_EQ(text.text()[text.length() - 1], 't');

    CmCString shortText("Mic");
    // A text that already fits is left as it is, without dots.
    UTextDisplay::shortenTextToWidth(port, shortText, width);
    EXPECT_STREQ(shortText.text(), "Mic");
}
