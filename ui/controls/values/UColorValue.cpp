/*
 * Converts a colour number to and from text. Typed text ends in setIntValue, whereas a colour
 * object goes in through setValue.
 */
#include "ui/controls/values/UColorValue.h"

#include "core/CmClassRecord.h"
#include "ui/platform/drawing/UColor.h"

#include <cstdio>
#include <cstdlib>

CM_REGISTER_CLASS(UColorValue, 0);

void UColorValue::toString(CmCString& out) const
{
    char text[16];
    // Pads to six digits, so 255 becomes "#0000FF".
    snprintf(text, sizeof(text), "#%06X", unsigned(value));
    out = text;
}

void CM_COMCALL UColorValue::setString(const char* text)
{
    if (!text || !*text)
        return;
    // -1 marks that there is nothing to set, so a typed "-1" and "#FFFFFFFF", which converts to
    // -1, also leave the value alone.
    int32 number = -1;
    if (text[0] == '#') {
        unsigned hex = 0;
        if (sscanf(text + 1, "%X", &hex) != 1)
            return;
        number = int32(hex);
    } else {
        // Read wide and saturated: a decimal beyond int32 is the nearest end, never a wrapped number.
        char* end = nullptr;
        const long long wide = strtoll(text, &end, 10);
        if (end == text)
            return;
        // For example, 3000000000 becomes 2147483647.
        number = saturateToInt32(double(wide));
    }
    if (number == -1)
        return;
    setIntValue(number);
}

void UColorValue::setColor(const UColor& color) { setValue(int32(color.getRGB())); }

bool UColorValue::getColor(UColor& out) const
{
    out = UColor(uint32(value));
    return true;
}
