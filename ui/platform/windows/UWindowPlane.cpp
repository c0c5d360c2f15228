/*
 * Keeps the windows of one desktop layer in stacking order, index 0 being the front. Adding,
 * raising and lowering move a window within the inherited children array, which is created at the
 * first add. Only addView with a new window and a successful removeView signal the parent; a
 * change of order does not.
 */
#include "ui/platform/windows/UWindowPlane.h"

#include "core/containers/CmArray.h"
#include "ui/platform/windows/UWindow.h"

// A window already listed is taken out and put in again at index 0, so it never stands twice and
// the owner hears nothing.
bool UWindowPlane::addView(UView* window)
{
    if (!window)
        return false;
    if (!children)
        children = new CmArray();
    const int32 at = children->findIdentical(window);
    const bool known = at >= 0;
    if (known)
        children->removeAt(at);
    const bool added = children->insertAt(0, window);
    if (!known)
        tellOwner();
    return added;
}

bool UWindowPlane::removeView(UView* window)
{
    if (!window || !children || !children->removeAt(children->findIdentical(window)))
        return false;
    tellOwner();
    return true;
}

void UWindowPlane::tellOwner()
{
    // The desktop's dependants hear that a window opened or closed.
    if (UView* owner = getParent())
        owner->signal(1);
}

bool UWindowPlane::bringToFront(UView* window)
{
    if (!children)
        return false;
    const int32 at = children->findIdentical(window);
    // At 0 the window is in front already, and a negative index means it is not listed; both still
    // answer true.
    if (at > 0) {
        children->removeAt(at);
        children->insertAt(0, window);
    }
    return true;
}

bool UWindowPlane::sendToBack(UView* window)
{
    if (!children)
        return false;
    const int32 at = children->findIdentical(window);
    if (at >= 0) {
        children->removeAt(at);
        children->add(window);
    }
    return true;
}

bool UWindowPlane::containsWindow(const UWindow* window) const { return window && indexOfChild(window) >= 0; }

UWindow* UWindowPlane::getFrontWindow() const { return static_cast<UWindow*>(getFirstChild()); }

UWindow* UWindowPlane::getBackWindow() const { return static_cast<UWindow*>(getLastChild()); }

UWindow* UWindowPlane::getWindowAt(int32 index) const { return static_cast<UWindow*>(getChild(index)); }

// Unlike removeView this sends no signal, and the emptied array stays for later adds.
void UWindowPlane::removeAllViews()
{
    if (children)
        children->removeAll();
}
