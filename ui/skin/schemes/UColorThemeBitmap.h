// A bitmap tinted by a colour theme item: a grey-scale source drawn in the item's colour (white becomes the
// item colour, black stays black, the source's alpha is kept). It draws through a 32-bit bitmap of its own,
// recoloured whenever the theme manager applies a theme that changes its item.
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/platform/bitmaps/UDelegatedBitmap.h"
#include "ui/skin/schemes/UColorThemeManager.h"

class UColorThemeItem;
class UDIBitmap;

class UColorThemeBitmap : public UDelegatedBitmap, public UColorThemeListener
{
    CM_CLASS_UNREGISTERED(UColorThemeBitmap, UDelegatedBitmap)
public:
    // Holds the source (a source of another depth is taken as a 32-bit copy), makes the target of its size,
    // listens to the theme manager (priority 0) and takes the colour of the current theme's item of the id
    // (made black when missing). Without a theme manager the bitmap stays black.
    UColorThemeBitmap(UDIBitmap* source, const char* id);
    // Shares the source, the id and the target; listens as well.
    UColorThemeBitmap(const UColorThemeBitmap& other);
    ~UColorThemeBitmap();

    // An item recolours the bitmap when its id is the bitmap's (default case mode); without an item the
    // theme's item of the id does.
    void themeChanged(UColorTheme* theme, UColorThemeItem* item) override;
    // Every target pixel: L = (red + green + blue) of the source pixel / 765, then the item's channels
    // times L as bytes, and the source pixel's alpha.
    void recolor(UColorThemeItem* item);

    const CmCString& getID() const { return id; }
    UDIBitmap* getSource() const { return source.get(); }

private:
    UColorThemeBitmap& operator=(const UColorThemeBitmap&) = delete;

    CmRef<UDIBitmap> source;
    CmCString id;
};
