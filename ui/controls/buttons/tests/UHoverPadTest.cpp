/*
 * Drives hover pads by calling their mouse handlers directly and checks the pad's value, the
 * static hovered pad and the changes the values report. The values of the pads share one recording
 * target and are told apart by tag, so the order in which two pads switch can be compared. Timer
 * ticks are handed to the controller by the test, with the cursor placed first, because a tick
 * looks at where the mouse is by then. The hovered pad and the watched edit are static and outlast
 * a single pad, so teardown clears the hover before the base fixture goes.
 */
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "ui/controls/buttons/UHoverPad.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/input/UTimer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using valuetest::RecordingTarget;

namespace {

typedef std::vector<std::pair<int32, int32>> Heard;

class UHoverPadTest : public gesturetest::GestureFixture
{
protected:
    void TearDown() override
    {
        // The hover is static and holds a reference to its pad, so without this a hovered pad
        // would live on into the next test. It comes before the base teardown because clearing
        // still writes 0 to the pad's value.
        UHoverPad::setHoveredPad(nullptr);
        GestureFixture::TearDown();
    }

    // A pad over its own value whose target (shared by all pads) notes the tag and value of each change.
    UHoverPad* makePad(const URect& frame, int32 options, int32 tag)
    {
        // The local reference ends with this function; from then on the pad's own reference keeps
        // the value alive.
        CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        value->setTarget(target, tag, false);
        return place(new UHoverPad(frame, value, options));
    }
    Heard heard() const
    {
        Heard out;
        // The two lists run in parallel, one entry per change, so a test that clears one must
        // clear the other.
        for (size_t i = 0; i < target->subjects.size(); ++i)
            out.emplace_back(cmCast<UValue>(target->subjects[i])->getTag(), target->valuesSeen[i]);
        return out;
    }
    void pointAt(UView* view, const UPoint& local)
    {
        // localToScreen converts its argument in place, hence the copy of the const point.
        UPoint screen = local;
        view->localToScreen(screen);
        input.cursor = screen;
    }
    // The controller delivers the pad's pending timer.
    void fire(UHoverPad* pad)
    {
        UTimer* timer = pad->getPendingTimer();
        ASSERT_NE(nullptr, timer);
        controller()->dispatchTimer(timer);
    }

    // As a member it is still there during TearDown, when clearing the hover can report one more
    // change.
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
};

} // namespace

TEST_F(UHoverPadTest, MovingFromOnePadToTheNextHandsTheHoverOver)
{
    UHoverPad* left = makePad(URect(0, 0, 50, 50), 0, 1);
    UHoverPad* right = makePad(URect(50, 0, 100, 50), 0, 2);
    EXPECT_TRUE(left->onMouseEnter(UPoint(5, 5)));
    EXPECT_EQ(left, UHoverPad::getHoveredPad());
    // Points are local to the pad: 55 lies just past its width of 50.
    EXPECT_TRUE(left->onMouseLeave(UPoint(55, 5)));
    EXPECT_TRUE(right->onMouseEnter(UPoint(5, 5)));
    // Tag first, then value: the left pad goes on and off before the right one goes on.
    EXPECT_EQ((Heard{{1, 1}, {1, 0}, {2, 1}}), heard());
    // Entering a pad while another is hovered sets the old one to 0 first.
    target->subjects.clear();
    target->valuesSeen.clear();
    // The right pad was given no leave call, so it is still the hovered one here.
    left->onMouseEnter(UPoint(5, 5));
    EXPECT_EQ((Heard{{2, 0}, {1, 1}}), heard());
    EXPECT_EQ(1, left->getValue());
    EXPECT_EQ(0, right->getValue());
}

TEST_F(UHoverPadTest, TheDelayedHoverWaitsForTheFirstTickWithTheMouseInside)
{
    UHoverPad* pad = makePad(URect(10, 10, 60, 60), UHoverPad::kDelayed, 1);
    // Leaving before the tick removes the timer; nothing is hovered.
    pad->onMouseEnter(UPoint(5, 5));
    // With the delay, entering only starts the timer; value and hover wait for the tick.
    EXPECT_NE(nullptr, pad->getPendingTimer());
    EXPECT_EQ(nullptr, UHoverPad::getHoveredPad());
    pad->onMouseLeave(UPoint(-5, 5));
    EXPECT_EQ(nullptr, pad->getPendingTimer());
    EXPECT_EQ(nullptr, UHoverPad::getHoveredPad());

    // Staying until the tick hovers the pad; the timer runs once.
    pad->onMouseEnter(UPoint(5, 5));
    // The tick checks the cursor, not the point given on entering, so the cursor has to be set as
    // well.
    pointAt(pad, UPoint(5, 5));
    fire(pad);
    EXPECT_EQ(pad, UHoverPad::getHoveredPad());
    EXPECT_EQ(1, pad->getValue());
    EXPECT_EQ(nullptr, pad->getPendingTimer());

    // A tick with the mouse already gone hovers nothing.
    UHoverPad::setHoveredPad(nullptr);
    pad->onMouseEnter(UPoint(5, 5));
    // No leave call arrives here, so the timer is still pending and only the cursor, outside the
    // 50 by 50 pad, tells that the mouse has gone.
    pointAt(pad, UPoint(80, 80));
    fire(pad);
    EXPECT_EQ(nullptr, UHoverPad::getHoveredPad());
    EXPECT_EQ(nullptr, pad->getPendingTimer());
}

TEST_F(UHoverPadTest, TheModifierOptionHoversOnlyWhileAModifierIsHeld)
{
    UHoverPad* pad = makePad(URect(0, 0, 50, 50), UHoverPad::kModifierOnly, 1);
    pad->onMouseEnter(UPoint(5, 5));
    EXPECT_EQ(nullptr, UHoverPad::getHoveredPad());
    struct Step
    {
        int32 modifiers;
        bool hovered;
    };
    // Zeros between the modifiers make each one switch the hover on afresh. The last step leaves
    // the pad hovered, so the press below has a hover to end.
    for (const Step& s : {Step{1, true}, Step{0, false}, Step{4, true}, Step{0, false}, Step{2, true}}) {
        setKeys(s.modifiers);
        EXPECT_TRUE(pad->onMouseMove(UPoint(6, 6)));
        EXPECT_EQ(s.hovered ? pad : nullptr, UHoverPad::getHoveredPad()) << s.modifiers;
        EXPECT_EQ(s.hovered ? 1 : 0, pad->getValue()) << s.modifiers;
    }
    // A press re-checks too.
    setKeys(0);
    pad->onMouseDown(UPoint(6, 6));
    EXPECT_EQ(nullptr, UHoverPad::getHoveredPad());
    setKeys(0);
}

TEST_F(UHoverPadTest, DestroyingAnyPadClearsTheHover)
{
    UHoverPad* hovered = makePad(URect(0, 0, 50, 50), 0, 1);
    // The delay keeps this pad from taking the hover over on entering; it is destroyed with only a
    // timer pending.
    UHoverPad* other = makePad(URect(50, 0, 100, 50), UHoverPad::kDelayed, 2);
    hovered->onMouseEnter(UPoint(5, 5));
    other->onMouseEnter(UPoint(5, 5));
    ASSERT_NE(nullptr, other->getPendingTimer());
    window->removeView(other);
    other->release();
    EXPECT_EQ(nullptr, UHoverPad::getHoveredPad());
    EXPECT_EQ(0, hovered->getValue());

    // The hovered pad itself outlives its view's removal through the hover's reference until cleared.
    hovered->onMouseEnter(UPoint(5, 5));
    // This reference lets the test read the value after the pad itself has gone.
    CmRef<UIntValue> kept(cmCast<UIntValue>(hovered->getValueObject()));
    window->removeView(hovered);
    hovered->release();
    // Still 1: the hover's reference keeps the pad alive although window and test have let go.
    // Clearing the hover sets the value to 0 and drops that last reference.
    EXPECT_EQ(1, kept->getValue());
    UHoverPad::setHoveredPad(nullptr);
    EXPECT_EQ(0, kept->getValue());
}

TEST_F(UHoverPadTest, TheWheelIsPassedOn)
{
    UHoverPad* pad = makePad(URect(0, 0, 50, 50), 0, 1);
    FMessage wheel("Wheel");
    // A result of 0 leaves the wheel message to others, and the value stays as it was.
    EXPECT_EQ(0, pad->handleMessage(wheel));
    EXPECT_EQ(0, pad->getValue());
}

TEST_F(UHoverPadTest, LeavingWhileAnEditTakesTypingKeepsTheHoverUntilTheEditSignals)
{
    UHoverPad* pad = makePad(URect(0, 0, 50, 50), 0, 1);
    UTextEdit* edit = place(new UTextEdit(URect(100, 0, 200, 20), 0, "text", nullptr, 0));
    // The edit may already have dependants, so the checks compare with this count instead of with
    // fixed numbers.
    const int32 before = FDependencies::instance()->countDependents(edit);
    controller()->setEditFocusView(edit);
    pad->onMouseEnter(UPoint(5, 5));
    pad->onMouseLeave(UPoint(60, 5));
    EXPECT_EQ(pad, UHoverPad::getHoveredPad());
    EXPECT_EQ(edit, UHoverPad::getWatchedEdit());
    EXPECT_EQ(before + 1, FDependencies::instance()->countDependents(edit));

    edit->signal(1);
    // The edit's signal is queued; delivering it here makes the hover end before the next check.
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ(nullptr, UHoverPad::getHoveredPad());
    EXPECT_EQ(nullptr, UHoverPad::getWatchedEdit());
    EXPECT_EQ(0, pad->getValue());
    EXPECT_EQ(before, FDependencies::instance()->countDependents(edit));
    controller()->setEditFocusView(nullptr);
}

TEST_F(UHoverPadTest, APadGoneBeforeTheWatchedEditLeavesNoDependantBehind)
{
    UTextEdit* edit = place(new UTextEdit(URect(100, 0, 200, 20), 0, "text", nullptr, 0));
    const int32 before = FDependencies::instance()->countDependents(edit);
    UHoverPad* pad = makePad(URect(0, 0, 50, 50), 0, 1);
    controller()->setEditFocusView(edit);
    pad->onMouseEnter(UPoint(5, 5));
    pad->onMouseLeave(UPoint(60, 5));
    EXPECT_EQ(before + 1, FDependencies::instance()->countDependents(edit));
    // The hover's reference would keep the pad alive past release(), so it has to be cleared first
    // for the pad to be destroyed here.
    UHoverPad::setHoveredPad(nullptr);
    window->removeView(pad);
    pad->release();
    EXPECT_EQ(before, FDependencies::instance()->countDependents(edit));
    EXPECT_EQ(nullptr, UHoverPad::getWatchedEdit());
    // The edit's signal now reaches no freed pad.
    edit->signal(1);
    FDependencies::instance()->deliverDeferred();
    controller()->setEditFocusView(nullptr);
}
