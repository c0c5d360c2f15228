/*
 * Drives float values through their text, integer, normalized, stream and attribute routes and
 * reads them back, often by a different route. A recording target counts updates where it matters
 * whether the target was told, separately from the value having changed. NaN and infinite bounds
 * are sent in to show that value and range stay finite. Values with a default and values with a
 * transform get cases of their own, and a local curve counts its references so that ownership can
 * be checked.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValueProxy.h"
#include "ui/controls/values/URationalValue.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace valuetest;

namespace {

// A logarithmic curve from 20 to 20000.
class LogCurve : public UValueTransform
{
public:
    // No interface is offered, and the result pointer is cleared so that a caller never reads a
    // stale one.
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count starts at 1 for the test itself, and release does not delete, because the curve
    // lives on the stack. The tests read the count to see who still holds it.
    uint32 CM_COMCALL addRef() override { return uint32(++refs); }
    uint32 CM_COMCALL release() override { return uint32(--refs); }
    // Inverse of the function below for values above zero: 2000 gives log10(100) / 3, which is
    // 2/3.
    double CM_COMCALL toNormalized(float value) override { return std::log10(value / 20.0) / 3.0; }
    // Position 0 gives 20, position 1 gives 20 * 1000 = 20000, and the middle gives 20 * 10^1.5,
    // about 632.456.
    double CM_COMCALL fromNormalized(float position) override { return 20.0 * std::pow(10.0, 3.0 * position); }
    int32 refs = 1;
};

} // namespace

TEST(UFloatValueTest, TextsFollowTheDecimals)
{
    struct Case
    {
        double value;
        int32 decimals;
        const char* expected;
    };
    // A negative count drops trailing zeros and does not cut to that many places: with -1, 2.0
    // becomes "2" while 2.05 keeps both decimals. A number that rounds to zero loses its minus
    // sign, so -0.4 without decimals is "0", but -0.6 rounds to "-1".
    const Case cases[] = {
        {0.0, 4, "0.0000"},  {2.5, -1, "2.5"},     {2.0, -1, "2"},   {2.05, -1, "2.05"},
        {-0.00004, 4, "0.0000"}, {-0.4, 0, "0"},   {-0.6, 0, "-1"},  {1.25, 2, "1.25"},
        {3.0, -7, "3"},
    };
    for (const Case& c : cases) {
        CmCString text;
        formatFloat(text, c.value, c.decimals);
        EXPECT_STREQ(c.expected, text.text()) << c.value << " with " << c.decimals;
    }
    // No precision is set here, so the text shows the four decimals a new value starts with.
    CmRef<UFloatValue> value = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
    CmCString text;
    value->toString(text);
    EXPECT_STREQ("0.0000", text.text());
}

TEST(UFloatValueTest, PrecisionIsHeldWithinBoundsAndTextsStayInTheBuffer)
{
    CmRef<UFloatValue> value = CmRef<UFloatValue>::adopt(new UFloatValue(-3e38f, 3e38f));
    UNumberFormatInterface* format = nullptr;
    // The query hands out a reference along with the pointer, which the release below gives back.
    ASSERT_EQ(kResultOk, value->queryInterface(UNumberFormatInterface::iid.bytes(), reinterpret_cast<void**>(&format)));
    // Requests outside the bounds are not refused but moved to the nearer bound, in both
    // directions.
    format->setPrecision(100000);
    EXPECT_EQ(UFloatValue::kMaxDecimals, format->getPrecision());
    format->setPrecision(-100000);
    EXPECT_EQ(UFloatValue::kMinDecimals, format->getPrecision());
    format->release();

    char small[8];
    memset(small, 'x', sizeof(small));
    // The routine is told 6 of the 8 bytes. Five characters and the terminator fill those, and the
    // marker at index 6 shows that nothing was written beyond the given size.
    formatFloat(small, 6, 3e38, 12);
    EXPECT_EQ(5u, strlen(small));
    EXPECT_EQ('x', small[6]);
    value->setPrecision(12);
    value->setFloat(3e38f);
    CmCString text;
    value->toString(text);
    // 3e38 has 39 digits before the decimal point, so a longer text than 38 characters proves that
    // the whole part was not cut off.
    EXPECT_GT(strlen(text.text()), 38u);
}

TEST(UFloatValueTest, StepsFollowTheDecimals)
{
    struct Case
    {
        int32 decimals;
        float expected;
    };
    // One decimal steps by 0.1 and two by 0.01; -1 also steps by 0.01. From three decimals on the
    // step is a whole 1, so 5 goes to 6.
    const Case cases[] = {{1, 5.1f}, {2, 5.01f}, {-1, 5.01f}, {3, 6.0f}, {4, 6.0f}};
    for (const Case& c : cases) {
        CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        CmRef<UFloatValue> value = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 10.0f));
        value->setTarget(target, 0, false);
        value->setFloat(5.0f);
        value->setPrecision(c.decimals);
        value->increment();
        EXPECT_FLOAT_EQ(c.expected, value->getFloat()) << c.decimals;
        // The target was attached before setFloat, so a count of 1 shows that setFloat does not
        // tell it and that the increment does so once.
        EXPECT_EQ(1, target->updates());
        value->decrement();
        EXPECT_FLOAT_EQ(5.0f, value->getFloat()) << c.decimals;
    }
}

TEST(UFloatValueTest, TheIntegerViewTruncates)
{
    CmRef<UFloatValue> value = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 10.0f));
    value->setValue(3);
    EXPECT_EQ(3.0f, value->getFloat());
    // The fraction is cut and not rounded: 2.9 reads as 2 through the integer view.
    value->setFloat(2.9f);
    EXPECT_EQ(2, value->getValue());
    EXPECT_EQ(2, value->getType());
    value->setNormalized(0.25f);
    EXPECT_FLOAT_EQ(2.5f, value->getFloat());
    EXPECT_FLOAT_EQ(0.25f, value->getNormalized());
    // The value stands at 2.5 from the normalized set, a quarter of 0..10, and the higher minimum
    // pulls it up to 4.
    value->setFloatMin(4.0f);
    EXPECT_EQ(4.0f, value->getFloat());
    // A maximum below the minimum is accepted. The minimum keeps its 4 and the value follows the
    // new maximum down to 1, so code that uses the range cannot rely on min <= max.
    value->setFloatMax(1.0f);
    EXPECT_EQ(4.0f, value->getFloatMin());
    EXPECT_EQ(1.0f, value->getFloat());
}

TEST(UFloatValueTest, CopiesFromOtherKindsOfValues)
{
    CmRef<UFloatValue> value = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 10.0f));
    CmRef<URationalValue> fraction = CmRef<URationalValue>::adopt(new URationalValue());
    // 7/2 is 3.5, but the float value receives 3: copying from another kind of value goes through
    // the integer view. Between two float values the fraction survives, as the 1.5 below shows.
    fraction->set(7, 2);
    value->copyValueFrom(fraction);
    EXPECT_EQ(3.0f, value->getFloat());
    CmRef<UFloatValue> other = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 10.0f));
    other->setFloat(1.5f);
    value->copyValueFrom(other);
    EXPECT_EQ(1.5f, value->getFloat());
    // A null source is allowed and leaves the value as it is.
    value->copyValueFrom(nullptr);
    EXPECT_EQ(1.5f, value->getFloat());
}

TEST(UFloatValueTest, TypedTextAppliesItsOperator)
{
    struct Case
    {
        const char* text;
        float before, expected;
    };
    // A trailing operator combines the typed number with the current value, which stands on the
    // left: "0.5-" on 1 gives 1 - 0.5, and "4/" on 2 gives 2 / 4. A comma counts as the decimal
    // point, division by zero keeps the old value, and 99 stops at the maximum of 10.
    const Case cases[] = {{"2,5", 0.0f, 2.5f}, {"2*", 1.5f, 3.0f}, {"0.5+", 1.0f, 1.5f},
                          {"0.5-", 1.0f, 0.5f}, {"4/", 2.0f, 0.5f}, {"0/", 2.0f, 2.0f}, {"99", 0.0f, 10.0f}};
    for (const Case& c : cases) {
        CmRef<UFloatValue> value = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 10.0f));
        value->setFloat(c.before);
        value->setString(c.text);
        EXPECT_FLOAT_EQ(c.expected, value->getFloat()) << c.text;
    }
}

TEST(UFloatValueTest, LoadingTellsTheTargetAndRestoringNeedsAValue)
{
    CmRef<FMemoryStream> stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    CmRef<UFloatValue> value = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 10.0f));
    value->setFloat(2.25f);
    {
        TestArchive writer(stream, true);
        EXPECT_TRUE(value->save(writer));
    }
    // The reader shares the stream with the writer and would otherwise start behind the stored
    // data.
    stream->rewind();
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    // The target is attached after the first setFloat and the save, so its count covers the load
    // and what follows.
    value->setTarget(target, 0, false);
    {
        TestArchive reader(stream, false);
        EXPECT_TRUE(value->load(reader));
    }
    EXPECT_EQ(2.25f, value->getFloat());
    EXPECT_EQ(1, target->updates());  // even without a change

    CmRef<FAttributes> empty = CmRef<FAttributes>::adopt(new FAttributes());
    // Missing attributes are not a failure: the call returns true but tells the target nothing and
    // keeps the value.
    EXPECT_TRUE(value->restoreAttributes(*empty));
    EXPECT_EQ(1, target->updates());
    CmRef<FAttributes> stored = CmRef<FAttributes>::adopt(new FAttributes());
    value->storeAttributes(*stored);
    // The range is not stored along with this value, so whoever restores it has to create the
    // value with the right range first.
    EXPECT_FALSE(stored->findMember("Min"));
    // Moved away from 2.25 first, since a restore that did nothing would otherwise pass.
    value->setFloat(0.0f);
    EXPECT_TRUE(value->restoreAttributes(*stored));
    EXPECT_EQ(2.25f, value->getFloat());
}

TEST(UFloatValueTest, NaNNeverEntersAValueOnAnyPath)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* path;
        std::function<void(UFloatDefValue&)> apply;
    };
    // One entry per way in. Each starts from 2.5 in 0..10 with a default of 1 and must leave all
    // of these untouched, so a new way of setting the value belongs in this table.
    const Case cases[] = {
        {"typed", [](UFloatDefValue& v) { v.setString("nan"); }},
        {"typed with an operator", [](UFloatDefValue& v) { v.setString("nan+"); }},
        {"setFloat", [nan](UFloatDefValue& v) { v.setFloat(nan); }},
        {"setFloatValue", [nan](UFloatDefValue& v) { v.setFloatValue(nan, true); }},
        {"setNormalized", [nan](UFloatDefValue& v) { v.setNormalized(nan); }},
        {"setFloatMin", [nan](UFloatDefValue& v) { v.setFloatMin(nan); }},
        {"setFloatMax", [nan](UFloatDefValue& v) { v.setFloatMax(nan); }},
        {"default", [nan](UFloatDefValue& v) { EXPECT_FALSE(v.setDefaultFloat(nan)); }},
        {"binary load",
         [nan](UFloatDefValue& v) {
             CmRef<FMemoryStream> stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
             // The bare float is the whole record that load reads. NaN in it is ignored, yet load
             // still reports success, so the return value does not tell whether the value was
             // taken.
             stream->writeFloat(nan);
             stream->rewind();
             TestArchive reader(stream, false);
             EXPECT_TRUE(v.load(reader));
         }},
        {"restoreAttributes",
         [nan](UFloatDefValue& v) {
             CmRef<FAttributes> stored = CmRef<FAttributes>::adopt(new FAttributes());
             stored->setFloat("Value", double(nan));
             EXPECT_TRUE(v.restoreAttributes(*stored));
         }},
    };
    for (const Case& c : cases) {
        // The default differs from both the value and the bounds, so a mix-up among them would
        // show in the checks below.
        CmRef<UFloatDefValue> value = CmRef<UFloatDefValue>::adopt(new UFloatDefValue(0.0f, 10.0f, 1.0f));
        value->setFloat(2.5f);
        c.apply(*value);
        EXPECT_EQ(2.5f, value->getFloat()) << c.path;
        EXPECT_EQ(0.0f, value->getFloatMin()) << c.path;
        EXPECT_EQ(10.0f, value->getFloatMax()) << c.path;
        float def = 0.0f;
        EXPECT_TRUE(value->getDefaultFloat(def));
        EXPECT_EQ(1.0f, def) << c.path;
        EXPECT_EQ("2.5000", shown(value)) << c.path;
    }

    // The curve is declared before the value that refers to it and is therefore destroyed after
    // it, which keeps the value's last release valid.
    LogCurve curve;
    CmRef<UFloatTransformValue> curved = CmRef<UFloatTransformValue>::adopt(new UFloatTransformValue(&curve));
    curved->setFloat(200.0f);
    // The transform has its own normalized route, so the NaN check of the plain range does not
    // cover it.
    curved->setNormalized(nan);
    EXPECT_EQ(200.0f, curved->getFloat());
}

TEST(UFloatValueTest, DefaultsResetWithinEditBrackets)
{
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UFloatDefValue> value = CmRef<UFloatDefValue>::adopt(new UFloatDefValue(0.0f, 1.0f, 0.25f));
    value->setTarget(target, 0, false);
    value->setUsesEditBrackets(true);
    value->setFloat(0.75f);
    EXPECT_TRUE(value->resetToDefault());
    EXPECT_EQ(0.25f, value->getFloat());
    EXPECT_EQ(3, target->updates());  // begin, the step, end (mode 2)
    // The value already stands at its default: the call still returns true, but no bracket is
    // opened and the count stays at 3.
    EXPECT_TRUE(value->resetToDefault());
    EXPECT_EQ(3, target->updates());
    float position = 0.0f;
    EXPECT_TRUE(value->getDefaultNormalized(position));
    EXPECT_FLOAT_EQ(0.25f, position);
    CmRef<UFloatValue> plain = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
    // False means that there is no default at all, as opposed to already standing on it.
    EXPECT_FALSE(plain->resetToDefault());
}

TEST(UFloatValueTest, ATransformGivesTheRangeAndTheNormalizedCurve)
{
    // Declared outside the block so that its count can still be read once the value and its copy
    // are gone.
    LogCurve curve;
    {
        CmRef<UFloatTransformValue> value = CmRef<UFloatTransformValue>::adopt(new UFloatTransformValue(&curve));
        // One reference belongs to the test and one to the value.
        EXPECT_EQ(2, curve.refs);
        // The bounds are not passed in; they are the curve's results at positions 0 and 1.
        EXPECT_FLOAT_EQ(20.0f, value->getFloatMin());
        EXPECT_FLOAT_EQ(20000.0f, value->getFloatMax());
        value->setNormalized(0.5f);
        EXPECT_NEAR(632.456, value->getFloat(), 0.01);
        value->setFloat(2000.0f);
        EXPECT_NEAR(2.0 / 3.0, value->getNormalized(), 1e-5);

        UValueTransformHolder* holder = nullptr;
        ASSERT_EQ(kResultOk,
                  value->queryInterface(UValueTransformHolder::iid.bytes(), reinterpret_cast<void**>(&holder)));
        // Only the holder is released afterwards. The count of 3 after the clone shows that
        // getTransform hands out the curve without adding a reference.
        EXPECT_EQ(&curve, holder->getTransform());
        holder->release();
        CmRef<CmObject> copy = CmRef<CmObject>::adopt(value->clone());
        EXPECT_EQ(3, curve.refs);
        // The copy goes by the name UFloatDefValue, so type checks by name do not tell a value
        // with a transform from one with just a default.
        EXPECT_TRUE(copy->isTypeOf("UFloatDefValue"));
        EXPECT_STREQ("UFloatDefValue", copy->getClassRecord()->getClassName());
    }
    EXPECT_EQ(1, curve.refs);
    // Without a transform the value falls back to a linear 0..1, where position and value are the
    // same.
    CmRef<UFloatTransformValue> linear = CmRef<UFloatTransformValue>::adopt(new UFloatTransformValue(nullptr));
    linear->setNormalized(0.5f);
    EXPECT_EQ(0.5f, linear->getFloat());
}

// Asking a value for the text it would show elsewhere leaves it exactly where it was, through the integer
// view and the normalized one alike, for float and integer values and through a proxy.
TEST(UFloatValueTest, TextsOfOtherPositionsLeaveTheValueExactlyAsItWas)
{
    CmCString text;
    auto floatValue = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
    // 0.3 reads as 0 through the integer view, so putting the value back by that route would lose
    // it. The comparisons are exact and not approximate for this reason.
    floatValue->setFloat(0.3f);
    floatValue->getStringForValue(0, text);
    EXPECT_EQ(floatValue->getFloat(), 0.3f);
    floatValue->getStringForNormalized(1.0f, text);
    EXPECT_EQ(floatValue->getFloat(), 0.3f);

    // Dividing 0.1 by the range of 3 and multiplying again may round to a neighbouring float, so
    // the normalized position is no way to restore the value either.
    auto wide = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 3.0f));
    wide->setFloat(0.1f);
    wide->getStringForNormalized(0.5f, text);
    EXPECT_EQ(wide->getFloat(), 0.1f);

    // 123456789 lies above 2^24, where a float no longer holds every integer; the nearest float is
    // 123456792. Restoring from a normalized position would miss the original.
    auto whole = CmRef<UIntValue>::adopt(new UIntValue(0, 2147483647));
    whole->setValue(123456789);
    whole->getStringForNormalized(0.25f, text);
    EXPECT_EQ(whole->getValue(), 123456789);
    whole->getStringForValue(7, text);
    EXPECT_STREQ(text.text(), "7");
    EXPECT_EQ(whole->getValue(), 123456789);

    // The text is asked of the proxy, but it is the value behind it that must come back unchanged.
    auto proxy = CmRef<UValueProxy>::adopt(new UValueProxy(floatValue));
    proxy->getStringForValue(1, text);
    EXPECT_EQ(floatValue->getFloat(), 0.3f);
}

// Over the whole finite range the middle is the middle; infinite bounds are refused.
TEST(UFloatValueTest, TheWholeFiniteRangeHasAMiddleAndInfiniteBoundsAreRefused)
{
    // The width of this range is twice the largest float and overflows to infinity in float
    // arithmetic, so the position has to be worked out without forming it in that type.
    const float top = std::numeric_limits<float>::max();
    auto value = CmRef<UFloatValue>::adopt(new UFloatValue(-top, top));
    value->setNormalized(0.5f);
    EXPECT_EQ(value->getFloat(), 0.0f);
    EXPECT_FLOAT_EQ(value->getNormalized(), 0.5f);
    value->setNormalized(1.0f);
    EXPECT_EQ(value->getFloat(), top);
    value->setNormalized(0.0f);
    EXPECT_EQ(value->getFloat(), -top);

    const float infinity = std::numeric_limits<float>::infinity();
    auto bounded = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
    // Infinite bounds are ignored by the setters, and the range stays at 0..1.
    bounded->setFloatMax(infinity);
    bounded->setFloatMin(-infinity);
    EXPECT_EQ(bounded->getFloatMin(), 0.0f);
    EXPECT_EQ(bounded->getFloatMax(), 1.0f);
    // The constructor has no earlier range to keep, so infinite bounds become the largest finite
    // ones there.
    auto made = CmRef<UFloatValue>::adopt(new UFloatValue(-infinity, infinity));
    EXPECT_EQ(made->getFloatMin(), -top);
    EXPECT_EQ(made->getFloatMax(), top);
    made->setNormalized(0.5f);
    EXPECT_EQ(made->getFloat(), 0.0f);
}
