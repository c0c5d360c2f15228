// The plain colour table of a device-independent bitmap: entries without uses and without GDI palette.
#pragma once

#include "ui/platform/drawing/UAbstractPalette.h"

#include <vector>

class UDibPalette : public UAbstractPalette
{
    CM_CLASS_UNREGISTERED(UDibPalette, UAbstractPalette)
public:
    // All entries 0.
    explicit UDibPalette(int32 count);

    // Indexes outside the table are ignored.
    void setEntry(int32 index, uint32 color);

    void realize() override {}
    HPALETTE__* getHandle() override { return nullptr; }
    int32 getCount() const override { return int32(entries.size()); }
    int32 getUsedCount() const override { return int32(entries.size()); }
    bool getColor(int32 index, UColor& out) const override;
    uint32 getEntry(int32 index) const override;
    int32 findEntry(uint32 color) const override;
    int32 allocateColor(uint32) override { return -1; }
    int32 releaseColor(uint32) override { return -1; }
    void setEntryAndRetain(uint32, int32) override {}
    void setEntry(uint32, int32, int32) override {}
    int32 getUsage(int32) const override { return 0; }
    int32 retain(int32) override { return 0; }
    int32 release(int32) override { return 0; }
    using UAbstractPalette::release;

private:
    std::vector<uint32> entries;
};
