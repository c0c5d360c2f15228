#include "ui/controls/values/UColorValue.h"

#include "core/CmClassRecord.h"
#include "ui/platform/drawing/UColor.h"

#include <cstdio>

CM_REGISTER_CLASS(UColorValue, 0);

void UColorValue::toString(CmCString& out) const
{
    char text[16];
    snprintf(text, sizeof(text), "#%06X", unsigned(value));
    out = text;
}

void CM_COMCALL UColorValue::setString(const char* text)
{
    if (!text || !*text)
        return;
    int number = -1;
    int read = 0;
    if (text[0] == '#') {
        unsigned hex = 0;
        read = sscanf(text + 1, "%X", &hex);
        number = int(hex);
    } else {
        read = sscanf(text, "%d", &number);
    }
    if (read != 1 || number == -1)
        return;
    setIntValue(number);
}

void UColorValue::setColor(const UColor& color) { setValue(int32(color.getRGB())); }

bool UColorValue::getColor(UColor& out) const
{
    out = UColor(uint32(value));
    return true;
}
