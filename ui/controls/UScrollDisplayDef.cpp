/*
 * Makes a transparent text display for a value and measures the text that display shows in the
 * display's own font, so the width follows both value and font.
 */
#include "ui/controls/UScrollDisplayDef.h"

#include "core/CmCString.h"
#include "ui/platform/UDrawPort.h"
#include "ui/platform/URect.h"
#include "ui/views/UView.h"

UControl* UScrollDisplayDef::createTextView(const URect& frame, UValue* value)
{
    return new UScrollDisplayText(frame, UTextDisplay::kTransparent, value, nullptr, -1);
}

int32 UScrollDisplayDef::getTextWidth(UView* textView)
{
    UTextDisplay* display = cmCast<UTextDisplay>(textView);
    // A view that is not a text display is reported as having no width.
    if (!display)
        return 0;
    CmCString text;
    display->getDisplayText(text);
    return UDrawPort::measureStringWidth(display->getTextFont(), text.text());
}

void UScrollDisplayText::drawText(UDrawPort& port, const URect& rect)
{
    drawDisplayText(port, rect, (getAlignment() & kAlignLeft) ? 3 : 1, false);
}
