// An integer value holding a 24-bit colour as 0xRRGGBB, shown and typed as "#" and six hexadecimal digits.
#pragma once

#include "ui/controls/values/UIntValue.h"

class UColor;

class UColorValue : public UIntValue
{
    CM_CLASS (UColorValue, UIntValue)
public:
    UColorValue() : UIntValue(0, 2147483647) {}
    UColorValue(const UColorValue& other) : UIntValue(other) {}
    ~UColorValue() {}

    void toString(CmCString& out) const override;
    // "#" and hexadecimal digits, or a decimal number; nothing for a text that does not read.
    void CM_COMCALL setString(const char* text) override;

    // Programmatic: the target is not told.
    void setColor(const UColor& color);
    bool getColor(UColor& out) const;
};
