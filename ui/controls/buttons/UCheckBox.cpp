/*
 * Draws three kinds of check box, each with its box at the left edge and centred in the view's
 * height. The look comes from the on state, the value's enabled state and the active-look flag:
 * the scheme-drawn boxes paint a field part and add a mark when on, while the bitmap box picks one
 * frame that already holds everything. Each class reports its box width through getBoxWidth, which
 * has to be right before sizing to fit.
 */
#include "ui/controls/buttons/UCheckBox.h"

#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

UCustomCheckBox::UCustomCheckBox(const URect& frame, UValue* given, const char* title)
    : UCheckBoxBase(frame, given, title)
{
}

URect& UCustomCheckBox::getBoxRect(URect& out) const
{
    // In a view 20 high the top is (20 - 13) / 2 = 3, so the box spans 3 to 16.
    const int32 top = (getHeight() - kBoxSize) / 2;
    return out.set(0, top, kBoxSize, top + kBoxSize);
}

void UCustomCheckBox::drawBoxPart(UDrawPort* port, const URect& box)
{
    if (UScheme* scheme = getScheme()) {
        const bool plain = isValueEnabled() && !hasFlag(kActiveLook);
        scheme->drawPart(*port, box, plain ? kPartEnabled : kPartDisabled);
    }
}

void UCustomCheckBox::drawBox(UDrawPort* port)
{
    URect box;
    getBoxRect(box);
    drawBoxPart(port, box);
    UScheme* scheme = getScheme();
    // The mark needs the scheme's pen, so without a scheme nothing is drawn at all.
    if (!isOn() || !scheme)
        return;
    // The inset keeps the tick clear of the box's border.
    box.inset(kMarkInset);
    port->setPen(scheme->getPen(UScheme::kColorDataFieldFore));
    drawCheckMark(port, box);
}

UCheckBox::UCheckBox(const URect& frame, UValue* given, const char* title) : UCustomCheckBox(frame, given, title)
{
    // While a base constructor runs, virtual calls do not reach the overrides of later classes, so
    // the size is worked out again now that getBoxWidth counts the box.
    sizeToFit(0, 0);
}

//------------------------------------------------------------------------------------------------------------
// Cross
//------------------------------------------------------------------------------------------------------------

UCrossCheckBox::UCrossCheckBox(const URect& frame, UValue* given, const char* title)
    : UCheckBoxBase(frame, given, title)
{
}

void UCrossCheckBox::drawBox(UDrawPort* port)
{
    const int32 size = UCustomCheckBox::kBoxSize;
    const int32 top = (getHeight() - size) / 2;
    URect box(0, top, size, top + size);
    UScheme* scheme = getScheme();
    if (!scheme)
        return;
    // A pressed box uses the same part as a disabled one.
    const bool plain = isValueEnabled() && !hasFlag(kActiveLook);
    scheme->drawPart(*port, box, plain ? UCustomCheckBox::kPartEnabled : UCustomCheckBox::kPartDisabled);
    if (!isOn())
        return;
    box.inset(UCustomCheckBox::kMarkInset);
    scheme->drawCross(*port, box, scheme->getColor(UScheme::kColorDataFieldFore));
}

//------------------------------------------------------------------------------------------------------------
// Bitmap
//------------------------------------------------------------------------------------------------------------

UBitmapCheckBox::UBitmapCheckBox(const URect& frame, UValue* given, const char* title, UBitmap* frames)
    : UCheckBoxBase(frame, given, title), bitmap(frames)
{
    if (bitmap)
        bitmap->incRef();
    // Only now is the bitmap stored and getBoxWidth able to return its width.
    sizeToFit(0, 0);
}

UBitmapCheckBox::~UBitmapCheckBox()
{
    if (bitmap)
        bitmap->decRef();
    bitmap = nullptr;
}

int32 UBitmapCheckBox::getBoxWidth() const { return bitmap ? bitmap->getWidth() : 0; }

int32 UBitmapCheckBox::getFrameIndex() const
{
    const int32 base = isOn() ? kOnFrame : kOffFrame;
    // Disabled is tested first and wins over pressed: an on box gives 3 + 2 = 5 when disabled,
    // whether or not it is pressed, and 3 + 1 = 4 when only pressed.
    if (!isValueEnabled())
        return base + kDisabledStep;
    if (hasFlag(kActiveLook))
        return base + kPressedStep;
    return base;
}

void UBitmapCheckBox::drawBox(UDrawPort* port)
{
    if (!bitmap)
        return;
    // The frames are stacked vertically with equal heights. A bitmap 78 high has frames of 13, and
    // frame 4 is read from 52 to 65. The height should be a multiple of six, or the remainder at
    // the bottom is never shown.
    const int32 frameHeight = bitmap->getHeight() / kFrameCount;
    const int32 top = (getHeight() - frameHeight) / 2;
    const int32 sourceTop = frameHeight * getFrameIndex();
    URect source(0, sourceTop, bitmap->getWidth(), sourceTop + frameHeight);
    URect destination(0, top, bitmap->getWidth(), top + frameHeight);
    // Mode 4 is the copy that leaves out the key colour, as in the bitmap knob.
    port->drawBitmapRect(bitmap, source, destination, 4);
}

bool UBitmapCheckBox::redrawRect(const URect& rect)
{
    if (!isVisible())
        return true;
    // Key-coloured pixels are not painted, so drawing a new frame straight over the old one would
    // leave parts of the old one visible. The area is invalidated and the window redrawn so that
    // what lies behind is painted first.
    if (bitmap && bitmap->hasTransparentColor()) {
        invalidateRect(rect);
        if (UWindow* window = getWindow())
            window->redraw(true);
        return true;
    }
    draw(rect);
    return true;
}
