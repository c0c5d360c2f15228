// Calendar days as Julian day numbers (0 for no valid date), the calendar arithmetic behind them, and
// the date's COM-style interface for components and scripts.
#pragma once

#include "core/CmObject.h"

class CmCString;

// Days and months by number: days 1 Monday .. 7 Sunday, months 1 January .. 12 December.
// Years 0-99 passed to julianDay count as 1900-1999.
uint32 julianDay(int day, int month, int year);
bool isLeapYear(int year);
// 0 for a month outside 1-12.
int daysInMonth(int month, int year);
bool isValidDay(int day, int month, int year);
// Index of an English name (any letter case); 0 when it is none.
int weekdayFromName(const char* name);
int monthFromName(const char* name);
// English names; null outside 1-7 or 1-12.
const char* dayName(int weekday);
const char* monthName(int month);

// The interface of a date offered to components; every operation answers a result code.
class CmDateInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL getDay(int32* out) = 0;
    virtual tresult CM_COMCALL getMonth(int32* out) = 0;
    virtual tresult CM_COMCALL getYear(int32* out) = 0;
    virtual tresult CM_COMCALL setToday() = 0;
    // The formatted date (style 0 short, 1 and 2 long) into 128 characters, always terminated; 1 when the
    // system cannot format it.
    virtual tresult CM_COMCALL format(int32 style, char* out128) = 0;

    static const FUID iid;

protected:
    ~CmDateInterface() {}
};

// A calendar date read from a text, as the system's date parser found it.
struct CmDateTimeFields
{
    int year, month, day, hour, minute, second;
};

class CmDate : public CmObject, public CmDateInterface
{
    CM_CLASS(CmDate, CmObject)
public:
    enum { kEpochJulian = 2415386 }; // 1901-01-01, the day on which CmTime's seconds start

    CmDate() : julian(0) {}
    explicit CmDate(uint32 julian) : julian(julian) {}
    CmDate(int day, int month, int year) : julian(julianDay(day, month, year)) {}
    CmDate(int day, const char* monthName, int year) : julian(julianDay(day, monthFromName(monthName), year)) {}
    // Year 0: days after the epoch day; otherwise days after December 31 of the year before (years 1-100
    // count as 1901-2000). 0 when the count leaves the range of day numbers.
    CmDate(int dayOfYear, int year);
    CmDate(const CmDate& other) : CmObject(other), CmDateInterface(), julian(other.julian) {}
    CmDate& operator=(const CmDate& other)
    {
        julian = other.julian;
        return *this;
    }
    ~CmDate() {}

    static CmObject* create() { return new CmDate(); }
    // The host-class getter: a new date's interface, owned by the caller.
    static FInterface* createHostInstance();
    // The process-wide epoch day (1901-01-01).
    static const CmDate& epoch();

    // Calendar fields; all 0 for the julian number 0.
    void toMonthDayYear(int& month, int& day, int& year) const;
    int getDay() const;
    int getMonth() const;
    int getYear() const;
    // 1 Monday .. 7 Sunday.
    int getDayOfWeek() const { return int(julian % 7) + 1; }
    const char* getDayName() const { return dayName(getDayOfWeek()); }
    const char* getMonthName() const { return monthName(getMonth()); }
    int getDayOfYear() const;
    bool isLeapYear() const { return ::isLeapYear(getYear()); }
    // Day of the year on which the month starts in the date's year; 0 outside 1-12.
    int firstDayOfMonthInYear(int month) const;
    int firstDayOfMonthInYear() const { return firstDayOfMonthInYear(getMonth()); }

    // 0 for no valid date, and when the sum leaves the range of day numbers (never wraps around).
    CmDate& addDays(CmDate& out, int32 days) const;
    // A day count held in a date: this julian number minus the other's.
    CmDate& difference(CmDate& out, const CmDate& other) const;
    // The last day strictly before this one with that weekday; 0 for a weekday outside 1-7.
    CmDate& previousWeekday(CmDate& out, int weekday) const;
    CmDate& previousWeekday(CmDate& out, const char* weekdayName) const;

    // False, unchanged, for a day the month lacks.
    bool setDay(int day);
    // False outside 1-12; a day the new month lacks gives julian 0.
    bool setMonth(int month);
    // False, unchanged, when the day and month give no date in that year.
    bool setYear(int year);

    // Style 0 the system's short date, 1 and 2 its long date, in the program's language.
    bool format(CmCString& out, int style) const;
    // The date part of a text in the program's language; false, unchanged, when it cannot be read.
    bool parse(const char* text);

    // Interface.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }
    tresult CM_COMCALL getDay(int32* out) override;
    tresult CM_COMCALL getMonth(int32* out) override;
    tresult CM_COMCALL getYear(int32* out) override;
    // Today by the runtime's local calendar time.
    tresult CM_COMCALL setToday() override;
    tresult CM_COMCALL format(int32 style, char* out128) override;

    // By julian number against other dates.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    int32 hash(int32 n) const override;

    // One uint32, the julian number.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // One unsigned 32-bit member "Julian"; restoring fails, unchanged, without it.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The Windows locale of the program's language (its primary language id, default sublanguage).
    static uint32 programLocale();
    // Reads a text with the system's automation date parser in the program's language (the date alone
    // when dateOnly); false for a null text, one that does not fit the parser's 100 characters, or one
    // that does not read as a date.
    static bool parseText(const char* text, bool dateOnly, CmDateTimeFields& out);

    uint32 julian;
};
