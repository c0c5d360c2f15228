/*
 * Builds a window shape by subtraction: it starts from the window's full rectangle and takes away,
 * for each piece, what lies in the piece's box but outside its region. The pieces are child views
 * of one container, so resizing that container to the window lets the view layout place them
 * before any region is combined. References passed in with pieces end up with their views, which
 * release them on destruction.
 */
#include "ui/platform/drawing/UCompositeRegion.h"

#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/URegion.h"
#include "ui/platform/windows/UWindow.h"

#include <windows.h>

namespace {

URect regionBounds(URegion* region)
{
    URect box;
    if (region)
        region->getBounds(box);
    return box;
}

} // namespace

URegionView::URegionView(URegion* region) : UView(regionBounds(region)), region(region) {}

URegionView::~URegionView()
{
    if (region)
        region->release();
}

// The 100 x 100 size is only a starting frame. addRegion places pieces against whatever frame the
// container has at that moment, and applyToWindow replaces it with the window's size.
UCompositeRegion::UCompositeRegion() : container(new UView(URect(0, 0, 100, 100))) {}

UCompositeRegion::~UCompositeRegion()
{
    container->decRef();
}

void UCompositeRegion::addRegion(URegion* piece, int32 flags, const UPoint* offset)
{
    if (!piece)
        return;
    auto view = new URegionView(piece);
    URect box = view->getFrame();
    const URect& whole = container->getFrame();
    // A right-attached piece is moved until its right edge meets the container's: in a width of
    // 100, a box from 0 to 10 gets dx = 90 and lies at 90 to 100.
    int32 dx = (flags & UView::kAttachRight) ? whole.right - box.right : 0;
    int32 dy = (flags & UView::kAttachBottom) ? whole.bottom - box.bottom : 0;
    if (offset) {
        dx += offset->h;
        dy += offset->v;
    }
    box.offset(dx, dy);
    container->addView(view);
    view->setFrame(box, true);
    view->setAttach(flags);
}

tresult CM_COMCALL UCompositeRegion::applyToWindow(UWindow* window)
{
    if (!window)
        return kInvalidArgument;
    URect size = window->getSize();
    container->setFrame(size, true);
    HRGN shape = CreateRectRgn(size.left, size.top, size.right, size.bottom);
    for (int32 i = 0; i < container->countChildren(); ++i) {
        auto piece = static_cast<URegionView*>(container->getChild(i));
        const URect& at = piece->getFrame();
        // The box is built at the origin, so the piece's region is moved to the origin too before
        // both are combined.
        HRGN outside = CreateRectRgn(0, 0, at.getWidth(), at.getHeight());
        // The piece's region counts from its own box, wherever that box lay when it was made.
        if (HRGN inside = piece->getRegion() ? piece->getRegion()->getHandle(true) : nullptr) {
            URect box;
            piece->getRegion()->getBounds(box);
            OffsetRgn(inside, -box.left, -box.top);
            // The region lies within its bounding box, so for a box of that size XOR leaves just
            // the part outside the region.
            CombineRgn(outside, outside, inside, RGN_XOR);
            DeleteObject(inside);
        }
        OffsetRgn(outside, at.left, at.top);
        CombineRgn(shape, shape, outside, RGN_DIFF);
        DeleteObject(outside);
    }
    HWND handle = window->getWindowHandle();
    if (handle)
        SetWindowRgn(handle, shape, TRUE); // the system owns it from here
    else
        DeleteObject(shape);
    return handle ? kResultOk : kResultFalse;
}
