// A text display that draws its text with a bitmap font (a sheet of character pictures) instead of a
// system font, so that skins can show values in their own lettering. The field is the whole frame: no
// field background is filled unless a brush was set, and "nodraw" is not read.
#pragma once

#include "ui/controls/text/UTextDisplay.h"

class UBitmapFont;
class UDrawDevice;

class UBitmapTextDisplay : public UTextDisplay
{
    CM_CLASS_UNREGISTERED(UBitmapTextDisplay, UTextDisplay)
public:
    // The inset of the text in its rectangle.
    enum : int32 { kTextInset = 4 };

    UBitmapTextDisplay();
    // The font (may be null) is held with a reference. Without a value the display's own text value
    // holds the title, so that the display shows its title.
    UBitmapTextDisplay(const URect& frame, int32 style, UValue* value, UBitmapFont* font, const char* title,
                       int32 fieldWidth);
    // Holds the same font again.
    UBitmapTextDisplay(const UBitmapTextDisplay& other);
    ~UBitmapTextDisplay();

    //--- Slots after those of UTextDisplay.
    // The display text (with the unit text, shortened with "fit-string") in the bitmap font.
    virtual void drawBitmapText(UDrawDevice& device, const URect& rect);
    // With at least 8 characters, a text wider than the rectangle is shortened in the middle around
    // "..." to the first candidate narrower than the rectangle; false for a shorter text.
    virtual bool shortenText(CmCString& text, const URect& rect);
    // A new font (may be null) is held and the dependants hear change code 1.
    virtual void setBitmapFont(UBitmapFont* font);

    UBitmapFont* getBitmapFont() const { return bitmapFont; }

    void draw(const URect& updateRect) override;
    // The size rectangle is the whole frame.
    void syncSize() override;
    // The font's extent of the display text plus the margins; left and top stay.
    void sizeToFit(int32 marginH = 0, int32 marginV = 0) override;
    // The whole control through the window.
    bool redrawRect(const URect& rect) override;

private:
    UBitmapTextDisplay& operator=(const UBitmapTextDisplay&) = delete;

    UBitmapFont* bitmapFont;
};
