// The identity palette of true-colour values: every colour is its own index; no table, no GDI palette.
#pragma once

#include "ui/platform/drawing/UAbstractPalette.h"

// Answers every call from the value passed in, with no stored state, so calls may come in any
// order. Allocating, retaining and releasing count nothing, and usage reads 1 for every index.
class URgbPalette : public UAbstractPalette
{
    CM_CLASS_UNREGISTERED(URgbPalette, UAbstractPalette)
public:
    URgbPalette() {}

    void realize() override {}
    HPALETTE__* getHandle() override { return nullptr; }
    int32 getCount() const override { return kColors; }
    int32 getUsedCount() const override { return kColors; }
    bool getColor(int32 index, UColor& out) const override;
    // Returned unmasked, unlike getColor: index 0x1000005 stays 0x1000005 here but gives colour 5
    // there.
    uint32 getEntry(int32 index) const override { return uint32(index); }
    int32 findEntry(uint32 color) const override { return int32(color); }
    int32 allocateColor(uint32 color) override { return int32(color); }
    int32 releaseColor(uint32) override { return 1; }
    void setEntryAndRetain(uint32, int32) override {}
    void setEntry(uint32, int32, int32) override {}
    int32 getUsage(int32) const override { return 1; }
    int32 retain(int32) override { return 1; }
    int32 release(int32) override { return 1; }
    using UAbstractPalette::release;

private:
    // 2 to the power of 24, one entry for each index from 0 to 0xFFFFFF.
    enum : int32 { kColors = 0x1000000 };
};
