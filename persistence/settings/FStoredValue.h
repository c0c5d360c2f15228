// What a reader of stored settings takes from one stored value: a value of the kind its writer writes,
// within the range its field holds. A value of another kind, outside the range, beyond 32 bits where 32
// bits are asked for, or not a number (NaN, infinite) is refused, never cut or converted. A reader whose
// value has a meaning for every number brings one outside the range into it instead (Range::kClamp): only
// another kind and NaN are refused then.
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

    // What becomes of a number outside [minimum, maximum].
    enum class Range : int32 {
        kRefuse, // it is refused
        kClamp   // the nearer limit is taken
    };

    // An integer value within [minimum, maximum].
    static Result toInt32(const FAttributeValue* value, int32 minimum, int32 maximum, int32& out,
                          Range range = Range::kRefuse);
    // An integer within [minimum, maximum] where the writer writes 64 bits.
    static Result toInt64(const FAttributeValue* value, int64 minimum, int64 maximum, int64& out,
                          Range range = Range::kRefuse);
    // A double (or an integer that a double holds exactly) within [minimum, maximum]; never NaN.
    static Result toDouble(const FAttributeValue* value, double minimum, double maximum, double& out,
                           Range range = Range::kRefuse);
    // A text (or the text of a held text object) of at most `maxLength` bytes.
    static Result toText(const FAttributeValue* value, int32 maxLength, const char*& out);
};
