/*
 * A bounds-checked colour table over a vector, whose size is fixed at construction; a negative
 * count gives an empty table.
 */
#include "ui/platform/drawing/UDibPalette.h"

#include "ui/platform/drawing/UColor.h"

UDibPalette::UDibPalette(int32 count) : entries(size_t(count > 0 ? count : 0), 0u) {}

void UDibPalette::setEntry(int32 index, uint32 color)
{
    if (index >= 0 && index < int32(entries.size()))
        entries[size_t(index)] = color;
}

bool UDibPalette::getColor(int32 index, UColor& out) const
{
    if (index < 0 || index >= int32(entries.size()))
        return false;
    // Drops the top byte, which getEntry and findEntry keep: 0xFF102030 is read here as 0x102030,
    // but findEntry(0x102030) does not match it.
    out = UColor(entries[size_t(index)] & 0xFFFFFF);
    return true;
}

uint32 UDibPalette::getEntry(int32 index) const
{
    return index >= 0 && index < int32(entries.size()) ? entries[size_t(index)] : 0;
}

int32 UDibPalette::findEntry(uint32 color) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == color)
            return int32(i);
    return -1;
}
