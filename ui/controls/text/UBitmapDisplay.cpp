/*
 * Shows a value as one picture cut from a bitmap of stacked pictures. Drawing asks
 * getPictureRect() for the source and copies it over the whole control, in grey if a disabled
 * value is to be dimmed. The display holds its own reference to the bitmap until it is destroyed.
 */
#include "ui/controls/text/UBitmapDisplay.h"

#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"

namespace bitmap_display {

enum : int32 { kCopyMode = 4 };

} // namespace bitmap_display

UBitmapDisplay::UBitmapDisplay() : bitmap(nullptr), style(0) {}

UBitmapDisplay::UBitmapDisplay(const URect& frame, UValue* value, UBitmap* bitmap, int32 style)
    : UControl(frame, nullptr, value), bitmap(bitmap), style(style)
{
    if (bitmap)
        bitmap->incRef();
}

UBitmapDisplay::UBitmapDisplay(const UBitmapDisplay& other)
    : UControl(other), bitmap(other.bitmap), style(other.style)
{
    if (bitmap)
        bitmap->incRef();
}

UBitmapDisplay::~UBitmapDisplay()
{
    if (bitmap)
        bitmap->decRef();
    bitmap = nullptr;
}

bool UBitmapDisplay::getPictureRect(URect& out) const
{
    if (!bitmap)
        return false;
    // A value whose maximum lies below its minimum has no picture.
    const int64 pictures = value->getSpan() + 1;
    if (pictures < 1)
        return false;
    // With a bitmap 300 high and a range of 1 to 10 each picture is 30 high, and value 5 starts at
    // row 120. The offset counts from the minimum, so ranges need not begin at 0.
    const int32 pictureHeight = int32(bitmap->getHeight() / pictures);
    const int32 y = int32(int64(pictureHeight) * (int64(value->getValue()) - value->getMin()));
    out.set(0, y, getWidth(), y + getHeight());
    return true;
}

void UBitmapDisplay::draw(const URect&)
{
    const bool enabled = value->isEnabled();
    if (!enabled && (style & kInactiveNoDraw))
        return;
    URect source;
    if (!getPictureRect(source))
        return;
    UDrawPort port(this);
    URect destination;
    getLocalRect(destination);
    const bool dimmed = !enabled && (style & kInactiveDimmed);
    port.drawBitmapRect(bitmap, source, destination, dimmed ? int32(UBitmap::kGrayMode) : bitmap_display::kCopyMode);
}

bool UBitmapDisplay::redrawRect(const URect& rect)
{
    if (!isVisible())
        return false;
    // Painting directly would leave the previous picture visible through transparent pixels, so
    // the window repaints the background first.
    if (isDrawingDeferred() || (bitmap && bitmap->hasTransparentColor())) {
        invalidateRect(rect);
        return true;
    }
    draw(rect);
    return true;
}
