/*
 * Checks a date that is kept as a single Julian day number, where 0 means that there is no valid
 * date. The tests go from the free calendar functions to the CmDate object built on them, and then
 * to its byte, text and attribute forms. Text is compared with what Windows itself formats for the
 * same locale, under a language that a scope object selects for the test. The last group reaches
 * the date as a component does, through an interface pointer, where each reference taken by a
 * query or a creation has to be released again.
 */
#include "core/CmClassRecord.h"
#include "core/CmDate.h"
#include "core/CmRef.h"
#include "core/tests/TimeTestSupport.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/components/FHostClassRegistry.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <ctime>

namespace {

// A day, month and year with the day number they must give; 0 marks a combination that has to be
// refused.
struct DayCase
{
    int day, month, year;
    uint32 julian;
};

// The date's interface as a component sees it: a table of stdcall entries.
typedef tresult(__stdcall* DateQuery)(void* self, const void* iid, void** obj);
// A plain function pointer has no hidden object argument, so the interface pointer is passed
// explicitly as the first one.
typedef uint32(__stdcall* DateCount)(void* self);
typedef tresult(__stdcall* DateGetField)(void* self, int32* out);
typedef tresult(__stdcall* DateFormat)(void* self, int32 style, char* out);

// Lets Windows format the day for the given locale, as the expected text for the format tests. A
// failed call gives an empty string.
std::string systemDate(LCID locale, DWORD flags, int day, int month, int year)
{
    SYSTEMTIME st = {};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    char buffer[100];
    if (GetDateFormatA(locale, flags, &st, nullptr, buffer, sizeof(buffer)) == 0)
        return std::string();
    return buffer;
}


} // namespace

TEST(CmDateCalendar, JulianDayNumbers)
{
    // Short years count from 1900, so year 1 gives the same number as 1901 and year 99 the same as
    // 1999. The rows with 0 cover days the month lacks, 29 February in common years, months
    // outside 1 to 12, a negative year and a year far too large.
    const DayCase cases[] = {
        {1, 1, 1901, 2415386},  {31, 12, 1999, 2451544}, {29, 2, 2000, 2451604}, {1, 1, 2000, 2451545},
        {29, 2, 2004, 2453065}, {1, 3, 1900, 2415080},   {1, 1, 1, 2415386},     {31, 12, 99, 2451544},
        {29, 2, 1900, 0},       {29, 2, 2100, 0},        {29, 2, 2001, 0},       {0, 1, 2000, 0},
        {-1, 3, 2000, 0},       {32, 1, 2000, 0},        {31, 4, 2000, 0},       {1, 0, 2000, 0},
        {1, 13, 2000, 0},       {1, 1, -5, 0},           {1, 1, 2000000000, 0},
    };
    for (const DayCase& c : cases)
        EXPECT_EQ(julianDay(c.day, c.month, c.year), c.julian) << c.day << "." << c.month << "." << c.year;
}

TEST(CmDateCalendar, EveryDayRoundTrips)
{
    // 1583 is the first full year of the Gregorian calendar. The expected number grows by one per
    // day, so a gap or a repetition at any month or year end fails at once.
    uint32 expected = julianDay(1, 1, 1583);
    for (int year = 1583; year <= 2500; year++)
        for (int month = 1; month <= 12; month++)
            for (int day = 1; day <= daysInMonth(month, year); day++) {
                uint32 j = julianDay(day, month, year);
                ASSERT_EQ(j, expected) << day << "." << month << "." << year;
                int m, d, y;
                // The results come back as month, day, year, while the constructor takes day,
                // month, year.
                CmDate(j).toMonthDayYear(m, d, y);
                ASSERT_TRUE(d == day && m == month && y == year) << j;
                expected++;
            }
}

TEST(CmDateCalendar, LeapYearsAndMonthLengths)
{
    const struct
    {
        // A century year is a leap year only if 400 divides it, which separates 2000 and 2400 from
        // 1900 and 2100.
        int year;
        bool leap;
    } years[] = {{1900, false}, {1996, true}, {2000, true}, {2001, false}, {2004, true}, {2100, false}, {2400, true}};
    for (auto& c : years) {
        EXPECT_EQ(isLeapYear(c.year), c.leap) << c.year;
        EXPECT_EQ(daysInMonth(2, c.year), c.leap ? 29 : 28) << c.year;
    }
    const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; m++)
        EXPECT_EQ(daysInMonth(m, 2001), lengths[m - 1]);
    // A month outside 1 to 12 has no days.
    EXPECT_EQ(daysInMonth(0, 2001), 0);
    EXPECT_EQ(daysInMonth(13, 2001), 0);

    EXPECT_TRUE(isValidDay(29, 2, 2000));
    EXPECT_FALSE(isValidDay(29, 2, 1900));
    EXPECT_FALSE(isValidDay(0, 5, 2000));
    EXPECT_FALSE(isValidDay(-3, 5, 2000));
    EXPECT_FALSE(isValidDay(1, 0, 2000));
    EXPECT_FALSE(isValidDay(1, 13, 2000));
    EXPECT_TRUE(isValidDay(31, 12, 2000));
}

TEST(CmDateCalendar, Names)
{
    // Days count from 1 for Monday to 7 for Sunday, and numbers outside the range answer null.
    EXPECT_STREQ(dayName(1), "Monday");
    EXPECT_STREQ(dayName(7), "Sunday");
    EXPECT_EQ(dayName(0), nullptr);
    EXPECT_EQ(dayName(8), nullptr);
    EXPECT_STREQ(monthName(1), "January");
    EXPECT_STREQ(monthName(12), "December");
    EXPECT_EQ(monthName(0), nullptr);
    EXPECT_EQ(monthName(13), nullptr);

    EXPECT_EQ(weekdayFromName("friday"), 5);
    EXPECT_EQ(weekdayFromName("SUNDAY"), 7);
    // Only the full name matches, in any mix of upper and lower case; 0 means no match. "May" is
    // accepted further down because it is the whole name of the month.
    EXPECT_EQ(weekdayFromName("Fri"), 0);
    EXPECT_EQ(weekdayFromName(""), 0);
    EXPECT_EQ(weekdayFromName(nullptr), 0);
    EXPECT_EQ(weekdayFromName("a name far longer than any day name"), 0);
    EXPECT_EQ(monthFromName("sEpTember"), 9);
    EXPECT_EQ(monthFromName("May"), 5);
    EXPECT_EQ(monthFromName("Mai"), 0);
}

TEST(CmDate, Constructors)
{
    EXPECT_EQ(CmDate().julian, 0u);
    EXPECT_EQ(CmDate(2451544u).julian, 2451544u);
    EXPECT_EQ(CmDate(31, 12, 1999).julian, 2451544u);
    EXPECT_EQ(CmDate(31, "december", 1999).julian, 2451544u);
    // Month names are English whatever the case, so a German name leaves no valid date.
    EXPECT_EQ(CmDate(31, "Dezember", 1999).julian, 0u);
    EXPECT_EQ(CmDate(30, 2, 2000).julian, 0u);

    // Day of the year.
    timetest::expectDate(CmDate(1, 2000), 1, 1, 2000);
    // January and February 2000 have 31 + 29 = 60 days, so day 60 is the 29th. In 2001 they have
    // 59, and day 60 is already 1 March.
    timetest::expectDate(CmDate(60, 2000), 29, 2, 2000);
    timetest::expectDate(CmDate(60, 2001), 1, 3, 2001);
    timetest::expectDate(CmDate(366, 2000), 31, 12, 2000);
    timetest::expectDate(CmDate(1, 1), 1, 1, 1901);
    // The short form of the year reaches up to 100, which is 2000.
    timetest::expectDate(CmDate(1, 100), 1, 1, 2000);
    // With year 0 the day is simply added to kEpochJulian.
    EXPECT_EQ(CmDate(1, 0).julian, uint32(CmDate::kEpochJulian + 1));
    EXPECT_EQ(CmDate(1, -7).julian, 0u);

    EXPECT_EQ(CmDate::epoch().julian, 2415386u);
    timetest::expectDate(CmDate::epoch(), 1, 1, 1901);
}

TEST(CmDate, Fields)
{
    CmDate date(2451544u); // 1999-12-31
    EXPECT_EQ(date.getDay(), 31);
    EXPECT_EQ(date.getMonth(), 12);
    EXPECT_EQ(date.getYear(), 1999);
    // The weekday follows from the day number: 2451544 mod 7 is 4, and 4 + 1 = 5 is Friday.
    EXPECT_EQ(date.getDayOfWeek(), 5);
    EXPECT_STREQ(date.getDayName(), "Friday");
    EXPECT_STREQ(date.getMonthName(), "December");
    EXPECT_EQ(date.getDayOfYear(), 365);
    EXPECT_FALSE(date.isLeapYear());
    EXPECT_STREQ(CmDate(1, 1, 1901).getDayName(), "Tuesday");

    EXPECT_EQ(CmDate(31, 12, 2000).getDayOfYear(), 366);
    // 31 + 29 + 1 = 61 in a leap year.
    EXPECT_EQ(CmDate(1, 3, 2000).getDayOfYear(), 61);
    EXPECT_EQ(CmDate(1, 1, 2000).getDayOfYear(), 1);
    EXPECT_TRUE(CmDate(1, 1, 2000).isLeapYear());

    CmDate leap(15, 6, 2000), common(15, 6, 2001);
    EXPECT_EQ(leap.firstDayOfMonthInYear(1), 1);
    EXPECT_EQ(leap.firstDayOfMonthInYear(2), 32);
    EXPECT_EQ(leap.firstDayOfMonthInYear(3), 61);
    EXPECT_EQ(common.firstDayOfMonthInYear(3), 60);
    EXPECT_EQ(common.firstDayOfMonthInYear(12), 335);
    EXPECT_EQ(leap.firstDayOfMonthInYear(12), 336);
    // Without an argument the month of the date itself is used. For June 2000 that is 31 + 29 + 31
    // + 30 + 31 + 1 = 153.
    EXPECT_EQ(leap.firstDayOfMonthInYear(), 153);
    EXPECT_EQ(leap.firstDayOfMonthInYear(0), 0);
    EXPECT_EQ(leap.firstDayOfMonthInYear(13), 0);

    // No valid date: every field 0.
    timetest::expectDate(CmDate(), 0, 0, 0);
    EXPECT_EQ(CmDate().getMonthName(), nullptr);
}

TEST(CmDate, Arithmetic)
{
    CmDate date(31, 12, 1999), out;
    timetest::expectDate(date.addDays(out, 1), 1, 1, 2000);
    // 31 days reach the end of January, and the other 29 reach the leap day.
    timetest::expectDate(date.addDays(out, 60), 29, 2, 2000);
    timetest::expectDate(date.addDays(out, -365), 31, 12, 1998);
    // The result is a number of days stored in a date object and not a calendar day. February 2000
    // gives 29.
    EXPECT_EQ(CmDate(1, 3, 2000).difference(out, CmDate(1, 2, 2000)).julian, 29u);
    // A negative distance is kept in the unsigned field and has to be read back as a signed
    // number.
    EXPECT_EQ(int32(CmDate(1, 2, 2000).difference(out, CmDate(1, 3, 2000)).julian), -29);

    const struct
    {
        int weekday;
        int day;
    } weekdays[] = {{5, 24}, {6, 25}, {7, 26}, {1, 27}, {4, 30}};
    // The date is a Friday. Asking for Friday gives the 24th, a full week back, because the day
    // itself never counts as the previous one; Thursday gives the 30th.
    for (auto& c : weekdays)
        timetest::expectDate(date.previousWeekday(out, c.weekday), c.day, 12, 1999);
    timetest::expectDate(date.previousWeekday(out, "monday"), 27, 12, 1999);
    // A weekday outside 1 to 7 or an unknown name gives no valid date.
    EXPECT_EQ(date.previousWeekday(out, 0).julian, 0u);
    EXPECT_EQ(date.previousWeekday(out, 8).julian, 0u);
    EXPECT_EQ(date.previousWeekday(out, "Caturday").julian, 0u);
}

// Day arithmetic at the ends of the day numbers gives no valid date instead of wrapping around.
TEST(CmDate, ArithmeticNeverWraps)
{
    // Day 1 is the lowest valid number, so 1 - 1 and 10 - 10 give 0. In unsigned arithmetic
    // 0xFFFFFFF0 + 0x7FFFFFFF would wrap to 0x7FFFFFEF and look like a valid day. INT32_MIN is
    // included because it has no positive counterpart in 32 bits.
    const struct
    {
        uint32 julian;
        int32 days;
        uint32 result;
    } sums[] = {
        {1, 0, 1},           {1, -1, 0},          {10, -10, 0},        {2451544, -2451543, 1},
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu}, {0xFFFFFFFFu, 1, 0}, {0xFFFFFFF0u, 0x7FFFFFFF, 0}, {5, INT32_MIN, 0},
        {0, 1, 0},           {0, 2451545, 0}, // no valid date stays none
    };
    for (const auto& c : sums) {
        // Starting from day 77 makes sure that a 0 is a result and not the default value.
        CmDate out(77u);
        EXPECT_EQ(CmDate(c.julian).addDays(out, c.days).julian, c.result) << c.julian << " + " << c.days;
    }

    // Day 3 is a Thursday (3 mod 7 + 1 = 4): the Wednesday before is day 2, the Friday before lies
    // before day 1.
    CmDate early(3u), out;
    EXPECT_EQ(early.previousWeekday(out, 3).julian, 2u);
    EXPECT_EQ(early.previousWeekday(out, 5).julian, 0u);
    EXPECT_EQ(CmDate().previousWeekday(out, 1).julian, 0u);

    // Days of the year outside the day numbers.
    EXPECT_EQ(CmDate(-int(CmDate::kEpochJulian), 0).julian, 0u);
    // One day later than the case above, the sum is exactly 1, the first valid day number.
    EXPECT_EQ(CmDate(1 - int(CmDate::kEpochJulian), 0).julian, 1u);
    // Year 101 is taken as written and not as 2001. Counted from 2001 the result would be 2451910
    // - 2000000 = 451910, a valid number, while from the year 101 it lies before day 1.
    EXPECT_EQ(CmDate(-2000000, 101).julian, 0u);
    // Day 0 is the day before 1 January, and day 367 of a leap year runs on into the next year.
    timetest::expectDate(CmDate(0, 2000), 31, 12, 1999);
    timetest::expectDate(CmDate(367, 2000), 1, 1, 2001);
}

TEST(CmDate, Setters)
{
    CmDate date(31, 1, 2000);
    EXPECT_FALSE(date.setDay(0));
    EXPECT_FALSE(date.setDay(-2));
    EXPECT_FALSE(date.setDay(32));
    // A refused day leaves the date untouched.
    EXPECT_EQ(date.julian, julianDay(31, 1, 2000));
    EXPECT_TRUE(date.setDay(15));
    timetest::expectDate(date, 15, 1, 2000);

    EXPECT_FALSE(date.setMonth(0));
    EXPECT_FALSE(date.setMonth(13));
    EXPECT_TRUE(date.setMonth(2));
    timetest::expectDate(date, 15, 2, 2000);
    // A day the month lacks leaves no valid date, and the setter still answers true.
    CmDate lastOfJanuary(31, 1, 2000);
    EXPECT_TRUE(lastOfJanuary.setMonth(2));
    EXPECT_EQ(lastOfJanuary.julian, 0u);

    CmDate leapDay(29, 2, 2000);
    // Unlike setMonth, setYear refuses a year that lacks the day and keeps the old date.
    EXPECT_FALSE(leapDay.setYear(2001));
    EXPECT_FALSE(leapDay.setYear(1900));
    EXPECT_EQ(leapDay.julian, julianDay(29, 2, 2000));
    EXPECT_TRUE(leapDay.setYear(2004));
    timetest::expectDate(leapDay, 29, 2, 2004);
    EXPECT_FALSE(leapDay.setYear(-1));
    // Without a valid date there is no month or year to combine the new part with, so the setters
    // answer false.
    EXPECT_FALSE(CmDate().setYear(2000));
    EXPECT_FALSE(CmDate().setDay(1));
}

TEST(CmDate, Today)
{
    CmDate date;
    EXPECT_EQ(date.setToday(), kResultOk);
    time_t now = time(nullptr);
    // The C library counts months from 0 and years from 1900, hence the additions below.
    struct tm* local = localtime(&now);
    ASSERT_NE(local, nullptr);
    // The day may change between the two readings.
    CmDate check(local->tm_mday, local->tm_mon + 1, local->tm_year + 1900);
    // The second reading is the later one, so the difference is 0 or 1. A date ahead of it would
    // wrap to a huge unsigned number and fail.
    EXPECT_LE(check.julian - date.julian, 1u);
    EXPECT_GT(date.julian, julianDay(1, 1, 2020));
}

TEST(CmDate, ObjectOperations)
{
    CmDate a(5, 5, 2005), b(5, 5, 2005), c(6, 5, 2005);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_EQ(a.compare(&b), 0);
    EXPECT_EQ(a.compare(&c), -1);
    EXPECT_EQ(c.compare(&a), 1);
    EXPECT_EQ(a.hash(1000), int32(a.julian % 1000));
    // A table size of 0 answers 0 instead of dividing by zero.
    EXPECT_EQ(a.hash(0), 0);

    CmObject other;
    EXPECT_FALSE(a.isEqual(&other));
    EXPECT_TRUE(a.isEqual(&a));

    // The clone comes with one reference, which adopt takes over; the count of 1 below confirms
    // it.
    auto copy = CmRef<CmObject>::adopt(a.clone());
    ASSERT_TRUE(copy->isTypeOf("CmDate"));
    EXPECT_TRUE(copy->isEqual(&a));
    EXPECT_EQ(copy->getRefCount(), 1);

    auto created = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmDate"));
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isClass("CmDate"));
    EXPECT_TRUE(created->isTypeOf("CmObject"));
    EXPECT_EQ(cmCast<CmDate>(created.get())->julian, 0u);
    // Pins the size in the class record, so a change in the layout of the object is noticed here.
    EXPECT_EQ(CmDate::classRecord.getInstanceSize(), 16);
}

TEST(CmDate, BinaryForm)
{
    // Byte order 0 stores the low byte first and 1 the high byte first.
    for (uint16 order : {uint16(0), uint16(1)}) {
        auto stream = cmNew<FMemoryStream>();
        stream->byteOrder = order;
        CmDate date(31, 12, 1999); // 0x00256858
        {
            timetest::ValueArchive archive(stream, true);
            EXPECT_TRUE(date.save(archive));
        }
        // The stored form is the bare 32-bit day number, with nothing before or after it.
        ASSERT_EQ(stream->tell(), 4);
        uint8 bytes[4];
        stream->seek(0, 0);
        stream->read(bytes, 4);
        const uint8 little[4] = {0x58, 0x68, 0x25, 0x00}, big[4] = {0x00, 0x25, 0x68, 0x58};
        EXPECT_EQ(std::memcmp(bytes, order ? big : little, 4), 0);

        stream->seek(0, 0);
        CmDate back;
        timetest::ValueArchive reader(stream, false);
        EXPECT_TRUE(back.load(reader));
        EXPECT_EQ(back.julian, date.julian);

        // Nothing left to read: the load fails and the date stays.
        CmDate rest(1, 1, 2000);
        // The reader has used up the four bytes and stands at the end of the stream.
        EXPECT_FALSE(rest.load(reader));
        EXPECT_EQ(rest.julian, julianDay(1, 1, 2000));
    }
}

TEST(CmDate, FormatInTheProgramsLanguage)
{
    timetest::LanguageScope english(kLanguageEnglish);
    CmDate date(1, 7, 2004);
    CmCString text;
    ASSERT_TRUE(date.format(text, 0));
    EXPECT_EQ(std::string(text.text()), systemDate(0x409, DATE_SHORTDATE, 1, 7, 2004));
    // A fixed text beside the one from Windows shows that the month comes first and that nothing
    // is padded with zeros.
    EXPECT_STREQ(text.text(), "7/1/2004");
    ASSERT_TRUE(date.format(text, 1));
    std::string longForm = systemDate(0x409, DATE_LONGDATE, 1, 7, 2004);
    EXPECT_EQ(std::string(text.text()), longForm);
    // This also proves that the expected text is not the empty string of a failed call.
    EXPECT_NE(longForm.find("July"), std::string::npos);
    // Style 2 gives the same long form as style 1.
    ASSERT_TRUE(date.format(text, 2));
    EXPECT_EQ(std::string(text.text()), longForm);

    {
        timetest::LanguageScope german(findLanguageCode("de"));
        ASSERT_TRUE(date.format(text, 0));
        EXPECT_EQ(std::string(text.text()), systemDate(0x407, DATE_SHORTDATE, 1, 7, 2004));
        EXPECT_NE(std::string(text.text()), "7/1/2004");
        // The scopes in this block are alive together, and the one made last decides the language.
        // They end in reverse order at the closing brace.
        timetest::LanguageScope brazilian(findLanguageCode("bp"));
        ASSERT_TRUE(date.format(text, 1));
        EXPECT_EQ(std::string(text.text()), systemDate(0x416, DATE_LONGDATE, 1, 7, 2004));
        timetest::LanguageScope japanese(findLanguageCode("jp"));
        ASSERT_TRUE(date.format(text, 0));
        EXPECT_EQ(std::string(text.text()), systemDate(0x411, DATE_SHORTDATE, 1, 7, 2004));
    }

    text = "kept";
    // A date without a valid day fails to format and leaves the caller's text alone.
    EXPECT_FALSE(CmDate().format(text, 0));
    EXPECT_STREQ(text.text(), "kept");
}

TEST(CmDate, ParseInTheProgramsLanguage)
{
    timetest::LanguageScope english(kLanguageEnglish);
    CmDate date;
    EXPECT_TRUE(date.parse("7/1/2004"));
    timetest::expectDate(date, 1, 7, 2004);
    EXPECT_TRUE(date.parse("12/31/1900 11:59:59 PM")); // the date part only
    timetest::expectDate(date, 31, 12, 1900);
    {
        timetest::LanguageScope german(findLanguageCode("de"));
        // The same text that was 1 July in English is 7 January here, because German puts the day
        // first.
        EXPECT_TRUE(date.parse("7/1/2004"));
        timetest::expectDate(date, 7, 1, 2004);
        EXPECT_TRUE(date.parse("31.12.1999"));
        timetest::expectDate(date, 31, 12, 1999);
    }

    // Texts that are no dates leave the date as it was.
    CmDate kept(5, 5, 2005);
    // Among these are days the month lacks, a month 13, a leap day in a common century year and a
    // year of five digits.
    const char* invalid[] = {"2/30/2004", "13/13/2004", "2/29/2100", "February 30, 2004", "garbage", "", "1/1/10000"};
    for (const char* text : invalid) {
        EXPECT_FALSE(kept.parse(text)) << text;
        EXPECT_EQ(kept.julian, julianDay(5, 5, 2005)) << text;
    }
    EXPECT_FALSE(kept.parse(nullptr));
    // A text that does not fit the parser's 100 characters with its terminator.
    std::string longText = "7/1/2004" + std::string(91, ' ');
    // 8 characters and 91 blanks make 99, which together with the terminator fill the 100 exactly.
    // One more blank is too long.
    ASSERT_EQ(longText.size(), 99u);
    EXPECT_TRUE(kept.parse(longText.c_str()));
    timetest::expectDate(kept, 1, 7, 2004);
    longText += " ";
    // The text before this was accepted and changed the date, so it is set back to show that the
    // refused one changes nothing.
    kept = CmDate(5, 5, 2005);
    EXPECT_FALSE(kept.parse(longText.c_str()));
    EXPECT_EQ(kept.julian, julianDay(5, 5, 2005));
}

TEST(CmDateInterface, ComponentView)
{
    auto date = cmNew<CmDate>(31, 12, 1999);
    void* found = nullptr;
    ASSERT_EQ(date->queryInterface(CmDateInterface::iid.bytes(), &found), kResultOk);
    // A successful query adds a reference, which the test has to give back.
    EXPECT_EQ(date->getRefCount(), 2);
    EXPECT_EQ(found, static_cast<CmDateInterface*>(date.get()));
    // The interface is a base at another address within the object, so a pointer to one must not
    // be reinterpreted as a pointer to the other.
    EXPECT_NE(found, static_cast<void*>(date.get()));

    // Through the raw table: slots 3-7 after the three COM entries.
    void** table = *static_cast<void***>(found);
    int32 value = 0;
    // Components rely on the position of each entry, so day, month and year must stay at 3, 4 and
    // 5.
    EXPECT_EQ(reinterpret_cast<DateGetField>(table[3])(found, &value), kResultOk);
    EXPECT_EQ(value, 31);
    EXPECT_EQ(reinterpret_cast<DateGetField>(table[4])(found, &value), kResultOk);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(reinterpret_cast<DateGetField>(table[5])(found, &value), kResultOk);
    EXPECT_EQ(value, 1999);
    EXPECT_EQ(reinterpret_cast<DateGetField>(table[5])(found, nullptr), kInvalidArgument);

    char out[128];
    // Filling the buffer first makes a missing terminator show up.
    std::memset(out, 'x', sizeof(out));
    EXPECT_EQ(reinterpret_cast<DateFormat>(table[7])(found, 0, out), kResultOk);
    CmCString expected;
    ASSERT_TRUE(date->format(expected, 0));
    EXPECT_STREQ(out, expected.text());

    // The interface answers the framework object behind it, and forwards its counts to the object.
    void* object = nullptr;
    EXPECT_EQ(reinterpret_cast<DateQuery>(table[0])(found, CmObject::iid.bytes(), &object), kResultOk);
    EXPECT_EQ(object, static_cast<void*>(static_cast<CmObject*>(date.get())));
    // Asking for the framework object does not add a reference, unlike the query for the interface
    // above; the count is still 2.
    EXPECT_EQ(date->getRefCount(), 2);
    EXPECT_EQ(reinterpret_cast<DateCount>(table[1])(found), 3u);
    EXPECT_EQ(reinterpret_cast<DateCount>(table[2])(found), 2u);
    // This gives back the reference from the first query, and the CmRef keeps the last one.
    EXPECT_EQ(reinterpret_cast<DateCount>(table[2])(found), 1u);

    FUID unknown(1, 2, 3, 4);
    // A value other than null shows that the failed query really clears the pointer.
    found = reinterpret_cast<void*>(1);
    EXPECT_EQ(date->queryInterface(unknown.bytes(), &found), kNoInterface);
    EXPECT_EQ(found, nullptr);

    // A date without a valid day cannot be formatted.
    CmDateInterface* invalid = static_cast<CmDateInterface*>(cmNew<CmDate>().detach());
    EXPECT_EQ(invalid->format(0, out), kResultFalse);
    // The failure still leaves an empty, terminated string in the caller's buffer.
    EXPECT_STREQ(out, "");
    EXPECT_EQ(invalid->format(0, nullptr), kInvalidArgument);
    EXPECT_EQ(invalid->setToday(), kResultOk);
    int32 year = 0;
    invalid->getYear(&year);
    EXPECT_GE(year, 2020);
    // The object was detached from its CmRef, so this release gives up its only reference and
    // destroys it.
    EXPECT_EQ(invalid->release(), 0u);
}

TEST(CmDateInterface, HostInstance)
{
    FInterface* made = CmDate::createHostInstance();
    ASSERT_NE(made, nullptr);
    void* date = nullptr;
    ASSERT_EQ(made->queryInterface(CmDateInterface::iid.bytes(), &date), kResultOk);
    EXPECT_EQ(date, static_cast<void*>(made));
    // The start value -1 shows that getDay writes a 0 for a date without a valid day.
    int32 day = -1;
    EXPECT_EQ(static_cast<CmDateInterface*>(date)->getDay(&day), kResultOk);
    EXPECT_EQ(day, 0);
    // Two references exist, one from the creation and one from the query, and both are released
    // through the same pointer.
    EXPECT_EQ(made->release(), 1u);
    EXPECT_EQ(made->release(), 0u);
}

TEST(CmDate, AttributeForm)
{
    CmDate date(31, 12, 1999);
    FAttributes attributes;
    EXPECT_TRUE(date.storeAttributes(attributes));
    // The day number is the only thing stored.
    EXPECT_EQ(attributes.countMembers(), 1);
    EXPECT_EQ(attributes.getInt64Value("Julian"), 2451544);

    CmDate back;
    EXPECT_TRUE(back.restoreAttributes(attributes));
    EXPECT_EQ(back.julian, 2451544u);

    FAttributes empty;
    CmDate kept(1, 1, 2000);
    // Without the attribute the restore fails and the old day is kept.
    EXPECT_FALSE(kept.restoreAttributes(empty));
    EXPECT_EQ(kept.julian, julianDay(1, 1, 2000));
}

TEST(CmDateInterface, ComponentsCreateDatesByIdentifier)
{
    // The classes have to be registered before the host can create one by its identifier.
    runHostClassRegistrations();
    void* made = nullptr;
    ASSERT_EQ(hostCreateInstance(CmDateInterface::iid.bytes(), &made), 0);
    ASSERT_NE(made, nullptr);
    // Leads from the interface pointer back to the framework object behind it. It adds no
    // reference, since the single release at the end already reaches 0.
    CmObject* object = castInterface(static_cast<FInterface*>(made), "CmDate");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<void*>(static_cast<CmDateInterface*>(cmCast<CmDate>(object))), made);
    EXPECT_EQ(static_cast<CmDateInterface*>(made)->release(), 0u);
}
