// The integer value behind a progress bar: every setValue runs the busy message pump, so that a long
// operation that reports its progress keeps the interface alive.
#pragma once

#include "ui/controls/values/UIntValue.h"

class UProgressIntValue : public UIntValue
{
    CM_CLASS_UNREGISTERED(UProgressIntValue, UIntValue)
public:
    // The range 0..1.
    UProgressIntValue() : UIntValue(0, 1) {}
    UProgressIntValue(const UProgressIntValue& other) : UIntValue(other) {}
    ~UProgressIntValue() {}

    // UIntValue::setValue, then the busy message pump.
    void setValue(int32 newValue) override;
};
