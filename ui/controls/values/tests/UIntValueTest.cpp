/*
 * Checks integer values and the colour value by setting them through numbers, text, steps,
 * normalized positions and copies, and comparing both the result and who was told. A watcher
 * counts the change signals and a recording target counts updates, which are separate: a plain
 * setValue signals a change but does not update the target. The range cases show that value and
 * bounds can move together when one bound passes the other.
 */
#include "core/CmRef.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/drawing/UColor.h"

#include <gtest/gtest.h>

using namespace valuetest;

TEST(UIntValueTest, SetValueClampsAndSignalsOnlyRealChanges)
{
    CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    EXPECT_EQ(2, value->getMode());
    EXPECT_EQ(0x202u, value->getFlags());
    Watcher watcher(value);
    // 15 is clamped to 10, and the move from 0 to 10 is one signal. Setting 10 again afterwards
    // changes nothing and stays silent.
    value->setValue(15);
    EXPECT_EQ(10, value->getValue());
    EXPECT_EQ(1, watcher.delivered());
    value->setValue(10);
    EXPECT_EQ(1, watcher.delivered());
    CmCString text;
    value->toString(text);
    EXPECT_STREQ("10", text.text());
}

TEST(UIntValueTest, RangeChangesPullTheValueAlong)
{
    {
        CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
        value->setValue(5);
        value->setImmediateSignal(true);
        Watcher watcher(value);
        // The new minimum lies above the old maximum of 10, so maximum and value are raised to 20
        // as well. All three changes go out as a single signal.
        value->setMin(20);
        EXPECT_EQ(20, value->getMin());
        EXPECT_EQ(20, value->getMax());
        EXPECT_EQ(20, value->getValue());
        EXPECT_EQ(1, watcher.changes);
    }
    {
        CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
        value->setValue(3);
        // The opposite case is not symmetric: the minimum stays at 0 while maximum and value go to
        // -5. The range is then inverted, and the value follows the maximum.
        value->setMax(-5);
        EXPECT_EQ(0, value->getMin());
        EXPECT_EQ(-5, value->getMax());
        EXPECT_EQ(-5, value->getValue());
    }
    {
        CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
        value->setImmediateSignal(true);
        Watcher watcher(value);
        value->setMax(10);  // the same maximum: nothing
        value->setMax(20);  // the value stays, the range changed
        EXPECT_EQ(1, watcher.changes);
    }
}

TEST(UIntValueTest, NormalizedPositionsRoundToTheNearestStep)
{
    struct Case
    {
        int32 min, max;
        float position;
        int32 expected;
    };
    // Positions are rounded, not cut: half of 0..3 is 1.5 and gives 2, while 0.49 of 0..1 stays at
    // 0. The ends of the range are reached exactly.
    const Case cases[] = {{0, 3, 0.5f, 2}, {0, 1, 0.49f, 0}, {0, 1, 0.5f, 1}, {-10, 10, 0.0f, -10}, {-10, 10, 1.0f, 10}};
    for (const Case& c : cases) {
        CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(c.min, c.max));
        value->setNormalized(c.position);
        EXPECT_EQ(c.expected, value->getValue()) << c.min << ".." << c.max << " at " << c.position;
    }
    // A range of zero width has no position to compute, since that would divide by zero; 0 is
    // returned for it.
    CmRef<UIntValue> flat = CmRef<UIntValue>::adopt(new UIntValue(5, 5));
    EXPECT_EQ(0.0f, flat->getNormalized());
    CmRef<UIntValue> wide = CmRef<UIntValue>::adopt(new UIntValue(0, 4));
    wide->setValue(1);
    EXPECT_FLOAT_EQ(0.25f, wide->getNormalized());
}

TEST(UIntValueTest, TypedTextAppliesItsOperatorAndSaturatesAtTheRange)
{
    struct Case
    {
        const char* text;
        int32 min, max, before, expected;
    };
    // The operator is applied with the fraction and the result is then cut: "2,5*" on 3 is 7.5 and
    // gives 7. Text without a number counts as 0, and dividing by zero keeps the value. Numbers
    // beyond 32 bits stop at the range and do not wrap. The lowest integer is written as a
    // difference because its digits alone do not fit an int.
    const Case cases[] = {
        {"7", 0, 100, 0, 7},
        {"4-", 0, 100, 10, 6},
        {"5+", 0, 100, 10, 15},
        {"2,5*", 0, 100, 3, 7},
        {"2/", 0, 100, 9, 4},
        {"0/", 0, 100, 9, 9},
        {"3,7", 0, 100, 0, 3},
        {"", 0, 100, 9, 0},
        {"abc", 0, 100, 9, 0},
        {"99999999999", 0, 100, 0, 100},
        {"99999999999", -2147483647 - 1, 2147483647, 0, 2147483647},
        {"-99999999999", -2147483647 - 1, 2147483647, 0, -2147483647 - 1},
        {"1e30*", -2147483647 - 1, 2147483647, 5, 2147483647},
        {"1e30+", -2147483647 - 1, 2147483647, 5, 2147483647},
        {"1e30-", -2147483647 - 1, 2147483647, -5, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(c.min, c.max));
        // Set before the target is attached, so the count of 1 below belongs to the typed text
        // alone.
        value->setValue(c.before);
        value->setTarget(target, 0, false);
        value->setString(c.text);
        EXPECT_EQ(c.expected, value->getValue()) << "'" << c.text << "' on " << c.before;
        EXPECT_EQ(1, target->updates()) << c.text;  // told even when nothing changed
    }
}

TEST(UIntValueTest, ResetToDefaultTellsTheTargetOnlyWhenItMoves)
{
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UIntDefValue> value = CmRef<UIntDefValue>::adopt(new UIntDefValue(0, 10, 4));
    value->setTarget(target, 0, false);
    value->setValue(7);
    EXPECT_TRUE(value->resetToDefault());
    EXPECT_EQ(4, value->getValue());
    // One update although the value was set twice: setValue(7) did not reach the target and the
    // reset did. The second reset finds the value at 4 and stays silent.
    EXPECT_EQ(1, target->updates());
    EXPECT_TRUE(value->resetToDefault());
    EXPECT_EQ(1, target->updates());
    float f = 0.0f;
    EXPECT_TRUE(value->getFloatDefault(&f));
    EXPECT_EQ(4.0f, f);
    // The default is an integer, so 2.6 is rounded to 3, which lies at 0.3 of the range 0..10.
    value->setFloatDefault(2.6f);
    int32 d = 0;
    EXPECT_TRUE(value->getDefaultValue(d));
    EXPECT_EQ(3, d);
    float position = 0.0f;
    EXPECT_TRUE(value->getDefaultNormalized(position));
    EXPECT_FLOAT_EQ(0.3f, position);

    CmRef<UIntValue> plain = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    EXPECT_FALSE(plain->resetToDefault());
    // Without a default the call reports false, like the reset above it, so callers must check the
    // result before using the position.
    EXPECT_FALSE(plain->getDefaultNormalized(position));
}

TEST(UIntValueTest, IncrementAndDecrementStopAtTheEnds)
{
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UIntValue> value = CmRef<UIntValue>::adopt(new UIntValue(0, 2));
    value->setTarget(target, 0, false);
    value->increment();
    value->increment();
    value->increment();
    EXPECT_EQ(2, value->getValue());
    // Three increments but two updates, because the third finds the value at its maximum and tells
    // nothing.
    EXPECT_EQ(2, target->updates());
    value->decrement();
    EXPECT_EQ(1, value->getValue());
    CmRef<UIntValue> other = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    other->setValue(8);
    // The source's 8 is clamped to this value's own maximum of 2. Together with the decrement this
    // brings the updates from 2 to 4.
    value->copyValueFrom(other);
    EXPECT_EQ(2, value->getValue());
    EXPECT_EQ(4, target->updates());
}

TEST(UColorValueTest, ShowsAndReadsHexadecimalColours)
{
    CmRef<UColorValue> value = CmRef<UColorValue>::adopt(new UColorValue());
    // 65408 is 0x00FF80. The text is padded to six digits, so the red part shows as 00 and does
    // not vanish.
    value->setValue(65408);
    CmCString text;
    value->toString(text);
    EXPECT_STREQ("#00FF80", text.text());

    struct Case
    {
        const char* text;
        int32 expected;
    };
    // The order matters, because the value is carried from case to case. "255" without a number
    // sign is read as decimal, and the entries after it cannot be read as a colour and must leave
    // that 255 in place, "-1" included.
    const Case cases[] = {{"#ff8000", 16744448}, {"255", 255}, {"#", 255}, {"x", 255}, {"", 255}, {"-1", 255}};
    for (const Case& c : cases) {
        value->setString(c.text);
        EXPECT_EQ(c.expected, value->getValue()) << c.text;
    }
    // The colour is stored as its RGB number, so the same number comes back both as the integer
    // value and from the colour.
    value->setColor(UColor(uint32(0x102030)));
    EXPECT_EQ(0x102030, value->getValue());
    UColor color;
    EXPECT_TRUE(value->getColor(color));
    EXPECT_EQ(0x102030u, color.getRGB());
}
