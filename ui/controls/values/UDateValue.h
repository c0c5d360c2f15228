// Integer values with a time text: seconds of a time of day in the system's time format, and a date as
// a Julian day number in the system's short or long date format. Texts follow the program's language.
#pragma once

#include "ui/controls/values/UIntValue.h"

class USecondsValue : public UIntValue
{
    CM_CLASS (USecondsValue, UIntValue)
public:
    explicit USecondsValue(int32 option = 0) : UIntValue(0, 2147483647), option(option) {}
    USecondsValue(const USecondsValue& other) : UIntValue(other), option(other.option) {}
    ~USecondsValue() {}

    void toString(CmCString& out) const override;
    // A time, or a date and time; nothing for a text that does not read.
    void CM_COMCALL setString(const char* text) override;

    int32 getOption() const { return option; }

private:
    int32 option;
};

class UDateValue : public UIntValue
{
    CM_CLASS (UDateValue, UIntValue)
public:
    enum : int32 { kFirstDay = 2305814, kLastDay = 13689325 }; // 1 January 1601, 31 December 32767
    // Today's day number; the seam lets a test pin the day.
    typedef uint32 (*TodayFunction)();

    // Today's date, discrete (one day per step); style 0 short, 1 and 2 long.
    explicit UDateValue(int32 style = 0);
    UDateValue(const UDateValue& other) : UIntValue(other), style(other.style) {}
    ~UDateValue() {}

    void toString(CmCString& out) const override;
    // A date; nothing for a text that does not read.
    void CM_COMCALL setString(const char* text) override;

    // Code 1 when it differs.
    void setStyle(int32 newStyle);
    int32 getStyle() const { return style; }

    // Null restores the system's day; answers the function replaced.
    static TodayFunction setTodayFunction(TodayFunction function);
    static uint32 today();

private:
    int32 style;
};
