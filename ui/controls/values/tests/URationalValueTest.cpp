/*
 * Tests fractions held as a pair of numbers, then dates, times of day and the yes/no texts of a
 * plain value. Fractions go in through set, the packed integer, typed text and a saved stream, and
 * must come out normalized and clamped but not reduced. The date cases pin today and the language
 * before a value is made, because a new date value starts at today. Targets and watchers are
 * counted apart, since setting, stepping and typing do not tell them alike.
 */
#include "core/CmDate.h"
#include "core/CmLanguage.h"
#include "core/CmRef.h"
#include "core/CmTime.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/controls/values/UDateValue.h"
#include "ui/controls/values/URationalValue.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace valuetest;

namespace {

// Arguments are day, month, year; the result is the Julian day number 2461388 expected below.
uint32 december13() { return julianDay(13, 12, 2026); }

// Pins today and the program's language for a test.
class PinnedDay
{
public:
    // setTodayFunction returns the function it replaces, kept so that the destructor can put it
    // back.
    PinnedDay() : old(UDateValue::setTodayFunction(&december13)) { CmLanguage::setLanguage(kLanguageEnglish); }
    ~PinnedDay() { UDateValue::setTodayFunction(old); }

private:
    UDateValue::TodayFunction old;
};

} // namespace

TEST(URationalValueTest, PairsAreNormalizedAndShown)
{
    struct Case
    {
        bool positiveOnly;
        int32 n, d;
        int32 expectN, expectD;
        const char* text;
    };
    // Without positiveOnly the sign ends up on the numerator: 3/-4 is held as -3/4, and -3/-4 as
    // 3/4. A zero on either side becomes 1, as in 0/7 to 1/7 and 5/0 to 5/1. Both sides stop at
    // the ends of a signed 16-bit number, so 40000 becomes 32767 and -70000 becomes -32768.
    const Case cases[] = {
        {false, 3, 4, 3, 4, "3/4"},       {false, 0, 0, 1, 1, "1/1"},     {false, -3, 4, -3, 4, "-3/4"},
        {false, -3, -4, 3, 4, "3/4"},     {false, 3, -4, -3, 4, "-3/4"},  {true, -3, 4, 1, 4, "1/4"},
        {true, -3, -4, -3, 1, "-3/1"},    {false, 5, 0, 5, 1, "5/1"},     {false, 0, 7, 1, 7, "1/7"},
        {false, 5, 40000, 5, 32767, "5/32767"}, {false, 70000, 3, 32767, 3, "32767/3"},
        {false, -70000, 3, -32768, 3, "-32768/3"},
    };
    for (const Case& c : cases) {
        CmRef<URationalValue> value = CmRef<URationalValue>::adopt(new URationalValue());
        value->setPositiveOnly(c.positiveOnly);
        value->set(c.n, c.d);
        EXPECT_EQ(c.expectN, value->getNumerator()) << c.n << "/" << c.d;
        EXPECT_EQ(c.expectD, value->getDenominator()) << c.n << "/" << c.d;
        EXPECT_EQ(c.text, shown(value)) << c.n << "/" << c.d;
    }
}

TEST(URationalValueTest, SetSignalsOnlyChangesAndStepsTellTheTarget)
{
    CmRef<URationalValue> value = CmRef<URationalValue>::adopt(new URationalValue());
    EXPECT_EQ("1/1", shown(value));
    Watcher watcher(value);
    value->set(3, 4);
    EXPECT_EQ(1, watcher.delivered());
    value->set(3, 4);
    EXPECT_EQ(1, watcher.delivered());
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    value->setTarget(target, 0, false);
    // A step adds 1 to the numerator and leaves the denominator: 3/4 becomes 4/4, which is not
    // reduced to 1/1.
    value->increment();
    EXPECT_EQ("4/4", shown(value));
    EXPECT_EQ(1, target->updates());
}

TEST(URationalValueTest, ThePackedIntegerHoldsNumeratorAndDenominator)
{
    CmRef<URationalValue> value = CmRef<URationalValue>::adopt(new URationalValue());
    // The numerator sits in the upper 16 bits and the denominator in the lower: 0x30004 is 3 *
    // 65536 + 4. In the other direction 6/8 gives 6 * 65536 + 8 = 393224.
    value->setValue(0x30004);
    EXPECT_EQ("3/4", shown(value));
    value->set(6, 8);
    EXPECT_EQ(393224, value->getValue());
    // The range does not describe the packed integer, which at 393224 lies far above the maximum
    // of 100.
    EXPECT_EQ(0, value->getMin());
    EXPECT_EQ(100, value->getMax());
}

TEST(URationalValueTest, SavingAndLoadingGiveBackTheSameFraction)
{
    // Some pairs are changed by set before saving, such as -70000/9 to -32768/9, so the loaded
    // fraction is compared with the saved one and not with the pair.
    const int32 pairs[][2] = {{3, 4}, {-3, 4}, {3, -4}, {7, 32767}, {5, 40000}, {-70000, 9}, {32767, 1}};
    for (const auto& pair : pairs) {
        CmRef<URationalValue> value = CmRef<URationalValue>::adopt(new URationalValue());
        value->set(pair[0], pair[1]);
        CmRef<FMemoryStream> stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
        {
            TestArchive writer(stream, true);
            EXPECT_TRUE(value->save(writer));
        }
        stream->rewind();
        CmRef<URationalValue> loaded = CmRef<URationalValue>::adopt(new URationalValue());
        TestArchive reader(stream, false);
        loaded->load(reader);
        EXPECT_EQ(value->getNumerator(), loaded->getNumerator()) << pair[0] << "/" << pair[1];
        EXPECT_EQ(value->getDenominator(), loaded->getDenominator()) << pair[0] << "/" << pair[1];
    }
}

TEST(URationalValueTest, TypedFractionsAreTruncatedNotReduced)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Both terms are cut to whole numbers, with the comma read as a decimal mark: 2,5/4 gives 2/4.
    // A missing or zero denominator gives 1.
    const Case cases[] = {{"6/8", "6/8"}, {"2,5/4", "2/4"}, {"7", "7/1"}, {"0", "1/1"}, {"3/0", "3/1"},
                          {"-3/4", "-3/4"}, {"9/4,5", "9/4"}};
    for (const Case& c : cases) {
        CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
        CmRef<URationalValue> value = CmRef<URationalValue>::adopt(new URationalValue());
        value->setTarget(target, 0, false);
        value->setString(c.text);
        EXPECT_EQ(c.expected, shown(value)) << c.text;
        // Typing tells the target once even when nothing changes: "0" leaves the starting 1/1 as
        // it was.
        EXPECT_EQ(1, target->updates()) << c.text;
    }
}

TEST(UDateValueTest, StartsTodayAndStepsOneDay)
{
    // Must come before the value, whose constructor takes today as its start.
    PinnedDay pinned;
    CmRef<UDateValue> value = CmRef<UDateValue>::adopt(new UDateValue(0));
    EXPECT_EQ(2461388, value->getValue());
    EXPECT_TRUE(value->isDiscrete());
    EXPECT_EQ(int32(UDateValue::kFirstDay), value->getMin());
    EXPECT_EQ(int32(UDateValue::kLastDay), value->getMax());
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    value->setTarget(target, 0, false);
    value->increment();
    EXPECT_EQ(2461389, value->getValue());
    EXPECT_EQ(1, target->updates());
}

TEST(UDateValueTest, TextsReadBackInEachStyleAndBadTextsChangeNothing)
{
    PinnedDay pinned;
    for (int32 style : {0, 1, 2}) {
        CmRef<UDateValue> value = CmRef<UDateValue>::adopt(new UDateValue(style));
        const std::string text = shown(value);
        EXPECT_FALSE(text.empty()) << style;
        CmRef<UDateValue> other = CmRef<UDateValue>::adopt(new UDateValue(0));
        // A new date value already holds the pinned today. Moving it to 1 February 2000 first
        // proves that the day comes from the text.
        other->setValue(int32(julianDay(1, 2, 2000)));
        // The reading value has style 0 each time, so it must understand a text without being told
        // which style wrote it.
        other->setString(text.c_str());
        EXPECT_EQ(2461388, other->getValue()) << text;
    }
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UDateValue> value = CmRef<UDateValue>::adopt(new UDateValue(0));
    value->setTarget(target, 0, false);
    // A text without a date keeps the day and, unlike a typed fraction, does not tell the target.
    value->setString("no date here");
    EXPECT_EQ(2461388, value->getValue());
    EXPECT_EQ(0, target->updates());

    Watcher watcher(value);
    const std::string shortText = shown(value);
    // Style alters the text and not the day, yet a change of style is signalled; setting the same
    // style again is not.
    value->setStyle(1);
    value->setStyle(1);
    EXPECT_EQ(1, watcher.delivered());
    EXPECT_NE(shortText, shown(value));
}

TEST(USecondsValueTest, TimeTextsReadBack)
{
    CmLanguage::setLanguage(kLanguageEnglish);
    CmRef<USecondsValue> value = CmRef<USecondsValue>::adopt(new USecondsValue(0));
    CmTime noon(12, 34, 56);
    value->setFromTime(noon);
    EXPECT_EQ(int32(noon.seconds), value->getValue());
    const std::string text = shown(value);
    // Looks for the minutes alone, so the test does not depend on the layout of the text.
    EXPECT_NE(std::string::npos, text.find("34")) << text;
    CmRef<USecondsValue> other = CmRef<USecondsValue>::adopt(new USecondsValue(0));
    other->setString(text.c_str());
    CmTime back(uint32(other->getValue()));
    EXPECT_EQ(noon.getHour(), back.getHour());
    EXPECT_EQ(noon.getMinute(), back.getMinute());
    EXPECT_EQ(noon.getSecond(), back.getSecond());
    const int32 before = other->getValue();
    other->setString("nonsense");
    EXPECT_EQ(before, other->getValue());
}

TEST(UValueTest, YesNoTextsAndDaysFromDates)
{
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    CmCString text;
    EXPECT_STREQ("No", value->toYesNoString(text).text());
    value->setValue(1);
    EXPECT_STREQ("Yes", value->toYesNoString(text).text());
    CmRef<UIntValue> days = CmRef<UIntValue>::adopt(new UIntValue(0, 2147483647));
    days->setFromTime(CmDate(13, 12, 2026));
    EXPECT_EQ(2461388, days->getValue());
    // 0xFFFFFFFF does not fit a signed 32-bit number; it stops at the maximum instead of wrapping
    // to -1.
    days->setFromTime(CmTime(0xFFFFFFFFu));
    EXPECT_EQ(2147483647, days->getValue());
}
