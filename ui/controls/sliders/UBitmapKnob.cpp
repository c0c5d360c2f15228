#include "ui/controls/sliders/UBitmapKnob.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/bitmaps/UDIBitmapRotation.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/skin/schemes/UScheme.h"

namespace bitmap_knob {

// Bitmap draw modes: through the transparency mask, and a copy that leaves out a key colour.
enum : int32 { kMaskMode = 3, kCopyMode = 4 };

} // namespace bitmap_knob

UBitmapKnob::UBitmapKnob(const URect& frame, int16 style, UValue* value, UBitmap* handle, UBitmap* background,
                         const UPoint& offset)
    : UKnob(frame, style, value), rotated(nullptr), handle(handle), background(background), offset(offset)
{
    if (background)
        background->incRef();
    if (handle)
        radius = (frame.getWidth() - handle->getWidth()) / 2;
    makeRotatedHandle();
}

UBitmapKnob::UBitmapKnob(const UBitmapKnob& other)
    : UKnob(other), rotated(nullptr), handle(other.handle), background(other.background), offset(other.offset)
{
    if (background)
        background->incRef();
    makeRotatedHandle();
}

UBitmapKnob::~UBitmapKnob()
{
    if (background)
        background->decRef();
    background = nullptr;
    if (rotated)
        rotated->decRef();
    rotated = nullptr;
}

void UBitmapKnob::makeRotatedHandle()
{
    if (!(style & kRotateHandle) || !handle || handle->getWidth() <= 0 || handle->getHeight() <= 0)
        return;
    rotated = new UDIBitmap(UPoint(handle->getWidth(), handle->getHeight()), 24);
    rotated->setAlpha(-1); // drawn through its key colour, not blended whole
}

bool UBitmapKnob::turnHandle()
{
    if (!rotated || !rotated->getBits())
        return false;
    // The turn needs the handle's pixels in the picture's depth.
    CmRef<UDIBitmap> upright(cmCast<UDIBitmap>(handle));
    if (!upright || upright->getDepth() != 24) {
        const URect whole(0, 0, handle->getWidth(), handle->getHeight());
        upright = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(whole.right, whole.bottom), 24));
        upright->copyFromBitmap(handle, whole, whole, 0);
    }
    // Three quarters of a turn from 7:30 over the normalized range, as the handle point runs.
    const double pi = 3.14159265358979323846;
    const double angle = double(value->getNormalized()) * (1.5 * pi) + 1.25 * pi;
    // White around the turned handle is left out when drawn; a handle with a key colour of its own keeps
    // that one, so that its own transparent pixels stay transparent.
    const UColor* handleKey = handle->hasTransparentColor() ? handle->getTransparentColor() : nullptr;
    const UColor key = handleKey ? *handleKey : UColor(UColor::kWhite);
    rotated->fill(key);
    if (!rotateDIBitmap(*rotated, *upright, float(angle)))
        return false;
    rotated->setTransparentColor(key);
    return true;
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
    if (!handle || !background || lastHandlePoint.h == -1) {
        drawFace(port, force);
        return;
    }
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
    else if (rotated && turnHandle())
        port.drawBitmap(rotated, point, bitmap_knob::kMaskMode);
    else
        port.drawBitmap(handle, point, bitmap_knob::kMaskMode);
    if (style & kShowValue) {
        CmCString text;
        value->toString(text);
        if (UScheme* scheme = getScheme()) {
            UFont font(scheme->getFont(UScheme::kFontSmallData));
            font.setColor(UColor(UColor::kWhite));
            port.setFont(font);
        }
        port.drawStringInRect(text.text(), URect(2, 1, getWidth(), getHeight()), 0, 0);
    }
    lastHandlePoint = point;
}
