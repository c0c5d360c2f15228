/*
 * Checks integer values that show themselves with a unit, as a duration or as a date, together
 * with the free routines that build such texts and the names of copies. The format number given at
 * construction selects the text, and value and range otherwise behave as for an integer value,
 * except that the date format takes the full range. Most tests run tables whose rows sit at the
 * limits where wording or unit changes. Buffer tests fill the memory with a marker first to see
 * how far a routine writes.
 */
#include "core/CmDuration.h"
#include "core/CmRef.h"
#include "core/CmTime.h"
#include "ui/controls/values/UFormatedValue.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace valuetest;

namespace {

// Uses the full integer range so that no table value is clamped before it is formatted.
CmRef<UFormatedValue> makeValue(int32 format, int32 value)
{
    CmRef<UFormatedValue> formatted = CmRef<UFormatedValue>::adopt(new UFormatedValue(format, INT_MIN, INT_MAX));
    formatted->setValue(value);
    return formatted;
}

// Returns a std::string of its own, so the result stays valid after the local text is gone.
std::string textOf(UValue* value)
{
    CmCString text;
    value->toString(text);
    return text.text();
}

} // namespace

TEST(UFormatedValueTest, ValuesShowTheirUnit)
{
    struct Case
    {
        int32 format;
        int32 value;
        const char* text;
    };
    // Sizes move to the next unit only above a limit: 1048576 is still "1024.00 KB" and one more
    // byte gives "1.00 MB". Bit rates are cut toward zero, so -1999 shows -1. Durations stay in
    // seconds up to 60 and drop the seconds from one hour on, so 7205 is just "2 hours". Format 17
    // is not known and shows the bare number.
    const Case cases[] = {
        {-1, -7, "-7"},
        {0, 44100, "44.100 kHz"},
        {1, 1, "Mono"},
        {1, 2, "Stereo"},
        {1, 6, "6 Channels"},
        {1, 0, "0 Channels"},
        {2, 32, "32 bit float"},
        {2, 24, "24 bit"},
        {3, 128000, "128 kBit/s"},
        {3, -1999, "-1 kBit/s"},
        {4, 1023, "1023 Bytes"},
        {4, 1024, "1024 Bytes"},
        {4, 1536, "1.50 KB"},
        {4, 1048576, "1024.00 KB"},
        {4, 1048577, "1.00 MB"},
        {4, 2147483647, "2.00 GB"},
        {4, -5, "-5 Bytes"},
        {6, 0, "0 seconds"},
        {6, 1, "1 second"},
        {6, 60, "60 seconds"},
        {6, 61, "1 minute, 1 second"},
        {6, 3600, "1 hour"},
        {6, 3661, "1 hour, 1 minute"},
        {6, 7205, "2 hours"},
        {6, 90000, "25 hours"},
        {17, 12, "12"},
    };
    for (const Case& c : cases) {
        CmRef<UFormatedValue> value = makeValue(c.format, c.value);
        EXPECT_EQ(c.text, textOf(value)) << c.format << " " << c.value;
        // The value's text routes of the base go through the format too.
        CmCString forValue;
        value->getStringForValue(c.value, forValue);
        EXPECT_STREQ(c.text, forValue.text()) << c.format << " " << c.value;
    }
}

TEST(UFormatedValueTest, BufferRoutinesStayWithinTheGivenSize)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // Told 6 bytes, the routine writes "2.00 " and its terminator at index 5, and the marker at
    // index 6 stays.
    formatValue(buffer, 6, int64(2147483647), UFormatedValue::kByteSize);
    EXPECT_STREQ("2.00 ", buffer);
    EXPECT_EQ('x', buffer[6]);

    std::memset(buffer, 'x', sizeof buffer);
    // With size 0 there is no room even for a terminator, so the first byte must stay as it was.
    formatValue(buffer, 0, int64(5), UFormatedValue::kPlain);
    EXPECT_EQ('x', buffer[0]);

    std::memset(buffer, 'x', sizeof buffer);
    // 3725 seconds are 1:02:05, which needs seven characters and a terminator. With 7 bytes the
    // last digit is cut; with 8 the time just fits and the unit behind it is lost.
    formatClockTime(buffer, 7, 3725, false, 2);
    EXPECT_STREQ("1:02:0", buffer);
    EXPECT_EQ('x', buffer[7]);

    std::memset(buffer, 'x', sizeof buffer);
    formatClockTime(buffer, 8, 3725, false, 2);
    EXPECT_STREQ("1:02:05", buffer);

    // An unknown format writes nothing.
    std::strcpy(buffer, "keep");
    // The buffer is returned even though nothing was written, so the caller must have valid text
    // in it beforehand.
    EXPECT_EQ(buffer, formatValue(buffer, int32(sizeof buffer), 3, 9));
    EXPECT_STREQ("keep", buffer);
}

TEST(UFormatedValueTest, DurationKeepsItsSecondsOnRequest)
{
    CmCString text;
    // The last argument decides whether seconds are left out from an hour on; false keeps them,
    // while the value's own text drops them.
    formatDuration(text, 3661, false);
    EXPECT_STREQ("1 hour, 1 minute, 1 second", text.text());
}

TEST(UFormatedValueTest, DateAndTimeTakeTheWholeRange)
{
    // The given bounds of 0..10 are ignored for this format, because the seconds need all 32 bits.
    // The size format below keeps its bounds.
    CmRef<UFormatedValue> dated = CmRef<UFormatedValue>::adopt(new UFormatedValue(5, 0, 10));
    EXPECT_EQ(INT_MIN, dated->getMin());
    EXPECT_EQ(INT_MAX, dated->getMax());
    EXPECT_EQ(0, dated->getValue());
    CmRef<UFormatedValue> sized = CmRef<UFormatedValue>::adopt(new UFormatedValue(4, 0, 10));
    EXPECT_EQ(0, sized->getMin());
    EXPECT_EQ(10, sized->getMax());

    CmTime time(1234u);
    // Another format than the date one gives false and leaves the caller's time alone, which the
    // preset 1234 makes visible.
    EXPECT_FALSE(sized->getTime(time));
    EXPECT_EQ(1234u, time.seconds);
    // The seconds are held in a signed integer but read as unsigned, so -1 stands for 0xFFFFFFFF,
    // and times in the upper half have negative values.
    dated->setValue(-1);
    EXPECT_TRUE(dated->getTime(time));
    EXPECT_EQ(0xFFFFFFFFu, time.seconds);

    // The text is the date, a blank and the time of day of the seconds.
    CmCString expected;
    // The expected text comes from the shared routine, so the test does not fix the wording of the
    // date.
    formatDateTime(expected, 0xFFFFFFFFu);
    EXPECT_EQ(std::string(expected.text()), textOf(dated));
    EXPECT_NE(nullptr, std::strchr(expected.text(), ' '));
}

TEST(UFormatedValueTest, TypedTextsReachTheTarget)
{
    RecordingTarget target;
    CmRef<UFormatedValue> rate = CmRef<UFormatedValue>::adopt(new UFormatedValue(0, 0, 192000));
    rate->setTarget(&target, 0, false);
    // Typed text is read as a plain number and cut to an integer, with the unit ignored: 44.100
    // gives 44 and not 44100.
    rate->setString("44.100 kHz");
    EXPECT_EQ(44, rate->getValue());
    EXPECT_EQ(1, target.updates());

    // A date text that does not read keeps the seconds and still tells the target once.
    RecordingTarget dateTarget;
    CmRef<UFormatedValue> dated = CmRef<UFormatedValue>::adopt(new UFormatedValue(5, 0, 0));
    dated->setValue(86400 * 365);
    dated->setTarget(&dateTarget, 0, false);
    dated->setString("not a date");
    EXPECT_EQ(86400 * 365, dated->getValue());
    EXPECT_EQ(1, dateTarget.updates());

    // setTime signals only.
    RecordingTarget quiet;
    // A fresh target starts its count at zero, so any update from setTime would show.
    dated->setTarget(&quiet, 0, false);
    dated->setTime(CmTime(77u));
    EXPECT_EQ(77, dated->getValue());
    EXPECT_EQ(0, quiet.updates());
}

TEST(UFormatedValueTest, CopiesKeepTheFormatAndAnswerAsIntegerValues)
{
    CmRef<UFormatedValue> rate = makeValue(3, 256000);
    CmRef<CmObject> copy = CmRef<CmObject>::adopt(rate->clone());
    UValue* copied = cmCast<UValue>(copy.get());
    ASSERT_NE(nullptr, copied);
    // The clone must carry the format along; a copy with only the number would show 256000.
    EXPECT_EQ("256 kBit/s", textOf(copied));
    EXPECT_TRUE(copy->isTypeOf("UIntValue"));
    EXPECT_TRUE(copy->isTypeOf("UFormatedValue"));
    EXPECT_TRUE(copy->isClass("UFormatedValue"));
    EXPECT_FALSE(copy->isClass("UIntValue"));
    // The class record is that of UIntValue, although the name checks above answer with
    // UFormatedValue. Code that goes by the record therefore treats both kinds alike.
    EXPECT_EQ(UIntValue::staticRecord(), copy->getClassRecord());
    EXPECT_EQ(1, copied->getType());
}

TEST(UFormatedValueTest, ClockTimes)
{
    struct Case
    {
        uint32 seconds;
        bool twoDigits;
        int32 unitMode;
        const char* text;
    };
    // The two-digit flag pads the leading field only; fields after it have two digits in any case.
    // Mode 0 adds no unit, 1 a letter and 2 a word whose plural follows the leading field, so 1:05
    // is "minute" and 2:05 "minutes". Hours do not wrap at a day: 90061 seconds are 25:01:01.
    const Case cases[] = {
        {3725, false, 1, "1:02:05 h"},   {3725, true, 2, "01:02:05 hour"}, {7325, false, 2, "2:02:05 hours"},
        {125, false, 2, "2:05 minutes"}, {65, false, 2, "1:05 minute"},    {125, false, 1, "2:05 m"},
        {5, true, 1, "05 s"},            {1, false, 2, "1 second"},        {0, false, 0, "0"},
        {90061, false, 0, "25:01:01"},
    };
    char buffer[64];
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, formatClockTime(buffer, int32(sizeof buffer), c.seconds, c.twoDigits, c.unitMode))
            << c.seconds;
    // Unlike the clock time, this form keeps hours and minutes even when they are zero.
    EXPECT_STREQ("0:00:59", formatHoursMinutesSeconds(buffer, int32(sizeof buffer), 59, false));
    EXPECT_STREQ("25:01:01", formatHoursMinutesSeconds(buffer, int32(sizeof buffer), 90061, true));
}

TEST(UFormatedValueTest, CopyNamesCountUp)
{
    struct Case
    {
        const char* name;
        const char* copy;
    };
    // A number after the separate word "Copy" is raised by one, and text behind it is dropped. No
    // number, or 0, leads to 2. In "alphaCopy 3" the word is not separate, so a new one is added,
    // but the count goes on with 4. Blanks before the word shrink to one.
    const Case cases[] = {
        {"alpha", "alpha Copy"},
        {"alpha Copy", "alpha Copy 2"},
        {"alpha Copy 2", "alpha Copy 3"},
        {"alpha Copy 9 beta", "alpha Copy 10"},
        {"alpha Copy 0", "alpha Copy 2"},
        {"alphaCopy 3", "alphaCopy 3 Copy 4"},
        {"alpha   Copy 5", "alpha Copy 6"},
        {"alpha\tCopy", "alpha Copy 2"},
        {"Copy Copy 4", "Copy Copy 5"},
        {"  Copy", " Copy 2"},
        {"", " Copy"},
        {"alpha Copy 2147483647", "alpha Copy 2147483648"},
        {"alpha Copy -3", "alpha Copy -2"},
        {"alpha Copy 9223372036854775806", "alpha Copy 9223372036854775807"},
        {"alpha Copy 9223372036854775807", "alpha Copy 9223372036854775807 Copy"},
        {"alpha Copy 99999999999999999999", "alpha Copy 99999999999999999999 Copy"},
    };
    for (const Case& c : cases) {
        // The routine changes its argument in place, so each case works on its own string. Numbers
        // go up to the largest signed 64-bit value; one that cannot be raised further is kept as
        // text and gets " Copy" behind it.
        CmCString name(c.name);
        makeCopyName(name);
        EXPECT_STREQ(c.copy, name.text()) << c.name;
    }
}
