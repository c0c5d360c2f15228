/*
 * Keeps a text drawn with a bitmap font as a ready, turned image and paints by copying it. The
 * first attachment makes the image; after that each change of the value renders it again through
 * renderImage(), which uses the base class's text drawing. Until the image exists, rendering and
 * drawing do nothing.
 */
#include "ui/controls/text/UBitmapRotateTextDisplay.h"

#include "core/CmRef.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/bitmaps/UDIBitmapRotation.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/drawing/URect.h"

namespace bitmap_rotate_text {

enum : int32 { kCopyMode = 4, kDepth = 32 };
enum : int16 { kOpaqueAlpha = 255, kNoAlpha = -1 };

} // namespace bitmap_rotate_text

UBitmapRotateTextDisplay::UBitmapRotateTextDisplay(const URect& frame, int32 style, UValue* value, UBitmapFont* font,
                                                   const char* title, int32 fieldWidth)
    : UBitmapTextDisplay(frame, style, value, font, title, fieldWidth), image(nullptr)
{
}

UBitmapRotateTextDisplay::UBitmapRotateTextDisplay(const UBitmapRotateTextDisplay& other)
    : UBitmapTextDisplay(other), image(other.image)
{
    if (image)
        image->incRef();
}

UBitmapRotateTextDisplay::~UBitmapRotateTextDisplay()
{
    if (image)
        image->decRef();
    image = nullptr;
}

int16 UBitmapRotateTextDisplay::alphaWord() const
{
    return hasStyle(kBlended) ? int16(bitmap_rotate_text::kOpaqueAlpha) : int16(bitmap_rotate_text::kNoAlpha);
}

bool UBitmapRotateTextDisplay::attached(UView* parentView)
{
    // Attaching again keeps the existing image and its size.
    if (!image) {
        image = new UDIBitmap(UPoint(getWidth(), getHeight()), bitmap_rotate_text::kDepth);
        image->setAlpha(alphaWord());
        renderImage();
    }
    return UBitmapTextDisplay::attached(parentView);
}

void UBitmapRotateTextDisplay::update(CmObject* subject, int32 changeCode)
{
    // Rendering comes before the base class's update, so that a redraw started there already finds
    // the new text.
    if (subject == value && changeCode == 1)
        renderImage();
    UBitmapTextDisplay::update(subject, changeCode);
}

void UBitmapRotateTextDisplay::draw(const URect&)
{
    if (!image)
        return;
    UDrawPort port(this);
    port.drawBitmap(image, UPoint(0, 0), bitmap_rotate_text::kCopyMode);
}

void UBitmapRotateTextDisplay::renderImage()
{
    if (!image)
        return;
    const bool quarter = hasStyle(kRotate90 | kRotate270);
    // A quarter turn swaps the sides: for a control 20 wide and 100 high the text is drawn upright
    // into 100 by 20 and fits once turned.
    const UPoint textSize = quarter ? UPoint(getHeight(), getWidth()) : UPoint(getWidth(), getHeight());
    auto text = CmRef<UDIBitmap>::adopt(new UDIBitmap(textSize, bitmap_rotate_text::kDepth));
    text->setAlpha(image->getAlpha());
    {
        // The block ends the device's life before the bitmap's pixels are read for turning.
        auto device = CmRef<UOffscreen>::adopt(new UOffscreen(text.get()));
        drawBitmapText(*device, URect(0, 0, textSize.h, textSize.v));
    }
    // The first matching style wins if several are set.
    if (hasStyle(kRotate90))
        rotateDIBitmapLeft(*image, *text);
    else if (hasStyle(kRotate180))
        rotateDIBitmapHalf(*image, *text);
    else if (hasStyle(kRotate270))
        rotateDIBitmapRight(*image, *text);
    else if (hasStyle(kRotate360))
        image->copyFromBitmap(text.get(), URect(0, 0, textSize.h, textSize.v), URect(0, 0, textSize.h, textSize.v),
                              bitmap_rotate_text::kCopyMode);
}
