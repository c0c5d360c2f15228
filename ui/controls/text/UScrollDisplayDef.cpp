/*
 * Creates the text views a scrolling display shows and measures their text. The base definition
 * uses a system font, the bitmap one a font it holds by reference. Each getTextWidth expects the
 * kind of view that its own createTextView makes and returns 0 for others.
 */
#include "ui/controls/text/UScrollDisplayDef.h"

#include "core/CmCString.h"
#include "ui/controls/text/UBitmapTextDisplay.h"
#include "ui/platform/bitmaps/UBitmapFont.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UView.h"

UControl* UScrollDisplayDef::createTextView(const URect& frame, UValue* value)
{
    return new UScrollDisplayText(frame, UTextDisplay::kTransparent, value, nullptr, -1);
}

int32 UScrollDisplayDef::getTextWidth(UView* textView)
{
    UTextDisplay* display = cmCast<UTextDisplay>(textView);
    if (!display)
        return 0;
    CmCString text;
    display->getDisplayText(text);
    // Measures the display's current text in its current font, so a layout must follow a change of
    // either.
    return UDrawPort::measureStringWidth(display->getTextFont(), text.text());
}

UBitmapScrollDisplayDef::UBitmapScrollDisplayDef(UBitmapFont* bitmapFont) : font(bitmapFont)
{
    if (font)
        font->incRef();
}

UBitmapScrollDisplayDef::UBitmapScrollDisplayDef(const UBitmapScrollDisplayDef& other)
    : UScrollDisplayDef(other), font(other.font)
{
    if (font)
        font->incRef();
}

UBitmapScrollDisplayDef::~UBitmapScrollDisplayDef()
{
    if (font)
        font->decRef();
    font = nullptr;
}

UControl* UBitmapScrollDisplayDef::createTextView(const URect& frame, UValue* value)
{
    return new UBitmapTextDisplay(frame, 0, value, font, nullptr, -1);
}

int32 UBitmapScrollDisplayDef::getTextWidth(UView* textView)
{
    UBitmapTextDisplay* display = cmCast<UBitmapTextDisplay>(textView);
    if (!display || !font)
        return 0;
    CmCString text;
    display->getDisplayText(text);
    // The definition's own font measures the text, so a different font set on the view does not
    // count here.
    return font->getStringWidth(text.text());
}

void UScrollDisplayText::drawText(UDrawPort& port, const URect& rect)
{
    drawDisplayText(port, rect, (getAlignment() & kAlignLeft) ? 3 : 1, false);
}
