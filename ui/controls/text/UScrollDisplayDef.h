// The definition behind a scrolling text display: it makes the two views that show the display's text
// side by side and measures their text. The default one makes text displays in a system font; the bitmap
// one makes bitmap text displays in a bitmap font.
#pragma once

#include "core/CmObject.h"
#include "ui/controls/text/UTextDisplay.h"

class UBitmapFont;
class UControl;
class URect;
class UValue;
class UView;

class UScrollDisplayDef : public CmObject
{
    CM_CLASS_UNREGISTERED (UScrollDisplayDef, CmObject)
public:
    UScrollDisplayDef() {}
    UScrollDisplayDef(const UScrollDisplayDef&) : CmObject() {}
    ~UScrollDisplayDef() {}

    //--- Slots after those of CmObject.
    // A new transparent text display (UScrollDisplayText) over the value, without title, field width -1.
    virtual UControl* createTextView(const URect& frame, UValue* value);
    // The width of a text display's display text in its font; 0 for other views.
    virtual int32 getTextWidth(UView* textView);
};

// Copies drawn in a bitmap font (a reference of its own, shared by its copies).
class UBitmapScrollDisplayDef : public UScrollDisplayDef
{
    CM_CLASS_UNREGISTERED (UBitmapScrollDisplayDef, UScrollDisplayDef)
public:
    explicit UBitmapScrollDisplayDef(UBitmapFont* font = nullptr);
    UBitmapScrollDisplayDef(const UBitmapScrollDisplayDef& other);
    ~UBitmapScrollDisplayDef();

    // A new bitmap text display in the font, style 0, without title, field width -1.
    UControl* createTextView(const URect& frame, UValue* value) override;
    // The font's width of a bitmap text display's display text; 0 for other views.
    int32 getTextWidth(UView* textView) override;

    UBitmapFont* getFont() const { return font; }

protected:
    UBitmapFont* font;
};

// One copy of a scrolling text: a text display whose text is never shortened, inset by 3 when left
// aligned and by 1 otherwise. It answers as a text display.
class UScrollDisplayText : public UTextDisplay
{
    CM_CLASS_AS_BASE (UScrollDisplayText, UTextDisplay)
public:
    UScrollDisplayText() {}
    UScrollDisplayText(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth)
        : UTextDisplay(frame, style, value, title, fieldWidth)
    {
    }
    UScrollDisplayText(const UScrollDisplayText& other) : UTextDisplay(other) {}
    ~UScrollDisplayText() {}

    void drawText(UDrawPort& port, const URect& rect) override;
};
