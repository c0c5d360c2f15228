/*
 * Gives check boxes the radio flag and paints the round box: a filled circle, a second colour over
 * its lower right, and a dot when on. Presses and keys are handled by the base classes, which read
 * the flag.
 */
#include "ui/controls/buttons/URadioButton.h"

#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPhysicalDrawDevice.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"

UCustomRadioButton::UCustomRadioButton(const URect& frame, UValue* given, const char* title)
    : UCheckBoxBase(frame, given, title)
{
    checkBoxFlags |= kRadio;
}

void UCustomRadioButton::drawBox(UDrawPort* port)
{
    UScheme* scheme = getScheme();
    if (!scheme)
        return;
    // Centres the box: a height of 18 gives top 2 and a box from 2 to 15.
    const int32 top = (getHeight() - kBoxSize) / 2;
    URect box(0, top, kBoxSize, top + kBoxSize);
    const bool pressed = hasFlag(kActiveLook);
    // The outline of filled ellipses in the current pen, not in the brush colour.
    bool& keepPen = UPhysicalDrawDevice::ellipseOutlineSuppressed();
    // The switch is reached by reference and outlives this call, so its state is saved here and
    // put back at the end.
    const bool kept = keepPen;
    keepPen = true;
    if (isValueEnabled() && !pressed)
        port->setBrush(scheme->getBrush(UScheme::kColorDataFieldBack));
    else
        port->setBrush(getBackgroundBrush());
    port->setPen(scheme->getPen(UScheme::kColorFrameBottom));
    port->fillEllipse(box);
    // The lower right of the ring in the other frame colour.
    URect clip;
    port->getClipRect(clip);
    URect lowerRight(box);
    // A box 0, 2, 13, 15 gives the clip 3, 5, 16, 18, so the left and top edges keep the first
    // colour.
    lowerRight.offset(kRingShift, kRingShift);
    port->setClipRect(lowerRight);
    port->setPen(scheme->getPen(UScheme::kColorFrameTop));
    port->frameEllipse(box);
    port->setClipRect(clip);
    if (isOn()) {
        // An inset of 4 on each side leaves a dot of 13 - 8 = 5.
        box.inset(kDotInset);
        port->setPen(scheme->getPen(UScheme::kColorFrameBottom));
        port->setBrush(scheme->getBrush(pressed ? UScheme::kColorDataFieldBack : UScheme::kColorDataFieldFore));
        port->fillEllipse(box);
    }
    keepPen = kept;
}

URadioButton::URadioButton(const URect& frame, UValue* given, const char* title)
    : UCustomRadioButton(frame, given, title)
{
    // By now getBoxWidth() answers 13, not the 0 of the first fit.
    sizeToFit(0, 0);
}

UBitmapRadioButton::UBitmapRadioButton(const URect& frame, UValue* given, const char* title, UBitmap* bitmap)
    : UBitmapCheckBox(frame, given, title, bitmap)
{
    checkBoxFlags |= kRadio;
    sizeToFit(0, 0);
}
