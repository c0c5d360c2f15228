#include "core/CmRef.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

using gesturetest::GestureFixture;
using gesturetest::Moment;

namespace {

// Notes the tick and the value of every update from a value.
class StepLog : public CmObject
{
    CM_CLASS_UNREGISTERED(StepLog, CmObject)
public:
    explicit StepLog(uctest::ScriptedInput& input) : input(input) {}
    void update(CmObject* subject, int32) override
    {
        if (UValue* value = cmCast<UValue>(subject)) {
            ticks.push_back(input.ticks - start);
            values.push_back(value->getValue());
        }
    }
    uctest::ScriptedInput& input;
    uint32 start = 0;
    std::vector<uint32> ticks;
    std::vector<int32> values;
};

class UUpDownBoxTest : public GestureFixture
{
protected:
    UUpDownBox* box(int32 style, UValue* value, const URect& frame = URect(10, 10, 30, 30))
    {
        return place(new UUpDownBox(frame, style, value, nullptr));
    }
    CmRef<UIntValue> intValue(int32 start, int32 max = 100)
    {
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, max));
        value->setValue(start);
        return value;
    }
    CmRef<StepLog> log(UValue* value)
    {
        auto target = CmRef<StepLog>::adopt(new StepLog(input));
        target->start = input.ticks;
        value->setTarget(target, 0, false);
        return target;
    }
};

} // namespace

TEST_F(UUpDownBoxTest, AHeldArrowStepsAtOnceAfter200MsAndThenEvery50)
{
    auto value = intValue(10);
    UUpDownBox* b = box(UUpDownBox::kStacked, value);
    auto steps = log(value);
    play(b, {{0, UPoint(10, 2), true, 0}, {320, UPoint(10, 2), false, 0}});
    ASSERT_EQ(4u, steps->ticks.size());
    EXPECT_EQ((std::vector<int32>{11, 12, 13, 14}), steps->values);
    // The tracking passes take 5 ms of the scripted clock each: a step comes in the pass that reaches
    // its time, and the next one counts from there.
    EXPECT_EQ(0u, steps->ticks[0]);
    const uint32 gaps[] = {200, 50, 50};
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_GE(steps->ticks[i] - steps->ticks[i - 1], gaps[i - 1]) << i;
        EXPECT_LT(steps->ticks[i] - steps->ticks[i - 1], gaps[i - 1] + 10) << i;
    }
}

TEST_F(UUpDownBoxTest, EachHalfStepsItsWayAndMovingOverReversesWithoutANewPress)
{
    struct Case
    {
        int32 style;
        UPoint first;
        UPoint second;
        std::vector<int32> values;
    };
    const Case cases[] = {
        // Stacked: the upper half up, the lower half down.
        {UUpDownBox::kStacked, UPoint(10, 2), UPoint(10, 15), {11, 12, 11, 10}},
        // Side by side: the left half down, the right half up.
        {UUpDownBox::kSideBySide, UPoint(2, 10), UPoint(15, 10), {9, 8, 9, 10}},
        // Outside both halves nothing steps.
        {UUpDownBox::kStacked, UPoint(30, 2), UPoint(30, 15), {}},
    };
    for (const Case& c : cases) {
        auto value = intValue(10);
        UUpDownBox* b = box(c.style, value);
        auto steps = log(value);
        play(b, {{0, c.first, true, 0}, {220, c.second, true, 0}, {320, c.second, false, 0}});
        EXPECT_EQ(c.values, steps->values) << c.style;
    }
}

TEST_F(UUpDownBoxTest, AtTheMaximumHoldingUpChangesNothingButRunsUntilRelease)
{
    auto value = intValue(100);
    UUpDownBox* b = box(UUpDownBox::kStacked, value);
    auto steps = log(value);
    const uint32 start = input.ticks;
    play(b, {{0, UPoint(10, 2), true, 0}, {400, UPoint(10, 2), false, 0}});
    EXPECT_TRUE(steps->values.empty());
    EXPECT_GE(input.ticks - start, 400u);
    EXPECT_EQ(100, value->getValue());
}

TEST_F(UUpDownBoxTest, ASingleButtonReportsItsPressThroughItsValue)
{
    struct Case
    {
        int32 style;
        std::vector<int32> values;
    };
    const Case cases[] = {
        // Held for 420 ms: the maximum at once, the minimum after the release.
        {UUpDownBox::kArrowDown, {1, 0}},
        // With pulses: down and up again at 300, 350 and 400 ms.
        {UUpDownBox::kArrowDown | UUpDownBox::kRepeat, {1, 0, 1, 0, 1, 0, 1, 0}},
        // Invisible boxes still pulse.
        {UUpDownBox::kInvisible | UUpDownBox::kRepeat, {1, 0, 1, 0, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        auto value = intValue(0, 1);
        UUpDownBox* b = box(c.style, value, URect(10, 10, 25, 25));
        auto steps = log(value);
        play(b, {{0, UPoint(5, 5), true, 0}, {420, UPoint(5, 5), false, 0}});
        EXPECT_EQ(c.values, steps->values) << c.style;
        for (size_t pulse = 1; pulse < c.values.size() - 1; pulse += 2) {
            const uint32 gap = steps->ticks[pulse] - steps->ticks[pulse - 1 - (pulse > 1 ? 1 : 0)];
            const uint32 due = pulse == 1 ? 300 : 50;
            EXPECT_GE(gap, due) << pulse;
            EXPECT_LT(gap, due + 10) << pulse;
        }
        EXPECT_EQ(0, value->getValue());
    }
}

TEST_F(UUpDownBoxTest, AFreshBoxHasItsLookAndAValue)
{
    UUpDownBox* b = box(UUpDownBox::kStacked, nullptr);
    EXPECT_EQ(100, b->getMax());
    EXPECT_EQ(UColor(UColor::kBlack), b->getArrowColor());
    EXPECT_EQ(UColor(UColor::kWhite), b->getPairBrush().getColor());
    EXPECT_STREQ("UUpDownBox", b->getClassName());
    EXPECT_TRUE(b->isTypeOf("UControl"));
    UUpDownBox* led = box(UUpDownBox::kStacked | UUpDownBox::kLed, nullptr);
    EXPECT_EQ(UColor(UColor::kWhite), led->getArrowColor()); // no skin colour: the white fallback
    CmRef<UUpDownBox> copy = CmRef<UUpDownBox>::adopt(static_cast<UUpDownBox*>(led->clone()));
    EXPECT_EQ(led->getStyle(), copy->getStyle());
    EXPECT_EQ(led->getValueObject(), copy->getValueObject());
}

namespace {

// Boxes drawn on a canvas that stands for their window's screen, in a scheme of known colours.
class UUpDownBoxDrawTest : public UUpDownBoxTest
{
protected:
    void SetUp() override
    {
        UUpDownBoxTest::SetUp();
        scheme = gesturetest::installKnownScheme();
        window->setDrawDevice(canvas.device.get());
    }
    void TearDown() override
    {
        window->setDrawDevice(nullptr);
        UScheme::setCurrent(nullptr);
        UUpDownBoxTest::TearDown();
    }
    UUpDownBox* drawn(int32 style, int32 value, const URect& size)
    {
        URect frame(size);
        frame.offset(10, 10);
        UUpDownBox* b = box(style, intValue(value, 1), frame);
        URect local;
        b->draw(b->getLocalRect(local));
        return b;
    }
    uint32 at(int32 h, int32 v) { return canvas.pixel(10 + h, 10 + v); }

    drawtest::Canvas canvas{60, 60};
    CmRef<UScheme> scheme;
};

} // namespace

TEST_F(UUpDownBoxDrawTest, AStackedPairDrawsAnArrowCentredInEachHalf)
{
    // 20 by 20: halves 20 by 10, n = 3; the up arrow's bounds (0, 0, 6, 3) centred at (7, 3) and moved
    // to (6, 2): its tip at (9, 2), its base on row 5 from 6 to 12.
    drawn(UUpDownBox::kStacked, 0, URect(0, 0, 20, 20));
    EXPECT_EQ(drawtest::kBlack, at(9, 2));
    EXPECT_EQ(drawtest::kBlack, at(9, 4));
    EXPECT_EQ(drawtest::kBlack, at(7, 5));
    EXPECT_EQ(0xC0C0C0u, at(9, 7));
    EXPECT_EQ(0xC0C0C0u, at(4, 4));
    // The down arrow: bounds centred at (7, 13), moved to (6, 12): base on row 12, tip at (9, 15).
    EXPECT_EQ(drawtest::kBlack, at(7, 12));
    EXPECT_EQ(drawtest::kBlack, at(9, 15));
    EXPECT_EQ(0xC0C0C0u, at(9, 17));
}

TEST_F(UUpDownBoxDrawTest, TheLedLookFillsThePairWithItsBrushAndLeavesTheArrowsCentred)
{
    URect frame(10, 10, 30, 30);
    UUpDownBox* b = box(UUpDownBox::kStacked | UUpDownBox::kLed, intValue(0, 1), frame);
    b->setPairBrush(UBrush(UColor(uint32(0xFF0000))));
    b->setArrowColor(UColor(uint32(0x0000FF)));
    URect local;
    b->draw(b->getLocalRect(local));
    EXPECT_EQ(0x0000FFu, at(10, 3)); // the tip at (10, 3), not moved up and left
    EXPECT_EQ(0xFF0000u, at(9, 2));
    EXPECT_EQ(0xFF0000u, at(1, 1));
    EXPECT_EQ(0xFF0000u, at(1, 18));
}

TEST_F(UUpDownBoxDrawTest, ASingleArrowSitsHigherWhileUpAndFurtherRightWhilePressed)
{
    // 15 by 15 with a down arrow: n = 3, bounds (0, 0, 6, 3) centred at (4, 6).
    drawn(UUpDownBox::kArrowDown, 0, URect(0, 0, 15, 15));
    EXPECT_EQ(drawtest::kBlack, at(4, 5)); // one row higher: the base from (4, 5)
    EXPECT_EQ(drawtest::kBlack, at(7, 8)); // the tip
    canvas.clear(drawtest::kWhite);
    drawn(UUpDownBox::kArrowDown, 1, URect(0, 0, 15, 15));
    EXPECT_EQ(drawtest::kBlack, at(5, 6)); // one column further right: the base from (5, 6)
    EXPECT_EQ(drawtest::kBlack, at(8, 9));
    EXPECT_NE(drawtest::kBlack, at(4, 5));
    // Without an arrow only the face and its frame.
    canvas.clear(drawtest::kWhite);
    drawn(0, 0, URect(0, 0, 15, 15));
    EXPECT_EQ(0xC0C0C0u, at(7, 7));
    // Invisible: nothing at all.
    canvas.clear(drawtest::kWhite);
    drawn(UUpDownBox::kInvisible | UUpDownBox::kArrowDown, 0, URect(0, 0, 15, 15));
    EXPECT_EQ(0, canvas.countInked());
}
