/*
 * Keeps the program's top-level windows in plane children, all made in the constructor, and finds,
 * counts, shows and closes windows by walking those planes. The desktop registers itself in a
 * static pointer that getInstance returns and the destructor clears.
 */
#include "ui/platform/UDesktop.h"

#include "ui/platform/UController.h"
#include "ui/platform/UWindowPlane.h"

namespace {

UDesktop*& udesktopInstance()
{
    static UDesktop* desktop = nullptr;
    return desktop;
}

} // namespace

UDesktop::UDesktop() : UWindow(getScreenRect(), 0, nullptr)
{
    udesktopInstance() = this;
    URect screen = getScreenRect();
    // The planes are alike when made; only the child index gives each its role.
    for (int32 i = 0; i < kPlaneCount; ++i)
        UView::addView(new UWindowPlane(screen));
}

UDesktop::~UDesktop()
{
    if (udesktopInstance() == this)
        udesktopInstance() = nullptr;
}

UDesktop* UDesktop::getInstance() { return udesktopInstance(); }

// The cast is unchecked, so the index must lie below kPlaneCount and the desktop's direct children
// must all be planes.
UWindowPlane* UDesktop::getPlane(int32 index) const { return static_cast<UWindowPlane*>(getChild(index)); }

UWindow* UDesktop::getTopModalWindow() const { return getModalPlane()->getFrontWindow(); }
UWindow* UDesktop::getTopPanel() const { return getPanelPlane()->getFrontWindow(); }
UWindow* UDesktop::getBottomPanel() const { return getPanelPlane()->getBackWindow(); }
UWindow* UDesktop::getTopFullScreenWindow() const { return getFullScreenPlane()->getFrontWindow(); }
UWindow* UDesktop::getTopDocumentWindow() const { return getDocumentPlane()->getFrontWindow(); }

void UDesktop::showPanels(bool show)
{
    UWindowPlane* plane = getPanelPlane();
    UController* controller = UController::getInstance();
    for (int32 i = 0; i < plane->countChildren(); ++i) {
        UWindow* panel = plane->getWindowAt(i);
        // A panel that follows its parent is shown only if that parent is the controller's active
        // window; without a controller it is left as it is. Panels lacking the style or a parent
        // window are always shown.
        if (!show)
            panel->hide();
        else if (!(panel->getStyle() & kFollowsParentActivation) || !panel->getParentWindow() ||
                 (controller && panel->getParentWindow() == controller->getActiveWindow()))
            panel->show();
    }
}

int32 UDesktop::countWindows() const
{
    int32 count = 0;
    for (int32 i = 0; i < kPlaneCount; ++i)
        count += getPlane(i)->countChildren();
    return count;
}

UWindow* UDesktop::findWindowByHandle(HWND handle) const
{
    if (!handle)
        return nullptr;
    for (int32 i = 0; i < kPlaneCount; ++i) {
        UWindowPlane* plane = getPlane(i);
        for (int32 j = 0; j < plane->countChildren(); ++j)
            if (plane->getWindowAt(j)->hasHandle(handle))
                return plane->getWindowAt(j);
    }
    return nullptr;
}

UWindow* UDesktop::findWindowAt(const UPoint& where) const
{
    POINT p = {where.h, where.v};
    HWND handle = WindowFromPoint(p);
    UWindow* window = findWindowByHandle(handle);
    // The point may hit a native control the planes don't know, so the search climbs from child to
    // parent until a known window is found. It stops at a window without WS_CHILD, because
    // GetParent could then answer its owner instead.
    while (!window && handle && (GetWindowLongA(handle, GWL_STYLE) & WS_CHILD)) {
        handle = GetParent(handle);
        window = findWindowByHandle(handle);
    }
    return window;
}

bool UDesktop::closeAllWindows()
{
    // A refusal here comes before any plane is touched, so every window stays open.
    if (!UWindow::canClose())
        return false;
    for (int32 i = 0; i < kPlaneCount; ++i) {
        UWindowPlane* plane = getPlane(i);
        // A window that stays in its plane after closing would be closed again and again.
        UWindow* previous = nullptr;
        while (UWindow* front = plane->getFrontWindow()) {
            // The first pass closes the front window; if the next pass meets the same one, it is
            // taken out of the plane, which lets the loop end.
            if (front == previous) {
                plane->removeView(front);
                continue;
            }
            previous = front;
            front->close();
        }
    }
    return true;
}

URect UDesktop::getScreenRect()
{
    // The virtual screen spans all monitors, and its origin can be negative when one lies left of
    // or above the primary, so the origin is passed along with the size.
    if (GetSystemMetrics(SM_CMONITORS) > 1)
        return URect(UPoint(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)),
                     GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return URect(GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
}
