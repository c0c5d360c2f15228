// What a reader of stored settings takes from one stored value: a value of the kind its writer writes,
// within the range its field holds. A value of another kind, outside the range, beyond 32 bits where 32
// bits are asked for, or not a number (NaN, infinite) is refused, never cut or converted.
#pragma once

#include "core/CmTypes.h"

class FAttributeValue;

class FStoredValue
{
public:
    enum Result : int32 {
        kMissing, // no value: the reader keeps its default
        kTaken,   // the value is written to `out`
        kRefused  // the value is not what the reader takes: its default stands in
    };

    // An integer value within [minimum, maximum].
    static Result toInt32(const FAttributeValue* value, int32 minimum, int32 maximum, int32& out);
    // An integer within [minimum, maximum] where the writer writes 64 bits.
    static Result toInt64(const FAttributeValue* value, int64 minimum, int64 maximum, int64& out);
    // A double (or an integer that a double holds exactly) within [minimum, maximum]; never NaN.
    static Result toDouble(const FAttributeValue* value, double minimum, double maximum, double& out);
    // A text (or the text of a held text object) of at most `maxLength` bytes.
    static Result toText(const FAttributeValue* value, int32 maxLength, const char*& out);
};
