/*
 * Checks a time held as an unsigned 32-bit count of seconds from the start of 1901 in UTC, and its
 * conversion to and from local hours, dates, texts, streams, attributes and a component interface.
 * Local readings depend on the time zone and texts on the program's language, so tests set these
 * through scope objects before they build or read a time. Expected counts come from utcSeconds,
 * which works from day numbers, and many expected texts come from Windows through systemTime, so
 * neither rests on the class under test.
 */
#include "core/CmClassRecord.h"
#include "core/CmDate.h"
#include "core/CmDuration.h"
#include "core/CmRef.h"
#include "core/CmTime.h"
#include "core/tests/TimeTestSupport.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/components/FHostClassRegistry.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <ctime>

namespace {

// These are the shapes of the interface's methods when called straight from its function table:
// the object is passed as an explicit first argument.
typedef tresult(__stdcall* TimeGetField)(void* self, int32* out);
typedef tresult(__stdcall* TimeSetNow)(void* self);
typedef tresult(__stdcall* TimeGetDate)(void* self, void* date);

// Being 64 bits wide, it keeps the day product in utcSeconds from overflowing before the result is
// narrowed.
const int64 kDay = 86400;

// UTC seconds of a UTC wall-clock moment.
uint32 utcSeconds(int day, int month, int year, int hour, int minute, int second)
{
    // For 2 January 1901, 01:02:03, this is 1 * 86400 + 3723 = 90123. A moment before the epoch
    // wraps to the top of the unsigned range.
    return uint32((int64(julianDay(day, month, year)) - CmDate::kEpochJulian) * kDay + hour * 3600 + minute * 60 +
                  second);
}

std::string systemTime(LCID locale, DWORD flags, int hour, int minute, int second)
{
    // GetTimeFormatA reads only the time members, so the date may stay zero.
    SYSTEMTIME st = {};
    st.wHour = WORD(hour);
    st.wMinute = WORD(minute);
    st.wSecond = WORD(second);
    char buffer[100];
    // A failed call gives an empty text, which then fails the comparison with any real time.
    if (GetTimeFormatA(locale, flags, &st, nullptr, buffer, sizeof(buffer)) == 0)
        return std::string();
    return buffer;
}


} // namespace

TEST(CmTimeZone, ReadFromTheRuntime)
{
    // The offset is what has to be added to local standard time to reach UTC: negative east of
    // Greenwich, positive west of it. It leaves daylight saving out, so CET is -3600 although the
    // zone has summer time.
    const struct
    {
        const char* tz;
        int32 offset;
        bool daylight;
    } zones[] = {{"CET-1CEST", -3600, true}, {"EST5EDT", 18000, true}, {"UTC0", 0, false}, {"JST-9", -32400, false}};
    for (auto& z : zones) {
        timetest::ZoneScope zone(z.tz);
        EXPECT_EQ(CmTime::getZoneOffset(), z.offset) << z.tz;
        EXPECT_EQ(CmTime::hasDaylightSaving(), z.daylight) << z.tz;
    }
}

TEST(CmTimeZone, DaylightSavingPeriods)
{
    timetest::ZoneScope zone("CET-1CEST");
    // The days follow the United States rule as it stood before 2007, even for this European zone:
    // last Sunday of April up to 1986, first Sunday from 1987, early starts in 1974 and 1975, and
    // an end on the last Sunday of October.
    const struct
    {
        int year, startDay, startMonth, endDay;
    } periods[] = {{2002, 7, 4, 27}, {2004, 4, 4, 31}, {1980, 27, 4, 26}, {1986, 27, 4, 26},
                   {1987, 5, 4, 25}, {1974, 6, 1, 27}, {1975, 23, 2, 26}};
    for (auto& p : periods) {
        CmTime start, end;
        dstStart(start, p.year);
        dstEnd(end, p.year);
        // 02:00 and 01:00 local standard time, one hour ahead of UTC here.
        EXPECT_EQ(start.seconds, utcSeconds(p.startDay, p.startMonth, p.year, 1, 0, 0)) << p.year;
        // The clocks go back at 02:00 daylight time, which is 01:00 standard time and 00:00 UTC.
        EXPECT_EQ(end.seconds, utcSeconds(p.endDay, 10, p.year, 0, 0, 0)) << p.year;
        // The period includes its first second and excludes its last: at the end moment itself
        // standard time already holds.
        EXPECT_FALSE(CmTime::isDaylightSaving(start.seconds - 1)) << p.year;
        EXPECT_TRUE(CmTime::isDaylightSaving(start.seconds)) << p.year;
        EXPECT_TRUE(CmTime::isDaylightSaving(end.seconds - 1)) << p.year;
        EXPECT_FALSE(CmTime::isDaylightSaving(end.seconds)) << p.year;
    }
    // The same rule for a zone west of Greenwich.
    timetest::ZoneScope west("EST5EDT");
    CmTime start;
    // 02:00 standard time five hours west of Greenwich is 07:00 UTC.
    EXPECT_EQ(dstStart(start, 2004).seconds, utcSeconds(4, 4, 2004, 7, 0, 0));
    EXPECT_TRUE(CmTime(utcSeconds(1, 7, 2004, 12, 0, 0)).isDaylightSaving());
    EXPECT_FALSE(CmTime(utcSeconds(1, 1, 2004, 12, 0, 0)).isDaylightSaving());

    // A zone without daylight saving never has it.
    timetest::ZoneScope plain("JST-9");
    EXPECT_FALSE(CmTime(utcSeconds(1, 7, 2004, 12, 0, 0)).isDaylightSaving());
}

TEST(CmTime, WallClockOnADate)
{
    timetest::ZoneScope zone("CET-1CEST");
    CmDate date(1, 7, 2004);
    CmTime summer(date, 12, 0, 0);
    // Noon in July loses one hour for the zone and one for daylight saving, so it is stored as
    // 10:00 UTC.
    EXPECT_EQ(summer.seconds, utcSeconds(1, 7, 2004, 10, 0, 0));
    EXPECT_EQ(summer.getHour(), 12);
    EXPECT_EQ(summer.getMinute(), 0);
    EXPECT_EQ(summer.getUtcHour(), 10);
    CmDate back;
    timetest::expectDate(summer.toDate(back), 1, 7, 2004);
    CmTime local;
    // The result of toLocal carries the wall clock as if it were UTC. It suits arithmetic on local
    // values, but asking it for getHour() would apply the offset a second time.
    EXPECT_EQ(summer.toLocal(local).seconds, utcSeconds(1, 7, 2004, 12, 0, 0));

    CmTime winter(CmDate(15, 1, 2004), 0, 30, 45);
    // Half past midnight local time still belongs to the previous day in UTC. The date read back
    // below must be the local one, the 15th.
    EXPECT_EQ(winter.seconds, utcSeconds(14, 1, 2004, 23, 30, 45));
    EXPECT_EQ(winter.getHour(), 0);
    EXPECT_EQ(winter.getMinute(), 30);
    EXPECT_EQ(winter.getSecond(), 45);
    EXPECT_EQ(winter.getUtcHour(), 23);
    EXPECT_EQ(winter.getUtcMinute(), 30);
    timetest::expectDate(winter.toDate(back), 15, 1, 2004);

    // Every hour of a summer and a winter day reads back.
    for (int hour = 0; hour < 24; hour++)
        for (CmDate day : {CmDate(20, 6, 2010), CmDate(20, 12, 2010)}) {
            // Both days lie far from the clock changes, where a local hour is missing or comes
            // twice and could not be read back for certain.
            CmTime t(day, hour, 7, 0);
            EXPECT_EQ(t.getHour(), hour);
            EXPECT_EQ(t.toDate(back).julian, day.julian);
        }
}

TEST(CmTime, TimeOfDayOnTheEpochDay)
{
    {
        timetest::ZoneScope zone("UTC0");
        // 1 * 3600 + 2 * 60 + 3 = 3723.
        EXPECT_EQ(CmTime(1, 2, 3).seconds, 3723u);
        CmDate date;
        EXPECT_EQ(CmTime(1, 2, 3).toDate(date).julian, uint32(CmDate::kEpochJulian));
    }
    {
        timetest::ZoneScope zone("EST5EDT");
        EXPECT_EQ(CmTime(1, 2, 3).seconds, 18000u + 3723u);
        EXPECT_EQ(CmTime(1, 2, 3).getHour(), 1);
    }
    {
        // East of Greenwich an early hour lies before the epoch in UTC; the count is taken modulo 2^32
        // and still reads back as that local time of day.
        timetest::ZoneScope zone("CET-1CEST");
        CmTime early(0, 30, 0);
        // 1800 seconds of local time less the zone's 3600 give -1800, stored as 4294965496. Adding
        // the 3600 back modulo 2^32 gives 1800 again, half past midnight on the epoch day.
        EXPECT_EQ(early.seconds, uint32(-1800));
        EXPECT_EQ(early.getHour(), 0);
        EXPECT_EQ(early.getMinute(), 30);
        CmDate date;
        EXPECT_EQ(early.toDate(date).julian, uint32(CmDate::kEpochJulian));
    }
}

TEST(CmTime, EndsOfTheRange)
{
    timetest::ZoneScope zone("UTC0");
    CmDate date;
    CmTime first(0u);
    timetest::expectDate(first.toDate(date), 1, 1, 1901);
    EXPECT_EQ(first.getHour(), 0);
    EXPECT_EQ(CmTime(CmDate(1, 1, 1901), 0, 0, 0).seconds, 0u);

    // 4294967295 seconds are 49710 whole days and 23295 seconds, and 23295 is 6 hours, 28 minutes
    // and 15 seconds.
    CmTime last(0xFFFFFFFFu);
    timetest::expectDate(last.toDate(date), 6, 2, 2037);
    EXPECT_EQ(last.getHour(), 6);
    EXPECT_EQ(last.getMinute(), 28);
    EXPECT_EQ(last.getSecond(), 15);
    EXPECT_EQ(CmTime(CmDate(6, 2, 2037), 6, 28, 15).seconds, 0xFFFFFFFFu);
}

// West of Greenwich the first seconds of the count are still the last evening of 1900 locally: they do not
// wrap to the other end of the count.
TEST(CmTime, LocalTimeAtTheEndsOfTheCountDoesNotWrap)
{
    // In the first row 0 less 18000 seconds is 19:00 on the last day of 1900. 17999 is 23:59:59
    // that evening, and 18000 is the first local midnight of 1901. Local values therefore have to
    // go below zero and cannot be kept in the unsigned count.
    const struct
    {
        const char* tz;
        uint32 seconds;
        int day, month, year, hour, minute;
    } cases[] = {
        {"EST5EDT", 0u, 31, 12, 1900, 19, 0},
        {"EST5EDT", 17999u, 31, 12, 1900, 23, 59},
        {"EST5EDT", 18000u, 1, 1, 1901, 0, 0},
        {"UTC0", 0u, 1, 1, 1901, 0, 0},
    };
    for (const auto& c : cases) {
        timetest::ZoneScope zone(c.tz);
        CmTime t(c.seconds);
        CmDate date;
        timetest::expectDate(t.toDate(date), c.day, c.month, c.year);
        EXPECT_EQ(t.getHour(), c.hour) << c.tz << " " << c.seconds;
        EXPECT_EQ(t.getMinute(), c.minute) << c.tz << " " << c.seconds;
        CmCString text;
        t.format(text, false);
        // The seconds are left out of both texts, so the zero passed here also serves the row that
        // stands at 23:59:59.
        EXPECT_EQ(std::string(text.text()), systemTime(LCID(CmDate::programLocale()), TIME_NOSECONDS, c.hour, c.minute, 0))
            << c.tz;
    }
}

// Midnight after the last second of February, in leap years and common ones.
TEST(CmTime, DaysAcrossTheEndOfFebruary)
{
    timetest::ZoneScope zone("UTC0");
    // 2000 is a leap year because it divides by 400. 1901 and 2036 lie near the two ends of the
    // range.
    const struct
    {
        int year, lastDay;
    } years[] = {{1904, 29}, {1996, 29}, {2000, 29}, {2001, 28}, {2036, 29}, {1901, 28}};
    for (const auto& y : years) {
        CmTime last(CmDate(y.lastDay, 2, y.year), 23, 59, 59);
        CmDate date;
        timetest::expectDate(last.toDate(date), y.lastDay, 2, y.year);
        CmTime next(last.seconds + 1);
        timetest::expectDate(next.toDate(date), 1, 3, y.year);
        EXPECT_EQ(next.getHour(), 0) << y.year;
        EXPECT_EQ(next.seconds, CmTime(CmDate(1, 3, y.year), 0, 0, 0).seconds) << y.year;
        // The day of the year counts from 1, so 1 March is 31 + 29 + 1 = 61 in a leap year and 60
        // otherwise.
        EXPECT_EQ(next.toDate(date).getDayOfYear(), y.lastDay == 29 ? 61 : 60) << y.year;
    }
}

TEST(CmTime, ObjectOperations)
{
    CmTime a(100u), b(100u), c(101u);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_EQ(a.compare(&b), 0);
    EXPECT_EQ(a.compare(&c), -1);
    EXPECT_EQ(c.compare(&a), 1);
    EXPECT_EQ(CmTime(0xFFFFFFFFu).compare(&a), 1); // unsigned order
    EXPECT_EQ(c.hash(7), 101 % 7);
    // The remainder is taken unsigned, here 295. Read as signed the count would be -1 and the hash
    // negative, which is no bucket index.
    EXPECT_EQ(CmTime(0xFFFFFFFFu).hash(1000), int32(0xFFFFFFFFu % 1000));
    // With no buckets the hash answers 0 instead of dividing by zero.
    EXPECT_EQ(c.hash(0), 0);
    // Equality needs the same kind of object as well as the same number: a date holding 100 is not
    // a time holding 100.
    CmDate sameNumber(100u);
    EXPECT_FALSE(a.isEqual(&sameNumber));

    auto copy = CmRef<CmObject>::adopt(c.clone());
    ASSERT_TRUE(copy->isTypeOf("CmTime"));
    EXPECT_TRUE(copy->isEqual(&c));
    auto created = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmTime"));
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isClass("CmTime"));
    EXPECT_EQ(cmCast<CmTime>(created.get())->seconds, 0u);
    // A change to the class's members or bases that alters its size fails here.
    EXPECT_EQ(CmTime::classRecord.getInstanceSize(), 16);
}

TEST(CmTime, BinaryForm)
{
    // Order 0 writes the lowest byte first and order 1 the highest. The bytes of the value all
    // differ, so a wrong order cannot pass by chance.
    for (uint16 order : {uint16(0), uint16(1)}) {
        auto stream = cmNew<FMemoryStream>();
        stream->byteOrder = order;
        CmTime time(0x89ABCDEFu);
        {
            timetest::ValueArchive archive(stream, true);
            EXPECT_TRUE(time.save(archive));
        }
        // The stored form is the bare count, with no header or version before it.
        ASSERT_EQ(stream->tell(), 4);
        uint8 bytes[4];
        stream->seek(0, 0);
        stream->read(bytes, 4);
        const uint8 little[4] = {0xEF, 0xCD, 0xAB, 0x89}, big[4] = {0x89, 0xAB, 0xCD, 0xEF};
        EXPECT_EQ(std::memcmp(bytes, order ? big : little, 4), 0);

        // Two bytes short: the load fails and the time stays.
        stream->seek(0, 0);
        CmTime back;
        timetest::ValueArchive reader(stream, false);
        EXPECT_TRUE(back.load(reader));
        EXPECT_EQ(back.seconds, 0x89ABCDEFu);
        stream->seek(2, 0);
        CmTime rest(7u);
        timetest::ValueArchive shortReader(stream, false);
        EXPECT_FALSE(rest.load(shortReader));
        EXPECT_EQ(rest.seconds, 7u);
    }
}

TEST(CmTime, FormatInTheProgramsLanguage)
{
    timetest::ZoneScope zone("CET-1CEST");
    timetest::LanguageScope english(kLanguageEnglish);
    CmTime time(CmDate(15, 1, 2004), 13, 5, 9);
    CmCString text;
    // The flag asks for seconds: false is compared with Windows' text without them, true with the
    // full one.
    EXPECT_TRUE(time.format(text, false));
    EXPECT_EQ(std::string(text.text()), systemTime(0x409, TIME_NOSECONDS, 13, 5, 9));
    EXPECT_STREQ(text.text(), "1:05 PM");
    EXPECT_TRUE(time.format(text, true));
    EXPECT_EQ(std::string(text.text()), systemTime(0x409, 0, 13, 5, 9));

    timetest::LanguageScope german(findLanguageCode("de"));
    EXPECT_TRUE(time.format(text, false));
    EXPECT_EQ(std::string(text.text()), systemTime(0x407, TIME_NOSECONDS, 13, 5, 9));
    EXPECT_STREQ(text.text(), "13:05");
    // The local hour in summer.
    EXPECT_TRUE(CmTime(CmDate(15, 7, 2004), 13, 5, 9).format(text, true));
    // The moment is stored as 11:05:09 UTC, two hours behind the wall clock, and the text must
    // still show 13.
    EXPECT_EQ(std::string(text.text()), systemTime(0x407, 0, 13, 5, 9));
}

TEST(CmTime, ParseInTheProgramsLanguage)
{
    timetest::ZoneScope zone("CET-1CEST");
    timetest::LanguageScope english(kLanguageEnglish);
    CmTime time;
    // English reads the month first, so this is 1 July.
    EXPECT_TRUE(time.parse("7/1/2004 12:00:00 PM"));
    EXPECT_EQ(time.seconds, CmTime(CmDate(1, 7, 2004), 12, 0, 0).seconds);
    EXPECT_EQ(time.getHour(), 12);

    // A time alone lies on the epoch day.
    EXPECT_TRUE(time.parse(CmCString("1:02:03 PM")));
    // 1:02:03 PM is 13:02:03, and the date the variable held before is gone.
    EXPECT_EQ(time.seconds, CmTime(13, 2, 3).seconds);
    CmDate date;
    EXPECT_EQ(time.toDate(date).julian, uint32(CmDate::kEpochJulian));

    {
        timetest::LanguageScope german(findLanguageCode("de"));
        // The text that gave 1 July in English gives 7 January here, because German reads the day
        // first even between slashes.
        EXPECT_TRUE(time.parse("7/1/2004 12:00"));
        timetest::expectDate(time.toDate(date), 7, 1, 2004);
        EXPECT_TRUE(time.parse("01.07.2004 12:00"));
        EXPECT_EQ(time.seconds, CmTime(CmDate(1, 7, 2004), 12, 0, 0).seconds);
    }

    // Each refused text must leave this value as it was, so one object serves the whole list.
    CmTime kept(12345u);
    // The zone is still one hour east, so 12:30 AM on 1 January 1901 is 23:30 UTC on the day
    // before, ahead of the first second. The constructor that takes only a time of day wraps such
    // a moment, but parse refuses it.
    const char* invalid[] = {"2/30/2004 10:00", "13/13/2004", "25:00", "garbage", "",
                             // before 1901-01-01 00:00 UTC, and past the last second
                             "12/31/1900 11:59:59 PM", "1/1/1901 12:30:00 AM", "12/31/2040", "1/1/10000"};
    for (const char* text : invalid) {
        EXPECT_FALSE(kept.parse(text)) << text;
        EXPECT_EQ(kept.seconds, 12345u) << text;
    }
    EXPECT_FALSE(kept.parse(static_cast<const char*>(nullptr)));
    // The same time without the padding is accepted above. The 90 blanks bring the text to 100
    // characters, and at that length it is refused.
    EXPECT_FALSE(kept.parse((std::string("1:02:03 PM") + std::string(90, ' ')).c_str()));
    EXPECT_EQ(kept.seconds, 12345u);

    // The ends of the range in UTC.
    timetest::ZoneScope utc("UTC0");
    EXPECT_TRUE(kept.parse("1/1/1901 12:00:00 AM"));
    EXPECT_EQ(kept.seconds, 0u);
    // This is the last second the count can hold. One more would wrap to 0, so the next text has
    // to fail and not come back as 1901.
    EXPECT_TRUE(kept.parse("2/6/2037 6:28:15 AM"));
    EXPECT_EQ(kept.seconds, 0xFFFFFFFFu);
    EXPECT_FALSE(kept.parse("2/6/2037 6:28:16 AM"));
    EXPECT_EQ(kept.seconds, 0xFFFFFFFFu);
}

TEST(CmTime, Now)
{
    timetest::ZoneScope zone("UTC0");
    // Starts on a later day, so that the date check at the end shows setNow() dropping the old
    // day.
    CmTime time(5u * 86400u);
    // The clock is read before and after the call. If the second changed in between, the right
    // answer is not known and the attempt is repeated, up to three times.
    for (int attempt = 0; attempt < 3; attempt++) {
        SYSTEMTIME before, after;
        GetLocalTime(&before);
        EXPECT_EQ(time.setNow(), kResultOk);
        GetLocalTime(&after);
        if (before.wSecond != after.wSecond)
            continue; // the clock moved on between the readings
        // Only the local time of day is kept, counted from midnight of the epoch day; today's date
        // is not part of the result.
        EXPECT_EQ(time.seconds, uint32(before.wHour * 3600 + before.wMinute * 60 + before.wSecond));
        break;
    }
    CmDate date;
    EXPECT_EQ(time.toDate(date).julian, uint32(CmDate::kEpochJulian));
}

TEST(CmTime, Durations)
{
    // Units that are zero are left out. Dropping seconds takes effect only beside hours: 3661
    // loses its second, while 61 keeps it. Exactly 60 is told as seconds. Hours do not roll over
    // into days, so 90000 is 25 hours, and the largest count is 1193046 hours with 1695 seconds
    // left, 28 minutes and 15 seconds.
    const struct
    {
        uint32 seconds;
        bool dropSeconds;
        const char* text;
    } cases[] = {
        {0, true, "0 seconds"},           {1, true, "1 second"},     {60, true, "60 seconds"},
        {61, true, "1 minute, 1 second"}, {3600, true, "1 hour"},    {3661, true, "1 hour, 1 minute"},
        {3661, false, "1 hour, 1 minute, 1 second"},                 {7205, true, "2 hours"},
        {7205, false, "2 hours, 5 seconds"},                         {90000, true, "25 hours"},
        {120, false, "2 minutes"},        {0xFFFFFFFFu, false, "1193046 hours, 28 minutes, 15 seconds"},
    };
    for (auto& c : cases) {
        // The text starts filled to show that the result replaces it and is not appended.
        CmCString text("old text");
        formatDuration(text, c.seconds, c.dropSeconds);
        EXPECT_STREQ(text.text(), c.text) << c.seconds;
        CmCString fromTime("old text");
        CmTime(c.seconds).durationText(fromTime, c.dropSeconds);
        EXPECT_STREQ(fromTime.text(), c.text) << c.seconds;
    }
    // The units are numbered 0 hour, 1 minute, 2 second, and true asks for the singular. A number
    // outside that range gives an empty name, not an error.
    EXPECT_STREQ(getTimeUnitName(0, true), "hour");
    EXPECT_STREQ(getTimeUnitName(1, false), "minutes");
    EXPECT_STREQ(getTimeUnitName(2, true), "second");
    EXPECT_STREQ(getTimeUnitName(3, true), "");
    EXPECT_STREQ(getTimeUnitName(-1, false), "");
}

TEST(CmTimeInterface, ComponentView)
{
    timetest::ZoneScope zone("CET-1CEST");
    auto time = cmNew<CmTime>(CmDate(1, 7, 2004), 12, 34, 56);
    void* found = nullptr;
    ASSERT_EQ(time->queryInterface(CmTimeInterface::iid.bytes(), &found), kResultOk);
    EXPECT_EQ(found, static_cast<CmTimeInterface*>(time.get()));
    // The query added a reference, which the release at the end of the test gives back.
    EXPECT_EQ(time->getRefCount(), 2);

    // An interface pointer leads to its function table. Slots 0 to 2 are the basic query,
    // add-reference and release calls, so the time's own methods start at 3: hour, minute, second,
    // setNow, getDate. Calling by slot, as a separately built component does, makes reordering the
    // virtual methods fail here.
    void** table = *static_cast<void***>(found);
    int32 value = 0;
    EXPECT_EQ(reinterpret_cast<TimeGetField>(table[3])(found, &value), kResultOk);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(reinterpret_cast<TimeGetField>(table[4])(found, &value), kResultOk);
    EXPECT_EQ(value, 34);
    EXPECT_EQ(reinterpret_cast<TimeGetField>(table[5])(found, &value), kResultOk);
    EXPECT_EQ(value, 56);
    // A missing out pointer is answered with an error code and not written through.
    EXPECT_EQ(reinterpret_cast<TimeGetField>(table[3])(found, nullptr), kInvalidArgument);

    // getDate fills a date given by its interface, and refuses anything else.
    auto date = cmNew<CmDate>();
    CmDateInterface* dateInterface = date.get();
    EXPECT_EQ(reinterpret_cast<TimeGetDate>(table[7])(found, dateInterface), kResultOk);
    timetest::expectDate(*date, 1, 7, 2004);
    // Still 1: whatever reference getDate takes on the date while filling it has to be given back.
    EXPECT_EQ(date->getRefCount(), 1);
    EXPECT_EQ(reinterpret_cast<TimeGetDate>(table[7])(found, nullptr), kInvalidArgument);
    // A valid interface is not enough: the object behind it must be a date, so a time and then a
    // plain object are both refused.
    CmTimeInterface* notADate = time.get();
    EXPECT_EQ(reinterpret_cast<TimeGetDate>(table[7])(found, notADate), kInvalidArgument);
    auto plain = cmNew<CmObject>();
    EXPECT_EQ(reinterpret_cast<TimeGetDate>(table[7])(found, static_cast<FInterface*>(plain.get())),
              kInvalidArgument);

    EXPECT_EQ(reinterpret_cast<TimeSetNow>(table[6])(found), kResultOk);
    CmDate day;
    // The time was in July 2004; setting it to now also moves it to the epoch day.
    EXPECT_EQ(time->toDate(day).julian, uint32(CmDate::kEpochJulian));

    static_cast<CmTimeInterface*>(found)->release();
    EXPECT_EQ(time->getRefCount(), 1);
}

TEST(CmTimeInterface, HostInstance)
{
    FInterface* made = CmTime::createHostInstance();
    ASSERT_NE(made, nullptr);
    void* object = nullptr;
    ASSERT_EQ(made->queryInterface(CmObject::iid.bytes(), &object), kResultOk);
    ASSERT_TRUE(static_cast<CmObject*>(object)->isTypeOf("CmTime"));
    EXPECT_EQ(cmCast<CmTime>(static_cast<CmObject*>(object))->seconds, 0u);
    // One release brings the count to zero even after the query above, so the object pointer must
    // not be released on its own or used after this line.
    EXPECT_EQ(made->release(), 0u);
}

TEST(CmTime, AttributeForm)
{
    // The value lies above the signed 32-bit range. Stored through a signed 32-bit number it would
    // come back as -16, which is why the attribute is read as 64 bits.
    CmTime time(0xFFFFFFF0u);
    FAttributes attributes;
    EXPECT_TRUE(time.storeAttributes(attributes));
    EXPECT_EQ(attributes.countMembers(), 1);
    EXPECT_EQ(attributes.getInt64Value("Seconds"), int64(0xFFFFFFF0u)); // unsigned

    CmTime back;
    EXPECT_TRUE(back.restoreAttributes(attributes));
    EXPECT_EQ(back.seconds, 0xFFFFFFF0u);

    FAttributes empty;
    CmTime kept(9u);
    // Without the attribute the restore reports failure and keeps the old seconds instead of
    // setting 0.
    EXPECT_FALSE(kept.restoreAttributes(empty));
    EXPECT_EQ(kept.seconds, 9u);
}

TEST(CmTimeInterface, ComponentsCreateTimesByIdentifier)
{
    // The classes have to be registered before an instance can be asked for by its identifier.
    runHostClassRegistrations();
    void* made = nullptr;
    ASSERT_EQ(hostCreateInstance(CmTimeInterface::iid.bytes(), &made), 0);
    ASSERT_NE(made, nullptr);
    CmObject* object = castInterface(static_cast<FInterface*>(made), "CmTime");
    ASSERT_NE(object, nullptr);
    // The first time is still alive here, so a different pointer proves a different object and not
    // reused memory.
    void* second = getHostClassInstance(CmTimeInterface::iid.bytes());
    EXPECT_NE(second, made); // a new time on every request
    static_cast<CmTimeInterface*>(second)->release();
    // The count reaches zero, so the cast above has left no reference of its own to release.
    EXPECT_EQ(static_cast<CmTimeInterface*>(made)->release(), 0u);
}

TEST(CmTime, RuntimeClock)
{
    int64 before = int64(time(nullptr));
    int64 now = currentTimeValue();
    EXPECT_GE(now, before);
    // Leaves a few seconds for a slow machine between the two readings.
    EXPECT_LE(now - before, 5);
    struct tm local;
    // The answer goes into the test's own struct, so the later localtime call, which fills a
    // buffer owned by the runtime, cannot overwrite it.
    ASSERT_TRUE(localTimeOf(now, local));
    time_t t = time_t(now);
    struct tm* expected = localtime(&t);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(local.tm_year, expected->tm_year);
    EXPECT_EQ(local.tm_yday, expected->tm_yday);
    EXPECT_EQ(local.tm_hour, expected->tm_hour);
    EXPECT_EQ(local.tm_sec, expected->tm_sec);
}

// Without TZ the runtime takes the system's zone: the offset and the daylight flag are what the system's
// zone information answers.
TEST(CmTimeZone, SystemZoneWithoutTZ)
{
    timetest::ZoneScope zone(nullptr);
    TIME_ZONE_INFORMATION info;
    ASSERT_NE(GetTimeZoneInformation(&info), TIME_ZONE_ID_INVALID);
    // Windows gives the bias in minutes to add to local time, the same sign as the zone offset:
    // -60 becomes -3600.
    int32 offset = int32(info.Bias) * 60;
    // The extra standard bias counts only where the zone has a date for changing back to standard
    // time; a month of 0 means there is none.
    if (info.StandardDate.wMonth != 0)
        offset += int32(info.StandardBias) * 60;
    EXPECT_EQ(CmTime::getZoneOffset(), offset);
    EXPECT_EQ(CmTime::hasDaylightSaving(), info.DaylightDate.wMonth != 0);
}

// Texts made in the program's language read back in it, whatever the user's locale is. (The system's
// automation parser reads neither the Korean short date "2004. 7. 15." nor a time with the Chinese
// designator in front, so those languages are left out where the parser fails on its own forms.)
TEST(CmTime, FormatAndParseRoundTripInEachLanguage)
{
    timetest::ZoneScope zone("CET-1CEST");
    const struct
    {
        const char* code;
        bool timeReadsBack;
    } languages[] = {{"us", true}, {"de", true}, {"fr", true}, {"es", true}, {"it", true}, {"nl", true},
                     {"sv", true}, {"pl", true}, {"ru", true}, {"bp", true}, {"jp", true}, {"zh", false}};
    // The first day of the range, a leap day, a late year end and a summer day. Except for the
    // first, each day number is above 12, so swapping day and month cannot go unnoticed.
    const CmDate days[] = {CmDate(1, 1, 1901), CmDate(29, 2, 2000), CmDate(31, 12, 2036), CmDate(15, 7, 2004)};
    for (const auto& l : languages) {
        timetest::LanguageScope language(findLanguageCode(l.code));
        for (const CmDate& day : days) {
            CmCString text;
            ASSERT_TRUE(day.format(text, 0)) << l.code;
            CmDate back;
            EXPECT_TRUE(back.parse(text.text())) << l.code << ": " << text.text();
            EXPECT_EQ(back.julian, day.julian) << l.code << ": " << text.text();
        }
        if (!l.timeReadsBack)
            continue;
        // The target starts at 1, so a parse that reports success without storing anything would
        // fail the comparison.
        CmTime time(CmDate(15, 1, 2004), 13, 5, 9), back(1u);
        CmCString text;
        time.format(text, true);
        EXPECT_TRUE(back.parse(text)) << l.code << ": " << text.text();
        // The text holds no date, so it reads back as 13:05:09 on the epoch day and not as the
        // January 2004 moment it was made from.
        EXPECT_EQ(back.seconds, CmTime(13, 5, 9).seconds) << l.code << ": " << text.text();
    }
}
