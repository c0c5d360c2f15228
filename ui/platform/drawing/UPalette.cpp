/*
 * Keeps a table of colours with a use count per entry and copies it into a GDI palette on request.
 * Callers take a colour with allocateColor and hand it back with releaseColor; an entry whose
 * count falls to zero keeps its colour until another one takes its place. getHandle goes through
 * realize first, so pending edits reach GDI before the handle is given out.
 */
#include "ui/platform/drawing/UPalette.h"

#include "ui/platform/drawing/UColor.h"

#include <windows.h>

#include <cstdlib>

UPalette::UPalette(int32 count)
    : entries(size_t(count > 0 ? count : 0), 0xFFFFFFFFu), uses(entries.size(), 0), changed(true), handle(nullptr)
{
    if (entries.size() >= 2)
        entries[1] = 0;
    realize();
}

UPalette::UPalette(const UPalette& other)
    : UAbstractPalette(other), entries(other.entries), uses(other.uses), changed(true), handle(nullptr)
{
}

UPalette::~UPalette()
{
    if (handle)
        DeleteObject(handle);
}

void UPalette::realize()
{
    if (!changed || entries.empty())
        return;
    size_t count = entries.size();
    std::vector<PALETTEENTRY> table(count);
    // The present GDI entries are read back so that their peFlags survive; only the three colour
    // bytes are replaced below.
    if (handle)
        GetPaletteEntries(handle, 0, UINT(count), table.data());
    for (size_t i = 0; i < count; ++i) {
        table[i].peRed = paletteRed(entries[i]);
        table[i].peGreen = paletteGreen(entries[i]);
        table[i].peBlue = paletteBlue(entries[i]);
    }
    if (handle) {
        SetPaletteEntries(handle, 0, UINT(count), table.data());
    } else {
        std::vector<char> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
        LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(block.data());
        log->palVersion = 0x300;
        log->palNumEntries = WORD(count);
        for (size_t i = 0; i < count; ++i) {
            log->palPalEntry[i] = table[i];
            // In a 256-entry palette this leaves the first ten and the last ten entries without a
            // flag, where Windows keeps its static system colours.
            log->palPalEntry[i].peFlags = (i >= 10 && i <= 245) ? PC_NOCOLLAPSE : 0;
        }
        handle = CreatePalette(log);
    }
    changed = false;
}

HPALETTE UPalette::getHandle()
{
    realize();
    return handle;
}

int32 UPalette::getUsedCount() const
{
    int32 used = 0;
    for (int32 u : uses)
        if (u > 0)
            ++used;
    return used;
}

bool UPalette::getColor(int32 index, UColor& out) const
{
    if (!inside(index))
        return false;
    out = UColor(entries[size_t(index)] & 0xFFFFFF);
    return true;
}

uint32 UPalette::getEntry(int32 index) const { return inside(index) ? entries[size_t(index)] : 0; }

// Compares all 32 bits, so 0x00FFFFFF does not match an untouched entry of 0xFFFFFFFF. With
// duplicates the lowest index wins.
int32 UPalette::findEntry(uint32 color) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == color)
            return int32(i);
    return -1;
}

int32 UPalette::allocateColor(uint32 color)
{
    int32 exact = findEntry(color);
    if (exact >= 0) {
        retain(exact);
        return exact;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (uses[i] == 0) {
            setEntry(color, int32(i), 1);
            return int32(i);
        }
    // A bestDistance of -1 means no candidate yet. Channels (10, 20, 30) against (13, 18, 30) give
    // 3 + 2 + 0 = 5.
    int32 best = 0, bestDistance = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (uses[i] <= 0)
            continue;
        int32 d = std::abs(int32(paletteRed(entries[i])) - paletteRed(color)) +
                  std::abs(int32(paletteGreen(entries[i])) - paletteGreen(color)) +
                  std::abs(int32(paletteBlue(entries[i])) - paletteBlue(color));
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = int32(i);
        }
    }
    return best;
}

int32 UPalette::releaseColor(uint32 color)
{
    int32 index = findEntry(color);
    return index >= 0 ? release(index) : 0;
}

// Adds a use to the existing count even when the colour is replaced, whereas setEntry overwrites
// the count.
void UPalette::setEntryAndRetain(uint32 color, int32 index)
{
    if (!inside(index))
        return;
    if (entries[size_t(index)] != color) {
        entries[size_t(index)] = color;
        changed = true;
    }
    ++uses[size_t(index)];
}

void UPalette::setEntry(uint32 color, int32 index, int32 count)
{
    if (!inside(index))
        return;
    if (entries[size_t(index)] != color) {
        entries[size_t(index)] = color;
        changed = true;
    }
    uses[size_t(index)] = count;
}

int32 UPalette::getUsage(int32 index) const { return inside(index) ? uses[size_t(index)] : 0; }

int32 UPalette::retain(int32 index) { return inside(index) ? ++uses[size_t(index)] : 0; }

int32 UPalette::release(int32 index)
{
    if (!inside(index))
        return 0;
    int32& u = uses[size_t(index)];
    // The count stops at zero. Dropping the last use sets changed though the colour stays, so the
    // next realize writes the table again.
    if (u > 0 && --u == 0)
        changed = true;
    return u;
}
