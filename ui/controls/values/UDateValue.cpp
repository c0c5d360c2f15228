/*
 * Keeps times and dates as plain integers and leaves formatting and parsing to CmTime and CmDate.
 * Parsed numbers are capped to the signed range before they are set, and text that fails to parse
 * changes nothing. The current day comes from a replaceable function shared by all date values.
 */
#include "ui/controls/values/UDateValue.h"

#include "core/CmClassRecord.h"
#include "core/CmDate.h"
#include "core/CmTime.h"

CM_REGISTER_CLASS(USecondsValue, 0);
CM_REGISTER_CLASS(UDateValue, 0);

namespace date_value {

uint32 systemToday()
{
    CmDate date;
    date.setToday();
    return date.julian;
}

// Returns a reference, so setTodayFunction can assign through it. The local static is initialised
// on first use and is ready even for calls made during static initialisation.
UDateValue::TodayFunction& todayFunction()
{
    static UDateValue::TodayFunction function = &systemToday;
    return function;
}

// Day numbers and seconds are unsigned; the integer holds at most 2147483647.
int32 limited(uint32 number) { return number > 0x7FFFFFFFu ? 0x7FFFFFFF : int32(number); }

} // namespace date_value

void USecondsValue::toString(CmCString& out) const { CmTime(uint32(value)).format(out, true); }

void CM_COMCALL USecondsValue::setString(const char* text)
{
    CmTime time;
    if (text && time.parse(text))
        setIntValue(date_value::limited(time.seconds));
}

UDateValue::UDateValue(int32 dateStyle) : UIntValue(kFirstDay, kLastDay), style(dateStyle)
{
    // Stored directly, after capping and clamping to the allowed days, so construction does not go
    // through the setter.
    value = clamp(date_value::limited(today()));
    flags |= kDiscrete;
}

void UDateValue::toString(CmCString& out) const
{
    // A day that cannot be formatted shows as empty text.
    if (!CmDate(uint32(value)).format(out, style == 0 ? 0 : 1))
        out = "";
}

void CM_COMCALL UDateValue::setString(const char* text)
{
    CmDate date;
    if (text && date.parse(text))
        setIntValue(date_value::limited(date.julian));
}

void UDateValue::setStyle(int32 newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    // The number stays the same but its text changes, so dependents must still be told.
    valueChanged();
}

UDateValue::TodayFunction UDateValue::setTodayFunction(TodayFunction function)
{
    TodayFunction old = date_value::todayFunction();
    date_value::todayFunction() = function ? function : &date_value::systemToday;
    return old;
}

uint32 UDateValue::today() { return date_value::todayFunction()(); }
