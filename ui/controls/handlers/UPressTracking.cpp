#include "ui/controls/handlers/UPressTracking.h"

#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UView.h"

bool UPressTracking::pressGoesOn(const UView* view, const UWindow* pressedIn)
{
    return UView::getMouseButtons() != 0 && view->getWindow() == pressedIn;
}

bool UPressTracking::idleWhileTracking()
{
    if (UController* controller = UController::getInstance())
        controller->processPendingMessages();
    return true;
}

void UPressTracking::showPressed(UView* view, bool pressed)
{
    view->setFlag(UView::kActiveLook, pressed);
    URect local;
    view->redrawRect(view->getLocalRect(local));
}

bool UPressTracking::trackInside(UView* view)
{
    const UWindow* pressedIn = view->getWindow();
    showPressed(view, true);
    while (pressGoesOn(view, pressedIn)) {
        UPoint where;
        view->getMousePosition(where);
        const uint32 before = view->getFlags();
        view->setFlag(UView::kActiveLook, view->hitTest(where));
        if (view->getFlags() != before) {
            URect local;
            view->redrawRect(view->getLocalRect(local));
        }
        idleWhileTracking();
    }
    const bool inside = view->hasFlag(UView::kActiveLook) && view->getWindow() == pressedIn;
    view->setFlag(UView::kActiveLook, false);
    return inside;
}

void UPressTracking::waitForRelease()
{
    while (UView::getMouseButtons() != 0)
        idleWhileTracking();
}
