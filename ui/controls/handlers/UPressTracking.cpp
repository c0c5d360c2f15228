#include "ui/controls/handlers/UPressTracking.h"

#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UView.h"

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
    showPressed(view, true);
    while (UView::getMouseButtons() != 0) {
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
    const bool inside = view->hasFlag(UView::kActiveLook);
    view->setFlag(UView::kActiveLook, false);
    return inside;
}

void UPressTracking::waitForRelease()
{
    while (UView::getMouseButtons() != 0)
        idleWhileTracking();
}
