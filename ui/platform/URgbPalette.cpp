/*
 * Treats the index itself as a 24-bit RGB colour, dropping its top byte.
 */
#include "ui/platform/URgbPalette.h"

#include "ui/platform/UColor.h"

bool URgbPalette::getColor(int32 index, UColor& out) const
{
    out = UColor(uint32(index) & 0xFFFFFF);
    return true;
}
