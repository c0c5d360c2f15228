#include "ui/controls/values/UIntValue.h"

#include "core/CmClassRecord.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

CM_REGISTER_CLASS(UIntValue, 0);
CM_REGISTER_CLASS(UIntDefValue, 0);

UTypedNumber::UTypedNumber(const char* text) : number(0.0), op(0)
{
    if (!text || !*text)
        return;
    std::string copy(text);
    const char last = copy.back();
    if (last == '*' || last == '+' || last == '-' || last == '/')
        op = last;
    const size_t comma = copy.find(',');
    if (comma != std::string::npos)
        copy[comma] = '.';
    // Read in double, which holds every int32 exactly (a 32-bit float does not: 123456789 would read
    // as 123456792).
    double read = 0.0;
    if (sscanf(copy.c_str(), "%lf", &read) == 1)
        number = read;
}

double UTypedNumber::applyTo(double current, bool wholeSteps) const
{
    const double step = wholeSteps ? double(saturateToInt32(number)) : number;
    switch (op) {
    case '*':
        return current * number;
    case '+':
        return current + step;
    case '-':
        return current - step;
    case '/':
        return number == 0.0 ? current : current / number;
    default:
        return number;
    }
}

UIntValue::UIntValue(int32 min, int32 max) : value(min), minimum(min), maximum(max)
{
    flags = (flags & ~kModeMask) | kModeRange;
}

void UIntValue::setValue(int32 newValue)
{
    newValue = clamp(newValue);
    if (newValue == value)
        return;
    value = newValue;
    valueChanged();
}

void UIntValue::setMin(int32 m)
{
    if (m == minimum)
        return;
    minimum = m;
    if (maximum < m)
        maximum = m;
    if (value < m)
        setValue(m);
    else
        valueChanged();
}

void UIntValue::setMax(int32 m)
{
    if (m == maximum)
        return;
    maximum = m;
    if (value > m)
        setValue(m);
    else
        valueChanged();
}

void UIntValue::setNormalized(float f)
{
    // In double and saturated only at the end: the offset from the minimum spans up to 2^32 - 1. A NaN
    // position leaves the value.
    const double position = double(minimum) + std::trunc((double(maximum) - minimum) * double(f) + 0.5);
    if (std::isnan(position))
        return;
    setValue(saturateToInt32(position));
}

void UIntValue::toString(CmCString& out) const
{
    char text[16];
    snprintf(text, sizeof(text), "%ld", long(value));
    out = text;
}

float CM_COMCALL UIntValue::getNormalized()
{
    if (maximum == minimum)
        return 0.0f;
    return float((double(value) - minimum) / (double(maximum) - minimum));
}

void CM_COMCALL UIntValue::setString(const char* text)
{
    // The result saturates at the ends of int32 before setValue clamps it to the range; a NaN typed or
    // made keeps the value, and the target still hears of the edit.
    const double result = UTypedNumber(text).applyTo(getValue(), true);
    setIntValue(std::isnan(result) ? getValue() : saturateToInt32(result));
}
