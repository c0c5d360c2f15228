// A bitmap text display that renders its text into a cached image turned by a quarter, a half or three
// quarters (or unturned), for vertical labels. The image is made when the display is first attached,
// with the control's size at that moment, and rendered again on every change of the value.
#pragma once

#include "ui/controls/text/UBitmapTextDisplay.h"

class UDIBitmap;

class UBitmapRotateTextDisplay : public UBitmapTextDisplay
{
    CM_CLASS_UNREGISTERED(UBitmapRotateTextDisplay, UBitmapTextDisplay)
public:
    enum RotateStyle : int32 {
        kRotate90 = 0x8000,   // a quarter counter-clockwise
        kRotate180 = 0x10000, // half-way round
        kRotate270 = 0x20000, // a quarter clockwise
        kRotate360 = 0x40000, // unturned
        kBlended = 0x80000    // the image is drawn blended by its alpha channel
    };

    UBitmapRotateTextDisplay() : image(nullptr) {}
    UBitmapRotateTextDisplay(const URect& frame, int32 style, UValue* value, UBitmapFont* font, const char* title,
                             int32 fieldWidth);
    // Holds the same image again.
    UBitmapRotateTextDisplay(const UBitmapRotateTextDisplay& other);
    ~UBitmapRotateTextDisplay();

    // The text drawn upright into a bitmap of the turned size, then turned into the image.
    void renderImage();
    UDIBitmap* getImage() const { return image; }

    // Makes the image of the control's size on first attachment.
    bool attached(UView* parent = nullptr) override;
    // A change of the value renders the image again before the redraw.
    void update(CmObject* subject, int32 changeCode) override;
    // The image at the control's top-left.
    void draw(const URect& updateRect) override;

private:
    UBitmapRotateTextDisplay& operator=(const UBitmapRotateTextDisplay&) = delete;

    int16 alphaWord() const;

    UDIBitmap* image;
};
