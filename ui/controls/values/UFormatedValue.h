// An integer value shown with a unit: a frequency in kHz, a channel count, a bit depth, a bit rate, a
// size in bytes, KB, MB or GB, a date and time, or a duration. The format is fixed at construction and
// not stored. The module also holds the routines that build these texts, clock-style times and the name
// of a copy of a named thing.
#pragma once

#include "ui/controls/values/UIntValue.h"

class CmTime;

class UFormatedValue : public UIntValue
{
    CM_CLASS_UNREGISTERED (UFormatedValue, UIntValue)
public:
    enum Format : int32 {
        kPlain = -1,
        kFrequency = 0,
        kChannels = 1,
        kBitDepth = 2,
        kBitRate = 3,
        kByteSize = 4,
        kDateTime = 5,
        kDuration = 6
    };

    // The range min..max with the value at min; a date and time takes the whole int32 range at once.
    UFormatedValue(int32 format, int32 minimum, int32 maximum);
    UFormatedValue(const UFormatedValue& other) : UIntValue(other), format(other.format) {}
    ~UFormatedValue() {}

    int32 getFormat() const { return format; }
    // The value's text by the format; the plain number for an unknown format.
    void toString(CmCString& out) const override;
    // A date and time parses as a time (the value stays when it does not read, the target is told all
    // the same); every other format reads its leading number.
    void CM_COMCALL setString(const char* text) override;

    // A date and time: the value as its seconds, true. False, unchanged, for other formats.
    bool getTime(CmTime& out) const;
    // The time's seconds, the target not told.
    void setTime(const CmTime& time);

private:
    int32 format;
};

// The buffer routines write at most size - 1 characters and a terminating zero (nothing for a size below
// 1) and answer the buffer. A format outside -1..6 writes nothing.
char* formatValue(char* buffer, int32 size, int64 value, int32 format);
CmCString& formatValue(CmCString& out, int64 value, int32 format);
// "%.3f kHz".
char* formatFrequency(char* buffer, int32 size, float hertz);
// "Mono", "Stereo", else "%d Channels".
char* formatChannels(char* buffer, int32 size, int32 channels);
// "32 bit float", else "%d bit".
char* formatBitDepth(char* buffer, int32 size, int32 bits);
// Whole kBit/s, truncated toward zero.
char* formatBitRate(char* buffer, int32 size, int32 bitsPerSecond);
// Bytes up to 1024, then KB, MB or GB with two decimals (GB the largest unit).
char* formatByteSize(char* buffer, int32 size, double bytes);
// The short date, a blank and the time of day without seconds.
CmCString& formatDateTime(CmCString& out, uint32 seconds);
// "h:mm:ss", "m:ss" or "s" by the leading field that is not 0 (hours not wrapped); two digits for the
// leading field on request. Unit mode 0 nothing more, 2 the unit's word, any other the short unit.
char* formatClockTime(char* buffer, int32 size, uint32 seconds, bool twoDigits, int32 unitMode);
// Always the three fields.
char* formatHoursMinutesSeconds(char* buffer, int32 size, uint32 seconds, bool twoDigits);
// "name" becomes "name Copy", "name Copy" becomes "name Copy 2", "name Copy n" "name Copy n+1".
void makeCopyName(CmCString& name);
