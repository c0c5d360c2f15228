/*
 * Keeps windows as a child list in front-to-back order: the first child is the frontmost and the
 * last the rearmost. Adding, raising and lowering take a listed window out and put it back at one
 * end, so the order of the list is the only record of the stacking. The list is made by the first
 * add, so the methods that change it allow for its absence.
 */
#include "ui/platform/UWindowPlane.h"

#include "core/containers/CmLinkedList.h"
#include "ui/platform/UWindow.h"

bool UWindowPlane::addView(UView* window)
{
    if (!window)
        return false;
    if (!children)
        children = new CmLinkedList();
    // A window that is added again moves to the front instead of being listed twice.
    if (children->containsIdentical(window))
        children->removeObject(window);
    return children->prepend(window);
}

bool UWindowPlane::removeView(UView* window)
{
    return window && children && children->containsIdentical(window) && children->removeObject(window);
}

void UWindowPlane::bringToFront(UView* window)
{
    if (children && children->containsIdentical(window) && children->getFirst() != window) {
        children->removeObject(window);
        children->prepend(window);
    }
}

void UWindowPlane::sendToBack(UView* window)
{
    if (children && children->containsIdentical(window)) {
        children->removeObject(window);
        children->append(window);
    }
}

bool UWindowPlane::containsWindow(const UWindow* window) const { return window && containsView(window); }

UWindow* UWindowPlane::getFrontWindow() const { return static_cast<UWindow*>(getFirstChild()); }

UWindow* UWindowPlane::getBackWindow() const { return static_cast<UWindow*>(getLastChild()); }

UWindow* UWindowPlane::getWindowAt(int32 index) const { return static_cast<UWindow*>(getChild(index)); }

void UWindowPlane::removeAllViews()
{
    if (children)
        children->removeAll();
}
