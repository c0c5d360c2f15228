/*
 * Runs the loop of a held mouse button over one view and keeps the view's kActiveLook flag in step
 * with the pointer, so the flag is both the drawn look and the inside state read at the end.
 */
#include "ui/controls/handlers/UPressTracking.h"

#include "ui/platform/input/UMousePress.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UView.h"

void UPressTracking::showPressed(UView* view, bool pressed)
{
    view->setFlag(UView::kActiveLook, pressed);
    URect local;
    view->redrawRect(view->getLocalRect(local));
}

bool UPressTracking::trackInside(UView* view)
{
    UMousePress press(view);
    showPressed(view, true);
    while (press.stepOn()) {
        UPoint where;
        view->getMousePosition(where);
        const uint32 before = view->getFlags();
        view->setFlag(UView::kActiveLook, view->hitTest(where));
        // A pointer that stays on one side of the edge leaves the flags equal and costs no redraw.
        if (view->getFlags() != before) {
            URect local;
            view->redrawRect(view->getLocalRect(local));
        }
    }
    // Must be read before the flag is cleared.
    const bool inside =
        view->hasFlag(UView::kActiveLook) && press.wasReleased() && view->getWindow() == press.getWindow();
    view->setFlag(UView::kActiveLook, false);
    return inside;
}
