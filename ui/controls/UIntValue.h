// An integer value within a range (mode 2): setValue clamps, stores and signals a real change.
#pragma once

#include "ui/controls/UValue.h"

class UIntValue : public UValue
{
    CM_CLASS (UIntValue, UValue)
public:
    UIntValue() : UIntValue(0, 100) {}
    UIntValue(int32 minimum, int32 maximum);
    UIntValue(const UIntValue& other) : UValue(other), value(other.value), minimum(other.minimum), maximum(other.maximum) {}
    ~UIntValue() {}

    void setValue(int32 newValue) override;
    int32 getValue() const override { return value; }
    int32 getMin() const override { return minimum; }
    void setMin(int32 m) override { minimum = m; }
    int32 getMax() const override { return maximum; }
    void setMax(int32 m) override { maximum = m; }

protected:
    int32 value;
    int32 minimum;
    int32 maximum;
};
