/*
 * Draws in memory so that a finished picture can be copied to a window. A device over a bitmap
 * gets its memory context in the constructor, while one over a view's area has none until
 * attachSharedBitmap succeeds. That call selects one screen-sized bitmap shared by the process,
 * and a count of area devices guards it against a second user. Areas are held in window
 * coordinates, so copies use the same position in source and target.
 */
#include "ui/platform/drawing/UOffscreen.h"

#include "platform/startup/FInitializer.h"
#include "platform/startup/FTerminator.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UScreen.h"
#include "ui/views/layout/UView.h"

#include <windows.h>

namespace {

UBitmap*& sharedBitmap()
{
    static UBitmap* bitmap = nullptr;
    return bitmap;
}

int32& areaOffscreensInUse()
{
    static int32 count = 0;
    return count;
}

HDC newMemoryContext()
{
    UController* controller = UController::getInstance();
    HWND frame = controller ? controller->getFrameWindow() : nullptr;
    // A null frame is allowed, as GetDC then returns the context of the screen. The reference
    // context serves only to choose a compatible format and can go at once.
    HDC reference = GetDC(frame);
    HDC memory = CreateCompatibleDC(reference);
    ReleaseDC(frame, reference);
    return memory;
}

bool releaseSharedBitmapHook()
{
    UOffscreen::releaseSharedBitmap();
    return true;
}

bool createSharedBitmapHook()
{
    createSharedOffscreenBitmap();
    return true;
}

FTerminator gSharedOffscreenTerminator(&releaseSharedBitmapHook, "UOffscreen");
FInitializer gSharedOffscreenInitializer(&createSharedBitmapHook, "UOffscreen");

} // namespace

void createSharedOffscreenBitmap()
{
    if (!sharedBitmap())
        sharedBitmap() = new UBitmap(UPoint(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

void releaseSharedOffscreenBitmap() { UOffscreen::releaseSharedBitmap(); }

void recreateSharedOffscreenBitmap()
{
    // The release must come first, since creation does nothing while a bitmap exists; the new one
    // then takes the current screen size.
    UOffscreen::releaseSharedBitmap();
    createSharedOffscreenBitmap();
}

UOffscreen::UOffscreen(UBitmap* target) : bitmap(target), view(nullptr), oldBitmap(nullptr), usesShared(false)
{
    if (bitmap) {
        bitmap->incRef();
        area.set(0, 0, bitmap->getWidth(), bitmap->getHeight());
        if (bitmap->getHandle()) {
            dc = newMemoryContext();
            // The previously selected bitmap is kept for the destructor to put back.
            if (dc)
                oldBitmap = SelectObject(dc, bitmap->getHandle());
        }
    }
}

UOffscreen::UOffscreen(UView* owner, const URect& localArea)
    : bitmap(nullptr), view(owner), area(localArea), oldBitmap(nullptr), usesShared(false)
{
    if (view) {
        UPoint offset(0, 0);
        view->getWindowOffset(offset);
        // With a window offset of 100, 20, an area starting at 10, 10 is kept as starting at 110,
        // 30.
        area.offset(offset);
    }
    ++areaOffscreensInUse();
}

UOffscreen::~UOffscreen()
{
    releaseGdiObjects();
    if (dc) {
        // GDI cannot delete a bitmap that is still selected into a context, so ours is taken out
        // first.
        if (oldBitmap)
            SelectObject(dc, oldBitmap);
        DeleteDC(dc);
    }
    if (bitmap) {
        // The change is reported before the release, which may be the last one.
        bitmap->noteChanged();
        bitmap->decRef();
    } else {
        --areaOffscreensInUse();
    }
}

void UOffscreen::releaseSharedBitmap()
{
    if (sharedBitmap())
        sharedBitmap()->decRef();
    sharedBitmap() = nullptr;
}

bool UOffscreen::attachSharedBitmap()
{
    // A repeated call reports the present state and does not select the bitmap twice.
    if (bitmap || dc)
        return dc != nullptr;
    // This device is in the count itself, so 1 means that no other area device exists.
    if (areaOffscreensInUse() != 1 || area.isEmpty())
        return false;
    createSharedOffscreenBitmap();
    UBitmap* shared = sharedBitmap();
    // The area is not shifted to the bitmap's origin, so its position counts as well as its size:
    // on a bitmap 1920 wide, an area from 1900 to 1930 is refused.
    if (!shared->getHandle() || area.left < 0 || area.top < 0 || area.right > shared->getWidth() ||
        area.bottom > shared->getHeight())
        return false;
    dc = newMemoryContext();
    if (!dc)
        return false;
    oldBitmap = SelectObject(dc, shared->getHandle());
    usesShared = true;
    return true;
}

bool UOffscreen::copyToDevice(UPhysicalDrawDevice* target, const URect* clip, int16 mode)
{
    if (!target)
        return false;
    if (area.isEmpty())
        return true;
    if (!dc || !target->getDC())
        return false;
    URect copied(area);
    // A clip that does not meet the area leaves nothing to copy, which counts as success.
    if (clip && !copied.bound(*clip))
        return true;
    DWORD rop = mode == 2 ? 0x990066 : SRCCOPY;
    return BitBlt(target->getDC(), copied.left, copied.top, copied.getWidth(), copied.getHeight(), dc, copied.left,
                  copied.top, rop) != FALSE;
}

bool UOffscreen::copyFromWindow()
{
    UWindow* owner = view ? view->getWindow() : nullptr;
    if (!owner || !dc)
        return false;
    UScreen* screen = new UScreen(owner);
    bool copied = screen->getDC() && BitBlt(dc, area.left, area.top, area.getWidth(), area.getHeight(),
                                            screen->getDC(), area.left, area.top, SRCCOPY) != FALSE;
    screen->decRef();
    return copied;
}

// For an area from 300, 100 to 500, 250 the far edges 500 and 250 win over the width 200 and
// height 150, giving 510. With a negative left edge the width is the larger value.
int32 UOffscreen::getMaxCoordinate()
{
    // The area of a view offscreen lies at its place in the window, so its far edges bound the lines.
    int32 w = area.right > area.getWidth() ? area.right : area.getWidth();
    int32 h = area.bottom > area.getHeight() ? area.bottom : area.getHeight();
    return (w > h ? w : h) + 10;
}
