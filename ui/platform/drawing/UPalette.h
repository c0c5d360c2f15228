// A GDI palette with a use count per entry. Changes only mark it changed; `realize` writes them to the
// GDI palette (made on the first realize).
#pragma once

#include "ui/platform/drawing/UAbstractPalette.h"

#include <vector>

class UPalette : public UAbstractPalette
{
    CM_CLASS_UNREGISTERED(UPalette, UAbstractPalette)
public:
    // Every entry 0xFFFFFFFF except entry 1 (0), no uses; realized at once.
    explicit UPalette(int32 count = 256);
    // Own copies of entries and uses; its own GDI palette on the next realize.
    UPalette(const UPalette& other);
    ~UPalette();

    void realize() override;
    HPALETTE__* getHandle() override;
    int32 getCount() const override { return int32(entries.size()); }
    int32 getUsedCount() const override;
    bool getColor(int32 index, UColor& out) const override;
    uint32 getEntry(int32 index) const override;
    int32 findEntry(uint32 color) const override;
    // An exact entry gains a use; else the first unused entry takes the colour; else the nearest entry
    // in use (sum of channel differences, first on a tie) without a new use; 0 when none is in use.
    int32 allocateColor(uint32 color) override;
    int32 releaseColor(uint32 color) override;
    void setEntryAndRetain(uint32 color, int32 index) override;
    void setEntry(uint32 color, int32 index, int32 uses) override;
    int32 getUsage(int32 index) const override;
    int32 retain(int32 index) override;
    int32 release(int32 index) override;
    using UAbstractPalette::release;

    bool isChanged() const { return changed; }

private:
    UPalette& operator=(const UPalette&) = delete;
    bool inside(int32 index) const { return index >= 0 && index < int32(entries.size()); }

    std::vector<uint32> entries;
    std::vector<int32> uses;
    bool changed;
    HPALETTE__* handle;
};
