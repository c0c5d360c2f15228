/*
 * Wraps a GDI region handle as a window shape, built from a rectangle or by testing a bitmap's
 * pixels one at a time. The object owns its handle and deletes it when destroyed, so whatever
 * leaves for good, such as the shape given to a window, is a copy. A null handle means no region,
 * which is not the same as an empty one.
 */
#include "ui/platform/drawing/URegion.h"

#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"

#include <windows.h>

namespace {

// Walks the bitmap's pixels row by row from the top, each row from the left, and combines a 1 x 1
// rectangle into the region for every pixel whose colour matches (or not) the colour.
HRGN scanBitmap(HBITMAP bitmap, COLORREF color, HRGN start, int mode)
{
    BITMAP info = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info))
        return start;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return start;
    HGDIOBJ old = SelectObject(dc, bitmap);
    HRGN pixel = CreateRectRgn(0, 0, 0, 0);
    for (int32 y = 0; y < info.bmHeight; ++y)
        for (int32 x = 0; x < info.bmWidth; ++x)
            if (GetPixel(dc, x, y) == color) {
                // One scratch region is moved from pixel to pixel, so the loop creates no GDI
                // object per match.
                SetRectRgn(pixel, x, y, x + 1, y + 1);
                CombineRgn(start, start, pixel, mode);
            }
    DeleteObject(pixel);
    // The bitmap belongs to the caller and is taken out of the DC before the DC goes.
    SelectObject(dc, old);
    DeleteDC(dc);
    return start;
}

BITMAP bitmapInfo(HBITMAP bitmap)
{
    BITMAP info = {};
    if (bitmap)
        GetObjectA(bitmap, sizeof info, &info);
    return info;
}

} // namespace

// Starts from the full rectangle and XORs key pixels out. Each pixel is visited once, so none is
// toggled back: in a 3 x 1 bitmap with a key pixel at x = 1, x = 0 and x = 2 remain.
HRGN regionFromBitmap(HBITMAP bitmap, uint32 key)
{
    BITMAP info = bitmapInfo(bitmap);
    return scanBitmap(bitmap, COLORREF(key), CreateRectRgn(0, 0, info.bmWidth, info.bmHeight), RGN_XOR);
}

HRGN regionOfColor(HBITMAP bitmap, uint32 color)
{
    return scanBitmap(bitmap, COLORREF(color), CreateRectRgn(0, 0, 0, 0), RGN_OR);
}

URegion::URegion() : region(nullptr) {}

URegion::URegion(const URect& rect) : region(CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom)) {}

// A null bitmap yields an empty region, not a null handle.
URegion::URegion(UBitmap* bitmap, const UColor& key)
    : region(regionFromBitmap(bitmap ? bitmap->getHandle() : nullptr, key.getColorRef()))
{
}

URegion::~URegion()
{
    if (region)
        DeleteObject(region);
}

HRGN URegion::getHandle(bool copy) const
{
    if (!copy || !region)
        return region;
    // CombineRgn needs an existing destination region; OR with an empty one gives an exact copy.
    HRGN same = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(same, same, region, RGN_OR);
    return same;
}

void URegion::combine(const URegion& other, int32 mode)
{
    // Indexed by CombineMode, so the order must match the enum.
    static const int kModes[] = {RGN_OR, RGN_AND, RGN_XOR, RGN_DIFF};
    if (mode < kUnion || mode > kDifference)
        return;
    if (!region)
        region = CreateRectRgn(0, 0, 0, 0);
    // A missing other region counts as empty: intersection then clears this one, and the other
    // modes leave it unchanged.
    HRGN empty = other.region ? nullptr : CreateRectRgn(0, 0, 0, 0);
    CombineRgn(region, region, other.region ? other.region : empty, kModes[mode]);
    if (empty)
        DeleteObject(empty);
}

void URegion::offset(int32 dx, int32 dy)
{
    if (region)
        OffsetRgn(region, dx, dy);
}

bool URegion::containsPoint(const UPoint& point) const { return region && PtInRegion(region, point.h, point.v); }

void URegion::getBounds(URect& out) const
{
    RECT box = {0, 0, 0, 0};
    if (region)
        GetRgnBox(region, &box);
    out.set(box.left, box.top, box.right, box.bottom);
}

tresult CM_COMCALL URegion::applyToWindow(UWindow* window)
{
    HWND handle = window ? window->getWindowHandle() : nullptr;
    if (!handle)
        return kResultFalse;
    SetWindowRgn(handle, getHandle(true), TRUE); // the system owns the copy
    return kResultOk;
}
