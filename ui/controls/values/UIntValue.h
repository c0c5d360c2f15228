// An integer value within a range (mode 2): setValue clamps, stores and signals a real change. Typed
// text may end in an operator (*, +, -, /) that applies the number to the current value.
#pragma once

#include "ui/controls/values/UValue.h"

class UIntValue : public UValue
{
    CM_CLASS (UIntValue, UValue)
public:
    UIntValue() : UIntValue(0, 1) {}
    UIntValue(int32 minimum, int32 maximum);
    UIntValue(const UIntValue& other) : UValue(other), value(other.value), minimum(other.minimum), maximum(other.maximum) {}
    ~UIntValue() {}

    void setValue(int32 newValue) override;
    int32 getValue() const override { return value; }
    int32 getMin() const override { return minimum; }
    // A minimum above the maximum raises the maximum; the value is pulled into the range.
    void setMin(int32 m) override;
    int32 getMax() const override { return maximum; }
    // The minimum is not lowered.
    void setMax(int32 m) override;
    // Rounded to the nearest step.
    void setNormalized(float f) override;
    void toString(CmCString& out) const override;

    float CM_COMCALL getNormalized() override;
    void CM_COMCALL setString(const char* text) override;
    int32 CM_COMCALL getType() override { return kTypeInt; }

protected:
    int32 value;
    int32 minimum;
    int32 maximum;
};

// An integer value with a default that "Reset to Default Value" returns to.
class UIntDefValue : public UIntValue
{
    CM_CLASS (UIntDefValue, UIntValue)
public:
    UIntDefValue() : UIntDefValue(0, 1, 0) {}
    UIntDefValue(int32 minimum, int32 maximum, int32 defaultValue)
        : UIntValue(minimum, maximum), defaultValue(defaultValue)
    {
    }
    UIntDefValue(const UIntDefValue& other) : UIntValue(other), defaultValue(other.defaultValue) {}
    ~UIntDefValue() {}

    bool getDefaultValue(int32& out) const override
    {
        out = defaultValue;
        return true;
    }
    // Stored as given: no clamp, no signal.
    bool setDefaultValue(int32 v) override
    {
        defaultValue = v;
        return true;
    }

protected:
    int32 defaultValue;
};

// A typed number with an operator as its last character: '*', '+', '-', '/' or 0 for none. A decimal
// comma counts as a point; no number reads as 0.
struct UTypedNumber
{
    double number;
    char op;

    explicit UTypedNumber(const char* text);
    // The number applied to a current value by the operator (division by 0 keeps the value); with whole
    // steps the fraction of a number added or subtracted is dropped first.
    double applyTo(double current, bool wholeSteps) const;
};
