// The check boxes: a scheme-drawn box with a tick (UCustomCheckBox; UCheckBox is the same sized to its
// box and title when made), a box with a cross, and a box from a six-frame bitmap (off, off pressed, off
// disabled, on, on pressed, on disabled). The cross and bitmap boxes answer as their base class and
// copy as one.
#pragma once

#include "ui/controls/buttons/UCheckBoxBase.h"

class UBitmap;

class UCustomCheckBox : public UCheckBoxBase
{
    CM_CLASS_UNREGISTERED (UCustomCheckBox, UCheckBoxBase)
public:
    enum : int32 { kBoxSize = 13, kMarkInset = 3, kPartEnabled = 7, kPartDisabled = 8 };

    UCustomCheckBox() {}
    UCustomCheckBox(const URect& frame, UValue* value, const char* title);

    void drawBox(UDrawPort* port) override;
    int32 getBoxWidth() const override { return kBoxSize; }

    // The box: 13 pixels square, centred vertically at the left.
    URect& getBoxRect(URect& out) const;
    // The scheme's field part over the box: the enabled look unless the value is disabled or pressed.
    void drawBoxPart(UDrawPort* port, const URect& box);
};

class UCheckBox : public UCustomCheckBox
{
    CM_CLASS_UNREGISTERED (UCheckBox, UCustomCheckBox)
public:
    UCheckBox() {}
    // Sized again with the box.
    UCheckBox(const URect& frame, UValue* value, const char* title);
};

// Answers as UCheckBoxBase.
class UCrossCheckBox : public UCheckBoxBase
{
public:
    UCrossCheckBox() {}
    UCrossCheckBox(const URect& frame, UValue* value, const char* title);

    void drawBox(UDrawPort* port) override;
    int32 getBoxWidth() const override { return UCustomCheckBox::kBoxSize; }
};

// Answers as UCheckBoxBase.
class UBitmapCheckBox : public UCheckBoxBase
{
public:
    enum : int32 { kFrameCount = 6, kOffFrame = 0, kOnFrame = 3, kPressedStep = 1, kDisabledStep = 2 };

    UBitmapCheckBox() : bitmap(nullptr) {}
    // Keeps a reference on the bitmap and sizes itself again with its width.
    UBitmapCheckBox(const URect& frame, UValue* value, const char* title, UBitmap* bitmap);
    ~UBitmapCheckBox();

    void drawBox(UDrawPort* port) override;
    int32 getBoxWidth() const override;
    // A keyed bitmap is repainted through the window; an opaque one (or none) draws at once.
    bool redrawRect(const URect& rect) override;

    // The frame shown: off or on, pressed or disabled.
    int32 getFrameIndex() const;
    UBitmap* getBitmap() const { return bitmap; }

private:
    UBitmapCheckBox(const UBitmapCheckBox&) = delete;

    UBitmap* bitmap;
};
