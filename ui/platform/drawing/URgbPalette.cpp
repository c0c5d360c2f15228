/*
 * Turns an index into a colour, using its low 24 bits.
 */
#include "ui/platform/drawing/URgbPalette.h"

#include "ui/platform/drawing/UColor.h"

bool URgbPalette::getColor(int32 index, UColor& out) const
{
    out = UColor(uint32(index) & 0xFFFFFF);
    return true;
}
