/*
 * Keeps a tinted 32-bit bitmap in step with one colour of the current theme. The constructor fixes
 * the source, the target and the id, registers with the theme manager and tints once; after that
 * the manager's applyTheme calls themeChanged, which picks the item and hands it to recolor.
 * Tinting starts from the source each time, not from the last result, so repeated theme changes
 * lose no detail.
 */
#include "ui/skin/schemes/UColorThemeBitmap.h"

#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/skin/schemes/UColorTheme.h"

UColorThemeBitmap::UColorThemeBitmap(UDIBitmap* from, const char* itemId)
    : UDelegatedBitmap(nullptr), id(itemId ? itemId : "")
{
    // Pixels are read four bytes at a time: a source of another depth is read from a 32-bit copy.
    if (from && from->getDepth() != 32)
        source = CmRef<UDIBitmap>::adopt(new UDIBitmap(*from));
    else
        source = from;
    const int32 width = source ? source->getWidth() : 0;
    const int32 height = source ? source->getHeight() : 0;
    setTarget(CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(width, height), 32)).get());
    UColorThemeManager* manager = UColorThemeManager::getInstance();
    if (manager) {
        manager->addListener(this, 0);
        // The lookup may create the item, so making a bitmap can add a black entry to the current
        // theme.
        recolor(manager->getCurrentTheme()->findItem(id.text(), true));
    } else {
        UColorThemeItem black(id.text());
        recolor(&black);
    }
}

UColorThemeBitmap::UColorThemeBitmap(const UColorThemeBitmap& other)
    : UDelegatedBitmap(other), UColorThemeListener(), source(other.source), id(other.id)
{
    if (UColorThemeManager* manager = UColorThemeManager::getInstance())
        manager->addListener(this, 0);
}

UColorThemeBitmap::~UColorThemeBitmap()
{
    if (UColorThemeManager* manager = UColorThemeManager::getInstance())
        manager->removeListener(this);
}

void UColorThemeBitmap::themeChanged(UColorTheme* theme, UColorThemeItem* item)
{
    if (item) {
        if (item->getID().compare(id.text(), kCaseDefault) == 0)
            recolor(item);
    } else if (theme) {
        recolor(theme->findItem(id.text(), true));
    }
}

void UColorThemeBitmap::recolor(UColorThemeItem* item)
{
    UBitmap* made = getTarget();
    if (!item || !source || !made)
        return;
    UDIBitmap* out = static_cast<UDIBitmap*>(made);
    const int32 width = out->getWidth();
    const int32 height = out->getHeight();
    // The loop walks both bitmaps in step, so without equal sizes and pixel memory on both sides
    // the target keeps its last colours.
    if (source->getWidth() != width || source->getHeight() != height || !source->getBits() || !out->getBits())
        return;
    for (int32 y = 0; y < height; ++y) {
        const uint8* from = source->getRowFromTop(y);
        uint8* to = out->getRowFromTop(y);
        for (int32 x = 0; x < width; ++x, from += 4, to += 4) {
            // 765 is 3 * 255, so lightness runs from 0 to 1. Grey 101 gives 303 / 765 = 0.396;
            // with item red 0.5 the byte is trunc(50.5) = 50.
            const float lightness = float(int32(from[0]) + int32(from[1]) + int32(from[2])) / 765.0f;
            to[0] = UColorThemeItem::channelByte(lightness * item->getBlue());
            to[1] = UColorThemeItem::channelByte(lightness * item->getGreen());
            to[2] = UColorThemeItem::channelByte(lightness * item->getRed());
            to[3] = from[3];
        }
    }
}
