// Points in time as unsigned 32-bit seconds in UTC from 1901-01-01 00:00, the process's time-zone state
// with its one daylight-saving rule, and the time's COM-style interface for components and scripts.
#pragma once

#include "core/CmObject.h"

class CmCString;
class CmDate;

// The interface of a time offered to components; every operation answers a result code.
class CmTimeInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL getHour(int32* out) = 0;
    virtual tresult CM_COMCALL getMinute(int32* out) = 0;
    virtual tresult CM_COMCALL getSecond(int32* out) = 0;
    virtual tresult CM_COMCALL setNow() = 0;
    // Sets a date object (asked for the framework object behind it) to the time's local date;
    // 0x80070057 when it is null or no date.
    virtual tresult CM_COMCALL getDate(FInterface* date) = 0;

    static const FUID iid;

protected:
    ~CmTimeInterface() {}
};

class CmTime : public CmObject, public CmTimeInterface
{
    CM_CLASS(CmTime, CmObject)
public:
    CmTime() : seconds(0) {}
    explicit CmTime(uint32 seconds) : seconds(seconds) {}
    // Local standard time of day on the epoch day.
    CmTime(int hour, int minute, int second);
    // Local wall-clock time on a date (daylight saving by the rule). Like every count it is taken modulo
    // 2^32: a date outside 1901-01-01 .. 2037-02-06 (or no valid date) gives no meaningful time, which is
    // why `parse` refuses such texts.
    CmTime(const CmDate& date, int hour, int minute, int second);
    CmTime(const CmTime& other) : CmObject(other), CmTimeInterface(), seconds(other.seconds) {}
    CmTime& operator=(const CmTime& other)
    {
        seconds = other.seconds;
        return *this;
    }
    ~CmTime() {}

    static CmObject* create() { return new CmTime(); }
    // The host-class getter: a new time's interface, owned by the caller.
    static FInterface* createHostInstance();

    // The process's zone: seconds that added to local standard time give UTC (positive west of
    // Greenwich), and whether the zone observes daylight saving. Read from the runtime's time-zone state
    // (the TZ variable first, else the system's zone) before the first conversion; `loadTimeZone` reads
    // it again.
    static int32 getZoneOffset();
    static bool hasDaylightSaving();
    static void loadTimeZone();

    bool isDaylightSaving() const { return isDaylightSaving(seconds); }
    // The rule applied to a count of seconds, for the year of its UTC day.
    static bool isDaylightSaving(uint32 seconds);

    // Local time as seconds from the epoch, in 64 bits: negative for a local moment before the epoch
    // (1901-01-01 00:00 UTC west of Greenwich). The hour, minute, date and format read it.
    int64 getLocalSeconds() const;
    // The local seconds as a time (modulo 2^32).
    CmTime& toLocal(CmTime& out) const;
    int getHour() const;
    int getMinute() const;
    int getUtcHour() const { return int(seconds % 86400 / 3600); }
    int getUtcMinute() const { return int(seconds % 3600 / 60); }
    int getSecond() const { return int(seconds % 60); }
    // The local date.
    CmDate& toDate(CmDate& out) const;

    // The local time of day by the system's time format in the program's language; an empty text when
    // the system fails. Always true.
    bool format(CmCString& out, bool withSeconds) const;
    // A date and time, or a time alone, in the program's language. False, unchanged, when the text does
    // not read or names a moment outside the range of the seconds.
    bool parse(const CmCString& text);
    bool parse(const char* text);
    // The seconds as a duration ("1 hour, 1 minute").
    void durationText(CmCString& out, bool dropSeconds) const;

    // Interface.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }
    tresult CM_COMCALL getHour(int32* out) override;
    tresult CM_COMCALL getMinute(int32* out) override;
    tresult CM_COMCALL getSecond(int32* out) override;
    // The current local time of day (the system's local clock) on the epoch day.
    tresult CM_COMCALL setNow() override;
    tresult CM_COMCALL getDate(FInterface* date) override;

    // By seconds against other times.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    int32 hash(int32 n) const override;

    // One uint32, the seconds.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // One unsigned 32-bit member "Seconds"; restoring fails, unchanged, without it.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    uint32 seconds;
};

// The limits of the daylight-saving period of a year: 02:00 local standard time on its first day
// (the first Sunday of April; the last Sunday of April up to 1986; January 6 in 1974, February 23 in
// 1975) and 01:00 local standard time on the last Sunday of October.
CmTime& dstStart(CmTime& out, int year);
CmTime& dstEnd(CmTime& out, int year);

// The runtime's current calendar time and its local broken-down form.
int64 currentTimeValue();
bool localTimeOf(int64 value, struct tm& out);
