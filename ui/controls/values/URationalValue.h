// A fraction such as a time signature. Its integer view packs the numerator into the upper 16 bits and
// the denominator into the lower 15, so the pair is kept within what the packing holds: the sign stands
// on the numerator, the numerator within -32768..32767 and the denominator within 1..32767.
#pragma once

#include "ui/controls/values/UValue.h"

class URationalValue : public UValue
{
    CM_CLASS (URationalValue, UValue)
public:
    // Option bits.
    enum : uint8 { kPositiveOnly = 1 };
    enum : int32 { kMaxDenominator = 32767, kMinNumerator = -32768, kMaxNumerator = 32767 };

    URationalValue() : numerator(1), denominator(1), options(0) { flags = (flags & ~kModeMask) | kModeRange; }
    URationalValue(const URationalValue& other)
        : UValue(other), numerator(other.numerator), denominator(other.denominator), options(other.options)
    {
    }
    ~URationalValue() {}

    void setValue(int32 v) override;
    int32 getValue() const override;
    int32 getMin() const override { return 0; }
    int32 getMax() const override { return 100; }
    void setMin(int32) override {}
    void setMax(int32) override {}
    void decrement() override { setAndUpdateTarget(numerator - 1, denominator); }
    void increment() override { setAndUpdateTarget(numerator + 1, denominator); }
    void copyValueFrom(UValue* other) override;
    void toString(CmCString& out) const override;
    // "n/d" (a decimal comma allowed), or a number alone over 1.
    void CM_COMCALL setString(const char* text) override;

    //--- Slots after those of UValue.
    virtual void setNumerator(int32 n) { set(n, denominator); }
    virtual void setDenominator(int32 d) { set(numerator, d); }
    virtual int32 getNumerator() const { return numerator; }
    virtual int32 getDenominator() const { return denominator; }
    // Normalized; code 1 when the pair changed.
    virtual void set(int32 n, int32 d);
    virtual void get(int32& n, int32& d) const
    {
        n = numerator;
        d = denominator;
    }
    virtual void setAndUpdateTarget(int32 n, int32 d);
    virtual void normalize(int32& n, int32& d) const;

    void setPositiveOnly(bool on) { options = on ? uint8(options | kPositiveOnly) : uint8(options & ~kPositiveOnly); }
    bool isPositiveOnly() const { return (options & kPositiveOnly) != 0; }

private:
    int32 numerator;
    int32 denominator;
    uint8 options;
};
