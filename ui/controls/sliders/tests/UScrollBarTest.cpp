// The scroll value and the scroll bar: steps, snapping and the pacing of automatic scrolling on the
// scripted clock; the native scroll bar of a real dialog window loaded from the value, its requests
// arriving as the window's scroll messages, and the wheel.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/FController.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/UScrollBar.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace uscrollbartest {

using valuetest::RecordingTarget;

// Snaps every position to the nearest multiple of ten; lines lie ten apart.
class TensSnapper : public UScrollSnapper
{
public:
    int32 snap(int32 position, int32 mode) override
    {
        // Integer division drops the last digit, so 37 gives 30. Positions in these tests start at
        // 0, so this rounds down.
        int32 below = position / 10 * 10;
        if (mode == kLineBelow)
            return below;
        if (mode == kLineAbove)
            return below + 10;
        // The remainder decides: 37 is 7 above 30 and goes to 40, 44 is 4 above 40 and stays at
        // 40. The two line modes above differ by 10 at any position, which is where the line step
        // of 10 comes from.
        return position - below >= 5 ? below + 10 : below;
    }
};

// The controller of a pane: it names no values.
class PaneController : public FController
{
    CM_CLASS_UNREGISTERED(PaneController, FController)
public:
    CmObject* getObjectByName(const char*) override { return nullptr; }
};

class ScrollFixture : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        dialog = CmRef<UModalDialog>::adopt(new UModalDialog(URect(0, 0, 300, 200), 0, "scroll"));
        // The log writes into the fixture's messages vector through a plain pointer, so a test
        // reads there what the dialog told its controller.
        controllerLog = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver(&messages));
        dialog->setController(controllerLog.get());
    }
    void TearDown() override
    {
        // The controller is detached while dialog and log both still exist. The dialog goes next,
        // taking along the bars still in it, and the base fixture is torn down last.
        dialog->setController(nullptr);
        dialog = nullptr;
        controllerLog = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    // A bar over the value in the dialog; signals reach it at once.
    UScrollBar* addBar(UValue* value, bool vertical, UView* parent = nullptr)
    {
        // Immediate signals let a test check the target right after a request, without delivering
        // deferred changes first. The target is a fixture member passed by plain address, so it
        // has to outlive the value's use of it.
        value->setImmediateSignal(true);
        value->setTarget(&target, 7, false);
        UScrollBar* bar = new UScrollBar(URect(10, 10, 200, 150), vertical, value);
        (parent ? parent : dialog.get())->addView(bar);
        return bar;
    }
    int32 scroll(UScrollBar* bar, int32 request, int32 position = 0)
    {
        // Calls the window's message handler directly, so the request has been handled when this
        // returns. As in a real scroll message, the low word carries the request, the high word
        // the position and the LPARAM the handle of the bar, which tells the dialog's bars apart.
        // The position must therefore fit in 16 bits.
        return handleWindowMessage(dialog->getWindowHandle(), bar->isVertical() ? WM_VSCROLL : WM_HSCROLL,
                                   MAKEWPARAM(request, position),
                                   reinterpret_cast<LPARAM>(bar->getControlHandle()));
    }
    static SCROLLINFO nativeInfo(UScrollBar* bar)
    {
        SCROLLINFO info = {};
        // GetScrollInfo() fails unless the structure's size is filled in first.
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(bar->getControlHandle(), SB_CTL, &info);
        return info;
    }
    // Hands the bar a wheel message without going through a window. In the cases below, axis 1 is
    // vertical, 2 is horizontal and 0 names no axis; a positive distance means away from the user.
    static int32 wheel(UScrollBar* bar, int64 distance, int64 axis)
    {
        FMessage message("Wheel");
        message.setInt("Axis", axis);
        message.setInt("Distance", distance);
        return bar->handleMessage(message);
    }

    CmRef<UModalDialog> dialog;
    CmRef<uctest::LogReceiver> controllerLog;
    std::vector<std::string> messages;
    RecordingTarget target;
};

} // namespace uscrollbartest

using namespace uscrollbartest;

class ScrollValueTest : public uctest::ControllerFixture
{
};

TEST_F(ScrollValueTest, StepsAreAtLeastOneAndASnapperMakesTheLineStepAndCorrectsPositions)
{
    auto value = CmRef<UScrollValue>::adopt(new UScrollValue());
    EXPECT_EQ(0, value->getMax());
    EXPECT_EQ(-1, value->getPageSize());
    value->setMax(100);
    // Pairs of the step set and the step expected back: 0 and -4 are raised to 1. The last pair
    // leaves 7 stored, which the snapper overrides for lines but not for pages, as the copy's page
    // step shows.
    const int32 steps[][2] = {{0, 1}, {-4, 1}, {1, 1}, {7, 7}};
    for (const auto& s : steps) {
        value->setLineStep(s[0]);
        value->setPageStep(s[0]);
        EXPECT_EQ(s[1], value->getLineStep()) << s[0];
        EXPECT_EQ(s[1], value->getPageStep()) << s[0];
    }

    TensSnapper snapper;
    value->setSnapper(&snapper);
    EXPECT_EQ(10, value->getLineStep()) << "the snapper's lines, not the stored step";
    value->setValue(37);
    EXPECT_EQ(40, value->getValue());
    value->setValue(44);
    EXPECT_EQ(40, value->getValue());
    value->setValue(100);
    EXPECT_EQ(100, value->getValue());

    CmRef<UScrollValue> copy = CmRef<UScrollValue>::adopt(static_cast<UScrollValue*>(value->clone()));
    // The copy refers to the same snapper object instead of cloning it, and takes over the steps
    // and the position.
    EXPECT_EQ(&snapper, copy->getSnapper());
    EXPECT_EQ(7, copy->getPageStep());
    EXPECT_EQ(100, copy->getValue());
}

TEST_F(ScrollValueTest, APageSizeChangeSignalsOnce)
{
    auto value = CmRef<UScrollValue>::adopt(new UScrollValue());
    value->setImmediateSignal(true);
    RecordingTarget watcher;
    value->addDependent(&watcher);
    value->setPageSize(10);
    // Setting the same page size again must stay silent; the list below holds the single code 1
    // from the first call.
    value->setPageSize(10);
    EXPECT_EQ(std::vector<int32>{1}, watcher.codes);
    EXPECT_EQ(10, value->getPageSize());
    // The watcher is declared after the value and so destroyed before it; it has to leave the
    // value's list first.
    value->removeDependent(&watcher);
}

TEST_F(ScrollValueTest, RepeatsArePacedByTheFraction)
{
    struct Case
    {
        float fraction;
        uint32 interval;
    };
    // The fraction is limited to 0 to 1 and shortens the wait evenly from 500 ms to 50 ms: 0.5
    // gives 500 - 0.5 * 450 = 275, and 3.0 counts as 1.0.
    const Case cases[] = {{1.0f, 50}, {0.0f, 500}, {0.5f, 275}, {3.0f, 50}, {-2.0f, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        uctest::ScriptedInput input;
        input.ticks = 5000;
        // The time of the last step is kept in the value, so a fresh one is needed per case for
        // the first step to be due at once.
        auto value = CmRef<UScrollValue>::adopt(new UScrollValue());
        EXPECT_TRUE(value->isRepeatDue(c.fraction)) << "the first step is due at once";
        for (uint32 t : {1u, c.interval - 1, c.interval}) {
            input.ticks = 5000 + t;
            EXPECT_FALSE(value->isRepeatDue(c.fraction)) << "not yet after " << t << " ms";
        }
        // A repeat is due once more than the interval has passed: with 275 ms, not yet at 5275 but
        // at 5276. That step restarts the count, so 275 ms later, at 5551, the next one is still
        // not due.
        input.ticks = 5000 + c.interval + 1;
        EXPECT_TRUE(value->isRepeatDue(c.fraction));
        input.ticks += c.interval;
        EXPECT_FALSE(value->isRepeatDue(c.fraction)) << "the next interval counts from the last step";
    }
}

class ScrollBarTest : public ScrollFixture
{
};

TEST_F(ScrollBarTest, TheNativeBarShowsRangePageAndPosition)
{
    auto value = CmRef<UScrollValue>::adopt(new UScrollValue());
    value->setMax(100);
    value->setPageSize(10);
    value->setValue(30);
    UScrollBar* bar = addBar(value.get(), true);
    ASSERT_NE(nullptr, bar->getControlHandle());
    EXPECT_EQ(18, bar->getWidth()) << "the scheme's scroll bar width";
    EXPECT_EQ(140, bar->getHeight());
    EXPECT_EQ(LONG(SBS_VERT), GetWindowLongA(bar->getControlHandle(), GWL_STYLE) & LONG(SBS_VERT));

    SCROLLINFO info = nativeInfo(bar);
    EXPECT_EQ(0, info.nMin);
    // The native maximum is the value's maximum plus the page less one: 100 + 10 - 1 = 109.
    // Windows stops the thumb at the native maximum less page plus one, so the bar ends at exactly
    // 100. A page of 20 gives 119 below.
    EXPECT_EQ(109, info.nMax);
    EXPECT_EQ(10u, info.nPage);
    EXPECT_EQ(30, info.nPos);

    value->setValue(55);
    EXPECT_EQ(55, nativeInfo(bar).nPos) << "the bar follows the value";
    value->setPageSize(20);
    EXPECT_EQ(119, nativeInfo(bar).nMax);

    SCROLLBARINFO bars = {};
    bars.cbSize = sizeof bars;
    ASSERT_TRUE(GetScrollBarInfo(bar->getControlHandle(), OBJID_CLIENT, &bars));
    // Entries 1 and 5 of the state array stand for the two arrow buttons. They must be usable here
    // first, or the check after setMax(0) would prove nothing.
    EXPECT_FALSE(bars.rgstate[1] & STATE_SYSTEM_UNAVAILABLE);
    value->setMax(0);
    ASSERT_TRUE(GetScrollBarInfo(bar->getControlHandle(), OBJID_CLIENT, &bars));
    EXPECT_TRUE(bars.rgstate[1] & STATE_SYSTEM_UNAVAILABLE) << "a range of 0 disables the arrows";
    EXPECT_TRUE(bars.rgstate[5] & STATE_SYSTEM_UNAVAILABLE);
}

TEST_F(ScrollBarTest, AScrollValueWithoutPageSizeStillReachesItsMaximum)
{
    auto value = CmRef<UScrollValue>::adopt(new UScrollValue());
    value->setMax(50);
    UScrollBar* bar = addBar(value.get(), false);
    SCROLLINFO info = nativeInfo(bar);
    // The unset page size of -1 is shown as a page of 1, so the same sum gives 50 + 1 - 1 = 50 and
    // the last position can be reached.
    EXPECT_EQ(50, info.nMax);
    EXPECT_EQ(1u, info.nPage);
}

TEST_F(ScrollBarTest, RequestsStepThePositionWithinTheRange)
{
    struct Case
    {
        const char* name;
        bool scrollValue;
        int32 start;
        int32 request;
        int32 expected;
    };
    // A plain integer value steps by 1 and 5; the scroll value by its own steps 3 and 20.
    const Case cases[] = {
        {"plain line up", false, 50, UScrollBar::kLineUp, 49},
        {"plain line down", false, 50, UScrollBar::kLineDown, 51},
        {"plain page up", false, 50, UScrollBar::kPageUp, 45},
        {"plain page down", false, 50, UScrollBar::kPageDown, 55},
        {"line up", true, 50, UScrollBar::kLineUp, 47},
        {"page down", true, 50, UScrollBar::kPageDown, 70},
        {"top", true, 50, UScrollBar::kTop, 0},
        {"bottom", true, 50, UScrollBar::kBottom, 100},
        {"page up stops at the minimum", true, 12, UScrollBar::kPageUp, 0},
        {"page down stops at the maximum", true, 95, UScrollBar::kPageDown, 100},
        {"unknown request", true, 50, 12, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmRef<UIntValue> value;
        if (c.scrollValue) {
            auto scrollValue = CmRef<UScrollValue>::adopt(new UScrollValue());
            scrollValue->setMax(100);
            scrollValue->setLineStep(3);
            scrollValue->setPageStep(20);
            // This takes a second reference, because scrollValue gives up its own at the end of
            // the block. The plain value below is adopted instead, as nothing else owns it.
            value = CmRef<UIntValue>(scrollValue.get());
        } else {
            value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        }
        value->setValue(c.start);
        UScrollBar* bar = addBar(value.get(), true);
        // The target is shared by the cases, so codes left from earlier ones are dropped before
        // the request.
        target.codes.clear();
        scroll(bar, c.request);
        // Steps are cut at the ends of the range: 95 + 20 = 115 becomes 100 and 12 - 20 = -8
        // becomes 0. Request 12 is no known one and leaves 50 as it is.
        EXPECT_EQ(c.expected, value->getValue());
        EXPECT_EQ(c.expected, nativeInfo(bar).nPos);
        EXPECT_EQ(c.expected != c.start ? 1 : 0, target.updates()) << "the target hears real moves only";
        // Ends the gesture before the bar leaves the dialog, so the next case starts with no
        // scrolling under way.
        scroll(bar, UScrollBar::kEndScroll);
        dialog->removeView(bar);
        bar->decRef();
    }
}

TEST_F(ScrollBarTest, AStepAtAnEndDoesNotUpdateTheTarget)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    UScrollBar* bar = addBar(value.get(), false);
    scroll(bar, UScrollBar::kLineUp);
    scroll(bar, UScrollBar::kTop);
    EXPECT_EQ(0, value->getValue());
    // The value already stands at 0, so neither request changes it, and a request without a change
    // is not passed on.
    EXPECT_EQ(0, target.updates());
}

TEST_F(ScrollBarTest, AThumbDragTellsTheWindowOnceAtItsStartAndOnceAtItsEnd)
{
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical);
        messages.clear();
        auto value = CmRef<UScrollValue>::adopt(new UScrollValue());
        value->setMax(100);
        UScrollBar* bar = addBar(value.get(), vertical);
        for (int32 at : {20, 25, 31}) {
            // Moves the native thumb to the place the message names, so that control and message
            // agree on the position.
            SetScrollPos(bar->getControlHandle(), SB_CTL, at, FALSE);
            scroll(bar, UScrollBar::kThumbTrack, at);
            EXPECT_EQ(at, value->getValue());
            EXPECT_TRUE(bar->isScrolling());
        }
        scroll(bar, UScrollBar::kEndScroll);
        EXPECT_FALSE(bar->isScrolling());
        EXPECT_EQ(31, value->getValue());
        // Three track messages yield a single start message, named after the bar's direction; the
        // end request adds the second one. In between, the value follows the thumb at 20, 25 and
        // 31.
        std::vector<std::string> expected{vertical ? "VerticalScroll" : "HorizontalScroll", "ScrollDone"};
        EXPECT_EQ(expected, messages);
    }
}

TEST_F(ScrollBarTest, AThumbDropLandsOnTheSnappersChoice)
{
    TensSnapper snapper;
    auto value = CmRef<UScrollValue>::adopt(new UScrollValue());
    value->setMax(100);
    value->setSnapper(&snapper);
    UScrollBar* bar = addBar(value.get(), true);
    SetScrollPos(bar->getControlHandle(), SB_CTL, 37, FALSE);
    scroll(bar, UScrollBar::kThumbPosition, 37);
    EXPECT_EQ(40, value->getValue());
    EXPECT_EQ(40, nativeInfo(bar).nPos);
    // The target sees the corrected position and never the raw 37, so snapping happens before the
    // signal. The native thumb is moved to 40 as well.
    EXPECT_EQ(std::vector<int32>{40}, target.valuesSeen);
    scroll(bar, UScrollBar::kLineUp);
    EXPECT_EQ(30, value->getValue()) << "a line is the snapper's";
}

TEST_F(ScrollBarTest, TheWheelMovesAlongTheBarsAxis)
{
    struct Case
    {
        const char* name;
        bool vertical;
        int32 max;
        int32 mode;
        bool enabled;
        int64 axis;
        int64 distance;
        int32 expected;
    };
    // Every case starts at 50 of 0..max; away from the user (positive) moves a vertical bar toward its
    // minimum.
    const Case cases[] = {
        {"vertical, away", true, 100, UValue::kModeRange, true, 1, 1, 49},
        {"vertical, toward", true, 100, UValue::kModeRange, true, 1, -1, 51},
        {"horizontal, away", false, 100, UValue::kModeRange, true, 2, 1, 51},
        {"vertical, reversed mode", true, 100, UValue::kModeReversedRange, true, 1, 1, 51},
        {"vertical, no axis", true, 100, UValue::kModeRange, true, 0, 1, 49},
        {"vertical bar, horizontal axis", true, 100, UValue::kModeRange, true, 2, 1, 50},
        {"horizontal bar, vertical axis", false, 100, UValue::kModeRange, true, 1, 1, 50},
        {"disabled", true, 100, UValue::kModeRange, false, 1, 1, 50},
        {"on/off mode", true, 100, UValue::kModeOnOff, true, 1, 1, 50},
        {"long range, 1 % a notch", true, 1000, UValue::kModeRange, true, 1, -3, 80},
        {"long range, toward the end", false, 1000, UValue::kModeRange, true, 2, 200, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, c.max));
        value->setValue(50);
        value->setMode(c.mode);
        UScrollBar* bar = addBar(value.get(), c.vertical);
        bar->setValueEnabled(c.enabled);
        target.codes.clear();
        // The message counts as handled even when the bar is disabled, lies along the other axis
        // or is in on/off mode; in those cases the value stays at 50 and the target hears nothing.
        EXPECT_EQ(1, wheel(bar, c.distance, c.axis)) << "the bar always takes the wheel";
        // A notch is worth 1 in a range of 100 and 10 in a range of 1000. There, three notches
        // toward the user give 50 + 3 * 10 = 80, and 200 notches on the horizontal bar would give
        // 2050, which is cut to 1000.
        EXPECT_EQ(c.expected, value->getValue());
        EXPECT_EQ(c.expected != 50 ? 1 : 0, target.updates());
        dialog->removeView(bar);
        bar->decRef();
    }
}

TEST_F(ScrollBarTest, WithoutAValueTheBarMakesItsOwnScrollValue)
{
    auto bar = CmRef<UScrollBar>::adopt(new UScrollBar(URect(0, 0, 100, 100), false, nullptr));
    EXPECT_TRUE(bar->getValueObject()->isTypeOf("UScrollValue"));
    // The bar holds the sole reference to the value it made, so that value lives no longer than
    // its holders.
    EXPECT_EQ(1, bar->getValueObject()->getRefCount());
    // The scheme's thickness replaces the height of a horizontal bar, while the length of 100 is
    // kept.
    EXPECT_EQ(18, bar->getHeight());
    EXPECT_EQ(100, bar->getWidth());
    EXPECT_FALSE(bar->attached()) << "no window";
    CmRef<UScrollBar> copy = CmRef<UScrollBar>::adopt(static_cast<UScrollBar*>(bar->clone()));
    // A copy shares the value object, so both bars show one position, but it starts without a
    // native control of its own.
    EXPECT_EQ(bar->getValueObject(), copy->getValueObject());
    EXPECT_EQ(nullptr, copy->getControlHandle());
}

TEST_F(ScrollBarTest, AGestureMakesTheEnclosingBaseViewsControllerTheFocusController)
{
    struct Case
    {
        const char* name;
        bool focusFlag;
        bool becomesFocus;
    };
    const Case cases[] = {{"base view asks for it", true, true}, {"base view without the flag", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the focus controller first, so that the comparison below sees what this gesture
        // did.
        dialog->setControllerFocus(nullptr);
        auto pane = CmRef<PaneController>::adopt(new PaneController());
        UBaseView* base = new UBaseView(URect(0, 0, 250, 180), 0, "pane");
        base->setController(pane.get());
        if (c.focusFlag)
            base->setControllerFocusEnabled();
        UView* inner = new UView(URect(0, 0, 250, 180));
        base->addView(inner);
        dialog->addView(base);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        // The bar sits in a plain view inside the base view, so its controller has to be found by
        // going up through more than one parent.
        UScrollBar* bar = addBar(value.get(), true, inner);
        scroll(bar, UScrollBar::kLineDown);
        EXPECT_EQ(c.becomesFocus, dialog->getControllerFocus() == pane.get());
        scroll(bar, UScrollBar::kEndScroll);
        // The pane's controller is released at the end of the pass, so the dialog must let go of
        // it before that.
        dialog->setControllerFocus(nullptr);
        dialog->removeView(base);
        // Releasing the base view also disposes of the inner view and the bar it holds, which need
        // no decRef() of their own here.
        base->decRef();
    }
}
