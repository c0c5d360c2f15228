// Radio buttons: check boxes with radio behaviour (a press turns an off button on and never an on one
// off). The custom and standard ones draw a scheme-coloured circle with a dot; the bitmap one a frame
// of a six-frame bitmap and answers as UCheckBoxBase. Turning the other buttons of a group off is the
// work of a radio group.
#pragma once

#include "ui/controls/buttons/UCheckBox.h"

class UCustomRadioButton : public UCheckBoxBase
{
    CM_CLASS_UNREGISTERED (UCustomRadioButton, UCheckBoxBase)
public:
    enum : int32 { kBoxSize = 13, kDotInset = 4, kRingShift = 3 };

    UCustomRadioButton() {}
    // Radio behaviour; no second fit.
    UCustomRadioButton(const URect& frame, UValue* value, const char* title);

    void drawBox(UDrawPort* port) override;
    int32 getBoxWidth() const override { return kBoxSize; }
};

class URadioButton : public UCustomRadioButton
{
    CM_CLASS_UNREGISTERED (URadioButton, UCustomRadioButton)
public:
    URadioButton() {}
    // Sized again with the box.
    URadioButton(const URect& frame, UValue* value, const char* title);
};

// Answers as UCheckBoxBase.
class UBitmapRadioButton : public UBitmapCheckBox
{
public:
    UBitmapRadioButton(const URect& frame, UValue* value, const char* title, UBitmap* bitmap);
};
