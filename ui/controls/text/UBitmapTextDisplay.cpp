/*
 * Draws a value's text with the glyphs of a bitmap font. Direct drawing and the rotated display
 * both go through drawBitmapText(), which fills the background, builds the text, shortens it if
 * asked and hands it to the font. The font is shared by reference, and each display holds one of
 * its own.
 */
#include "ui/controls/text/UBitmapTextDisplay.h"

#include "core/CmLanguage.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmapFont.h"
#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/UTextLayout.h"

namespace bitmap_text_display {

enum : int32 { kCopyMode = 4 };

} // namespace bitmap_text_display

UBitmapTextDisplay::UBitmapTextDisplay() : bitmapFont(nullptr) {}

UBitmapTextDisplay::UBitmapTextDisplay(const URect& frame, int32 style, UValue* v, UBitmapFont* font,
                                       const char* title, int32 fieldWidth)
    : UTextDisplay(frame, style, v, title, fieldWidth), bitmapFont(font)
{
    if (bitmapFont)
        bitmapFont->incRef();
    // Without a value from the caller the title becomes the text shown, so the display works as a
    // plain label.
    if (!v)
        value->setString(title ? title : "");
    syncSize();
}

UBitmapTextDisplay::UBitmapTextDisplay(const UBitmapTextDisplay& other)
    : UTextDisplay(other), bitmapFont(other.bitmapFont)
{
    if (bitmapFont)
        bitmapFont->incRef();
}

UBitmapTextDisplay::~UBitmapTextDisplay()
{
    if (bitmapFont)
        bitmapFont->decRef();
    bitmapFont = nullptr;
}

void UBitmapTextDisplay::setBitmapFont(UBitmapFont* font)
{
    // Setting the same font again must stop here: the release below could drop its last reference
    // before it is taken again.
    if (font == bitmapFont)
        return;
    if (bitmapFont)
        bitmapFont->decRef();
    bitmapFont = font;
    if (bitmapFont)
        bitmapFont->incRef();
    signal(1);
}

bool UBitmapTextDisplay::shortenText(CmCString& text, const URect& rect)
{
    // The text layout's shortening in the middle, measured with the glyphs.
    UTextMeasure measure;
    // The lambda captures a copy of the font pointer and not the display. Without a font the
    // measure stays empty.
    if (UBitmapFont* font = bitmapFont)
        measure = [font](const char* piece) { return font->getStringWidth(piece); };
    return shortenTextToWidth(measure, text, rect.right - rect.left, 1);
}

void UBitmapTextDisplay::drawBitmapText(UDrawDevice& device, const URect& rect)
{
    CmCString text;
    getDisplayText(text);
    if (getOwnResources() & kOwnBrush) {
        device.setBrush(getBackgroundBrush());
        device.fillRect(rect);
    }
    // The unit is added before shortening, so that the fitted width includes it. It is left out
    // only when the value is disabled and the style hides inactive units.
    if ((value->isEnabled() || !hasStyle(kHideInactive)) && !getUnitText().isEmpty()) {
        text.append(" ");
        text.append(getUnitText().text());
    }
    if (hasStyle(kFitString))
        shortenText(text, rect);
    if (bitmapFont)
        bitmapFont->drawText(text.text(), &device, rect, getAlignment(), kTextInset, bitmap_text_display::kCopyMode);
}

void UBitmapTextDisplay::draw(const URect&)
{
    UDrawPort port(this);
    URect local;
    drawBitmapText(port, getLocalRect(local));
}

void UBitmapTextDisplay::syncSize() { size.set(0, 0, frame.getWidth(), frame.getHeight()); }

void UBitmapTextDisplay::sizeToFit(int32 marginH, int32 marginV)
{
    if (!bitmapFont)
        return;
    CmCString text;
    getDisplayText(text);
    // The top-left corner stays. A text 40 wide with a horizontal margin of 6 gives a frame 46
    // wide.
    URect fitted(frame.left, frame.top, frame.left + bitmapFont->getStringWidth(text.text()) + marginH,
                 frame.top + bitmapFont->getFontHeight() + marginV);
    setFrame(fitted, true);
}

bool UBitmapTextDisplay::redrawRect(const URect& rect)
{
    // Deferred drawing only marks the rectangle; otherwise the whole display repaints through its window.
    URect local;
    return redrawThroughWindow(isDrawingDeferred() ? rect : getLocalRect(local), true);
}
