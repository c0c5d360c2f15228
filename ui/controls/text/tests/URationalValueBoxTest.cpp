/*
 * Checks a box that edits a fraction through two arrow controls and a text edit. Changes run both
 * ways: a step of an arrow writes the fraction at once, while a change of the fraction reaches the
 * arrows when the deferred notifications are delivered. The fixture's target counts the updates it
 * is told of, so a test sees the new terms as well as how often they were reported. Further tests
 * cover limits, a disabled fraction, proxies, styles and copies.
 */
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "ui/controls/values/URationalValue.h"
#include "ui/controls/text/URationalValueBox.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/controls/values/UValueProxy.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

using valuetest::RecordingTarget;

namespace {

class URationalValueBoxTest : public gesturetest::GestureFixture
{
protected:
    // The terms are set before the target is attached, so the initial value is not counted and the
    // first step of an arrow is update number one.
    CmRef<URationalValue> makeFraction(int32 n, int32 d)
    {
        CmRef<URationalValue> fraction = CmRef<URationalValue>::adopt(new URationalValue());
        fraction->set(n, d);
        fraction->setTarget(target, 3, false);
        return fraction;
    }
    // Needed after a change made on the fraction itself; the arrows' own steps are checked without
    // it.
    void deliver() { FDependencies::instance()->deliverDeferred(); }

    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
};

} // namespace

TEST_F(URationalValueBoxTest, TheArrowsShowAndStepTheTermsOfTheFraction)
{
    CmRef<URationalValue> fraction = makeFraction(3, 4);
    URationalValueBox* box = place(new URationalValueBox(URect(10, 10, 90, 30), 0, nullptr, fraction));
    EXPECT_EQ(3, box->getNumeratorBox()->getValue());
    EXPECT_EQ(4, box->getDenominatorBox()->getValue());
    EXPECT_EQ(fraction.get(), box->getEdit()->getValueObject());

    box->getDenominatorBox()->stepUp();
    EXPECT_EQ(3, fraction->getNumerator());
    EXPECT_EQ(5, fraction->getDenominator());
    EXPECT_EQ(1, target->updates());
    box->getNumeratorBox()->stepDown();
    EXPECT_EQ(2, fraction->getNumerator());
    // The total is two after two steps, so each step is reported once.
    EXPECT_EQ(2, target->updates());

    // A change of the fraction moves the arrows' values.
    fraction->set(7, 8);
    deliver();
    EXPECT_EQ(7, box->getNumeratorBox()->getValue());
    EXPECT_EQ(8, box->getDenominatorBox()->getValue());
}

TEST_F(URationalValueBoxTest, TheTermsStopAtTheirLimits)
{
    CmRef<URationalValue> fraction = makeFraction(0, 1);
    URationalValueBox* box = place(new URationalValueBox(URect(10, 10, 90, 30), 0, nullptr, fraction));
    struct Case
    {
        UUpDownBox* arrows;
        int32 min;
        int32 max;
    };
    // The numerator may be 0, but the denominator starts at 1, which keeps a zero denominator out
    // of the arrows' reach.
    for (const Case& c : {Case{box->getNumeratorBox(), 0, 10000}, Case{box->getDenominatorBox(), 1, 10000}}) {
        EXPECT_EQ(c.min, c.arrows->getMin());
        EXPECT_EQ(c.max, c.arrows->getMax());
        EXPECT_TRUE(c.arrows->getValueObject()->isDiscrete());
    }
    // The denominator is already at its minimum of 1, so the step neither goes to 0 nor wraps
    // round to 10000.
    box->getDenominatorBox()->stepDown();
    EXPECT_EQ(1, box->getDenominatorBox()->getValue());
    EXPECT_EQ(1, fraction->getDenominator());
    box->getNumeratorBox()->setValue(0);
    box->getNumeratorBox()->stepDown();
    EXPECT_EQ(0, box->getNumeratorBox()->getValue());
    box->getDenominatorBox()->setValue(10000);
    box->getDenominatorBox()->stepUp();
    EXPECT_EQ(10000, box->getDenominatorBox()->getValue());
}

TEST_F(URationalValueBoxTest, ADisabledFractionDisablesTheBoxAndLeavesTheArrowsAlone)
{
    CmRef<URationalValue> fraction = makeFraction(3, 4);
    URationalValueBox* box = place(new URationalValueBox(URect(10, 10, 90, 30), 0, nullptr, fraction));
    fraction->setEnabled(false);
    // The fraction is now 5/6 while disabled, so the arrows are expected to keep the older 3 and 4
    // even after delivery.
    fraction->set(5, 6);
    deliver();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(3, box->getNumeratorBox()->getValue());
    EXPECT_EQ(4, box->getDenominatorBox()->getValue());
}

TEST_F(URationalValueBoxTest, AProxyIsFollowedOneLevelOnly)
{
    CmRef<URationalValue> fraction = makeFraction(3, 4);
    CmRef<UValueProxy> proxy = CmRef<UValueProxy>::adopt(new UValueProxy(fraction));
    CmRef<UValueProxy> proxyOfProxy = CmRef<UValueProxy>::adopt(new UValueProxy(proxy));

    URationalValueBox* direct = place(new URationalValueBox(URect(10, 10, 90, 30), 0, nullptr, proxy));
    EXPECT_EQ(fraction.get(), direct->getRationalValue());
    direct->getDenominatorBox()->stepUp();
    EXPECT_EQ(5, fraction->getDenominator());

    URationalValueBox* distant = place(new URationalValueBox(URect(10, 40, 90, 60), 0, nullptr, proxyOfProxy));
    // The outer proxy's own value is another proxy, not a rational value, so the box finds no
    // fraction.
    EXPECT_EQ(nullptr, distant->getRationalValue());
    distant->getDenominatorBox()->stepUp();
    // The 5 comes from the step in the first box; the step in this one did not reach the fraction.
    EXPECT_EQ(5, fraction->getDenominator());
}

TEST_F(URationalValueBoxTest, TheStyleReachesTheEditWithoutTheBorder)
{
    URationalValueBox* box = place(new URationalValueBox(URect(10, 10, 90, 30), UTextDisplay::kBorder, nullptr, nullptr));
    // The box was given no value, yet it has a rational value to work with.
    ASSERT_NE(nullptr, box->getRationalValue());
    EXPECT_EQ(0, box->getEdit()->getStyle() & UTextDisplay::kBorder);
    box->setStyle(UTextDisplay::kBorder | UTextDisplay::kNoTitle);
    // The border stays with the outer box while the other flags are passed on; the box itself
    // still reports both.
    EXPECT_EQ(UTextDisplay::kNoTitle, box->getEdit()->getStyle());
    EXPECT_EQ(UTextDisplay::kBorder | UTextDisplay::kNoTitle, box->getStyle());
}

TEST_F(URationalValueBoxTest, ACopyBuildsChildrenOfItsOwn)
{
    CmRef<URationalValue> fraction = makeFraction(3, 4);
    URationalValueBox* box = place(new URationalValueBox(URect(10, 10, 90, 30), 0, nullptr, fraction));
    CmRef<URationalValueBox> copy = CmRef<URationalValueBox>::adopt(static_cast<URationalValueBox*>(box->clone()));
    // The three children are the edit and the two arrow boxes.
    EXPECT_EQ(3, copy->countChildren());
    EXPECT_NE(box->getEdit(), copy->getEdit());
    EXPECT_NE(box->getNumeratorBox(), copy->getNumeratorBox());
    EXPECT_EQ(copy.get(), copy->getDenominatorBox()->getParent());
    EXPECT_EQ(4, copy->getDenominatorBox()->getValue());

    // The original goes; the copy's arrows still work on the shared fraction.
    window->removeView(box);
    // The box has already left the window, so giving up this reference lets it go before the copy
    // is used.
    box->release();
    copy->getDenominatorBox()->stepUp();
    EXPECT_EQ(5, fraction->getDenominator());
}
