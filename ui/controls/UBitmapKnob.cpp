/*
 * Paints a knob from bitmaps and repaints as little as it can when the handle moves. drawHandle
 * records where it last drew, and eraseHandle uses that point to copy back only a handle-sized
 * piece of the background. The erase therefore has to come before the next drawHandle, which
 * overwrites the point.
 */
#include "ui/controls/UBitmapKnob.h"

#include "core/CmCString.h"
#include "ui/controls/UValue.h"
#include "ui/platform/UBitmap.h"
#include "ui/platform/UColor.h"
#include "ui/platform/UDrawPort.h"
#include "ui/platform/UFont.h"
#include "ui/skin/UScheme.h"

namespace bitmap_knob {

// Bitmap draw modes: through the transparency mask, and a copy that leaves out a key colour.
enum : int32 { kMaskMode = 3, kCopyMode = 4 };

} // namespace bitmap_knob

UBitmapKnob::UBitmapKnob(const URect& frame, int16 style, UValue* value, UBitmap* handle, UBitmap* background,
                         const UPoint& offset)
    : UKnob(frame, style, value), handle(handle), background(background), offset(offset)
{
    if (background)
        background->incRef();
    // The radius is halved from what the handle leaves free: a frame 40 wide with a handle 8 wide
    // gives (40 - 8) / 2 = 16.
    if (handle)
        radius = (frame.getWidth() - handle->getWidth()) / 2;
}

UBitmapKnob::UBitmapKnob(const UBitmapKnob& other)
    : UKnob(other), handle(other.handle), background(other.background), offset(other.offset)
{
    // The copy needs a reference of its own because each destructor gives one back.
    if (background)
        background->incRef();
}

UBitmapKnob::~UBitmapKnob()
{
    if (background)
        background->decRef();
    background = nullptr;
}

void UBitmapKnob::drawFace(UDrawPort& port, bool)
{
    if (!background)
        return;
    const URect source(0, 0, getWidth(), getHeight());
    URect destination(source);
    destination.offset(offset.h, offset.v);
    port.drawBitmapRect(background, source, destination, bitmap_knob::kCopyMode);
}

void UBitmapKnob::eraseHandle(UDrawPort& port, bool force)
{
    // Without a handle bitmap there is no size to restore, and an h of -1 means no recorded
    // position, so the whole face is drawn instead.
    if (!handle || !background || lastHandlePoint.h == -1) {
        drawFace(port, force);
        return;
    }
    // The piece is one pixel larger than the handle each way: a handle 10 wide last drawn at 5
    // gives 5 to 16.
    const URect source(lastHandlePoint.h, lastHandlePoint.v, lastHandlePoint.h + handle->getWidth() + 1,
                       lastHandlePoint.v + handle->getHeight() + 1);
    URect destination(source);
    destination.offset(offset.h, offset.v);
    port.drawBitmapRect(background, source, destination, bitmap_knob::kCopyMode);
}

void UBitmapKnob::drawHandle(UDrawPort& port, const UPoint& point, bool force)
{
    if (!handle)
        UKnob::drawHandle(port, point, force);
    else
        port.drawBitmap(handle, point, bitmap_knob::kMaskMode);
    if (style & kShowValue) {
        CmCString text;
        value->toString(text);
        // Without a scheme the text is still drawn, in whatever font the port has.
        if (UScheme* scheme = getScheme()) {
            UFont font(scheme->getFont(UScheme::kFontSmallData));
            font.setColor(UColor(UColor::kWhite));
            port.setFont(font);
        }
        port.drawStringInRect(text.text(), URect(2, 1, getWidth(), getHeight()), 0, 0);
    }
    // Recorded last and in both cases, since the next eraseHandle works from it.
    lastHandlePoint = point;
}
