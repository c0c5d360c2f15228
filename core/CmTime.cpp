/*
 * Keeps a moment as one UTC count and works out everything local from it. The constructors add the
 * zone offset to local time, and getLocalSeconds takes it off again for the hour, minute, date and
 * text. These conversions share one process-wide zone state, read at first use and replaced by
 * loadTimeZone. Text is range-checked in 64 bits before a constructor narrows it to the 32-bit
 * count. The interface methods wrap the same getters for components, while comparison, hashing and
 * storage use the bare count.
 */
#include "core/CmTime.h"

#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/CmDate.h"
#include "core/CmDuration.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FHostClassRegistry.h"

#include <windows.h>

#include <cstring>
#include <ctime>

CM_REGISTER_CLASS(CmTime, 0);
CM_DEFINE_IID(CmTimeInterface, 0xAB108A08, 0x4C06492A, 0xB99ED679, 0x43466024);

// Components create times by the interface's identifier.
static FHostClassRegistrar gTimeHostClass([] {
    registerHostClass(CmTimeInterface::iid.bytes(), &CmTime::createHostInstance);
});

// Holds only with 4-byte pointers: at 8 bytes the two virtual table pointers alone would fill the
// 16 bytes. A further data member breaks it as well.
static_assert(sizeof(CmTime) == 16, "a time is its object part, its interface part and the seconds");

namespace cmtime_detail {

struct ZoneState
{
    int32 offset;
    bool daylight;
};

ZoneState readZone()
{
    // _tzset fills _timezone and _daylight, so it has to run before they are read.
    _tzset();
    ZoneState zone;
    zone.offset = int32(_timezone);
    zone.daylight = _daylight != 0;
    return zone;
}

ZoneState& zone()
{
    // Built on the first call, so a time made during static initialization already finds a zone.
    // The reference lets loadTimeZone overwrite the state.
    static ZoneState state = readZone();
    return state;
}

// Seconds of local standard time from the epoch day to 00:00 of a day.
int64 dayStart(uint32 julian) { return (int64(julian) - CmDate::kEpochJulian) * 86400; }

uint32 lastSunday(int day, int month, int year)
{
    uint32 j = julianDay(day, month, year);
    // j % 7 is 0 for a Monday, so the term counts the days since Sunday. October 31, 2001, a
    // Wednesday, gives 2 and then 3, which leads back to October 28.
    return j - uint32((j % 7 + 1) % 7);
}

uint32 firstSunday(int month, int year)
{
    uint32 j = julianDay(1, month, year);
    // The days still to go to a Sunday, 0 if the 1st is one. April 1, 2002, a Monday, gives 7 - 1
    // = 6 and so April 7.
    return j + uint32((7 - (j % 7 + 1)) % 7);
}

// Local standard time on a day as UTC seconds (taken modulo 2^32 like every time).
uint32 standardTimeOn(uint32 julian, int hour) { return uint32(zone().offset + dayStart(julian) + hour * 3600); }

} // namespace cmtime_detail

namespace cmtimed = cmtime_detail;

//------------------------------------------------------------------------------------------------------------
// Zone and daylight saving
//------------------------------------------------------------------------------------------------------------

int32 CmTime::getZoneOffset() { return cmtimed::zone().offset; }
bool CmTime::hasDaylightSaving() { return cmtimed::zone().daylight; }
// Existing times keep their UTC seconds and read differently afterwards if the offset has changed.
void CmTime::loadTimeZone() { cmtimed::zone() = cmtimed::readZone(); }

CmTime& dstStart(CmTime& out, int year)
{
    uint32 day;
    if (year == 1974)
        day = julianDay(6, 1, 1974);
    else if (year == 1975)
        day = julianDay(23, 2, 1975);
    else if (year <= 1986)
        day = cmtimed::lastSunday(30, 4, year);
    else
        day = cmtimed::firstSunday(4, year);
    out.seconds = cmtimed::standardTimeOn(day, 2);
    return out;
}

CmTime& dstEnd(CmTime& out, int year)
{
    // 01:00 standard time is 02:00 on a clock still showing daylight time.
    out.seconds = cmtimed::standardTimeOn(cmtimed::lastSunday(31, 10, year), 1);
    return out;
}

bool CmTime::isDaylightSaving(uint32 value)
{
    if (!hasDaylightSaving())
        return false;
    int year = CmDate(value / 86400 + CmDate::kEpochJulian).getYear();
    CmTime start, end;
    dstStart(start, year);
    dstEnd(end, year);
    // The start belongs to the period, the end does not. For 2037 both limits wrap past 2^32 to
    // small counts, so the first weeks of that year, which the count still reaches, lie beyond the
    // end and are standard time.
    return start.seconds <= value && value < end.seconds;
}

//------------------------------------------------------------------------------------------------------------
// Construction and conversion
//------------------------------------------------------------------------------------------------------------

CmTime::CmTime(int hour, int minute, int second)
    : seconds(uint32(int64(getZoneOffset()) + (int64(hour) * 60 + minute) * 60 + second))
{
}

CmTime::CmTime(const CmDate& date, int hour, int minute, int second)
{
    // The wall clock is first taken as standard time and moved back an hour if that falls in the
    // daylight period. With an offset of 18000, noon on July 1, 2001 becomes 17:00 UTC and then
    // 16:00. The hour from 01:00 that occurs twice in October is read as standard time.
    int64 local = cmtimed::dayStart(date.julian) + (int64(hour) * 60 + minute) * 60 + second;
    seconds = uint32(int64(getZoneOffset()) + local);
    if (isDaylightSaving(seconds))
        seconds -= 3600;
}

FInterface* CmTime::createHostInstance() { return static_cast<CmTimeInterface*>(new CmTime()); }

int64 CmTime::getLocalSeconds() const
{
    // Example for an offset of -3600: 00:30 on the epoch day is stored as 2^32 - 1800. Taking off
    // the offset gives 2^32 + 1800, which the step below brings back to 1800.
    int64 local = int64(seconds) - getZoneOffset();
    // Past the top of the count lies a moment before the epoch in UTC (the count taken modulo 2^32, as a
    // time of day east of Greenwich is made); below zero, a local moment before the epoch.
    if (local > int64(0xFFFFFFFFu))
        local -= int64(1) << 32;
    if (local >= 0 && isDaylightSaving(uint32(local)))
        local += 3600;
    return local;
}

CmTime& CmTime::toLocal(CmTime& out) const
{
    out.seconds = uint32(getLocalSeconds());
    return out;
}

namespace {
// Rounds down where plain division rounds toward zero, so moments before the epoch fall on the
// right day. For -3600 seconds the day is -1 and the remainder 82800, which is 23:00 on December
// 31, 1900.
int64 floorDiv(int64 a, int64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64 floorMod(int64 a, int64 b) { return a - floorDiv(a, b) * b; }
} // namespace

int CmTime::getHour() const { return int(floorMod(getLocalSeconds(), 86400) / 3600); }

int CmTime::getMinute() const { return int(floorMod(getLocalSeconds(), 3600) / 60); }

CmDate& CmTime::toDate(CmDate& out) const
{
    out.julian = uint32(floorDiv(getLocalSeconds(), 86400) + CmDate::kEpochJulian);
    return out;
}

bool CmTime::format(CmCString& out, bool withSeconds) const
{
    SYSTEMTIME st;
    std::memset(&st, 0, sizeof(st));
    st.wHour = WORD(getHour());
    st.wMinute = WORD(getMinute());
    st.wSecond = WORD(getSecond());
    char buffer[100];
    if (GetTimeFormatA(LCID(CmDate::programLocale()), withSeconds ? 0 : TIME_NOSECONDS, &st, nullptr, buffer,
                       sizeof(buffer)) == 0)
        buffer[0] = 0;
    out.assign(buffer, -1);
    return true;
}

bool CmTime::parse(const CmCString& text) { return parse(text.text()); }

bool CmTime::parse(const char* text)
{
    CmDateTimeFields f;
    if (!CmDate::parseText(text, false, f))
        return false;
    // December 30, 1899 is day zero of OLE Automation dates and stands here for a time without a
    // date. A text naming that very date is therefore read as a time of day too.
    if (f.year == 1899 && f.month == 12 && f.day == 30) {
        *this = CmTime(f.hour, f.minute, f.second);
        return true;
    }
    CmDate date(f.day, f.month, f.year);
    // Moments before 1901-01-01 00:00 UTC or past the last second of the count do not fit.
    int64 utc = int64(getZoneOffset()) + cmtimed::dayStart(date.julian) + f.hour * 3600 + f.minute * 60 + f.second;
    // Must come before the constructor, which would wrap silently. With an offset of 18000 the
    // earliest accepted text is 19:00 on December 31, 1900: -86400 + 68400 + 18000 = 0. The
    // daylight hour can be left out because both ends of the range lie in winter.
    if (date.julian == 0 || utc < 0 || utc > int64(0xFFFFFFFFu))
        return false;
    *this = CmTime(date, f.hour, f.minute, f.second);
    return true;
}

void CmTime::durationText(CmCString& out, bool dropSeconds) const { formatDuration(out, seconds, dropSeconds); }

//------------------------------------------------------------------------------------------------------------
// Interface
//------------------------------------------------------------------------------------------------------------

tresult CM_COMCALL CmTime::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    CM_QUERY_INTERFACE(iidBytes, obj, CmTimeInterface, this)
    return CmObject::queryInterface(iidBytes, obj);
}

tresult CM_COMCALL CmTime::getHour(int32* out)
{
    if (!out)
        return kInvalidArgument;
    *out = getHour();
    return kResultOk;
}

tresult CM_COMCALL CmTime::getMinute(int32* out)
{
    if (!out)
        return kInvalidArgument;
    *out = getMinute();
    return kResultOk;
}

tresult CM_COMCALL CmTime::getSecond(int32* out)
{
    if (!out)
        return kInvalidArgument;
    *out = getSecond();
    return kResultOk;
}

tresult CM_COMCALL CmTime::setNow()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    // The wall clock goes in as standard time, yet reads back unchanged because the epoch day is
    // in January, outside the daylight period.
    seconds = CmTime(st.wHour, st.wMinute, st.wSecond).seconds;
    return kResultOk;
}

tresult CM_COMCALL CmTime::getDate(FInterface* date)
{
    if (!date)
        return kInvalidArgument;
    void* object = nullptr;
    date->queryInterface(CmObject::iid.bytes(), &object);
    // The void pointer must first become the exact type that was asked for, CmObject; only then
    // can cmCast test for a date.
    CmDate* target = cmCast<CmDate>(static_cast<CmObject*>(object));
    if (!target)
        return kInvalidArgument;
    toDate(*target);
    return kResultOk;
}

//------------------------------------------------------------------------------------------------------------
// Object operations
//------------------------------------------------------------------------------------------------------------

bool CmTime::isEqual(const CmObject* other) const
{
    if (const CmTime* time = cmCast<CmTime>(other))
        return time->seconds == seconds;
    return CmObject::isEqual(other);
}

int32 CmTime::compare(const CmObject* other) const
{
    // Compared rather than subtracted, as a difference of two unsigned counts may not fit an
    // int32.
    if (const CmTime* time = cmCast<CmTime>(other))
        return seconds < time->seconds ? -1 : (seconds > time->seconds ? 1 : 0);
    return CmObject::compare(other);
}

// The unsigned remainder stays within 0 to n - 1 even for counts above 2^31: 3000000000 with n = 7
// gives 4. The test also keeps a zero n from dividing.
int32 CmTime::hash(int32 n) const { return n > 0 ? int32(seconds % uint32(n)) : 0; }

bool CmTime::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeUInt32(seconds);
    return archive.getStatus() == kArchiveOk;
}

bool CmTime::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    uint32 value = 0;
    // A failed read leaves the previous seconds in place.
    if (stream->readUInt32(&value))
        seconds = value;
    return archive.getStatus() == kArchiveOk;
}

// Widened to 64 bits so that counts above 2^31 stay positive.
bool CmTime::storeAttributes(FAttributes& attributes) { return attributes.setInt("Seconds", int64(seconds)); }

bool CmTime::restoreAttributes(FAttributes& attributes) { return attributes.getUInt32("Seconds", seconds); }

//------------------------------------------------------------------------------------------------------------
// Runtime wrappers
//------------------------------------------------------------------------------------------------------------

int64 currentTimeValue() { return int64(std::time(nullptr)); }

bool localTimeOf(int64 value, struct tm& out)
{
    time_t t = time_t(value);
    struct tm* local = std::localtime(&t);
    if (!local)
        return false;
    // Copied because localtime answers a buffer of the runtime that a later call overwrites.
    out = *local;
    return true;
}
