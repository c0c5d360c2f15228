/*
 * Turns one stored attribute into a number or text. Each reading tests for null, then the kind,
 * then the limits, and writes out only when it answers kTaken, so a default the caller put there
 * survives the other results. toInt32 leaves all checks to toInt64.
 */
#include "persistence/settings/FStoredValue.h"

#include "persistence/attributes/FAttributeValue.h"

#include <cmath>
#include <cstring>

// Built on the value's own number readings (FAttributeValue::readInt64, readFloat): the kind its writer
// writes is checked first, then the range.
FStoredValue::Result FStoredValue::toInt64(const FAttributeValue* value, int64 minimum, int64 maximum, int64& out,
                                           Range range)
{
    if (!value)
        return kMissing;
    int64 number = 0;
    if (value->getType() != kAttrInt || !value->readInt64(number))
        return kRefused;
    if (number < minimum || number > maximum) {
        if (range == Range::kRefuse)
            return kRefused;
        // With limits 0 to 10, 12 becomes 10 and -3 becomes 0.
        number = number < minimum ? minimum : maximum;
    }
    out = number;
    return kTaken;
}

FStoredValue::Result FStoredValue::toInt32(const FAttributeValue* value, int32 minimum, int32 maximum, int32& out,
                                           Range range)
{
    int64 number = 0;
    const Result result = toInt64(value, minimum, maximum, number, range);
    // Both limits are 32-bit, so a taken number fits: 3000000000 was already refused or clamped.
    if (result == kTaken)
        out = int32(number);
    return result;
}

FStoredValue::Result FStoredValue::toDouble(const FAttributeValue* value, double minimum, double maximum, double& out,
                                            Range range)
{
    if (!value)
        return kMissing;
    const uint16 type = value->getType();
    double number = 0.0;
    if ((type != kAttrFloat && type != kAttrInt) || !value->readFloat(number))
        return kRefused;
    // Only integers a double holds exactly.
    const double exact = 9007199254740992.0; // 2^53
    // NaN must go before the range test, where it fails every comparison and kClamp would turn it
    // into the maximum. Under kRefuse an integer beyond 2^53 goes too, since 2^53 + 1 has no
    // double of its own.
    if (std::isnan(number) || (range == Range::kRefuse && type == kAttrInt &&
                             (value->getInt() > int64(exact) || value->getInt() < -int64(exact))))
        return kRefused;
    if (!(number >= minimum && number <= maximum)) {
        if (range == Range::kRefuse)
            return kRefused;
        number = number < minimum ? minimum : maximum;
    }
    out = number;
    return kTaken;
}

FStoredValue::Result FStoredValue::toText(const FAttributeValue* value, int32 maxLength, const char*& out)
{
    if (!value)
        return kMissing;
    const uint16 type = value->getType();
    const char* text = type == kAttrString || type == kAttrObject ? value->getString() : nullptr;
    // The limit counts bytes without the terminator, so 3 admits "abc"; a negative limit counts as
    // 0 and admits only empty text.
    if (!text || std::strlen(text) > size_t(maxLength < 0 ? 0 : maxLength))
        return kRefused;
    out = text;
    return kTaken;
}
