#include "ui/platform/windows/UWindowPlane.h"

#include "core/containers/CmLinkedList.h"
#include "ui/platform/windows/UWindow.h"

bool UWindowPlane::addView(UView* window)
{
    if (!window)
        return false;
    if (!children)
        children = new CmLinkedList();
    const bool known = children->containsIdentical(window);
    if (known)
        children->removeObject(window);
    const bool added = children->prepend(window);
    if (!known)
        tellOwner();
    return added;
}

bool UWindowPlane::removeView(UView* window)
{
    if (!window || !children || !children->containsIdentical(window) || !children->removeObject(window))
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
    if (children->containsIdentical(window) && children->getFirst() != window) {
        children->removeObject(window);
        children->prepend(window);
    }
    return true;
}

bool UWindowPlane::sendToBack(UView* window)
{
    if (!children)
        return false;
    if (children->containsIdentical(window)) {
        children->removeObject(window);
        children->append(window);
    }
    return true;
}

bool UWindowPlane::containsWindow(const UWindow* window) const { return window && indexOfChild(window) >= 0; }

UWindow* UWindowPlane::getFrontWindow() const { return static_cast<UWindow*>(getFirstChild()); }

UWindow* UWindowPlane::getBackWindow() const { return static_cast<UWindow*>(getLastChild()); }

UWindow* UWindowPlane::getWindowAt(int32 index) const { return static_cast<UWindow*>(getChild(index)); }

void UWindowPlane::removeAllViews()
{
    if (children)
        children->removeAll();
}
