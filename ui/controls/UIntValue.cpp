/*
 * Keeps an integer inside its range and signals only real changes.
 */
#include "ui/controls/UIntValue.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(UIntValue, 0);

UIntValue::UIntValue(int32 min, int32 max) : value(min), minimum(min), maximum(max)
{
    flags = (flags & ~kModeMask) | 2;
}

void UIntValue::setValue(int32 newValue)
{
    // Clamping comes before the comparison: at 100 in a range of 0 to 100, setting 120 becomes 100
    // and signals nothing.
    newValue = clamp(newValue);
    if (newValue == value)
        return;
    value = newValue;
    valueChanged();
}
