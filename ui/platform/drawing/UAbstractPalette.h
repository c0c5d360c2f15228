// The interface every palette shares: a table of colours 0x00RRGGBB with use counts, from which
// pictures and named colours are handed entries.
#pragma once

#include "core/CmObject.h"

struct HPALETTE__;
class UColor;

class UAbstractPalette : public CmObject
{
    CM_CLASS_UNREGISTERED(UAbstractPalette, CmObject)
public:
    using CmObject::release;

    // Brings the GDI palette up to date.
    virtual void realize() = 0;
    // Realizes, then the GDI palette; null when there is none.
    virtual HPALETTE__* getHandle() = 0;
    virtual int32 getCount() const = 0;
    virtual int32 getUsedCount() const = 0;
    virtual bool getColor(int32 index, UColor& out) const = 0;
    // 0 outside the table.
    virtual uint32 getEntry(int32 index) const = 0;
    // The index of an entry of exactly this value; -1 when none.
    virtual int32 findEntry(uint32 color) const = 0;
    virtual int32 allocateColor(uint32 color) = 0;
    virtual int32 releaseColor(uint32 color) = 0;
    virtual void setEntryAndRetain(uint32 color, int32 index) = 0;
    virtual void setEntry(uint32 color, int32 index, int32 uses) = 0;
    virtual int32 getUsage(int32 index) const = 0;
    // Adds one use; the new count.
    virtual int32 retain(int32 index) = 0;
    // Removes one use when above 0; the new count.
    virtual int32 release(int32 index) = 0;

protected:
    UAbstractPalette() {}
    UAbstractPalette(const UAbstractPalette& other) : CmObject(other) {}
};

// The channels of a palette colour 0x00RRGGBB.
inline uint8 paletteRed(uint32 color) { return uint8(color >> 16); }
inline uint8 paletteGreen(uint32 color) { return uint8(color >> 8); }
inline uint8 paletteBlue(uint32 color) { return uint8(color); }
inline uint32 paletteColor(uint8 red, uint8 green, uint8 blue)
{
    return uint32(red) << 16 | uint32(green) << 8 | blue;
}
