// An option control whose choices are the entries of a colour set plus one default colour: it shows the
// chosen colour as a swatch, and a press opens a strip of colour cells beside it whose caption names the
// colour under the mouse. The value is -1 for the default colour and 0 .. count - 1 for the entries. A
// control without a set offers the default colour alone.
#pragma once

#include "ui/controls/menus/UOptionMenu.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/windows/UPopupListWindow.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/URegion.h"

class UColorSet;

class UColorSetPopup : public UOptionPopup
{
    CM_CLASS_UNREGISTERED (UColorSetPopup, UOptionPopup)
public:
    enum Style : int32 {
        kHideDefault = 0x400000,  // nothing drawn while the value is -1
        kHideDisabled = 0x800000, // nothing drawn while the value is disabled
        kNoPopup = 0x1000000,     // a press opens nothing
        kMarker = 0x2000000,      // a small triangle on the swatch
        kNoWheel = 0x8000000      // the wheel goes on to the enclosing views
    };
    enum : int32 { kCellWidth = 22 };

    // The set gets a reference of the control's own (null: no set); style 0x8200 is always added.
    UColorSetPopup(UColorSet* set, const URect& frame, int32 style, UValue* value);
    UColorSetPopup(const UColorSetPopup& other);
    ~UColorSetPopup();

    // The set's entry of the index becomes the default colour; the custom colour returns to gray 50.
    void setDefaultIndex(int32 index);
    // The default colour becomes the colour itself.
    void setDefaultColor(const UColor& color);
    // The custom colour when the default index is -1, else the set's colour of that index.
    const UColor& getDefaultColor() const;
    int32 getDefaultIndex() const { return defaultIndex; }
    UColorSet* getColorSet() const { return set; }

    // Opens the strip beside the control; a chosen cell becomes the value (the target is told).
    bool openPopup() override;
    void draw(const URect& updateRect) override;
    int32 handleMessage(FMessage& message) override;

private:
    UColorSet* set;
    int32 defaultIndex;
    UColor customColor;
};

// The popup strip: the first colour and then every entry of the set, in one row, with a caption that
// names the colour under the mouse ("Default Color" for the first, "No Change" for none).
class UColorSetStrip : public UView, public UPopupListClient
{
    CM_CLASS_AS_BASE (UColorSetStrip, UView)
public:
    // The set is not retained: the caller keeps it while the strip lives. No set: no entries.
    UColorSetStrip(int32 cellWidth, int32 cellHeight, UColorSet* set, UColor firstColor, bool withCaption);
    UColorSetStrip(const UColorSetStrip&) = delete;
    ~UColorSetStrip();

    void draw(const URect& updateRect) override;

    //--- UPopupListClient: cells are columns, the row is not used.
    bool getCellAt(const UPoint& where, int32& row, int32& column) override;
    void setHighlight(int32 row, int32 column, bool on) override;
    bool getSelection(int32& row, int32& column) override;
    // The cells grown by one pixel and the caption; made on the first call, owned by the strip. The
    // strip's popup takes it as its outline.
    URegion* getWindowShape() override;

    int32 getHighlight() const { return highlighted; }
    const UColor& getFirstColor() const { return firstColor; }
    int32 countCells() const;
    const URect& getCellsRect() const { return cellsRect; }
    const URect& getCaptionRect() const { return captionRect; }
    // The caption's text for the highlighted cell.
    const char* getCaptionText() const;

    // Pops a strip up at the screen point with the cell *cell highlighted (the current index + 1); true
    // with the chosen index (-1 for the first colour) in *cell, false (*cell unchanged) when none was chosen.
    static bool choose(UColorSet* set, int32* cell, const UPoint& where, const UColor* firstColor, int32 cellWidth,
                       int32 cellHeight);
    // The chosen index, or the current one when nothing was chosen.
    static int32 chooseIndex(UColorSet* set, UColor firstColor, const UPoint& where, int32 currentIndex,
                             int32 cellWidth, int32 cellHeight);

private:
    int32 countEntries() const;
    UColor cellColor(int32 cell) const;

    UColorSet* set;
    UColor firstColor;
    int32 highlighted;
    URect cellsRect;
    URect captionRect;
    URegion* windowShape;
};
