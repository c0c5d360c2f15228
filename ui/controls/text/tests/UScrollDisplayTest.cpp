// The ticker: the two copies laid out by the text's width, the position run by timer ticks of the
// scripted clock in both modes, restarts on a new text and a new mode, clicks that stop and start it and
// drags that move the text with wrapping; the default definition's copies, their width and their drawing.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/text/UBitmapTextDisplay.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/text/UScrollDisplay.h"
#include "ui/controls/text/UScrollDisplayDef.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/bitmaps/UBitmapFont.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UTimer.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scrolldisplay_test {

// Copies whose text is 10 pixels a character wide, so that the layout does not depend on fonts.
class TenPixelDef : public UScrollDisplayDef
{
    CM_CLASS_UNREGISTERED(TenPixelDef, UScrollDisplayDef)
public:
    // Measures the text the view shows, so 30 characters give 300. A view that is not a text
    // display, or is null after the cast, measures 0.
    int32 getTextWidth(UView* view) override
    {
        UTextDisplay* display = cmCast<UTextDisplay>(view);
        if (!display)
            return 0;
        CmCString text;
        return display->getDisplayText(text).length() * 10;
    }
};

class UScrollDisplayTest : public gesturetest::GestureFixture
{
protected:
    // The drag delay is shared by the whole controller class, so the value saved before the test
    // is put back; otherwise a test that sets it to 0 would change the gestures of later ones.
    void TearDown() override
    {
        UController::setDragDelay(previousDragDelay);
        GestureFixture::TearDown();
    }

    // A display 200 x 20 at (10, 10) over a text `width` pixels wide.
    UScrollDisplay* makeDisplay(int32 width, int32 mode = 0, int32 displayWidth = 200)
    {
        // The division drops remainders, so widths should be multiples of ten: 300 makes 30
        // characters, which TenPixelDef measures as 300 again, but 195 would make 19 characters
        // and 190 pixels.
        text = CmRef<UStringValue>::adopt(new UStringValue(std::string(size_t(width / 10), 'x').c_str()));
        // The range 0 to 1 holds both modes: 0 runs continuously and 1 is kScrollInOnce.
        modeValue = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        modeValue->setValue(mode);
        // The fixture keeps its own references to the text and the mode value, so a test can
        // change them without going through the display. A further call replaces both, and the
        // earlier display must then live on its own references.
        return place(new UScrollDisplay(URect(10, 10, 10 + displayWidth, 30), text.get(), 0, new TenPixelDef(),
                                        modeValue.get(), nullptr));
    }
    // One tick of the display's timer.
    void tick(UScrollDisplay* display)
    {
        // A fatal assertion leaves just this helper, so for a stopped display no null timer is
        // dispatched, but the calling test runs on.
        ASSERT_NE(nullptr, display->getTimer());
        controller()->dispatchTimer(display->getTimer());
    }
    int32 position(UScrollDisplay* display) { return display->getPositionValue()->getValue(); }

    CmRef<UStringValue> text;
    CmRef<UIntValue> modeValue;
    // Read when the fixture is constructed, which is before a test body can change the delay.
    int32 previousDragDelay = UController::getDragDelay();
};

TEST_F(UScrollDisplayTest, TheCopiesStandATextOrTheDisplaysWidthApart)
{
    struct Case
    {
        int32 textWidth;
        int32 spacing;
        int32 secondLeft;
    };
    // The second copy starts at the larger of text plus spacing and the display's width of 200:
    // 300 + 10 gives 310, 50 + 10 is raised to 200, 190 + 10 is exactly 200, and 190 + 30 gives
    // 220.
    for (const Case& c : {Case{300, 10, 310}, Case{50, 10, 200}, Case{190, 10, 200}, Case{190, 30, 220}}) {
        UScrollDisplay* display = makeDisplay(c.textWidth);
        display->setSpacing(c.spacing);
        display->layoutTexts();
        const std::string name = std::to_string(c.textWidth) + " + " + std::to_string(c.spacing);
        EXPECT_EQ(URect(0, 0, c.textWidth, 20), display->getFirstCopy()->getFrame()) << name;
        EXPECT_EQ(URect(c.secondLeft, 0, c.secondLeft + c.textWidth, 20), display->getSecondCopy()->getFrame())
            << name;
        // The content ends where the second copy ends, for the first case at 310 + 300 = 610.
        EXPECT_EQ(c.secondLeft + c.textWidth, display->getScrollView()->getContentView()->getFrame().getWidth())
            << name;
        EXPECT_EQ(c.secondLeft + c.textWidth, display->getPositionValue()->getMax()) << name;
        // Each case builds a display of its own, so the previous one is taken out of the window
        // and released before the next is placed.
        window->removeView(display);
        display->release();
    }
}

TEST_F(UScrollDisplayTest, ContinuousModeRunsUpToTheSecondCopyAndStartsOver)
{
    UScrollDisplay* display = makeDisplay(300);
    EXPECT_TRUE(display->isRunning());
    ASSERT_NE(nullptr, display->getTimer());
    EXPECT_EQ(150u, display->getTimer()->getInterval());
    EXPECT_EQ(0, position(display));
    std::vector<int32> seen;
    // One round takes 310 ticks, the distance between the copies; two more show that the next
    // round has begun.
    for (int i = 0; i < 312; ++i) {
        tick(display);
        seen.push_back(position(display));
    }
    for (int32 i = 0; i < 309; ++i)
        ASSERT_EQ(i + 1, seen[size_t(i)]) << "tick " << i;
    // Index 309 is the 310th tick. Position 310 would show the second copy exactly where the first
    // stood at 0, so the restart at 0 is not visible as a jump.
    EXPECT_EQ(0, seen[309]);
    EXPECT_EQ(1, seen[310]);
    EXPECT_TRUE(display->isRunning());
    // The scroll view follows the position.
    UController::deliverPosted();
    // The scroll view is moved by posted messages, hence the delivery before this check. After 312
    // ticks the position is 2 and the content's left edge is at -2.
    EXPECT_EQ(-position(display), display->getScrollView()->getContentView()->getFrame().left);
}

TEST_F(UScrollDisplayTest, ScrollingInOnceRunsThreeStepsATenthOfTheIntervalAndStops)
{
    UScrollDisplay* display = makeDisplay(300, UScrollDisplay::kScrollInOnce);
    // The start is 310 - 200: the second copy's left edge then lies on the display's right edge,
    // just out of sight.
    EXPECT_EQ(110, position(display));
    ASSERT_NE(nullptr, display->getTimer());
    // A tenth of the 150 that continuous mode uses.
    EXPECT_EQ(15u, display->getTimer()->getInterval());
    std::vector<int32> seen;
    // The run ends when the display drops its timer. The bound of 200 keeps a display that never
    // stops from hanging the test; the expected run takes 67 ticks, 66 steps and the one that ends
    // it.
    while (display->getTimer() && seen.size() < 200) {
        tick(display);
        seen.push_back(position(display));
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(113, seen.front());
    // The run ends by going back to 0, where the first copy fills the display from its beginning.
    EXPECT_EQ(0, seen.back());
    EXPECT_EQ(308, seen[seen.size() - 2]); // 110 + 66 * 3; the next tick would reach 311
    EXPECT_FALSE(display->isRunning());
    // A click starts it again.
    UController::setDragDelay(0);
    click(display, UPoint(20, 5));
    EXPECT_TRUE(display->isRunning());
}

TEST_F(UScrollDisplayTest, ANewTextOrModeRestartsTheScrolling)
{
    UScrollDisplay* display = makeDisplay(300);
    for (int i = 0; i < 5; ++i)
        tick(display);
    // After five ticks the position is 5 and the display is stopped, so both the return to 0 and
    // the restart can be told from no change at all.
    display->setRunning(false);
    text->setText(std::string(40, 'y').c_str());
    // The new text takes effect through posted messages; without delivering them the old layout
    // would still be measured.
    UController::deliverPosted();
    EXPECT_EQ(0, position(display));
    EXPECT_TRUE(display->isRunning());
    // 40 characters are 400 pixels wide, plus the spacing of 10.
    EXPECT_EQ(410, display->getSecondCopy()->getFrame().left);

    display->setScrollMode(UScrollDisplay::kScrollInOnce);
    UController::deliverPosted();
    // The mode is kept in the shared value, so setting it on the display shows up in the object
    // the test holds.
    EXPECT_EQ(1, modeValue->getValue());
    EXPECT_EQ(210, position(display)); // 400 + 10 - 200
    ASSERT_NE(nullptr, display->getTimer());
    EXPECT_EQ(15u, display->getTimer()->getInterval());

    // Another object's change of the mode value does the same.
    modeValue->setValue(0);
    UController::deliverPosted();
    EXPECT_EQ(150u, display->getTimer()->getInterval());
}

TEST_F(UScrollDisplayTest, TheIntervalRestartsOnlyARunningTimer)
{
    UScrollDisplay* display = makeDisplay(300);
    display->setInterval(40);
    ASSERT_NE(nullptr, display->getTimer());
    EXPECT_EQ(40u, display->getTimer()->getInterval());
    display->setRunning(false);
    EXPECT_EQ(nullptr, display->getTimer());
    // While stopped, a new interval is stored but creates no timer; setRunning below then uses the
    // stored 70.
    display->setInterval(70);
    EXPECT_EQ(nullptr, display->getTimer());
    EXPECT_EQ(70, display->getInterval());
    display->setRunning(true);
    EXPECT_EQ(70u, display->getTimer()->getInterval());
}

TEST_F(UScrollDisplayTest, AClickStopsAndStartsTheScrolling)
{
    UController::setDragDelay(0);
    UScrollDisplay* display = makeDisplay(300);
    EXPECT_TRUE(click(display, UPoint(20, 5)));
    EXPECT_FALSE(display->isRunning());
    // Stopping removes the timer altogether, so no ticks arrive for a display at rest.
    EXPECT_EQ(nullptr, display->getTimer());
    EXPECT_TRUE(click(display, UPoint(20, 5)));
    EXPECT_TRUE(display->isRunning());
    EXPECT_NE(nullptr, display->getTimer());
}

TEST_F(UScrollDisplayTest, ADragMovesTheTextWrapsBetweenTheCopiesAndResumes)
{
    UController::setDragDelay(0);
    struct Case
    {
        const char* name;
        int32 start;      // position before the drag
        int32 dx;         // pointer movement
        bool running;     // before the drag
        int32 expected;
    };
    // The position moves against the pointer and wraps at 310, the distance between the copies. So
    // 100 - (-30) is 130, 300 + 20 = 320 wraps to 10, and 5 - 20 = -15 wraps to 295.
    const Case cases[] = {
        {"left by 30 moves the text on", 100, -30, true, 130},
        {"right by 30 moves it back", 100, 30, false, 70},
        {"past the second copy wraps", 300, -20, true, 10},
        {"before the first copy wraps", 5, 20, false, 295},
    };
    for (const Case& c : cases) {
        UScrollDisplay* display = makeDisplay(300);
        display->setRunning(c.running);
        display->getPositionValue()->setValue(c.start);
        const UPoint from(100, 5), to(100 + c.dx, 5);
        // The gesture presses at the starting point, moves while held, and lets go at the end
        // point.
        play(display, {{0, from, true, 0}, {10, to, true, 0}, {40, to, false, 0}});
        EXPECT_EQ(c.expected, position(display)) << c.name;
        // A drag must not count as the click that toggles the scrolling: a stopped display stays
        // stopped, and a running one has its timer again.
        EXPECT_EQ(c.running, display->isRunning()) << c.name;
        EXPECT_EQ(c.running, display->getTimer() != nullptr) << c.name;
        window->removeView(display);
        display->release();
    }
}

TEST_F(UScrollDisplayTest, ADragWithoutDistanceBetweenTheCopiesStaysAtTheStart)
{
    UController::setDragDelay(0);
    // With an empty text, no display width and no spacing, the copies lie on top of each other.
    // The distance to wrap by is then 0, so a drag of 25 pixels has nowhere to go and must still
    // come to an end.
    UScrollDisplay* display = makeDisplay(0, 0, 0);
    display->setSpacing(0);
    // The spacing starts at 10, so the layout is done again here before the distance is really 0.
    display->layoutTexts();
    ASSERT_EQ(0, display->getSecondCopy()->getFrame().left);
    play(display, {{0, UPoint(0, 5), true, 0}, {10, UPoint(-25, 5), true, 0}, {40, UPoint(-25, 5), false, 0}});
    EXPECT_EQ(0, position(display));
}

TEST_F(UScrollDisplayTest, TheWheelAndOtherMessagesAreNotTaken)
{
    UScrollDisplay* display = makeDisplay(300);
    FMessage wheel("Wheel");
    EXPECT_EQ(0, display->handleMessage(wheel));
    FMessage timer("Timer");
    // The message takes the same single step as a dispatched tick.
    EXPECT_EQ(1, display->handleMessage(timer));
    EXPECT_EQ(1, position(display));
    EXPECT_FALSE(display->offersValue());
    EXPECT_STREQ("UScrollDisplay", display->getClassName());
}

TEST_F(UScrollDisplayTest, ACopyScrollsOnItsOwnAfterTheOriginalGoes)
{
    UScrollDisplay* display = makeDisplay(300);
    auto copy = CmRef<UScrollDisplay>::adopt(static_cast<UScrollDisplay*>(display->clone()));
    // The original goes before the copy is used, so the copy cannot lean on the original's timer
    // or child views.
    window->removeView(display);
    display->release();
    ASSERT_NE(nullptr, copy->getTimer());
    // The text value is shared, not duplicated.
    EXPECT_EQ(text.get(), copy->getValueObject());
    EXPECT_EQ(310, copy->getSecondCopy()->getFrame().left);
    controller()->dispatchTimer(copy->getTimer());
    EXPECT_EQ(1, copy->getPositionValue()->getValue());
    // The mode value is shared as well, so this change reaches the copy and switches it to the
    // tenfold faster interval.
    modeValue->setValue(1);
    UController::deliverPosted();
    EXPECT_EQ(15u, copy->getTimer()->getInterval());
}

TEST_F(UScrollDisplayTest, WithoutValueTheDisplayShowsAnEmptyTextOfItsOwn)
{
    // Value, definition and mode value are all left out, so the display has to supply its own text
    // and the default definition, and runs in mode 0.
    UScrollDisplay* display = place(new UScrollDisplay(URect(0, 0, 120, 20), nullptr, 0, nullptr, nullptr, nullptr));
    UStringValue* own = cmCast<UStringValue>(display->getValueObject());
    ASSERT_NE(nullptr, own);
    EXPECT_TRUE(own->getText().isEmpty());
    EXPECT_EQ(own, display->getFirstCopy()->getValueObject());
    EXPECT_EQ(0, display->getScrollMode());
    EXPECT_STREQ("UScrollDisplayDef", display->getDefinition()->getClassName());
    // The empty text is 0 wide, and 0 + 10 is less than the display's 120, so the width decides.
    EXPECT_EQ(120, display->getSecondCopy()->getFrame().left);
}

//------------------------------------------------------------------------------------------------------------
// The default definition
//------------------------------------------------------------------------------------------------------------

TEST_F(UScrollDisplayTest, TheDefaultCopiesAreTransparentTextDisplaysMeasuredInTheirFont)
{
    auto value = CmRef<UStringValue>::adopt(new UStringValue("Ticker text"));
    UScrollDisplay* display = place(new UScrollDisplay(URect(0, 0, 300, 20), value.get(), 0, nullptr, nullptr, nullptr));
    UControl* first = display->getFirstCopy();
    // The type is asserted first because the static_cast below does no check of its own.
    ASSERT_TRUE(first->isTypeOf("UTextDisplay"));
    EXPECT_STREQ("UTextDisplay", first->getClassName());
    UTextDisplay* copy = static_cast<UTextDisplay*>(first);
    EXPECT_EQ(UTextDisplay::kTransparent, copy->getStyle());
    EXPECT_EQ(value.get(), copy->getValueObject());
    const int32 plain = UDrawPort::measureStringWidth(copy->getTextFont(), "Ticker text");
    EXPECT_EQ(plain, first->getFrame().getWidth());

    // Both the larger size and the bold style change the text's width, so a layout that kept the
    // old measure would be noticed.
    UFont larger(copy->getTextFont(), 24);
    larger.setStyle(UFont::kBold);
    larger.setMode(UFont::kOpaque);
    display->setFont(larger);
    EXPECT_TRUE(copy->getOwnResources() & UTextDisplay::kOwnFont);
    EXPECT_EQ(24, copy->getTextFont().getSize());
    // A new font lays the copies out again without a call to layoutTexts.
    EXPECT_EQ(UDrawPort::measureStringWidth(copy->getTextFont(), "Ticker text"),
              display->getFirstCopy()->getFrame().getWidth());
    // The enlarged text with its spacing still fits into 300, so the second copy stays at the
    // display's width.
    EXPECT_EQ(300, display->getSecondCopy()->getFrame().left);

    const UBrush brush(UColor(uint32(0x123456)));
    // The brush has to reach the copy and the scroll view behind it, or the area beside the text
    // would keep another colour.
    display->setBackgroundBrush(brush);
    EXPECT_EQ(brush.getColor(), copy->getBackgroundBrush().getColor());
    EXPECT_EQ(brush.getColor(), display->getScrollView()->getClientBackground().getColor());

    UScrollDisplayDef def;
    UView plainView(URect(0, 0, 10, 10));
    EXPECT_EQ(0, def.getTextWidth(&plainView));
}

TEST_F(UScrollDisplayTest, TheCopyDrawsItsWholeTextInsetByAlignment)
{
    drawtest::Canvas canvas{200, 20}, expected{200, 20};
    // Twenty wide letters do not fit into 60 pixels, so a copy that shortened its text would draw
    // something else.
    auto value = CmRef<UStringValue>::adopt(new UStringValue("MMMMMMMMMMMMMMMMMMMM"));
    // kFitString is set on purpose: on this class it must not shorten the text.
    UScrollDisplayText* copy = place(new UScrollDisplayText(
        URect(0, 0, 60, 20), UTextDisplay::kTransparent | UTextDisplay::kFitString, value.get(), nullptr, -1));
    const URect rect(0, 0, 60, 20);
    struct Case
    {
        int8 align;
        int32 inset;
    };
    // The inset is 3 pixels for left alignment and 1 for the other two.
    for (const Case& c : {Case{UTextDisplay::kAlignLeft, 3}, Case{UTextDisplay::kAlignRight, 1}, Case{0, 1}}) {
        copy->setAlignment(c.align);
        window->setDrawDevice(canvas.device.get());
        canvas.clear(drawtest::kWhite);
        {
            UDrawPort port(copy);
            copy->drawText(port, rect);
        }
        // The whole text, not shortened, with the inset of the alignment.
        window->setDrawDevice(expected.device.get());
        expected.clear(drawtest::kWhite);
        {
            // The reference is drawn through a port on the same view, so origin and clipping are
            // equal and a difference can come just from the text drawing.
            UDrawPort port(copy);
            UFont font(copy->getTextFont());
            font.setMode(0);
            port.setFont(font);
            port.drawStringInRect(value->getText().text(), rect, c.align, c.inset);
        }
        // Two blank canvases would also be equal, so the copy must have drawn something before the
        // comparison counts.
        ASSERT_GT(canvas.countInked(), 0) << int(c.align);
        int32 differing = 0;
        for (int32 y = 0; y < 20; ++y)
            for (int32 x = 0; x < 200; ++x)
                differing += canvas.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(0, differing) << int(c.align);
    }
    // The canvases are locals of this test while the window belongs to the fixture, so the window
    // must let go of the device first.
    window->setDrawDevice(nullptr);
}

TEST_F(UScrollDisplayTest, BitmapCopiesAreMeasuredInTheirBitmapFont)
{
    auto sheet = drawtest::patternBitmap(64, 36, [](int32, int32) { return 0xFF0000u; });
    auto font = CmRef<UBitmapFont>::adopt(UBitmapFont::create(sheet.get(), "standard", 16, 0));
    auto value = CmRef<UStringValue>::adopt(new UStringValue("ABCDEFGH"));
    // The display is only 20 wide, so that the text plus its spacing, not the display's width,
    // places the second copy.
    UScrollDisplay* display =
        place(new UScrollDisplay(URect(0, 0, 20, 10), value.get(), 0, new UBitmapScrollDisplayDef(font.get()), nullptr, nullptr));
    ASSERT_TRUE(display->getFirstCopy()->isTypeOf("UBitmapTextDisplay"));
    EXPECT_EQ(value.get(), display->getFirstCopy()->getValueObject());
    const int32 width = font->getStringWidth("ABCDEFGH");
    // A measured width of 0 would make the comparison below pass without proving anything.
    ASSERT_GT(width, 0);
    EXPECT_EQ(width, display->getFirstCopy()->getFrame().getWidth());
    EXPECT_EQ(width + 10, display->getSecondCopy()->getFrame().left);
    // A copy of the definition holds the same font.
    auto copy = CmRef<UBitmapScrollDisplayDef>::adopt(
        static_cast<UBitmapScrollDisplayDef*>(display->getDefinition()->clone()));
    // The clone refers to the very same font object; it does not build another.
    EXPECT_EQ(font.get(), copy->getFont());
    UView plain(URect(0, 0, 10, 10));
    EXPECT_EQ(0, copy->getTextWidth(&plain));
}

} // namespace scrolldisplay_test
