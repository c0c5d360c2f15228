#include "persistence/settings/FStoredValue.h"

#include "persistence/attributes/FAttributeValue.h"

#include <cmath>
#include <cstring>

FStoredValue::Result FStoredValue::toInt64(const FAttributeValue* value, int64 minimum, int64 maximum, int64& out)
{
    if (!value)
        return kMissing;
    if (value->getType() != kAttrInt)
        return kRefused;
    const int64 number = value->getInt();
    if (!isWithin(number, minimum, maximum))
        return kRefused;
    out = number;
    return kTaken;
}

FStoredValue::Result FStoredValue::toInt32(const FAttributeValue* value, int32 minimum, int32 maximum, int32& out)
{
    int64 number = 0;
    const Result result = toInt64(value, minimum, maximum, number);
    if (result == kTaken)
        out = int32(number);
    return result;
}

FStoredValue::Result FStoredValue::toDouble(const FAttributeValue* value, double minimum, double maximum, double& out)
{
    if (!value)
        return kMissing;
    double number = 0.0;
    if (value->getType() == kAttrFloat) {
        number = value->getFloat();
    } else if (value->getType() == kAttrInt) {
        // Only integers a double holds exactly.
        const int64 whole = value->getInt();
        const int64 exact = int64(1) << 53;
        if (whole > exact || whole < -exact)
            return kRefused;
        number = double(whole);
    } else {
        return kRefused;
    }
    if (!std::isfinite(number) || !(number >= minimum && number <= maximum))
        return kRefused;
    out = number;
    return kTaken;
}

FStoredValue::Result FStoredValue::toText(const FAttributeValue* value, int32 maxLength, const char*& out)
{
    if (!value)
        return kMissing;
    const uint16 type = value->getType();
    const char* text = type == kAttrString || type == kAttrObject ? value->getString() : nullptr;
    if (!text || std::strlen(text) > size_t(maxLength < 0 ? 0 : maxLength))
        return kRefused;
    out = text;
    return kTaken;
}
