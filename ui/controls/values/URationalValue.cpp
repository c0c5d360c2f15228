/*
 * Holds a fraction that also travels as one packed integer, numerator in the upper 16 bits and
 * denominator in the lower. Packed values, typed text and copies of other fractions pass through
 * set, which normalizes the pair before comparing and storing it. Fractions are not reduced, so
 * 2/4 and 1/2 are different values.
 */
#include "ui/controls/values/URationalValue.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

CM_REGISTER_CLASS(URationalValue, 0);

// 3/4 is packed as 3 * 65536 + 4 = 196612. The signed shift brings back a negative numerator.
void URationalValue::setValue(int32 v) { set(v >> 16, v & 0x7FFF); }

int32 URationalValue::getValue() const { return int32(uint32(numerator) << 16) | denominator; }

void URationalValue::copyValueFrom(UValue* other)
{
    if (!other)
        return;
    if (other->isTypeOf("URationalValue")) {
        const URationalValue* fraction = static_cast<URationalValue*>(other);
        setAndUpdateTarget(fraction->getNumerator(), fraction->getDenominator());
    } else {
        setIntValue(other->getValue());
    }
}

void URationalValue::toString(CmCString& out) const
{
    char text[32];
    // Subtracting in unsigned arithmetic gives the magnitude of the smallest int32 too, whose
    // plain negation would overflow.
    const unsigned long n = numerator < 0 ? 0ul - (unsigned long)numerator : (unsigned long)numerator;
    const unsigned long d = denominator < 0 ? 0ul - (unsigned long)denominator : (unsigned long)denominator;
    snprintf(text, sizeof(text), ((numerator < 0) != (denominator < 0)) ? "-%lu/%lu" : "%lu/%lu", n, d);
    out = text;
}

void CM_COMCALL URationalValue::setString(const char* text)
{
    std::string copy(text ? text : "");
    const size_t comma = copy.find(',');
    if (comma != std::string::npos)
        copy[comma] = '.';
    const size_t slash = copy.find('/');
    if (slash != std::string::npos) {
        const size_t comma2 = copy.find(',', slash);
        if (comma2 != std::string::npos)
            copy[comma2] = '.';
    }
    // Without a slash the denominator stays 1, so "3" reads as 3/1.
    float n = 0.0f;
    float d = 1.0f;
    if (slash != std::string::npos) {
        sscanf(copy.substr(0, slash).c_str(), "%f", &n);
        sscanf(copy.c_str() + slash + 1, "%f", &d);
    } else {
        sscanf(copy.c_str(), "%f", &n);
    }
    if (std::isnan(n) || std::isnan(d)) {
        updateTarget(); // the fraction stays; the edit is still told
        return;
    }
    setAndUpdateTarget(saturateToInt32(n), saturateToInt32(d));
}

void URationalValue::set(int32 n, int32 d)
{
    normalize(n, d);
    // The pair is compared after normalizing, so setting 3/-4 over -3/4 signals nothing.
    if (n == numerator && d == denominator)
        return;
    numerator = n;
    denominator = d;
    valueChanged();
}

void URationalValue::setAndUpdateTarget(int32 n, int32 d)
{
    const CmRef<UValue> self = cmHold(this); // a change told at once may drop the last reference
    set(n, d);
    // The target is told even when set found no change.
    updateTarget();
}

void URationalValue::normalize(int32& n, int32& d) const
{
    if (d == 0)
        d = 1;
    if (n == 0) {
        n = 1;
        return;
    }
    if (options & kPositiveOnly) {
        if (d < 0)
            d = 1;
        else if (n < 0)
            n = 1;
    }
    // The sign goes to the numerator and both stay within the packed form, so that saving and loading
    // (which go through the packed integer) give back the same fraction.
    if (d < 0) {
        // The smallest int32 has no positive counterpart, so the largest stands in; the limits
        // below then cut it down.
        d = d == int32(0x80000000) ? 2147483647 : -d;
        n = n == int32(0x80000000) ? 2147483647 : -n;
    }
    // Each part is limited on its own, so a fraction beyond the limits can change its ratio.
    if (d > kMaxDenominator)
        d = kMaxDenominator;
    if (n > kMaxNumerator)
        n = kMaxNumerator;
    if (n < kMinNumerator)
        n = kMinNumerator;
}
