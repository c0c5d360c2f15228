/*
 * Turns integers into display texts such as frequencies, byte sizes, dates and durations. The
 * class passes its value and format to the string overload of formatValue, which makes dates and
 * durations itself and sends other formats through a stack buffer to the buffer overload, where a
 * switch picks the routine. Dates are unsigned seconds kept in the signed value, so they are cast
 * on the way in and out. Clock times and copy names do not use the class.
 */
#include "ui/controls/values/UFormatedValue.h"

#include "core/CmCString.h"
#include "core/CmDate.h"
#include "core/CmDuration.h"
#include "core/CmTime.h"
#include "core/CmTranslation.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const UTranslatableText kBytes = {"Bytes"};
const UTranslatableText kKiloBytes = {"KB"};
const UTranslatableText kMegaBytes = {"MB"};
const UTranslatableText kGigaBytes = {"GB"};
const UTranslatableText kMono = {"Mono"};
const UTranslatableText kStereo = {"Stereo"};
const UTranslatableText kChannelsWord = {"Channels"};
const UTranslatableText kCopy = {"Copy"};

// snprintf bounded by the buffer; a size below 1 writes nothing.
char* printInto(char* buffer, int32 size, const char* format, ...)
{
    if (!buffer || size < 1)
        return buffer;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size_t(size), format, args);
    va_end(args);
    // The last byte is written even when the text is short, so size must not exceed the real
    // buffer.
    buffer[size - 1] = 0;
    return buffer;
}

// The text goes in as an argument, not as the format, so a percent sign in a translation prints as
// it stands.
char* copyInto(char* buffer, int32 size, const char* text) { return printInto(buffer, size, "%s", text); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

//------------------------------------------------------------------------------------------------------------
// UFormatedValue
//------------------------------------------------------------------------------------------------------------

UFormatedValue::UFormatedValue(int32 format, int32 minimum, int32 maximum) : UIntValue(minimum, maximum), format(format)
{
    value = minimum;
    // Seconds from 2^31 on are negative as int32: 3000000000 is held as -1294967296. The full
    // range lets setValue keep them.
    if (format == kDateTime) {
        this->minimum = INT_MIN;
        this->maximum = INT_MAX;
    }
}

void UFormatedValue::toString(CmCString& out) const
{
    // An unknown format shows the plain number.
    formatValue(out, int64(value), format < kPlain || format > kDuration ? int32(kPlain) : format);
}

void CM_COMCALL UFormatedValue::setString(const char* text)
{
    if (format != kDateTime) {
        UIntValue::setString(text);
        return;
    }
    // Parsing starts from the current value, so a text that does not read hands the same seconds
    // to setIntValue.
    CmTime time{uint32(value)};
    time.parse(text ? text : "");
    setIntValue(int32(time.seconds));
}

bool UFormatedValue::getTime(CmTime& out) const
{
    if (format != kDateTime)
        return false;
    out = CmTime(uint32(value));
    return true;
}

void UFormatedValue::setTime(const CmTime& time) { setValue(int32(time.seconds)); }

//------------------------------------------------------------------------------------------------------------
// Text routines
//------------------------------------------------------------------------------------------------------------

char* formatValue(char* buffer, int32 size, int64 value, int32 format)
{
    switch (format) {
        case UFormatedValue::kPlain:
            return printInto(buffer, size, "%lld", (long long)value);
        case UFormatedValue::kFrequency:
            return formatFrequency(buffer, size, float(value));
        case UFormatedValue::kChannels:
            return formatChannels(buffer, size, int32(value));
        case UFormatedValue::kBitDepth:
            return formatBitDepth(buffer, size, int32(value));
        case UFormatedValue::kBitRate:
            return formatBitRate(buffer, size, int32(value));
        case UFormatedValue::kByteSize:
            return formatByteSize(buffer, size, double(value));
        case UFormatedValue::kDateTime:
        case UFormatedValue::kDuration: {
            // The string overload must handle these two formats before it calls this one, or the
            // overloads would call each other without end.
            CmCString text;
            formatValue(text, value, format);
            return copyInto(buffer, size, text.text());
        }
        // The buffer is not even terminated here, so the caller has to set it beforehand, as the
        // string overload does by zeroing its own.
        default:
            return buffer;
    }
}

CmCString& formatValue(CmCString& out, int64 value, int32 format)
{
    if (format == UFormatedValue::kDateTime)
        return formatDateTime(out, uint32(value));
    if (format == UFormatedValue::kDuration) {
        formatDuration(out, uint32(value), true);
        return out;
    }
    char buffer[128] = {0};
    formatValue(buffer, int32(sizeof buffer), value, format);
    out = buffer;
    return out;
}

char* formatFrequency(char* buffer, int32 size, float hertz)
{
    return printInto(buffer, size, "%.3f kHz", double(hertz) / 1000.0);
}

char* formatChannels(char* buffer, int32 size, int32 channels)
{
    if (channels == 1)
        return copyInto(buffer, size, kMono.getText());
    if (channels == 2)
        return copyInto(buffer, size, kStereo.getText());
    return printInto(buffer, size, "%d %s", int(channels), kChannelsWord.getText());
}

char* formatBitDepth(char* buffer, int32 size, int32 bits)
{
    if (bits == 32)
        return copyInto(buffer, size, "32 bit float");
    return printInto(buffer, size, "%d bit", int(bits));
}

char* formatBitRate(char* buffer, int32 size, int32 bitsPerSecond)
{
    return printInto(buffer, size, "%ld kBit/s", long(bitsPerSecond / 1000));
}

char* formatByteSize(char* buffer, int32 size, double bytes)
{
    int32 unit = 1;
    // The comparison is strict: 1024 stays "1024 Bytes" and 1048576 stops at "1024.00 KB", while
    // 1536 becomes "1.50 KB". Negative sizes never enter the loop and are shown in bytes.
    while (bytes > 1024.0 && unit < 4) {
        bytes *= 0.0009765625;
        ++unit;
    }
    if (unit == 1)
        return printInto(buffer, size, "%d %s", int(bytes), kBytes.getText());
    const UTranslatableText* names[] = {&kKiloBytes, &kMegaBytes, &kGigaBytes};
    return printInto(buffer, size, "%.2f %s", bytes, names[unit - 2]->getText());
}

CmCString& formatDateTime(CmCString& out, uint32 seconds)
{
    CmTime time{seconds};
    CmDate date;
    time.toDate(date);
    // A date the system cannot format leaves its place empty; the time follows in any case.
    if (!date.format(out, 0))
        out = "";
    CmCString clock;
    time.format(clock, false);
    // The blank is added after an empty date too, so the text then starts with it.
    out.append(" ", -1);
    out.append(clock, -1);
    return out;
}

char* formatClockTime(char* buffer, int32 size, uint32 seconds, bool twoDigits, int32 unitMode)
{
    const int hours = int(seconds / 3600);
    const int minutes = int(seconds % 3600 / 60);
    const int secs = int(seconds % 60);
    int32 leadingUnit;
    int leading;
    // The first field that is not 0 picks both layout and unit: 3725 gives "1:02:05" with the hour
    // unit, 125 gives "2:05" with the minute unit, and 0 gives "0" with the second unit.
    if (hours != 0) {
        printInto(buffer, size, twoDigits ? "%.2d:%.2d:%.2d" : "%d:%.2d:%.2d", hours, minutes, secs);
        leadingUnit = 0;
        leading = hours;
    } else if (minutes != 0) {
        printInto(buffer, size, twoDigits ? "%.2d:%.2d" : "%d:%.2d", minutes, secs);
        leadingUnit = 1;
        leading = minutes;
    } else {
        printInto(buffer, size, twoDigits ? "%.2d" : "%d", secs);
        leadingUnit = 2;
        leading = secs;
    }
    if (unitMode == 0 || !buffer || size < 1)
        return buffer;
    static const char* const kShortUnits[3] = {"h", "m", "s"};
    const char* unit = unitMode == 2 ? getTimeUnitName(leadingUnit, leading == 1) : kShortUnits[leadingUnit];
    const size_t used = std::strlen(buffer);
    // The text holds at most size - 1 characters, so at least one byte is left for the zero; a
    // unit that does not fit is cut.
    printInto(buffer + used, int32(size_t(size) - used), " %s", unit);
    return buffer;
}

char* formatHoursMinutesSeconds(char* buffer, int32 size, uint32 seconds, bool twoDigits)
{
    return printInto(buffer, size, twoDigits ? "%.2d:%.2d:%.2d" : "%d:%.2d:%.2d", int(seconds / 3600),
                     int(seconds % 3600 / 60), int(seconds % 60));
}

void makeCopyName(CmCString& name)
{
    const char* copyWord = kCopy.getText();
    const size_t copyLength = std::strlen(copyWord);
    const char* text = name.text();
    const char* found = nullptr;
    // An empty word would match everywhere and drive the search past the end of the text.
    // Otherwise the last match counts: "A Copy Copy 2" becomes "A Copy Copy 3".
    if (copyLength > 0)
        for (const char* at = std::strstr(text, copyWord); at; at = std::strstr(at + 1, copyWord))
            found = at;

    // Built apart from name, because text and found point into name's characters until the result
    // is complete.
    CmCString result;
    if (!found) {
        result.format("%s %s", text, copyWord);
        name = result;
        return;
    }
    size_t keep = size_t(found - text);
    // All blanks before the word are dropped, since the format below puts back exactly one.
    if (keep > 0 && isSpace(text[keep - 1])) {
        while (keep > 0 && isSpace(text[keep - 1]))
            --keep;
    } else
        keep = std::strlen(text);
    // The number is read wide; one too large to count on gets a copy word of its own instead.
    const char* digits = found + copyLength;
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would otherwise be taken for an
    // overflow.
    errno = 0;
    long long number = std::strtoll(digits, &end, 10);
    if (end == digits)
        number = 0;
    else if (errno == ERANGE || number == LLONG_MAX) {
        result.format("%s %s", text, copyWord);
        name = result;
        return;
    }
    // A copy without a number counts as the first, so the next is 2. The sum cannot overflow, as
    // LLONG_MAX has returned above.
    const long long next = number != 0 ? number + 1 : 2;
    CmCString base(text, int32(keep));
    result.format("%s %s %lld", base.text(), copyWord, next);
    name = result;
}
