/*
 * Keeps a date as one day number, with 0 for no valid date, and converts it to and from calendar
 * fields. julianDay and toMonthDayYear are the inverse pair on which the getters, setters and
 * day-of-year calculations rest. Text is formatted and parsed by Windows in the program's locale,
 * and parsed fields pass through julianDay before they are stored. The interface methods wrap the
 * plain ones and reject null output pointers. Archives and attributes hold the bare day number.
 */
#include "core/CmDate.h"

#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/CmLanguage.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FHostClassRegistry.h"

#include <windows.h>
#include <oleauto.h>

#include <cstring>
#include <ctime>

CM_REGISTER_CLASS(CmDate, 0);
CM_DEFINE_IID(CmDateInterface, 0xC7C3FC58, 0x10D14FD0, 0x923DBFF3, 0x6627C573);

// Components create dates by the interface's identifier.
static FHostClassRegistrar gDateHostClass([] {
    registerHostClass(CmDateInterface::iid.bytes(), &CmDate::createHostInstance);
});

static_assert(sizeof(CmDate) == 16, "a date is its object part, its interface part and the day number");

namespace cmdate_detail {

const char* const kDayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
// Same order as the mixed-case table, since the position found here is the weekday number; Monday
// is 1.
const char* const kDayNamesUpper[7] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
const char* const kMonthNamesUpper[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                          "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Day of the year on which each month starts in a common year; firstDayOfMonthInYear adds the leap
// day.
const int kMonthStarts[12] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

// Shared by both conversions and must stay the same in both: 1 March of year 0 becomes 1 + 1721119
// = 1721120.
const uint32 kJulianOffset = 1721119;
const int kParseBufferUnits = 100;
const int kFormatBufferSize = 100;

// Index (1-based) of a name in a capital table after upper-casing it (ASCII); 0 when absent.
int findUpperName(const char* name, const char* const* table, int count)
{
    if (!name)
        return 0;
    char upper[16];
    size_t length = std::strlen(name);
    if (length >= sizeof(upper))
        return 0; // longer than every name in the tables
    // Runs up to and including the terminating zero, which strcmp needs.
    for (size_t i = 0; i <= length; i++) {
        char c = name[i];
        upper[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    for (int i = 0; i < count; i++)
        if (std::strcmp(upper, table[i]) == 0)
            return i + 1;
    return 0;
}

// A day number, or 0 (no valid date) when the count leaves the range of day numbers instead of wrapping.
uint32 dayNumber(int64 number) { return (number >= 1 && number <= int64(0xFFFFFFFFu)) ? uint32(number) : 0; }

void copyTerminated(char* out, int capacity, const char* text)
{
    // Cuts text that is too long: a capacity of 128 keeps at most 127 characters and the zero.
    size_t length = std::strlen(text);
    if (length > size_t(capacity - 1))
        length = size_t(capacity - 1);
    std::memcpy(out, text, length);
    out[length] = 0;
}

} // namespace cmdate_detail

namespace cmdated = cmdate_detail;

//------------------------------------------------------------------------------------------------------------
// Calendar functions
//------------------------------------------------------------------------------------------------------------

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int month, int year)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeapYear(year))
        return 29;
    return cmdated::kMonthLengths[month - 1];
}

bool isValidDay(int day, int month, int year)
{
    // Days below 1 are no days of the month (a negative day would silently name another date).
    if (day < 1 || month < 1 || month > 12)
        return false;
    return day <= daysInMonth(month, year);
}

uint32 julianDay(int day, int month, int year)
{
    // Two-digit years belong to the 1900s: 99 means 1999, while 100 stays 100.
    if (year >= 0 && year <= 99)
        year += 1900;
    // Negative years have no day numbers here; the formula counts forward from March of year 0.
    if (year < 0 || !isValidDay(day, month, year))
        return 0;
    // Years are counted from March, so the leap day falls at the end and does not shift the later
    // months. January and February become months 10 and 11 of the year before.
    int64 m, y = year;
    if (month < 3) {
        m = month + 9;
        y--;
    } else {
        m = month - 3;
    }
    int64 c = y / 100;
    int64 ya = y - 100 * c;
    // For 1 January 2000, m is 10, c is 19 and ya is 99: 1 + 306 + 36159 + 693960 + 1721119 =
    // 2451545. The divisions must truncate separately, as the leap days come from the dropped
    // fractions.
    int64 result = day + (153 * m + 2) / 5 + (1461 * ya) / 4 + (146097 * c) / 4 + cmdated::kJulianOffset;
    return result > int64(0xFFFFFFFFu) ? 0 : uint32(result);
}

int weekdayFromName(const char* name) { return cmdated::findUpperName(name, cmdated::kDayNamesUpper, 7); }
int monthFromName(const char* name) { return cmdated::findUpperName(name, cmdated::kMonthNamesUpper, 12); }
const char* dayName(int weekday) { return (weekday >= 1 && weekday <= 7) ? cmdated::kDayNames[weekday - 1] : nullptr; }
const char* monthName(int month) { return (month >= 1 && month <= 12) ? cmdated::kMonthNames[month - 1] : nullptr; }

//------------------------------------------------------------------------------------------------------------
// CmDate
//------------------------------------------------------------------------------------------------------------

CmDate::CmDate(int dayOfYear, int year) : julian(0)
{
    int64 before;
    // Year 0 names no calendar year here: the days are counted from kEpochJulian.
    if (year == 0) {
        before = kEpochJulian;
    } else {
        // Years 1 to 100 mean 1901 to 2000, so day 1 of year 100 follows 31 December 1999.
        if (year >= 1 && year <= 100)
            year += 1900;
        before = julianDay(31, 12, year - 1);
        if (before == 0)
            return;
    }
    // The day is not limited to the year's length: day 366 of 2001 is 1 January 2002, and day 0 is
    // the last day of 2000.
    julian = cmdated::dayNumber(before + dayOfYear);
}

// The cast selects the CmDateInterface part of the object, the one whose identifier is registered
// with this function.
FInterface* CmDate::createHostInstance() { return static_cast<CmDateInterface*>(new CmDate()); }

const CmDate& CmDate::epoch()
{
    static const CmDate epochDay{uint32(kEpochJulian)};
    return epochDay;
}

void CmDate::toMonthDayYear(int& month, int& day, int& year) const
{
    if (julian == 0) {
        month = day = year = 0;
        return;
    }
    // Undoes julianDay step by step: century, year in the century, then month and day. For
    // 2451545, j is 730426, c is 19, d is 36465, y is 99, e is 307 and m is 10, which gives day 1
    // of January 2000.
    int64 j = int64(julian) - cmdated::kJulianOffset;
    int64 c = (4 * j - 1) / 146097;
    int64 d = (4 * j - 1 - 146097 * c) / 4;
    int64 y = (4 * d + 3) / 1461;
    int64 e = (4 * d + 3 - 1461 * y + 4) / 4;
    int64 m = (5 * e - 3) / 153;
    day = int((5 * e - 3 - 153 * m + 5) / 5);
    year = int(100 * c + y);
    if (m < 10) {
        month = int(m + 3);
    } else {
        // Months 10 and 11 are January and February, which belong to the next calendar year.
        month = int(m - 9);
        year++;
    }
}

int CmDate::getDay() const
{
    int m, d, y;
    toMonthDayYear(m, d, y);
    return d;
}

int CmDate::getMonth() const
{
    int m, d, y;
    toMonthDayYear(m, d, y);
    return m;
}

int CmDate::getYear() const
{
    int m, d, y;
    toMonthDayYear(m, d, y);
    return y;
}

// An invalid date gives 0, because year -1 has day number 0 as well.
int CmDate::getDayOfYear() const { return int(int64(julian) - julianDay(31, 12, getYear() - 1)); }

int CmDate::firstDayOfMonthInYear(int month) const
{
    if (month < 1 || month > 12)
        return 0;
    // March starts on day 60, or on day 61 in a leap year.
    int start = cmdated::kMonthStarts[month - 1];
    if (month >= 3 && isLeapYear())
        start++;
    return start;
}

CmDate& CmDate::addDays(CmDate& out, int32 days) const
{
    // The sum is formed in 64 bits, so leaving the range gives 0 instead of wrapping. An invalid
    // date stays invalid.
    out.julian = julian == 0 ? 0 : cmdated::dayNumber(int64(julian) + days);
    return out;
}

CmDate& CmDate::difference(CmDate& out, const CmDate& other) const
{
    // The result is a count of days kept in a date object, not a calendar date. The subtraction is
    // unsigned, so this date should not be earlier than the other.
    out.julian = julian - other.julian;
    return out;
}

CmDate& CmDate::previousWeekday(CmDate& out, int weekday) const
{
    if (weekday < 1 || weekday > 7 || julian == 0) {
        out.julian = 0;
        return out;
    }
    // From Wednesday (3) to Friday (5) this gives (3 - 5 + 7) % 7 = 5 days back. The same weekday
    // gives 0 and becomes 7, so the result is strictly earlier.
    int back = (getDayOfWeek() - weekday + 7) % 7;
    if (back == 0)
        back = 7;
    out.julian = cmdated::dayNumber(int64(julian) - back);
    return out;
}

CmDate& CmDate::previousWeekday(CmDate& out, const char* weekdayName) const
{
    // An unknown or null name becomes weekday 0, which makes the result invalid.
    return previousWeekday(out, weekdayFromName(weekdayName));
}

bool CmDate::setDay(int day)
{
    int m, d, y;
    toMonthDayYear(m, d, y);
    // An invalid date has month 0 and fails here, so a day cannot be set on it.
    if (!isValidDay(day, m, y))
        return false;
    julian = julianDay(day, m, y);
    return true;
}

bool CmDate::setMonth(int month)
{
    if (month < 1 || month > 12)
        return false;
    int m, d, y;
    toMonthDayYear(m, d, y);
    julian = julianDay(d, month, y);
    return true;
}

bool CmDate::setYear(int year)
{
    int m, d, y;
    toMonthDayYear(m, d, y);
    // 29 February moved to 2001 gives 0, and the date is left unchanged. Two-digit years are
    // widened by julianDay.
    uint32 result = julianDay(d, m, year);
    if (result == 0)
        return false;
    julian = result;
    return true;
}

// Combines the primary language with the default sublanguage of Windows identifiers: 0x09 becomes
// 0x409.
uint32 CmDate::programLocale() { return uint32(getPrimaryLanguageId(CmLanguage::getLanguage())) | 0x400; }

bool CmDate::format(CmCString& out, int style) const
{
    int m, d, y;
    toMonthDayYear(m, d, y);
    SYSTEMTIME st;
    std::memset(&st, 0, sizeof(st));
    st.wYear = WORD(y);
    st.wMonth = WORD(m);
    st.wDay = WORD(d);
    char buffer[cmdated::kFormatBufferSize];
    // The year test rejects values that do not fit the 16-bit field filled above. On failure the
    // output string is not touched.
    if (julian == 0 || y < 1 || y > 0xFFFF ||
        GetDateFormatA(LCID(programLocale()), style == 0 ? DATE_SHORTDATE : DATE_LONGDATE, &st, nullptr, buffer,
                       sizeof(buffer)) == 0)
        return false;
    out.assign(buffer, -1);
    return true;
}

bool CmDate::parseText(const char* text, bool dateOnly, CmDateTimeFields& out)
{
    if (!text)
        return false;
    // The length -1 converts the terminating zero as well, so at most 99 units of text fit; longer
    // text makes the conversion fail.
    WCHAR wide[cmdated::kParseBufferUnits];
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, cmdated::kParseBufferUnits) == 0)
        return false;
    DATE value = 0;
    if (FAILED(VarDateFromStr(wide, LCID(programLocale()), dateOnly ? VAR_DATEVALUEONLY : 0, &value)))
        return false;
    SYSTEMTIME st;
    if (!VariantTimeToSystemTime(value, &st))
        return false;
    // Filled only after every conversion has succeeded, so a failed parse leaves the caller's
    // fields as they were.
    out.year = st.wYear;
    out.month = st.wMonth;
    out.day = st.wDay;
    out.hour = st.wHour;
    out.minute = st.wMinute;
    out.second = st.wSecond;
    return true;
}

bool CmDate::parse(const char* text)
{
    CmDateTimeFields fields;
    if (!parseText(text, true, fields))
        return false;
    // Checked before it is stored, so text that names no usable day leaves the date unchanged.
    uint32 result = julianDay(fields.day, fields.month, fields.year);
    if (result == 0)
        return false;
    julian = result;
    return true;
}

tresult CM_COMCALL CmDate::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    CM_QUERY_INTERFACE(iidBytes, obj, CmDateInterface, this)
    return CmObject::queryInterface(iidBytes, obj);
}

tresult CM_COMCALL CmDate::getDay(int32* out)
{
    if (!out)
        return kInvalidArgument;
    *out = getDay();
    return kResultOk;
}

tresult CM_COMCALL CmDate::getMonth(int32* out)
{
    if (!out)
        return kInvalidArgument;
    *out = getMonth();
    return kResultOk;
}

tresult CM_COMCALL CmDate::getYear(int32* out)
{
    if (!out)
        return kInvalidArgument;
    *out = getYear();
    return kResultOk;
}

tresult CM_COMCALL CmDate::setToday()
{
    time_t now = std::time(nullptr);
    struct tm* local = std::localtime(&now);
    // The C library counts months from 0 and years from 1900: March 2024 arrives as 2 and 124.
    if (local)
        julian = julianDay(local->tm_mday, local->tm_mon + 1, local->tm_year + 1900);
    return kResultOk;
}

// The caller's buffer must have room for 128 bytes; when formatting fails it receives an empty
// text.
tresult CM_COMCALL CmDate::format(int32 style, char* out128)
{
    if (!out128)
        return kInvalidArgument;
    CmCString text;
    if (!format(text, int(style))) {
        out128[0] = 0;
        return kResultFalse;
    }
    cmdated::copyTerminated(out128, 128, text.text());
    return kResultOk;
}

bool CmDate::isEqual(const CmObject* other) const
{
    if (const CmDate* date = cmCast<CmDate>(other))
        return date->julian == julian;
    return CmObject::isEqual(other);
}

int32 CmDate::compare(const CmObject* other) const
{
    // Compared rather than subtracted, since a difference of unsigned day numbers may not fit a
    // signed 32-bit result.
    if (const CmDate* date = cmCast<CmDate>(other))
        return julian < date->julian ? -1 : (julian > date->julian ? 1 : 0);
    return CmObject::compare(other);
}

// Equal dates share a hash: 2451545 with n = 100 gives 45. The test on n prevents a division by
// zero.
int32 CmDate::hash(int32 n) const { return n > 0 ? int32(julian % uint32(n)) : 0; }

bool CmDate::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeUInt32(julian);
    // Success is taken from the archive's status rather than from the write call.
    return archive.getStatus() == kArchiveOk;
}

bool CmDate::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    uint32 value = 0;
    // A failed read keeps the previous date.
    if (stream->readUInt32(&value))
        julian = value;
    return archive.getStatus() == kArchiveOk;
}

// Widened to 64 bits, so day numbers above the signed 32-bit range stay positive.
bool CmDate::storeAttributes(FAttributes& attributes) { return attributes.setInt("Julian", int64(julian)); }

bool CmDate::restoreAttributes(FAttributes& attributes) { return attributes.getUInt32("Julian", julian); }
